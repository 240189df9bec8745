#pragma once

#include "ftp/TFtpListParser.h"
#include "ftp/TFtpReply.h"
#include "ftp/TFtpTypes.h"
#include "ftp/TRemoteSession.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QIODevice;
class QTcpServer;
class QSslError;
class QSslSocket;
class QTcpSocket;
class QTimer;

// An FTP client that never blocks (see TRemoteSession for the command model). Every wait
// (connecting, a reply, a pause in a transfer) has a time-out, after which the connection is
// closed and the command fails with a message that names the wait.
//
// With TRemoteProtocol::rpFtps in the settings the control connection asks for TLS (AUTH TLS)
// before anything else and never sends a password when the server refuses; PBSZ 0 and PROT P
// follow, and every data connection is TLS that resumes the control connection's TLS session
// (servers check that the data connection comes from the client that logged in). The server's
// certificate must verify against the system's CA store and name the host, or show exactly
// the fingerprint the settings trust; otherwise the log-in fails and PeerIdentity() shows it.
class TFtpClient : public TRemoteSession
{
    Q_OBJECT
public:
    explicit TFtpClient(QObject *parent = nullptr);
    ~TFtpClient() override;

    void SetTimeouts(const TFtpTimeouts &timeouts) override { m_timeouts = timeouts; }
    const TFtpTimeouts &Timeouts() const { return m_timeouts; }
    // The type of RETR and STOR transfers (listings always use ASCII). ASCII by default.
    void SetTransferType(TFtpTransferType type) override { m_transferType = type; }

    int ConnectToHost(const TFtpConnectionSettings &settings) override; // connect and log in
    int Cwd(const QString &path) override;
    int Cdup() override;
    int Pwd() override;                                         // result: CurrentDirectory()
    int List(const QString &argument = QString()) override;     // result: LastListing(), LastListingText()
    // As List, but a refusal (a path that does not exist) gives an empty listing, not an error.
    int ListIfExists(const QString &path) override;
    int Size(const QString &path) override;                     // result: LastSize() (-1 when refused)
    // Downloads into 'target' (open for writing) from its current position.
    int Get(const QString &remotePath, QIODevice *target, qint64 expectedSize = -1) override;
    // Downloads into a local file. With 'resume' an existing file is continued with REST when the
    // server supports it (tested once per connection with "REST 1" / "REST 0"), else overwritten.
    int GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize = -1) override;
    int Put(const QByteArray &data, const QString &remotePath) override;
    int Remove(const QString &path) override;            // DELE
    int RemoveDirectory(const QString &path) override;   // RMD
    int MakeDirectory(const QString &path) override;     // MKD
    int Rename(const QString &from, const QString &to) override; // RNFR, RNTO
    int Chmod(int mode, const QString &path) override;   // SITE CHMOD
    int Noop() override;
    int RawCommand(const QString &command);     // any reply below 400 is success
    // Commands that only keep the session busy (the keep-alive's PWD, "REST 0", NOOP and a
    // detailed LIST): their replies are ignored and a refusal never drops the commands queued
    // after them; only a lost connection fails them. The listing does not replace LastListing().
    int BackgroundCommand(const QString &command) override;
    int BackgroundList() override;
    int Quit() override;

    // Cancels everything: closes the connections and fails the running command with "Cancelled".
    void Abort() override;

    bool IsConnected() const override { return m_loggedIn; }
    bool IsBusy() const override { return m_op != nullptr || !m_queue.empty(); }
    QString Host() const override { return m_settings.Host; }
    QString CurrentDirectory() const override { return m_currentDirectory; }
    qint64 LastSize() const override { return m_lastSize; }
    const TFtpListing &LastListing() const override { return m_lastListing; }
    QString LastListingText() const override { return m_lastListingText; }
    const TFtpReply &LastReply() const { return m_lastReply; }
    // Why the last command failed. A getter and not a result, like LastReply: the commands are
    // queued and end in signals (CommandFinished, Done), and their slots read the reason here.
    QString ErrorString() const override { return m_error; }
    bool LastFailureWasRefusal() const override { return m_loggedIn && m_lastReply.Code >= 400; }
    TPeerIdentity PeerIdentity() const override { return m_peerIdentity; }
    std::optional<bool> ResumeSupported() const { return m_resumeSupported; }
    // After the log-in: the server announced UTF8 (FEAT), so names travel as UTF-8; otherwise
    // in the legacy code page.
    bool Utf8Names() const { return m_utf8; }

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
    void FinishLogin();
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

    QSslSocket *CreateSocket();
    void StartControlTls();
    void OnControlEncrypted();
    bool AcceptPeer(QSslSocket *socket, const QList<QSslError> &errors);
    void OnDataEncrypted();
    void OnDataPeerClosed(QTcpSocket *socket);
    void StartDataTls(QSslSocket *socket);
    bool DataUsable() const;
    QByteArray EncodeCommand(const QString &command) const;
    QString DecodeText(const QByteArray &bytes) const;
    bool IsTls() const { return m_settings.Protocol == TRemoteProtocol::rpFtps; }

    TFtpTimeouts m_timeouts;
    TFtpTransferType m_transferType = TFtpTransferType::ttAscii;
    std::optional<TFtpTransferType> m_typeOnServer;
    TFtpConnectionSettings m_settings;

    QSslSocket *m_control = nullptr;       // owned (child); plain TCP until AUTH TLS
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
    TPeerIdentity m_peerIdentity;
    QByteArray m_acceptedCertificate; // DER of the control connection's certificate once accepted
    bool m_utf8 = false;
};
