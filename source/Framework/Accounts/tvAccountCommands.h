#pragma once

#include <functional>

class QDialog;
class ICommandHost;

// The account and project dialogs are run through one function, so that tests can answer them;
// by default it is QDialog::exec.
using TAccountDialogRunner = std::function<int(QDialog &)>;
void SetAccountDialogRunner(TAccountDialogRunner runner); // empty: exec() again
int RunAccountDialog(QDialog &dialog);

// "FTP Accounts...".
void ExecFtpAccounts();

void RegisterAccountCommands(ICommandHost &form);
