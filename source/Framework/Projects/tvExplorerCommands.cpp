/*
 * Creates the project explorer part and connects its file, URL and remote-file openers to the
 * host's document opening. It then docks the explorer as the ProjectExplorer tool window.
 */
#include "tvExplorerCommands.h"

#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "Host/tvToolWindowPlacement.h"
#include "Widgets/tvShellFolderView.h"
#include "tvProjectExplorerForm.h"

#include <QUrl>

void RegisterExplorerCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    // Files chosen locally open through the host with false and 0 as the other arguments; each
    // lambda holds the host as a pointer.
    auto *project = new TProjectExplorerForm([f](const QString &fileName) { f->OpenDocument(fileName, false, 0); },
                                             form.Services().RemoteFiles());
    form.AddPart(project);
    project->LocalView->SetUrlOpener([f](const QUrl &url) { f->OpenUrl(url.toLocalFile()); });
    project->SetRemoteDocumentOpener([f](const QString &localFile, const QString &remotePath, const QUuid &account) {
        f->OpenRemoteDocument(localFile, remotePath, account);
    });
    // AnnounceNewProject looks up this name to bring the explorer into view.
    PutInToolWindow(form, QStringLiteral("ProjectExplorer"), project);
}
