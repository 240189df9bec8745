#pragma once

#include "IPrompter.h"

#include <QString>

// The four message boxes of the program, asked through the prompter (IPrompter.h). The title is
// the product name unless given.

inline const QString cProductTitle = QStringLiteral("Ambrix");

void ShowWarning(const QString &text, const QString &title = cProductTitle);
void ShowError(const QString &text, const QString &title = cProductTitle);
void ShowInformationBox(const QString &text, const QString &title = cProductTitle);
bool AskYesNo(const QString &text, const QString &title = cProductTitle);
// Yes / No / Cancel, for close queries.
TMessageAnswer AskYesNoCancel(const QString &text, const QString &title = cProductTitle);
