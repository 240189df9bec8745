#pragma once

#include <QString>

#include <functional>

// The four message boxes of the program. The title is the product name unless given.
// Tests answer them through SetMessageBoxHandler instead of a person.

enum class TMessageKind { Warning, Error, Information, Question };
enum class TMessageAnswer { Ok, Yes, No, Cancel };

inline const QString cProductTitle = QStringLiteral("Ambrix");

void ShowWarning(const QString &text, const QString &title = cProductTitle);
void ShowError(const QString &text, const QString &title = cProductTitle);
void ShowInformationBox(const QString &text, const QString &title = cProductTitle);
bool AskYesNo(const QString &text, const QString &title = cProductTitle);
// Yes / No / Cancel, for close queries.
TMessageAnswer AskYesNoCancel(const QString &text, const QString &title = cProductTitle);

// The seam: while a handler is installed, no box is shown; the handler gets the kind, text and title
// and returns the answer (Ok for the three OK boxes). Pass an empty function to restore real boxes.
using TMessageBoxHandler =
    std::function<TMessageAnswer(TMessageKind kind, const QString &text, const QString &title, bool withCancel)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);
