#pragma once

#include <functional>

class QDialog;
class TCustomMainForm;

// The account and project dialogs are run through one function, so that tests can answer them;
// by default it is QDialog::exec.
using TAccountDialogRunner = std::function<int(QDialog &)>;
void SetAccountDialogRunner(TAccountDialogRunner runner); // empty: exec() again
int RunAccountDialog(QDialog &dialog);

// "FTP Accounts...", "New Project...", "Open Project" and "Project Options...".
void ExecFtpAccounts();
void ExecNewProject();
void ExecOpenProject();
void ExecProjectOptions();

void RegisterAccountCommands(TCustomMainForm &form);
