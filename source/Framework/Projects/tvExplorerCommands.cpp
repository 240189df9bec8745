#include "tvExplorerCommands.h"

#include "Remote/tvFileExplorerForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvDockableForm.h"
#include "Shell/tvShellFolderView.h"
#include "Shell/tvToolWindows.h"
#include "tvProjectExplorerForm.h"

#include <QUrl>

namespace {
void putInDock(TCustomMainForm &form, const char *dockName, QWidget *content)
{
    // The docks are normally made after the commands; making them now (it happens only once)
    // lets the window go straight into its own.
    if (TToolWindows *windows = form.ToolWindows()) {
        windows->CreateToolWindows();
        if (TDockableForm *dock = windows->Find(QLatin1String(dockName)))
            dock->setWidget(content);
    }
    if (!content->parent()) {
        content->setParent(&form, Qt::Window);
        content->hide();
    }
}
} // namespace

void RegisterExplorerCommands(TCustomMainForm &form)
{
    TCustomMainForm *f = &form;
    const auto open = [f](const QString &fileName) { f->OpenDocument(fileName, false, 0); };
    const auto showFolder = [f](const QUrl &url) { f->OpenUrl(url.toLocalFile()); };

    auto *project = new TProjectExplorerForm(open);
    project->LocalView->SetUrlOpener(showFolder);
    project->SetRemoteDocumentOpener([f](const QString &localFile, const QString &remotePath, const QUuid &account) {
        f->OpenRemoteDocument(localFile, remotePath, account);
    });
    putInDock(form, "ProjectExplorer", project);

    auto *files = new TFileExplorerForm(open);
    files->LocalTreeView->SetUrlOpener(showFolder);
    files->LocalListView->SetUrlOpener(showFolder);
    putInDock(form, "FileExplorer", files);
    // The settings are written while the window closes, before its tool windows go.
    QObject::connect(f, &TCustomMainForm::shuttingDown, files, &TFileExplorerForm::StoreLastPath);
}

TProjectExplorerForm *ProjectExplorerOf(const TCustomMainForm &form)
{
    return form.findChild<TProjectExplorerForm *>(QStringLiteral("ProjectExplorerForm"));
}

TFileExplorerForm *FileExplorerOf(const TCustomMainForm &form)
{
    return form.findChild<TFileExplorerForm *>(QStringLiteral("FileExplorerForm"));
}
