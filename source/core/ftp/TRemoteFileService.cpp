/*
 * Runs each whole-file download or upload as a TTransfer kept in m_transfers under its id. Start
 * either queues an early failure or reaches Begin, directly or after the account manager delivers
 * the settings. Begin creates a session, queues its commands and routes each result to
 * OnCommandFinished, which drives an upload through probe, temporary Put, Size, Rename and Chmod.
 * Report marks the transfer done, emits its signals and runs its callback, then sends QUIT or
 * calls Cleanup. Cleanup frees the session and erases the transfer from the event loop, so a
 * reference to a transfer stays valid while its handlers run.
 */
#include "ftp/TRemoteFileService.h"

#include "ftp/TFtpClient.h"
#include "ftp/TRemoteSession.h"
#include "ftp/TSftpSession.h"
#include "ftp/TFtpPermissions.h"
#include "ftp/TFtpTransferLog.h"
#include "TFtpAccountManager.h"
#include "ftp/tvFtpPaths.h"

#include <QBuffer>
#include <QFile>

#include <optional>

namespace {

enum class TKind { Download, DownloadToFile, Upload };

// These reply codes mean the command is not understood or not implemented, so a SIZE refused with
// one of them says the server cannot report sizes, not that the upload failed.
bool ServerLacksSize(int code)
{
    return code == 500 || code == 502 || code == 504;
}

} // namespace

// State of one transfer from Start until its queued erase; each command id is 0 until that command
// is queued.
struct TRemoteFileService::TTransfer
{
    int Id = 0;
    TKind Kind = TKind::Download;
    QUuid Account;
    QString RemotePath;
    QString Folder;
    QString Name;
    QString TempName;
    QString LocalFile;
    bool Resume = false;
    QByteArray Data;
    // Get writes here, and Report hands its bytes to Downloaded.
    QBuffer Buffer;
    TDone Done;
    TDownloaded Downloaded;
    TRemoteSession *Client = nullptr; // child of the service, deleted with deleteLater
    QString ProgressText;
    int ProbeId = 0;    // upload: listing of the target, for its permissions
    int Mode = -1;      // upload: the target's mode number, -1 when unknown or new
    int TransferId = 0;
    int SizeId = 0;
    int RenameId = 0;
    int ChmodId = 0;    // upload: the old mode put back after the rename
    int FallbackId = 0;
    int QuitId = 0;
    // Once set, only clean-up results are handled, and the queued lambdas and Cancel do nothing
    // further for this transfer.
    bool Reported = false;
    bool Cancelled = false;
    TPeerIdentity PeerIdentity; // of a failed log-in
    std::optional<TFtpConnectionSettings> Settings; // instead of the account's
};

TRemoteFileService::TRemoteFileService(TFtpAccountManager &accounts, QObject *parent)
    : QObject(parent), m_accounts(accounts)
{
}

TRemoteFileService::~TRemoteFileService()
{
    // Sessions are children of this object and are destroyed after m_transfers; disconnecting them
    // keeps any signal they still emit from reaching handlers that look into the map.
    for (auto &[id, t] : m_transfers)
        if (t->Client)
            t->Client->disconnect(this);
}

QString TRemoteFileService::HostName(const QUuid &account) const
{
    return m_accounts.HostName(account);
}

int TRemoteFileService::DownloadRemoteFile(const QUuid &account, const QString &remotePath, TDownloaded done)
{
    auto t = std::make_unique<TTransfer>();
    t->Kind = TKind::Download;
    t->Account = account;
    t->RemotePath = remotePath;
    t->Downloaded = std::move(done);
    return Start(std::move(t));
}

int TRemoteFileService::DownloadRemoteFileTo(const QUuid &account, const QString &remotePath, const QString &localFile,
                                             bool resume, TDone done)
{
    auto t = std::make_unique<TTransfer>();
    t->Kind = TKind::DownloadToFile;
    t->Account = account;
    t->RemotePath = remotePath;
    t->LocalFile = localFile;
    t->Resume = resume;
    t->Done = std::move(done);
    return Start(std::move(t));
}

int TRemoteFileService::UploadRemoteFile(const QUuid &account, const QString &remotePath, const QByteArray &bytes, TDone done)
{
    auto t = std::make_unique<TTransfer>();
    t->Kind = TKind::Upload;
    t->Account = account;
    t->RemotePath = remotePath;
    t->Data = bytes;
    t->Done = std::move(done);
    return Start(std::move(t));
}

// The variants that take settings set Settings, which makes Start skip both the account check and
// the account read.
int TRemoteFileService::DownloadWith(const TFtpConnectionSettings &settings, const QString &remotePath, TDownloaded done)
{
    auto t = std::make_unique<TTransfer>();
    t->Kind = TKind::Download;
    t->Settings = settings;
    t->RemotePath = remotePath;
    t->Downloaded = std::move(done);
    return Start(std::move(t));
}

