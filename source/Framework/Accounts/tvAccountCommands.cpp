#include "Accounts/tvAccountCommands.h"

#include "Accounts/tvFtpManagerForm.h"
#include "Projects/tvProjectExplorerForm.h"
#include "Projects/tvProjectManagerForm.h"
#include "Projects/tvProjectOptionsForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvMessages.h"
#include "run/tvActiveProject.h"

#include <QDialog>

namespace {
TAccountDialogRunner &dialogRunner()
{
    static TAccountDialogRunner runner;
    return runner;
}

void openProject(const QUuid &guid)
{
    // Through the project explorer, so that the window shows the project it now holds.
    if (!guid.isNull())
        ShowActiveProject(guid);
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

void ExecNewProject()
{
    TProjectOptionsForm form;
    form.LoadProject(QUuid::createUuid());
    if (RunAccountDialog(form) == QDialog::Accepted)
        openProject(form.ProjectGuid());
}

void ExecOpenProject()
{
    TProjectManagerForm form;
    if (RunAccountDialog(form) == QDialog::Accepted)
        openProject(form.SelectedProject());
}

void ExecProjectOptions()
{
    TProjectOptionsForm form;
    form.LoadProject(GetActiveProject().ProjectGuid());
    // Applied values (a new root, another server kind) take effect by opening the project again.
    if (RunAccountDialog(form) == QDialog::Accepted)
        openProject(form.ProjectGuid());
}

void RegisterAccountCommands(TCustomMainForm &form)
{
    form.Wire("acFtpAccounts", ExecFtpAccounts);
    form.Wire("acNewProject", ExecNewProject);
    form.Wire("acOpenProject", ExecOpenProject);
    form.Wire("acProjectOptions", ExecProjectOptions);
}
