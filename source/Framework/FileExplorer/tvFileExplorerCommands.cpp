/*
 * Creates the file explorer form for a host and puts it in a tool window. Chosen files open in the
 * host as documents, folders open through the host's OpenUrl, and the last path is stored when the
 * host shuts down.
 */
#include "tvFileExplorerCommands.h"

#include "Host/ICommandHost.h"
#include "Host/tvToolWindowPlacement.h"
#include "Widgets/tvShellFolderView.h"
#include "tvFileExplorerForm.h"

#include <QUrl>

void RegisterFileExplorerCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    // The callbacks keep a raw pointer to the host, so the host must outlive the form.
    auto *files = new TFileExplorerForm([f](const QString &fileName) { f->OpenDocument(fileName, false, 0); });
    form.AddPart(files);
    const auto showFolder = [f](const QUrl &url) { f->OpenUrl(url.toLocalFile()); };
    files->LocalTreeView->SetUrlOpener(showFolder);
    files->LocalListView->SetUrlOpener(showFolder);
    PutInToolWindow(form, QStringLiteral("FileExplorer"), files);
    // The settings are written while the window closes, before its tool windows go.
    form.OnShuttingDown(files, [files] { files->StoreLastPath(); });
}
