/*
 * Opens the FTP account manager dialog as a command and ties it to its action name.
 */
#include "Accounts/tvAccountCommands.h"

#include "Accounts/tvFtpManagerForm.h"
#include "Host/ICommandHost.h"
#include "Widgets/IPrompter.h"

void ExecFtpAccounts()
{
    TFtpManagerForm form;
    Prompter().RunDialog(form);
}

void RegisterAccountCommands(ICommandHost &form)
{
    form.Wire("acFtpAccounts", ExecFtpAccounts);
}
