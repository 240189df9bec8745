#include "Accounts/tvAccountCommands.h"

#include "Accounts/tvFtpManagerForm.h"
#include "Host/ICommandHost.h"
#include "Widgets/tvMessages.h"

#include <QDialog>

namespace {
TAccountDialogRunner &dialogRunner()
{
    static TAccountDialogRunner runner;
    return runner;
}
} // namespace

void SetAccountDialogRunner(TAccountDialogRunner runner) { dialogRunner() = std::move(runner); }

int RunAccountDialog(QDialog &dialog)
{
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog.exec();
}

void ExecFtpAccounts()
{
    TFtpManagerForm form;
    RunAccountDialog(form);
}

void RegisterAccountCommands(ICommandHost &form)
{
    form.Wire("acFtpAccounts", ExecFtpAccounts);
}
