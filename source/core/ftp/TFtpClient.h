#pragma once

#include "ftp/TFtpListParser.h"
#include "ftp/TFtpReply.h"
#include "ftp/TFtpTypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QIODevice;
class QTcpServer;
class QTcpSocket;
class QTimer;

// An FTP client that never blocks: every call queues a command and returns its id at once;
// commands run one after another and report through CommandFinished(id, error). When a command
// fails, the commands queued after it are dropped and Done(true) follows; ErrorString() then says
// why. Every wait (connecting, a reply, a pause in a transfer) has a time-out, after which the
// connection is closed and the command fails with a message that names the wait.
//
// The control connection is a plain QTcpSocket today; the socket is created in one place
// (CreateSocket) so that explicit TLS through QSslSocket can be added there.
class TFtpClient : public QObject
{
    Q_OBJECT
public:
    explicit TFtpClient(QObject *parent = nullptr);
    ~TFtpClient() override;

    void SetTimeouts(const TFtpTimeouts &timeouts) { m_timeouts = timeouts; }
    const TFtpTimeouts &Timeouts() const { return m_timeouts; }
    // The type of RETR and STOR transfers (listings always use ASCII). ASCII by default.
    void SetTransferType(TFtpTransferType type) { m_transferType = type; }

    int ConnectToHost(const TFtpConnectionSettings &settings); // connect and log in
    int Cwd(const QString &path);
    int Cdup();
    int Pwd();                                         // result: CurrentDirectory()
    int List(const QString &argument = QString());     // result: LastListing(), LastListingText()
    // As List, but a refusal (a path that does not exist) gives an empty listing, not an error.
    int ListIfExists(const QString &path);
    int Size(const QString &path);                     // result: LastSize() (-1 when refused)
    // Downloads into 'target' (open for writing) from its current position.
    int Get(const QString &remotePath, QIODevice *target, qint64 expectedSize = -1);
    // Downloads into a local file. With 'resume' an existing file is continued with REST when the
    // server supports it (tested once per connection with "REST 1" / "REST 0"), else overwritten.
    int GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize = -1);
    int Put(const QByteArray &data, const QString &remotePath);
    int Remove(const QString &path);            // DELE
    int RemoveDirectory(const QString &path);   // RMD
    int MakeDirectory(const QString &path);     // MKD
    int Rename(const QString &from, const QString &to); // RNFR, RNTO
    int Chmod(int mode, const QString &path);   // SITE CHMOD
    int Noop();
    int RawCommand(const QString &command);     // any reply below 400 is success
    // Commands that only keep the session busy (the keep-alive's PWD, "REST 0", NOOP and a
    // detailed LIST): their replies are ignored and a refusal never drops the commands queued
    // after them; only a lost connection fails them. The listing does not replace LastListing().
    int BackgroundCommand(const QString &command);
    int BackgroundList();
    int Quit();

    // Cancels everything: closes the connections and fails the running command with "Cancelled".
    void Abort();

    bool IsConnected() const { return m_loggedIn; }
    bool IsBusy() const { return m_op != nullptr || !m_queue.empty(); }
    QString Host() const { return m_settings.Host; }
    QString CurrentDirectory() const { return m_currentDirectory; }
    qint64 LastSize() const { return m_lastSize; }
    const TFtpListing &LastListing() const { return m_lastListing; }
    QString LastListingText() const { return m_lastListingText; }
    const TFtpReply &LastReply() const { return m_lastReply; }
    // Why the last command failed. A getter and not a result, like LastReply: the commands are
    // queued and end in signals (CommandFinished, Done), and their slots read the reason here.
    QString ErrorString() const { return m_error; }
    std::optional<bool> ResumeSupported() const { return m_resumeSupported; }

signals:
    void CommandStarted(int id);
    void CommandFinished(int id, bool error);
    void Done(bool error);
    void TransferBegin();
    void TransferProgress(qint64 done, qint64 total);
    void TransferEnd();
    void LogLine(const QString &line);
    void ConnectedChanged(bool connected);

private:
    struct TOp;
    enum class TPhase;

    int Enqueue(std::unique_ptr<TOp> op);
    int EnqueueSimple(const QString &command, int okClass = 2);
    void ScheduleNext();
    void StartNext();
    void Advance();
    void HandleReply(const TFtpReply &reply);
    void HandleConnectReply(const TFtpReply &reply);
    void HandleTransferReply(const TFtpReply &reply);
    void Send(const QString &command);
    void Arm(int ms, const QString &message);
    void Disarm();
    void Finish(bool error, const QString &message = QString());
    void ConnectionFailed(const QString &message);
    void CloseData();
    void CloseAll();

    void OpenDataChannel();
    void OnDataConnected();
    void OnDataReadyRead();
    void OnDataClosed();
    void OnDataBytesWritten(qint64 bytes);
    void StartUpload();
    void WriteMore();
    void DataFailed(const QString &message);
    void ConnectData(quint16 port);
    void AcceptData();
    QString DataIdleText() const;
    void CompleteTransferIfDone();
    bool PrepareLocalFile();

    void OnControlConnected();
    void OnControlReadyRead();
    void OnControlClosed();
    void OnWatchdog();

    QTcpSocket *CreateSocket();

    TFtpTimeouts m_timeouts;
    TFtpTransferType m_transferType = TFtpTransferType::ttAscii;
    std::optional<TFtpTransferType> m_typeOnServer;
    TFtpConnectionSettings m_settings;

    QTcpSocket *m_control = nullptr;       // owned (child)
    QPointer<QTcpSocket> m_data;           // owned (child) while a transfer runs
    QPointer<QTcpServer> m_dataServer;     // active mode listener
    QTimer *m_watchdog = nullptr;
    QString m_watchdogMessage;
    TFtpReplyReader m_reader;

    std::deque<std::unique_ptr<TOp>> m_queue;
    std::unique_ptr<TOp> m_op;
    bool m_startScheduled = false;
    int m_nextId = 1;
    bool m_loggedIn = false;
    bool m_controlUp = false; // the control connection was established
    std::optional<bool> m_resumeSupported;

    QString m_currentDirectory;
    qint64 m_lastSize = -1;
    TFtpListing m_lastListing;
    QString m_lastListingText;
    TFtpReply m_lastReply;
    QString m_error;
};