int TRemoteFileService::DownloadWithTo(const TFtpConnectionSettings &settings, const QString &remotePath,
                                       const QString &localFile, TDone done)
{
    auto t = std::make_unique<TTransfer>();
    t->Kind = TKind::DownloadToFile;
    t->Settings = settings;
    t->RemotePath = remotePath;
    t->LocalFile = localFile;
    t->Done = std::move(done);
    return Start(std::move(t));
}

int TRemoteFileService::UploadWith(const TFtpConnectionSettings &settings, const QString &remotePath, const QByteArray &bytes,
                                   TDone done)
{
    auto t = std::make_unique<TTransfer>();
    t->Kind = TKind::Upload;
    t->Settings = settings;
    t->RemotePath = remotePath;
    t->Data = bytes;
    t->Done = std::move(done);
    return Start(std::move(t));
}

int TRemoteFileService::Start(std::unique_ptr<TTransfer> owned)
{
    TTransfer &t = *owned;
    // Ids only count up, so a queued lambda that finds no entry knows its transfer is gone.
    t.Id = m_nextId++;
    t.Folder = RemoteFolderPart(t.RemotePath);
    t.Name = RemoteNamePart(t.RemotePath);
    m_transfers.emplace(t.Id, std::move(owned));

    const int id = t.Id;
    // An account transfer with a missing account, or any path without a file name, fails without
    // opening a connection.
    if ((!t.Settings && !m_accounts.AccountExists(t.Account)) || t.Name.isEmpty()) {
        const QString error = t.Name.isEmpty() ? QStringLiteral("%1 names no file").arg(t.RemotePath)
                                               : QStringLiteral("The FTP account of %1 does not exist").arg(t.RemotePath);
        // Reported from the event loop like every other result, never from inside the call.
        QMetaObject::invokeMethod(this, [this, id, error] {
            const auto it = m_transfers.find(id);
            if (it != m_transfers.end() && !it->second->Reported)
                Report(*it->second, false, error);
        }, Qt::QueuedConnection);
        return id;
    }

    if (t.Settings) { // given by the caller: nothing to read
        const TFtpConnectionSettings given = *t.Settings;
        QMetaObject::invokeMethod(this, [this, id, given] {
            const auto it = m_transfers.find(id);
            if (it != m_transfers.end() && !it->second->Reported)
                Begin(*it->second, given);
        }, Qt::QueuedConnection);
        return id;
    }
    // The password may be in the keyring, which answers later.
    m_accounts.LoadConnectionSettings(t.Account, m_proxy ? m_proxy() : TFtpProxySettings(), this,
                                      [this, id](const TResult<TFtpConnectionSettings> &settings) {
                                          const auto it = m_transfers.find(id);
                                          if (it == m_transfers.end() || it->second->Reported)
                                              return; // cancelled meanwhile
                                          if (!settings)
                                              Report(*it->second, false, settings.error());
                                          else
                                              Begin(*it->second, settings.value());
                                      });
    return id;
}

