#pragma once

#include "base/TResult.h"
#include "ftp/TFtpTypes.h"
#include "ftp/TRemoteTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

class TFtpAccountManager;

// Whole-file transfers for remote documents and the FTP explorer, for every protocol: each call
// makes a connection of its own to the account's server (log-in, change to the folder part of
// the path, download or upload of the name part, log-out), returns at once and reports once
// through its callback and the Finished signal, on the thread that called it. See
// IRemoteDocumentStore.h for how a document window uses it.
//
// The one upload rule: the bytes go to a temporary name in the same folder, the size the server
// reports is checked, the temporary file is renamed over the target, the target's old
// permissions are put back, and only then is the upload reported saved. A failure before the
// rename leaves the target as it was (the temporary file is removed when the connection still
// allows it); a failure to restore the permissions is reported as a Warning of a saved file.
// Only when an FTP server refuses the rename (some refuse to rename over an existing file) is
// the target written directly.
class TRemoteFileService : public QObject
{
    Q_OBJECT
public:
    using TDone = std::function<void(const TResult<void> &result)>;
    using TDownloaded = std::function<void(const TResult<QByteArray> &bytes)>;
    using TProxyProvider = std::function<TFtpProxySettings()>;
    // Last look at the settings before a connection (e.g. the password from the keyring, or a
    // fingerprint the user has just accepted).
    using TSettingsHook = std::function<void(const QUuid &account, TFtpConnectionSettings &settings)>;

    explicit TRemoteFileService(TFtpAccountManager &accounts, QObject *parent = nullptr);
    ~TRemoteFileService() override;

    // The proxy settings for accounts that use the proxy (read at the start of every transfer).
    void SetProxyProvider(TProxyProvider provider) { m_proxy = std::move(provider); }
    void SetTimeouts(const TFtpTimeouts &timeouts) { m_timeouts = timeouts; }
    void SetSettingsHook(TSettingsHook hook) { m_prepare = std::move(hook); }
    // Ambrix's own list of SFTP host keys (default: TSftpSession::DefaultKnownHostsFile()).
    void SetKnownHostsFile(const QString &path) { m_knownHostsFile = path; }

    // The host shown in a remote document's caption ("ftp" when the account has none).
    QString HostName(const QUuid &account) const;

    // Each returns the transfer's id (for Cancel and the signals).
    int DownloadRemoteFile(const QUuid &account, const QString &remotePath, TDownloaded done);
    // Into a local file (the FTP explorer's open). On failure the partial file is removed unless
    // 'resume' asked to continue it later.
    int DownloadRemoteFileTo(const QUuid &account, const QString &remotePath, const QString &localFile, bool resume,
                             TDone done);
    int UploadRemoteFile(const QUuid &account, const QString &remotePath, const QByteArray &bytes, TDone done);

    // The same with connection settings instead of an account (the command-line tool).
    int DownloadWith(const TFtpConnectionSettings &settings, const QString &remotePath, TDownloaded done);
    int DownloadWithTo(const TFtpConnectionSettings &settings, const QString &remotePath, const QString &localFile, TDone done);
    int UploadWith(const TFtpConnectionSettings &settings, const QString &remotePath, const QByteArray &bytes, TDone done);

    void Cancel(int id);  // the transfer fails with CancelledText()
    static QString CancelledText() { return QStringLiteral("Cancelled"); }
    bool IsBusy() const { return !m_transfers.empty(); }

signals:
    // text: "Connecting to %1", "Changing directory to %1", "Downloading %1", "Uploading %1".
    void Progress(int id, const QString &text, qint64 done, qint64 total);
    void Finished(int id, bool ok, const QString &errorText);
    // A saved upload whose old permissions could not be restored (before its callback and
    // Finished).
    void Warning(int id, const QString &text);
    // An upload replaced or made remotePath (before its callback and Finished): lists showing
    // its folder refresh.
    void Uploaded(int id, const QUuid &account, const QString &remotePath);
    // The server's certificate or host key did not verify (before the Finished of the failure);
    // the caller may show it and, if the user trusts it, store the fingerprint and try again.
    void PeerNotVerified(int id, const QUuid &account, const TPeerIdentity &identity);
    void LogLine(const QString &line);

private:
    struct TTransfer;

    int Start(std::unique_ptr<TTransfer> transfer);
    void Begin(TTransfer &t, TFtpConnectionSettings settings); // once the account is read
    void OnCommandFinished(TTransfer &t, int commandId, bool error);
    void Report(TTransfer &t, bool ok, const QString &errorText, const QString &warning = QString());
    void Cleanup(TTransfer &t);

    TFtpAccountManager &m_accounts;
    TProxyProvider m_proxy;
    TSettingsHook m_prepare;
    QString m_knownHostsFile;
    TFtpTimeouts m_timeouts;
    std::map<int, std::unique_ptr<TTransfer>> m_transfers;
    int m_nextId = 1;
};
