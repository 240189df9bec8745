#pragma once

#include <functional>

class QDialog;
class ICommandHost;

// File > New (template chooser), Save As Template, Insert > Special Character (entity chooser)
// and Edit > Convert Tag Case.
void RegisterTemplateCommands(ICommandHost &form);

// Runs the modal template chooser and tag case dialogs; tests answer them instead of a person.
// Empty: QDialog::exec again.
using TTemplateDialogRunner = std::function<int(QDialog &)>;
void SetTemplateDialogRunner(TTemplateDialogRunner runner);
