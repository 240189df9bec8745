/*
 * Implements the project commands: a new project through the options dialog or straight from a
 * folder, opening one from the project manager, and editing the active project's options. Each
 * path that yields a project guid passes it to openProject, which activates the project through
 * the explorer when one exists. New projects are then announced in the status bar, and the
 * explorer dock is raised.
 */
#include "tvProjectCommands.h"

#include "Host/ICommandHost.h"
#include "tvProjectExplorerForm.h"
#include "tvProjectManagerForm.h"
#include "tvProjectOptionsForm.h"
#include "run/tvActiveProject.h"
#include "Host/TServices.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "projects/tvProjectManager.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

namespace {
void openProject(const QUuid &guid)
{
    // Through the project explorer, so that the window shows the project it now holds.
    if (!guid.isNull())
        ShowActiveProject(guid);
}
} // namespace

QUuid ExecNewProject(const QString &localFolder)
{
    TProjectOptionsForm form;
    // A fresh guid is loaded, so the dialog fills in a new project instead of the active one.
    form.LoadProject(QUuid::createUuid());
    if (!localFolder.isEmpty())
        form.SetLocalFolder(localFolder);
    if (Prompter().RunDialog(form) != QDialog::Accepted)
        return QUuid();
    openProject(form.ProjectGuid());
    return form.ProjectGuid();
}

QUuid CreateFolderProject(ICommandHost &host, const QString &folder)
{
    // Relative paths resolve against the current folder and trailing separators are dropped, so
    // fileName gives the last folder name. For a root such as C:/ that name is empty, and the full
    // path is used as the name instead.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(path).isDir()) {
        ShowError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(path)));
        return QUuid();
    }
    const QUuid guid = QUuid::createUuid();
    TProjectManager &store = host.Services().Projects();
    // The Write calls below go to the selected project, so the new guid is selected first.
    store.SelectProject(guid);
    const QString name = QFileInfo(path).fileName();
    store.WriteProjectName(name.isEmpty() ? path : name);
    store.WriteHttpServer(pskInternal);
    store.WriteLocalPath(path);
    store.WriteLocalURL(store.ReadLocalURL());
    // When saving fails, the half-written entry is removed again, so no unsaved project is left in
    // the store.
    if (!store.FlushProjects()) {
        store.DeleteProject(guid);
        ShowError(QStringLiteral("The project could not be saved."));
        return QUuid();
    }
    openProject(guid);
    AnnounceNewProject(host, guid);
    return guid;
}

void AnnounceNewProject(ICommandHost &host, const QUuid &guid)
{
    if (guid.isNull())
        return;
    TProjectManager &store = host.Services().Projects();
    // Selecting the guid again makes sure the name and path read below belong to this project.
    store.SelectProject(guid);
    host.ShowStatusMessage(QStringLiteral("Project \u201C%1\u201D created: %2")
                               .arg(store.ReadProjectName(), QDir::toNativeSeparators(store.ReadLocalPath())),
                           30000);
    // Either the tool windows or the explorer may be missing; then only the status message
    // appears.
    if (TToolWindows *windows = host.ToolWindows())
        if (TDockableForm *explorer = windows->Find(QStringLiteral("ProjectExplorer"))) {
            explorer->show();
            explorer->raise();
        }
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
    ICommandHost *host = &form;
    // A cancelled dialog yields a null guid, which AnnounceNewProject ignores.
    form.Wire("acNewProject", [host] { AnnounceNewProject(*host, ExecNewProject(host->DialogFolder())); });
    form.Wire("acOpenProject", ExecOpenProject);
    form.Wire("acProjectOptions", ExecProjectOptions);
}