void TRemoteFileService::Begin(TTransfer &t, TFtpConnectionSettings settings)
{
    const int id = t.Id;
    // Only account transfers pass through the hook; settings given by the caller are used as they
    // are.
    if (m_prepare && !t.Settings)
        m_prepare(t.Account, settings);
    TRemoteSession *client = CreateRemoteSession(settings.Protocol, this);
    if (!m_knownHostsFile.isEmpty())
        if (auto *sftp = qobject_cast<TSftpSession *>(client))
            sftp->SetKnownHostsFile(m_knownHostsFile);
    t.Client = client;
    client->SetTimeouts(m_timeouts);
    // Documents arrive with their line breaks already chosen; binary keeps the bytes (and the
    // size check of the upload) exact.
    client->SetTransferType(TFtpTransferType::ttBinary);
    connect(client, &TRemoteSession::LogLine, this, &TRemoteFileService::LogLine);
    // Each handler looks the transfer up by id rather than holding a reference, so a signal that
    // arrives after the erase is ignored.
    connect(client, &TRemoteSession::TransferProgress, this, [this, id](qint64 done, qint64 total) {
        const auto it = m_transfers.find(id);
        if (it != m_transfers.end())
            emit Progress(id, it->second->ProgressText, done, total);
    });
    connect(client, &TRemoteSession::CommandFinished, this, [this, id](int commandId, bool error) {
        const auto it = m_transfers.find(id);
        if (it != m_transfers.end())
            OnCommandFinished(*it->second, commandId, error);
    });

    // Commands are queued at once in the order they must run, and their ids let the handlers tell
    // the results apart.
    const int connectId = client->ConnectToHost(settings);
    const int cwdId = t.Folder.isEmpty() ? 0 : client->Cwd(t.Folder);
    if (t.Kind == TKind::Upload) {
        // An upload queues the probe, the write to the temporary name and its size check; the
        // rename is queued only after the size matches.
        t.TempName = TemporaryUploadName(t.Name);
        t.ProbeId = client->ListIfExists(t.Name);
        t.TransferId = client->Put(t.Data, t.TempName);
        t.SizeId = client->Size(t.TempName);
    } else if (t.Kind == TKind::DownloadToFile) {
        t.TransferId = client->GetFile(t.Name, t.LocalFile, t.Resume);
    } else {
        t.Buffer.open(QIODevice::WriteOnly);
        t.TransferId = client->Get(t.Name, &t.Buffer);
    }
    const QString host = settings.Host;
    const int transferId = t.TransferId;
    // Only the connect, directory change and transfer commands change the text; the total is the
    // byte count for an upload's transfer and -1 (unknown) otherwise.
    connect(client, &TRemoteSession::CommandStarted, this, [this, id, connectId, cwdId, transferId, host](int commandId) {
        const auto it = m_transfers.find(id);
        if (it == m_transfers.end())
            return;
        TTransfer &tr = *it->second;
        if (commandId == connectId)
            tr.ProgressText = QStringLiteral("Connecting to %1").arg(host);
        else if (commandId == cwdId)
            tr.ProgressText = QStringLiteral("Changing directory to %1").arg(tr.Folder);
        else if (commandId == transferId)
            tr.ProgressText = (tr.Kind == TKind::Upload ? QStringLiteral("Uploading %1") : QStringLiteral("Downloading %1")).arg(tr.RemotePath);
        else
            return;
        emit Progress(id, tr.ProgressText, 0, tr.Kind == TKind::Upload && commandId == transferId ? tr.Data.size() : -1);
    });
}

void TRemoteFileService::OnCommandFinished(TTransfer &t, int commandId, bool error)
{
    TRemoteSession &client = *t.Client;
    if (t.Reported) {
        // Only the clean-up after the result is left: QUIT, or a failed removal of the temporary
        // file (which drops the QUIT queued after it).
        if (commandId == t.QuitId || error)
            Cleanup(t);
        return;
    }
    if (t.Cancelled) {
        Report(t, false, CancelledText());
        return;
    }
    if (t.Kind == TKind::Upload && commandId == t.ChmodId) {
        // The new file is in place; only its old permissions could not be put back.
        Report(t, true, QString(),
               error ? QStringLiteral("%1 was saved, but its permissions could not be restored to %2: %3")
                           .arg(t.RemotePath).arg(t.Mode).arg(client.ErrorString())
                     : QString());
        return;
    }
    // Only the first failing command's peer identity is kept.
    if (error && !t.PeerIdentity.IsValid())
        t.PeerIdentity = client.PeerIdentity();
    if (error) {
        const bool refused = client.LastFailureWasRefusal();
        const auto *ftp = qobject_cast<const TFtpClient *>(&client);
        // The direct write is reserved for FTP servers that refuse the rename. The temporary file
        // stays in place until this fallback Put succeeds, and is then removed.
        if (t.Kind == TKind::Upload && commandId == t.RenameId && refused && ftp) {
            emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Rename refused; writing %1 directly").arg(t.Name)));
            t.FallbackId = client.Put(t.Data, t.Name);
            return;
        }
        // A SIZE refused with 500, 502 or 504 means the server has no size command, so the check
        // is skipped and the rename goes ahead unverified.
        if (t.Kind == TKind::Upload && commandId == t.SizeId && refused && ftp && ServerLacksSize(ftp->LastReply().Code)) {
            t.RenameId = client.Rename(t.TempName, t.Name);
            return;
        }
        // Before the rename succeeds, the temporary file may exist, so it is removed while the
        // connection is still up. The removal's result arrives after Report and goes through the
        // Reported branch: an error there cleans up at once, while success waits for the QUIT that
        // Report queues after it.
        if (t.Kind == TKind::Upload && client.IsConnected() && (commandId == t.TransferId || commandId == t.SizeId || commandId == t.RenameId))
            client.Remove(t.TempName);
        const QString verb = t.Kind == TKind::Upload ? QStringLiteral("upload") : QStringLiteral("download");
        Report(t, false, QStringLiteral("Cannot %1 %2: %3").arg(verb, t.RemotePath, client.ErrorString()));
        return;
    }
    // Downloads have no chain to follow: only the transfer's own result ends them, and the connect
    // and directory results are ignored.
    if (t.Kind != TKind::Upload) {
        if (commandId == t.TransferId)
            Report(t, true, QString());
        return;
    }
    if (commandId == t.ProbeId) {
        // The new file replaces the old one by a rename and would get the server's default
        // mode; a CGI script must keep its execute bits, so the old mode is put back afterwards.
        for (const TFtpListItem &item : client.LastListing().Items)
            if (item.Name == t.Name && item.Kind == TFtpItemKind::ikFile && item.Permissions.size() == 9)
                t.Mode = ModeNumberFromPermissions(item.Permissions);
    } else if (commandId == t.SizeId) {
        // A mismatch means the server kept a partial or altered file: with 1000 bytes sent, a SIZE
        // of 998 fails the upload, removes the temporary file and leaves the target untouched.
        if (client.LastSize() != t.Data.size()) {
            client.Remove(t.TempName);
            Report(t, false, QStringLiteral("Cannot upload %1: the server stored %2 of %3 bytes; the file was left unchanged")
                                 .arg(t.RemotePath).arg(client.LastSize()).arg(t.Data.size()));
            return;
        }
        t.RenameId = client.Rename(t.TempName, t.Name);
    } else if (commandId == t.RenameId || commandId == t.FallbackId) {
        // After a direct write, the temporary file from the first Put is no longer needed.
        if (commandId == t.FallbackId)
            client.Remove(t.TempName);
        // Saved only once the old permissions are back (a CGI script keeps its execute bits).
        if (t.Mode >= 0)
            t.ChmodId = client.Chmod(t.Mode, t.Name);
        else
            Report(t, true, QString());
    }
}

