#pragma once

#include "base/TResult.h"
#include "ftp/TFtpTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

class TFtpAccountManager;

// Whole-file transfers for remote documents: each call makes a connection of its own to the
// account's server (log-in, CWD to the folder part of the path, RETR or STOR of the name part,
// QUIT), returns at once and reports once through its callback and the Finished signal, on the
// thread that called it. See IRemoteDocumentStore.h for how a document window uses it.
//
// Uploads never leave a half-written file in place of the user's page: the bytes go to a
// temporary name in the same folder, the size the server reports is checked, and only then is
// the temporary file renamed over the target. Only when the server refuses that rename (some
// refuse to rename over an existing file) is the target written directly. A file that replaced
// an older one gets the old one's mode back (a CGI script keeps its execute bits) before the
// upload reports success; when the server refuses that, the upload still succeeds and Warning
// says what was left undone.
class TRemoteFileService : public QObject
{
    Q_OBJECT
public:
    using TDone = std::function<void(const TResult<void> &result)>;
    using TDownloaded = std::function<void(const TResult<QByteArray> &bytes)>;
    using TProxyProvider = std::function<TFtpProxySettings()>;

    explicit TRemoteFileService(TFtpAccountManager &accounts, QObject *parent = nullptr);
    ~TRemoteFileService() override;

    // The proxy settings for accounts that use the proxy (read at the start of every transfer).
    void SetProxyProvider(TProxyProvider provider) { m_proxy = std::move(provider); }
    void SetTimeouts(const TFtpTimeouts &timeouts) { m_timeouts = timeouts; }

    // The host shown in a remote document's caption ("ftp" when the account has none).
    QString HostName(const QUuid &account) const;

    // Each returns the transfer's id (for Cancel and the signals).
    int DownloadRemoteFile(const QUuid &account, const QString &remotePath, TDownloaded done);
    // Into a local file (the FTP explorer's open). On failure the partial file is removed unless
    // 'resume' asked to continue it later.
    int DownloadRemoteFileTo(const QUuid &account, const QString &remotePath, const QString &localFile, bool resume,
                             TDone done);
    int UploadRemoteFile(const QUuid &account, const QString &remotePath, const QByteArray &bytes, TDone done);

    void Cancel(int id);  // the transfer fails with CancelledText()
    static QString CancelledText() { return QStringLiteral("Cancelled"); }
    bool IsBusy() const { return !m_transfers.empty(); }

signals:
    // text: "Connecting to %1", "Changing directory to %1", "Downloading %1", "Uploading %1".
    void Progress(int id, const QString &text, qint64 done, qint64 total);
    void Finished(int id, bool ok, const QString &errorText);
    // The transfer succeeded but left something undone (the old mode not restored); emitted
    // before its callback and Finished.
    void Warning(int id, const QString &text);
    // An upload replaced or made remotePath (before its callback and Finished): lists showing
    // its folder refresh.
    void Uploaded(int id, const QUuid &account, const QString &remotePath);
    void LogLine(const QString &line);

private:
    struct TTransfer;

    int Start(std::unique_ptr<TTransfer> transfer);
    void Begin(TTransfer &t, const TFtpConnectionSettings &settings); // once the account is read
    void OnCommandFinished(TTransfer &t, int commandId, bool error);
    void Report(TTransfer &t, bool ok, const QString &errorText);
    void Cleanup(TTransfer &t);

    TFtpAccountManager &m_accounts;
    TProxyProvider m_proxy;
    TFtpTimeouts m_timeouts;
    std::map<int, std::unique_ptr<TTransfer>> m_transfers;
    int m_nextId = 1;
};
