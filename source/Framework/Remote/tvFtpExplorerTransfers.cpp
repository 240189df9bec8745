// The explorer's commands that change files: open, save, delete, new folder, permissions.
#include "tvFtpExplorerForm.h"

#include "Documents/tvEditorForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "ftp/TRemoteSession.h"
#include "ftp/TFtpPermissions.h"
#include "ftp/TRemoteFileService.h"
#include "ftp/tvFtpPaths.h"
#include "tvFtpBrowserFrame.h"
#include "TFtpPermissionForm.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>

void TFtpExplorerForm::ExecOpenRemote()
{
    if (!EnsureConnected() || m_downloadDir)
        return;
    QStringList names;
    QList<qint64> sizes;
    for (QTreeWidgetItem *item : FtpBrowser->SelectedItems()) {
        if (TFtpBrowserFrame::ItemKind(*item) != TFtpItemKind::ikFile)
            continue; // folders and links are never opened
        names << TFtpBrowserFrame::ItemName(*item);
        sizes << item->data(TFtpBrowserFrame::colName, TFtpBrowserFrame::cSizeRole).toLongLong();
    }
    if (names.isEmpty())
        return;
    // Every open gets a folder of its own: a copy left by an earlier, broken download (or any
    // other file of that name in the temporary folder) is never continued or opened by mistake.
    m_downloadDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ambrix-ftp-XXXXXX"));
    if (!m_downloadDir->isValid()) {
        ShowError(QStringLiteral("Cannot create a temporary folder: %1").arg(m_downloadDir->errorString()));
        m_downloadDir.reset();
        return;
    }
    BeginWork();
    setEnabled(false);
    m_transferCancelled = false;
    DownloadNext(names, sizes, false);
}

void TFtpExplorerForm::DownloadNext(QStringList names, QList<qint64> sizes, bool anyOpened)
{
    if (names.isEmpty() || m_transferCancelled) {
        CloseProgress();
        m_downloadDir.reset();
        setEnabled(true);
        EndWork(QStringLiteral("open"), anyOpened);
        if (anyOpened && m_mode == fmOpen)
            emit ModalResult(QDialog::Accepted);
        return;
    }
    const QString name = names.takeFirst();
    const qint64 size = sizes.takeFirst();
    const QString remotePath = JoinRemote(m_currentDir, name);
    const QString localCopy = QDir(m_downloadDir->path()).absoluteFilePath(name);
    ShowProgress(QStringLiteral("Downloading %1").arg(remotePath), size);
    // The same transfer as a remote document's reload, on a connection of its own: the
    // explorer's connection stays free for browsing.
    QPointer<TFtpExplorerForm> self(this);
    m_transferId = m_remoteFiles.DownloadRemoteFileTo(
        m_account, remotePath, localCopy, false,
        [self, names, sizes, anyOpened, remotePath, localCopy](const TResult<void> &downloaded) {
            if (!self)
                return;
            self->m_transferId = 0;
            bool opened = anyOpened;
            // On failure the service logged why and removed the partial copy: it never becomes a
            // document whose next save would cut the file short.
            if (downloaded && QFile::exists(localCopy)) {
                if (self->m_opener)
                    self->m_opener(localCopy, remotePath, self->m_account);
                QFile::remove(localCopy);
                opened = true;
            }
            self->DownloadNext(names, sizes, opened);
        });
}

void TFtpExplorerForm::ExecSaveAsRemote()
{
    if (!EnsureConnected())
        return;
    const QString name = FileNameEdit->text().trimmed();
    if (!IsValidRemoteName(name)) {
        ShowError(InvalidFileNameText(name));
        return;
    }
    TEditorForm *document = m_saveDocument;
    if (!document)
        return;
    // The server copy gets the document's encoding, mark and code page, and LF line breaks.
    const TResult<QByteArray> encoded = document->RemoteBytes();
    if (!encoded) {
        // "?" in place of characters the code page lacks would be a silent loss on the server.
        ShowError(QStringLiteral("%1 was not uploaded. %2 %3").arg(name, encoded.error(), TEditorForm::KeepItHint()));
        return;
    }
    const QByteArray bytes = encoded.value();
    BeginWork();
    m_transferCancelled = false;
    TRemoteSession *client = FtpBrowser->FtpClient;
    FtpBrowser->Then(client->Size(name), [this, client, name, bytes](bool exists) {
        if (!client->IsConnected()) {
            LogError();
            EndWork(QStringLiteral("save"), false);
            return;
        }
        if (exists
            && !AskYesNo(QStringLiteral("A file named %1 already exists.\r\nDo you wish to overwrite it?").arg(name))) {
            EndWork(QStringLiteral("save"), false); // the dialog stays open for another name
            return;
        }
        UploadChecked(name, bytes);
    });
}

void TFtpExplorerForm::UploadChecked(const QString &name, const QByteArray &bytes)
{
    const QString remotePath = JoinRemote(m_currentDir, name);
    m_transferWarning.clear();
    ShowProgress(QStringLiteral("Uploading %1").arg(remotePath), bytes.size());
    setEnabled(false);
    // The one safe upload of the program (temporary name, size check, rename, old mode back),
    // the same as a remote document's save.
    QPointer<TFtpExplorerForm> self(this);
    m_transferId = m_remoteFiles.UploadRemoteFile(m_account, remotePath, bytes, [self, remotePath](const TResult<void> &uploaded) {
        if (!self)
            return;
        self->m_transferId = 0;
        if (!uploaded) { // the service logged why
            self->CloseProgress();
            self->setEnabled(true);
            self->EndWork(QStringLiteral("save"), false);
            return;
        }
        self->UploadDone(remotePath);
    });
}