void TRemoteFileService::Report(TTransfer &t, bool ok, const QString &errorText, const QString &warning)
{
    // Set first, so that a Cancel or a queued Begin or report triggered from the signals or
    // callback below finds the transfer already finished.
    t.Reported = true;
    if (!warning.isEmpty()) {
        emit LogLine(TFtpTransferLog::ExceptionLine(warning));
        emit Warning(t.Id, warning);
    }
    if (!ok) {
        emit LogLine(TFtpTransferLog::ExceptionLine(errorText));
        if (t.Kind == TKind::DownloadToFile && !t.Resume && !t.LocalFile.isEmpty())
            QFile::remove(t.LocalFile);
    }
    const int id = t.Id;
    // Uploaded, Warning and PeerNotVerified go out before the callback and Finished, so listeners
    // see them first.
    if (ok && t.Kind == TKind::Upload)
        emit Uploaded(id, t.Account, t.RemotePath);
    if (!ok && t.PeerIdentity.IsValid())
        emit PeerNotVerified(id, t.Account, t.PeerIdentity);
    // A transfer has exactly one of the two callbacks: Downloaded for a download into memory, Done
    // otherwise.
    if (t.Downloaded)
        t.Downloaded(ok ? TResult<QByteArray>(t.Buffer.data()) : TResult<QByteArray>(TFailure(errorText)));
    else if (t.Done)
        t.Done(ok ? TResult<void>() : TResult<void>(TFailure(errorText)));
    emit Finished(id, ok, errorText);
    const auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    // A live connection is closed with QUIT and cleaned up when that command finishes; otherwise
    // the session is freed now.
    if (t.Client && t.Client->IsConnected())
        t.QuitId = t.Client->Quit();
    else
        Cleanup(t);
}

void TRemoteFileService::Cleanup(TTransfer &t)
{
    // Disconnecting first keeps the command failures caused by Abort from re-entering
    // OnCommandFinished. deleteLater is used because this may run inside one of the session's own
    // signals.
    if (t.Client) {
        t.Client->disconnect(this);
        t.Client->Abort();
        t.Client->deleteLater();
        t.Client = nullptr;
    }
    const int id = t.Id;
    // Not erased here: the caller may still be inside a member of this transfer.
    QMetaObject::invokeMethod(this, [this, id] { m_transfers.erase(id); }, Qt::QueuedConnection);
}

void TRemoteFileService::Cancel(int id)
{
    const auto it = m_transfers.find(id);
    if (it == m_transfers.end() || it->second->Reported)
        return;
    TTransfer &t = *it->second;
    t.Cancelled = true;
    if (t.Client) {
        // Dropping the connection fails the running command; a STOR cut short leaves at most
        // the temporary file, never a changed target.
        t.Client->Abort();
        // Abort can finish the running command at once, and OnCommandFinished then reports the
        // cancellation through the Cancelled flag; this check prevents a second report.
        if (!t.Reported)
            Report(t, false, CancelledText());
    } else {
        // With no session yet, the account read or the queued Begin is still pending; when it
        // runs, it sees Reported and stops.
        Report(t, false, CancelledText());
    }
}
