#include "tvProjectCommands.h"

#include "Host/ICommandHost.h"
#include "tvProjectExplorerForm.h"
#include "tvProjectManagerForm.h"
#include "tvProjectOptionsForm.h"
#include "run/tvActiveProject.h"
#include "Widgets/IPrompter.h"

#include <QDialog>

namespace {
void openProject(const QUuid &guid)
{
    // Through the project explorer, so that the window shows the project it now holds.
    if (!guid.isNull())
        ShowActiveProject(guid);
}
} // namespace

void ExecNewProject()
{
    TProjectOptionsForm form;
    form.LoadProject(QUuid::createUuid());
    if (Prompter().RunDialog(form) == QDialog::Accepted)
        openProject(form.ProjectGuid());
}

void ExecOpenProject()
{
    TProjectManagerForm form;
    if (Prompter().RunDialog(form) == QDialog::Accepted)
        openProject(form.SelectedProject());
}

void ExecProjectOptions()
{
    TProjectOptionsForm form;
    form.LoadProject(GetActiveProject().ProjectGuid());
    // Applied values (a new root, another server kind) take effect by opening the project again.
    if (Prompter().RunDialog(form) == QDialog::Accepted)
        openProject(form.ProjectGuid());
}

void RegisterProjectCommands(ICommandHost &form)
{
    form.Wire("acNewProject", ExecNewProject);
    form.Wire("acOpenProject", ExecOpenProject);
    form.Wire("acProjectOptions", ExecProjectOptions);
}