void TFtpExplorerForm::UploadDone(const QString &remotePath)
{
    CloseProgress();
    setEnabled(true);
    if (TEditorForm *document = m_saveDocument) {
        document->SetAccount(m_account);
        document->SetRemoteName(remotePath);
        document->MarkSaved();
    }
    ListDirectory([this] {
        // Saved, but e.g. the old mode could not be set back: the user must know.
        if (const QString warning = std::exchange(m_transferWarning, QString()); !warning.isEmpty())
            ShowWarning(warning); // the log has it already
        EndWork(QStringLiteral("save"), true);
        if (m_mode == fmSave)
            emit ModalResult(QDialog::Accepted);
    });
}

QString TFtpExplorerForm::DeleteQuestion(const QStringList &names)
{
    QString text = QStringLiteral("Do you really want to delete the selected %1 files/directories ?").arg(names.size());
    text += QStringLiteral("\r\n");
    for (const QString &name : names.mid(0, 6))
        text += QStringLiteral("\r\n") + name;
    if (names.size() > 5)
        text += QStringLiteral("\r\n...");
    return text;
}

void TFtpExplorerForm::ExecDelete()
{
    if (!EnsureConnected())
        return;
    QStringList names;
    QList<QPair<QString, int>> entries;
    for (QTreeWidgetItem *item : FtpBrowser->SelectedItems()) {
        names << TFtpBrowserFrame::ItemName(*item);
        entries.append({TFtpBrowserFrame::ItemName(*item), int(TFtpBrowserFrame::ItemKind(*item))});
    }
    if (names.isEmpty() || !AskYesNo(DeleteQuestion(names)))
        return;
    BeginWork();
    DeleteNext(entries);
}

void TFtpExplorerForm::DeleteNext(QList<QPair<QString, int>> entries)
{
    TRemoteSession *client = FtpBrowser->FtpClient;
    while (!entries.isEmpty() && TFtpItemKind(entries.first().second) == TFtpItemKind::ikLink)
        entries.removeFirst(); // a link is never followed to delete what it points at
    if (entries.isEmpty()) {
        ListDirectory([this] { EndWork(QStringLiteral("delete"), true); });
        return;
    }
    const auto [name, kind] = entries.takeFirst();
    const int id = TFtpItemKind(kind) == TFtpItemKind::ikFolder ? client->RemoveDirectory(name) : client->Remove(name);
    FtpBrowser->Then(id, [this, entries](bool ok) {
        if (!ok)
            LogError();
        DeleteNext(entries);
    });
}

void TFtpExplorerForm::ExecMKD()
{
    if (!EnsureConnected())
        return;
    QString name;
    do {
        if (!Prompter().AskText(this, QStringLiteral("New directory"),
                                QStringLiteral("Enter a name for the new directory"), name))
            return;
        name = name.trimmed();
    } while (name.isEmpty());
    if (!IsValidRemoteName(name)) {
        ShowError(InvalidDirectoryNameText(name));
        return;
    }
    BeginWork();
    FtpBrowser->Then(FtpBrowser->FtpClient->MakeDirectory(name), [this](bool ok) {
        if (!ok)
            LogError();
        ListDirectory([this, ok] { EndWork(QStringLiteral("mkd"), ok); });
    });
}

void TFtpExplorerForm::ExecCHMOD()
{
    if (!EnsureConnected())
        return;
    const QList<QTreeWidgetItem *> selected = FtpBrowser->SelectedItems();
    if (selected.isEmpty())
        return;
    int mode = 0;
    if (selected.size() == 1) {
        // By the entry's name: matching the whole listing line would also hit owner and group names.
        const QString name = TFtpBrowserFrame::ItemName(*selected.first());
        for (const TFtpListItem &entry : FtpBrowser->Entries())
            if (entry.Name == name) {
                mode = ModeNumberFromPermissions(entry.Permissions);
                break;
            }
    }
    QStringList names;
    for (QTreeWidgetItem *item : selected)
        names << TFtpBrowserFrame::ItemName(*item);
    TFtpPermissionForm form(this);
    form.SetPermissions(mode);
    if (Prompter().RunDialog(form) != QDialog::Accepted)
        return;
    BeginWork();
    ChmodNext(form.GetPermissions(), names);
}

void TFtpExplorerForm::ChmodNext(int mode, QStringList names)
{
    if (names.isEmpty()) {
        ListDirectory([this] { EndWork(QStringLiteral("chmod"), true); });
        return;
    }
    const QString name = names.takeFirst();
    FtpBrowser->Then(FtpBrowser->FtpClient->Chmod(mode, name), [this, mode, names](bool ok) {
        if (!ok) {
            // The rest stays as it was; the server's refusal is in the log.
            LogError();
            ListDirectory([this] { EndWork(QStringLiteral("chmod"), false); });
            return;
        }
        ChmodNext(mode, names);
    });
}

void TFtpExplorerForm::SetSaveDocument(TEditorForm *document) { m_saveDocument = document; }
