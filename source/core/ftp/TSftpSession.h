#pragma once

#include "ftp/TRemoteSession.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QThread;
class QTimer;

// SFTP through libssh. libssh blocks, so every command runs on a worker thread of the session's
// own, one after another; the results come back to the session's thread as signals, like
// TFtpClient's. Abort and the time-outs shut the connection's socket down under the worker,
// which makes any blocking call return at once.
//
// The host key is checked against ~/.ssh/known_hosts and Ambrix's own list (KnownHostsFile).
// An unknown key fails the log-in with PeerIdentity() showing its SHA-256 fingerprint, unless
// it is the fingerprint the settings trust; then it is added to Ambrix's list. A key that
// differs from the remembered one is always refused.
class TSftpSession : public TRemoteSession
{
    Q_OBJECT
public:
    explicit TSftpSession(QObject *parent = nullptr);
    ~TSftpSession() override;

    // Ambrix's own list of accepted host keys (OpenSSH's known_hosts format); by default
    // UserFolder() + "known_hosts".
    void SetKnownHostsFile(const QString &path) { m_knownHostsFile = path; }
    static QString DefaultKnownHostsFile();

    void SetTimeouts(const TFtpTimeouts &timeouts) override { m_timeouts = timeouts; }
    void SetTransferType(TFtpTransferType) override {}

    int ConnectToHost(const TFtpConnectionSettings &settings) override;
    int Cwd(const QString &path) override;
    int Cdup() override;
    int Pwd() override;
    int List(const QString &argument = QString()) override;
    int ListIfExists(const QString &path) override;
    int Size(const QString &path) override;
    int Get(const QString &remotePath, QIODevice *target, qint64 expectedSize = -1) override;
    int GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize = -1) override;
    int Put(const QByteArray &data, const QString &remotePath) override;
    int Remove(const QString &path) override;
    int RemoveDirectory(const QString &path) override;
    int MakeDirectory(const QString &path) override;
    int Rename(const QString &from, const QString &to) override;
    int Chmod(int mode, const QString &path) override;
    int Noop() override;
    int BackgroundCommand(const QString &command) override;
    int BackgroundList() override;
    int Quit() override;
    void Abort() override;

    bool IsConnected() const override { return m_connected; }
    bool IsBusy() const override { return m_running || !m_queue.empty(); }
    QString Host() const override { return m_settings.Host; }
    QString CurrentDirectory() const override { return m_currentDirectory; }
    qint64 LastSize() const override { return m_lastSize; }
    const TFtpListing &LastListing() const override { return m_lastListing; }
    QString LastListingText() const override { return m_lastListingText; }
    QString ErrorString() const override { return m_error; }
    bool LastFailureWasRefusal() const override { return m_refused; }
    TPeerIdentity PeerIdentity() const override { return m_peerIdentity; }

    struct TWorker;  // the libssh side, used on the worker thread only
    struct TCommand; // one queued command and its result

private:
    int Enqueue(std::unique_ptr<TCommand> command);
    void ScheduleNext();
    void StartNext();
    void Finished(std::unique_ptr<TCommand> command);
    void OnWatchdog();
    void Arm(int ms, const QString &message);
    void Chunk(int id, const QByteArray &bytes, qint64 done, qint64 total);

    TFtpTimeouts m_timeouts;
    TFtpConnectionSettings m_settings;
    QString m_knownHostsFile;
    QThread *m_thread = nullptr;       // owned; the worker's thread
    std::shared_ptr<TWorker> m_worker; // shared with the commands running on the thread
    QTimer *m_watchdog = nullptr;
    QString m_watchdogMessage;
    QString m_failOverride; // why the worker's socket was shut down (time-out, cancel)

    std::deque<std::unique_ptr<TCommand>> m_queue;
    bool m_running = false;
    int m_runningId = 0;
    QIODevice *m_runningTarget = nullptr;
    std::map<int, QIODevice *> m_targets; // Get: the device of each queued download
    bool m_startScheduled = false;
    int m_nextId = 1;

    bool m_connected = false;
    bool m_refused = false;
    QString m_currentDirectory;
    qint64 m_lastSize = -1;
    TFtpListing m_lastListing;
    QString m_lastListingText;
    QString m_error;
    TPeerIdentity m_peerIdentity;
};
