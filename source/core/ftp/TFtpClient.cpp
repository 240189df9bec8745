/*
 * Runs FTP and FTP over TLS as a queue of operations on one control connection. Each public
 * command builds a TOp, Enqueue gives it an id, and StartNext, scheduled through the event loop,
 * moves one op at a time into m_op. Replies arrive through OnControlReadyRead and m_reader into
 * HandleReply, which sends connection replies to HandleConnectReply (greeting, AUTH TLS,
 * handshake, PBSZ, PROT, log-in steps, FEAT, OPTS UTF8) and transfer replies to
 * HandleTransferReply; each answer sends the op's next command. Finish ends the current op and
 * emits either Done or schedules the next start, and an error empties the queue. A single-shot
 * watchdog, re-armed by every Send, turns a silent server into a connection failure.
 */
#include "ftp/TFtpClient.h"

#include "ftp/TFtpClientOp.h"
#include "ftp/TFtpLogin.h"
#include "ftp/TFtpTransferLog.h"

#include "text/TCodePage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

using namespace FtpClientDetail;

TFtpClient::TFtpClient(QObject *parent) : TRemoteSession(parent)
{
    // The control socket is created once and reused for every Connect; CreateSocket gives it this
    // object as parent.
    m_control = CreateSocket();
    connect(m_control, &QSslSocket::encrypted, this, &TFtpClient::OnControlEncrypted);
    connect(m_control, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        // The errors are ignored only when AcceptPeer accepts the certificate; otherwise the
        // handshake fails and errorOccurred reports it with m_peerIdentity filled in.
        if (AcceptPeer(m_control, errors))
            m_control->ignoreSslErrors();
    });
    connect(m_control, &QTcpSocket::connected, this, &TFtpClient::OnControlConnected);
    connect(m_control, &QTcpSocket::readyRead, this, &TFtpClient::OnControlReadyRead);
    connect(m_control, &QTcpSocket::disconnected, this, &TFtpClient::OnControlClosed);
    connect(m_control, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // reported through disconnected
        // The checks go in order: an error before the control connection is up is a connect
        // failure; during the TLS handshake it is a certificate or TLS failure; after that, any
        // error that leaves the socket out of ConnectedState is handled as a close.
        if (m_op && m_op->Kind == TOpKind::Connect && !m_controlUp)
            ConnectionFailed(QStringLiteral("Cannot connect to %1:%2: %3")
                                 .arg(FtpControlHost(m_settings)).arg(FtpControlPort(m_settings)).arg(m_control->errorString()));
        else if (m_op && m_op->Kind == TOpKind::Connect && m_op->Phase == TPhase::Handshake)
            ConnectionFailed(m_peerIdentity.IsValid()
                                 ? QStringLiteral("The server's certificate was not accepted: %1")
                                       .arg(m_peerIdentity.Problems.join(QLatin1Char(' ')))
                                 : QStringLiteral("The TLS handshake failed: %1").arg(m_control->errorString()));
        else if (m_control->state() != QAbstractSocket::ConnectedState)
            OnControlClosed();
    });
    // Single shot, and every Arm restarts it, so it measures only the time since the last command
    // or step.
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &TFtpClient::OnWatchdog);
}

TFtpClient::~TFtpClient()
{
    // The queue and op are dropped and signals blocked before the abort, so no slot runs Finish or
    // emits while the object is destroyed.
    m_queue.clear();
    m_op.reset();
    const QSignalBlocker blocker(m_control);
    m_control->abort();
}

QSslSocket *TFtpClient::CreateSocket()
{
    auto *socket = new QSslSocket(this);
    QSslConfiguration config = socket->sslConfiguration();
    // The data connections resume the control connection's session, so it must be kept.
    config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    // TLS 1.2 only: under TLS 1.3 the server sends session tickets on every data connection
    // after the handshake, and an upload's connection, which the client never reads, then
    // ends in a reset that vsftpd reports as "426 Failure reading network stream".
    config.setProtocol(QSsl::TlsV1_2);
    socket->setSslConfiguration(config);
    return socket;
}

QByteArray TFtpClient::EncodeCommand(const QString &command) const
{
    // Names go out as the server lists them: UTF-8 once it agreed to that, else the legacy
    // code page (a character it lacks cannot name a file there anyway).
    if (m_utf8 || !m_loggedIn)
        return command.toUtf8();
    return TCodePage::Legacy().EncodeLossy(command);
}

QString TFtpClient::DecodeText(const QByteArray &bytes) const
{
    // Mirrors EncodeCommand for incoming text, but decodes with the legacy code page whenever
    // UTF-8 was not agreed, also before log-in.
    return m_utf8 ? QString::fromUtf8(bytes) : TCodePage::Legacy().ToUnicode(bytes);
}

void TFtpClient::StartControlTls()
{
    // The phase is set first so that errorOccurred and OnControlEncrypted recognise the handshake.
    m_op->Phase = TPhase::Handshake;
    m_peerIdentity = TPeerIdentity();
    // Cleared so the data connections of this session accept only the certificate of this
    // handshake.
    m_acceptedCertificate.clear();
    emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Starting TLS")));
    // The certificate must name the host the user gave, also when a proxy relays the connection.
    m_control->setPeerVerifyName(m_settings.Host);
    // The handshake runs under the connect timeout, not the reply timeout.
    Arm(m_timeouts.ConnectMs, QStringLiteral("The TLS handshake did not finish within %1 seconds").arg(Seconds(m_timeouts.ConnectMs)));
    m_control->startClientEncryption();
}

// Decides about a certificate that did not verify: accepted only when it is the one the user
// trusted for this account; otherwise its details are kept for the caller to show.
bool TFtpClient::AcceptPeer(QSslSocket *socket, const QList<QSslError> &errors)
{
    const QSslCertificate certificate = socket->peerCertificate();
    const QByteArray der = certificate.toDer();
    // The SHA-256 of the DER encoding, as lowercase hex; the trusted value is normalised before
    // the comparison below.
    const QString fingerprint = QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex());
    if (socket != m_control)
        return !m_acceptedCertificate.isEmpty() && der == m_acceptedCertificate; // a data connection
    if (!m_settings.TrustedFingerprint.isEmpty() && fingerprint == NormalizeFingerprint(m_settings.TrustedFingerprint)) {
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Certificate accepted as trusted for this account.")));
        m_acceptedCertificate = der;
        return true;
    }
    TPeerIdentity id;
    id.Kind = TPeerIdentity::TKind::Certificate;
    id.Host = m_settings.Host;
    id.Port = m_settings.Port;
    id.Subject = certificate.subjectDisplayName();
    // Builds "attribute=value" pairs joined by ", ", for example "CN=host, O=org", from the
    // subject or the issuer.
    const auto describe = [](const QSslCertificate &c, bool subject) {
        QStringList parts;
        for (const QByteArray &attribute : subject ? c.subjectInfoAttributes() : c.issuerInfoAttributes())
            for (const QString &value : subject ? c.subjectInfo(attribute) : c.issuerInfo(attribute))
                parts << QStringLiteral("%1=%2").arg(QString::fromLatin1(attribute), value);
        return parts.join(QStringLiteral(", "));
    };
    id.Subject = describe(certificate, true);
    id.Issuer = describe(certificate, false);
    id.NotBefore = certificate.effectiveDate();
    id.NotAfter = certificate.expiryDate();
    id.Fingerprint = fingerprint;
    for (const QSslError &error : errors)
        if (!id.Problems.contains(error.errorString()))
            id.Problems << error.errorString();
    // This extra problem is listed only when the account trusts some other certificate.
    if (!m_settings.TrustedFingerprint.isEmpty())
        id.Problems << QStringLiteral("It is not the certificate trusted for this account.");
    m_peerIdentity = id;
    emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Certificate not accepted: %1").arg(id.Problems.join(QLatin1Char(' ')))));
    return false;
}

void TFtpClient::OnControlEncrypted()
{
    // An encrypted signal outside the connect handshake is ignored.
    if (!m_op || m_op->Kind != TOpKind::Connect || m_op->Phase != TPhase::Handshake)
        return;
    // A certificate that verified normally never passed through AcceptPeer, so it is recorded here
    // for the data connections to compare against.
    if (m_acceptedCertificate.isEmpty())
        m_acceptedCertificate = m_control->peerCertificate().toDer();
    emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("TLS connection established (%1).")
                                                 .arg(m_control->sessionProtocol() == QSsl::TlsV1_3 ? QStringLiteral("TLS 1.3")
                                                      : m_control->sessionProtocol() == QSsl::TlsV1_2 ? QStringLiteral("TLS 1.2")
                                                                                                      : QStringLiteral("TLS"))));
    // PBSZ 0 and then PROT P come before any log-in step; HandleConnectReply walks through them.
    m_op->Phase = TPhase::Pbsz;
    Send(QStringLiteral("PBSZ 0"));
}

// ---- queueing ----

int TFtpClient::Enqueue(std::unique_ptr<TOp> op)
{
    // The id is known and returned before the op runs, since StartNext is queued.
    op->Id = m_nextId++;
    const int id = op->Id;
    m_queue.push_back(std::move(op));
    ScheduleNext();
    return id;
}

int TFtpClient::EnqueueSimple(const QString &command, int okClass)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Simple;
    op->Command = command;
    op->OkClass = okClass;
    return Enqueue(std::move(op));
}

void TFtpClient::ScheduleNext()
{
    // Queued so that the caller can connect to the returned id before the command runs,
    // and so that a slot of CommandFinished may queue the next command without recursion.
    if (m_startScheduled)
        return;
    // The flag merges several Enqueue calls in one turn of the event loop into a single queued
    // StartNext.
    m_startScheduled = true;
    QMetaObject::invokeMethod(this, &TFtpClient::StartNext, Qt::QueuedConnection);
}

int TFtpClient::ConnectToHost(const TFtpConnectionSettings &settings)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Connect;
    op->Settings = settings;
    return Enqueue(std::move(op));
}

int TFtpClient::Cwd(const QString &path) { return EnqueueSimple(QStringLiteral("CWD ") + path); }
int TFtpClient::Cdup() { return EnqueueSimple(QStringLiteral("CDUP")); }
int TFtpClient::Remove(const QString &path) { return EnqueueSimple(QStringLiteral("DELE ") + path); }
int TFtpClient::RemoveDirectory(const QString &path) { return EnqueueSimple(QStringLiteral("RMD ") + path); }
int TFtpClient::MakeDirectory(const QString &path) { return EnqueueSimple(QStringLiteral("MKD ") + path); }
// arg prints mode in decimal, so Chmod(644, "a") sends "SITE CHMOD 644 a".
int TFtpClient::Chmod(int mode, const QString &path) { return EnqueueSimple(QStringLiteral("SITE CHMOD %1 %2").arg(mode).arg(path)); }
int TFtpClient::Noop() { return EnqueueSimple(QStringLiteral("NOOP")); }
// An OkClass other than 2 makes only a reply of 400 or more an error (see HandleReply), so a 3xx
// answer to a raw command counts as success.
int TFtpClient::RawCommand(const QString &command) { return EnqueueSimple(command, 3); }

int TFtpClient::BackgroundCommand(const QString &command)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Simple;
    op->Command = command;
    // In Finish, a refusal of a background command while logged in is logged and reported as
    // success, so a keep-alive never stops the queue.
    op->Background = true;
    return Enqueue(std::move(op));
}

int TFtpClient::BackgroundList()
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::List;
    op->Command = QStringLiteral("-la");
    op->Background = true;
    return Enqueue(std::move(op));
}

int TFtpClient::Pwd()
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Pwd;
    return Enqueue(std::move(op));
}

int TFtpClient::Size(const QString &path)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Size;
    op->Command = path;
    return Enqueue(std::move(op));
}

int TFtpClient::Rename(const QString &from, const QString &to)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Rename;
    op->Command = from;
    op->Arg2 = to;
    return Enqueue(std::move(op));
}

int TFtpClient::List(const QString &argument)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::List;
    // Trimmed, so an argument of blanks sends a plain LIST.
    op->Command = argument.trimmed();
    return Enqueue(std::move(op));
}

int TFtpClient::ListIfExists(const QString &path)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::List;
    op->Command = path;
    // Finish turns a server refusal of 400 or more into an empty listing and success.
    op->EmptyOnRefusal = true;
    return Enqueue(std::move(op));
}

int TFtpClient::Get(const QString &remotePath, QIODevice *target, qint64 expectedSize)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Get;
    op->Command = remotePath;
    op->Target = target;
    op->Total = expectedSize;
    // A transfer into a device never resumes: with ResumeDecided already set and no LocalPath,
    // Advance skips the REST probe and PrepareLocalFile.
    op->ResumeDecided = true;
    return Enqueue(std::move(op));
}

int TFtpClient::GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Get;
    op->Command = remotePath;
    op->LocalPath = localPath;
    op->Resume = resume;
    op->Total = expectedSize;
    return Enqueue(std::move(op));
}

int TFtpClient::Put(const QByteArray &data, const QString &remotePath)
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Put;
    op->Command = remotePath;
    op->Data = data;
    // Total is the whole upload's size, known before the transfer starts.
    op->Total = data.size();
    return Enqueue(std::move(op));
}

int TFtpClient::Quit()
{
    auto op = std::make_unique<TOp>();
    op->Kind = TOpKind::Quit;
    return Enqueue(std::move(op));
}

void TFtpClient::Abort()
{
    // The queue is emptied first, so the error Finish below reports only the current op; with no
    // current op, nothing is reported.
    m_queue.clear();
    CloseAll();
    if (m_op)
        Finish(true, QStringLiteral("Cancelled"));
}

// ---- running ----

void TFtpClient::StartNext()
{
    // Cleared first, so Enqueue calls made from slots during this start can schedule another one.
    m_startScheduled = false;
    if (m_op || m_queue.empty())
        return;
    m_op = std::move(m_queue.front());
    m_queue.pop_front();
    // Cleared for each op, so ErrorString describes the latest command.
    m_error.clear();
    TOp &op = *m_op;
    // Emitted before the line-break check, so a refused op still reports Started and then
    // Finished.
    emit CommandStarted(op.Id);

    // A line break inside a name would smuggle a second command onto the control connection.
    const auto hasBreak = [](const QString &text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    bool broken = hasBreak(op.Command) || hasBreak(op.Arg2);
    // The connection settings are checked as well, because the log-in sends them as command lines.
    for (const QString &text : {op.Settings.Host, op.Settings.User, op.Settings.Password, op.Settings.Proxy.User, op.Settings.Proxy.Password})
        broken = broken || hasBreak(text);
    if (broken) {
        Finish(true, QStringLiteral("A name sent to the server may not contain a line break"));
        return;
    }

    switch (op.Kind) {
    case TOpKind::Connect: {
        // A Connect drops any previous connection and forgets what was learned about the old
        // server: UTF-8, transfer type and resume support are learned again.
        CloseAll();
        m_peerIdentity = TPeerIdentity();
        m_utf8 = false;
        m_reader.Reset();
        m_typeOnServer.reset();
        m_resumeSupported.reset();
        m_settings = op.Settings;
        // The log-in steps are worked out from the settings before anything is sent.
        op.Login = FtpLoginSequence(m_settings);
        op.Phase = TPhase::Greeting;
        const QString host = FtpControlHost(m_settings);
        const quint16 port = FtpControlPort(m_settings);
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Connecting to %1:%2").arg(host).arg(port)));
        Arm(m_timeouts.ConnectMs, QStringLiteral("Connecting to %1:%2 timed out after %3 seconds").arg(host).arg(port).arg(Seconds(m_timeouts.ConnectMs)));
        m_control->connectToHost(host, port);
        return;
    }
    case TOpKind::Quit:
        // Quitting without a connection succeeds at once without sending anything.
        if (m_control->state() != QAbstractSocket::ConnectedState) {
            Finish(false);
            return;
        }
        op.Phase = TPhase::Quit;
        Send(QStringLiteral("QUIT"));
        return;
    default:
        break;
    }

    // Every remaining kind needs a completed log-in.
    if (!m_loggedIn) {
        Finish(true, QStringLiteral("Not connected"));
        return;
    }
    switch (op.Kind) {
    case TOpKind::Simple:
        op.Phase = TPhase::Command;
        Send(op.Command);
        break;
    case TOpKind::Pwd:
        op.Phase = TPhase::Command;
        Send(QStringLiteral("PWD"));
        break;
    case TOpKind::Size:
        // Reset so a failed SIZE leaves -1.
        m_lastSize = -1;
        // A size is a byte count only in binary mode (some servers refuse SIZE in ASCII mode).
        if (m_typeOnServer != TFtpTransferType::ttBinary) {
            op.Phase = TPhase::Type;
            Send(QStringLiteral("TYPE I"));
        } else {
            op.Phase = TPhase::Command;
            Send(QStringLiteral("SIZE ") + op.Command);
        }
        break;
    case TOpKind::Rename:
        op.Phase = TPhase::Command;
        Send(QStringLiteral("RNFR ") + op.Command);
        break;
    default:
        // List, Get and Put go through Advance, which takes one step per answered reply.
        Advance();
        break;
    }
}

// The steps of a transfer, each taken when the one before it is answered.
void TFtpClient::Advance()
{
    TOp &op = *m_op;
    const TFtpTransferType wanted = op.Kind == TOpKind::List ? TFtpTransferType::ttAscii : m_transferType;
    if (m_typeOnServer != wanted) {
        op.Phase = TPhase::Type;
        Send(wanted == TFtpTransferType::ttAscii ? QStringLiteral("TYPE A") : QStringLiteral("TYPE I"));
        return;
    }
    if (!op.ResumeDecided) {
        const QFileInfo local(op.LocalPath);
        // m_resumeSupported is reset only when connecting; while it is unknown and the local file
        // has bytes, REST 1 is sent as a probe.
        if (op.Resume && !m_resumeSupported.has_value() && local.exists() && local.size() > 0) {
            op.Phase = TPhase::ResumeTest1;
            Send(QStringLiteral("REST 1"));
            return;
        }
        op.ResumeDecided = true;
    }
    // The local file is opened only after type and resume are settled, because append mode depends
    // on m_resumeSupported.
    if (!op.LocalPath.isEmpty() && !op.File && !PrepareLocalFile())
        return;
    // The data channel is set up before REST and the transfer command.
    if (!op.DataReady) {
        op.Phase = TPhase::DataSetup;
        OpenDataChannel();
        return;
    }
    // REST with the offset is sent only when appending; RestSent stops it from being repeated when
    // Advance runs again.
    if (op.Offset > 0 && !op.RestSent) {
        op.Phase = TPhase::Rest;
        op.RestSent = true;
        Send(QStringLiteral("REST %1").arg(op.Offset));
        return;
    }
    op.Phase = TPhase::Transfer;
    op.CommandSent = true;
    switch (op.Kind) {
    case TOpKind::List:
        Send(op.Command.isEmpty() ? QStringLiteral("LIST") : QStringLiteral("LIST ") + op.Command);
        break;
    case TOpKind::Get:
        Send(QStringLiteral("RETR ") + op.Command);
        break;
    default:
        // Any other kind that reaches this point is an upload.
        Send(QStringLiteral("STOR ") + op.Command);
        break;
    }
}

bool TFtpClient::PrepareLocalFile()
{
    TOp &op = *m_op;
    const QFileInfo info(op.LocalPath);
    op.File = std::make_unique<QFile>(op.LocalPath);
    // Appends only when resume was asked, the file has bytes and the server supports it. A
    // 1000-byte local file with support sets Offset and Done to 1000 and leads to REST 1000;
    // without support the file is truncated and fetched from the start.
    const bool append = op.Resume && info.exists() && info.size() > 0 && m_resumeSupported.value_or(false);
    if (!op.File->open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        Finish(true, QStringLiteral("Cannot write %1: %2").arg(op.LocalPath, op.File->errorString()));
        return false;
    }
    op.Target = op.File.get();
    if (append) {
        op.Offset = info.size();
        op.Done = info.size();
    }
    return true;
}

void TFtpClient::Send(const QString &command)
{
    emit LogLine(TFtpTransferLog::CommandLine(command));
    // Each command ends with CRLF and is encoded as EncodeCommand decides.
    m_control->write(EncodeCommand(command) + "\r\n");
    // Each send re-arms the watchdog with the reply timeout and replaces its previous message.
    Arm(m_timeouts.ReplyMs, QStringLiteral("The server did not answer within %1 seconds").arg(Seconds(m_timeouts.ReplyMs)));
}

void TFtpClient::Arm(int ms, const QString &message)
{
    m_watchdogMessage = message;
    m_watchdog->start(ms);
}

void TFtpClient::Disarm()
{
    m_watchdog->stop();
}

void TFtpClient::OnWatchdog()
{
    emit LogLine(TFtpTransferLog::StatusLine(m_watchdogMessage));
    // A timeout counts as a lost connection: everything is closed and the current op fails.
    ConnectionFailed(m_watchdogMessage);
}

void TFtpClient::Finish(bool error, const QString &message)
{
    // The watchdog and data channel are released even when no op is running.
    Disarm();
    CloseData();
    if (!m_op)
        return;
    // m_op is moved out first, so slots of CommandFinished see no current op and can queue
    // commands that StartNext will then run.
    std::unique_ptr<TOp> op = std::move(m_op);
    if (op->File)
        op->File->close();
    if (op->Began)
        emit TransferEnd();
    // Only ListIfExists, only a server reply of 400 or more, and only while still logged in: a
    // lost connection still fails.
    if (error && op->EmptyOnRefusal && m_loggedIn && m_lastReply.Code >= 400) {
        m_lastListing = TFtpListing();
        m_lastListingText.clear();
        error = false;
    }
    if (error && op->Background && m_loggedIn) {
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Keep-alive command refused: %1").arg(message)));
        error = false;
    }
    // After an error the queue is cleared, so the queued ops never run or report.
    if (error) {
        m_error = message;
        m_queue.clear();
    }
    emit CommandFinished(op->Id, error);
    // Done(true) follows any error; Done(false) only when nothing is left; otherwise the next op
    // is scheduled.
    if (error)
        emit Done(true);
    else if (m_queue.empty() && !m_op)
        emit Done(false);
    else
        ScheduleNext();
}

void TFtpClient::ConnectionFailed(const QString &message)
{
    // The connection is torn down before Finish, so CommandFinished listeners already see the
    // client as disconnected.
    CloseAll();
    Finish(true, message);
}

void TFtpClient::CloseData()
{
    if (m_data) {
        m_data->disconnect(this);
        m_data->abort();
        m_data->deleteLater();
        m_data = nullptr;
    }
    if (m_dataServer) {
        m_dataServer->disconnect(this);
        m_dataServer->close();
        m_dataServer->deleteLater();
        m_dataServer = nullptr;
    }
}

void TFtpClient::CloseAll()
{
    CloseData();
    {
        // Signals are blocked so the abort's disconnected signal does not re-enter
        // OnControlClosed.
        const QSignalBlocker blocker(m_control);
        m_control->abort();
    }
    m_controlUp = false;
    m_reader.Reset();
    // "Disconnected." and ConnectedChanged(false) appear only when a log-in had completed.
    if (m_loggedIn) {
        m_loggedIn = false;
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Disconnected.")));
        emit ConnectedChanged(false);
    }
}

// ---- control connection ----

void TFtpClient::OnControlConnected()
{
    m_controlUp = true;
    emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Connected.")));
    // Once the socket is connected, the wait for the greeting uses the reply timeout.
    Arm(m_timeouts.ReplyMs, QStringLiteral("The server did not greet within %1 seconds").arg(Seconds(m_timeouts.ReplyMs)));
}

void TFtpClient::OnControlReadyRead()
{
    // A reply the reader cannot accept ends the connection.
    if (const TResult<void> fed = m_reader.Feed(m_control->readAll()); !fed) {
        ConnectionFailed(fed.error());
        return;
    }
    // A reset after a handled reply empties the reader, which ends the loop.
    while (m_reader.HasReply())
        HandleReply(m_reader.TakeReply());
}

void TFtpClient::OnControlClosed()
{
    // A server that answers and hangs up at once (530, 421, 221) is heard out first.
    if (m_controlUp && m_control->bytesAvailable() > 0) {
        OnControlReadyRead();
        if (!m_controlUp)
            return; // the reply ended the connection already
    }
    // A close during Quit is the expected end and counts as success.
    if (m_op && m_op->Kind == TOpKind::Quit) {
        CloseAll();
        Finish(false);
        return;
    }
    // Taken before CloseAll, which clears m_loggedIn.
    const bool wasOpen = m_loggedIn || m_op;
    CloseAll();
    if (m_op)
        Finish(true, QStringLiteral("The connection to the server was lost"));
    else if (wasOpen)
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("The server closed the connection.")));
}

void TFtpClient::HandleReply(const TFtpReply &reply)
{
    // Kept for Finish, which checks its code for ListIfExists.
    m_lastReply = reply;
    for (const QString &line : reply.Lines)
        emit LogLine(TFtpTransferLog::ReplyLine(line));
    if (!m_op)
        return; // unsolicited (a 421 before the server hangs up, for instance)
    TOp &op = *m_op;
    if (op.Kind == TOpKind::Connect) {
        HandleConnectReply(reply);
        return;
    }
    if (op.Kind == TOpKind::List || op.Kind == TOpKind::Get || op.Kind == TOpKind::Put) {
        HandleTransferReply(reply);
        return;
    }
    const int code = reply.Code;
    // A preliminary 1xx reply only re-arms the watchdog with the same message and waits for the
    // final reply; Quit is excluded, so any reply to QUIT ends it.
    if (code < 200 && op.Kind != TOpKind::Quit) {
        Arm(m_timeouts.ReplyMs, m_watchdogMessage);
        return;
    }
    const bool ok2 = code >= 200 && code < 300;
    switch (op.Kind) {
    case TOpKind::Simple:
        // With OkClass 2, a 350 is an error; with OkClass 3 (RawCommand), 350 succeeds and 550
        // fails.
        Finish(op.OkClass == 2 ? !ok2 : code >= 400, reply.Text());
        break;
    case TOpKind::Pwd:
        if (code == 257)
            m_currentDirectory = ParsePwdReply(reply.Lines.first());
        Finish(code != 257, reply.Text());
        break;
    case TOpKind::Size:
        if (op.Phase == TPhase::Type) {
            if (!ok2) {
                Finish(true, reply.Text());
                return;
            }
            // Recorded so later SIZE commands and binary transfers skip TYPE.
            m_typeOnServer = TFtpTransferType::ttBinary;
            op.Phase = TPhase::Command;
            Send(QStringLiteral("SIZE ") + op.Command);
        } else if (code == 213) {
            bool number = false;
            // "213 1234" gives "1234" after mid(4), so 1234; text that is not a number fails the
            // op and leaves -1.
            const qint64 size = reply.Lines.first().mid(4).trimmed().toLongLong(&number);
            m_lastSize = number ? size : -1;
            Finish(!number, reply.Text());
        } else {
            Finish(true, reply.Text());
        }
        break;
    case TOpKind::Rename:
        // RNFR must be answered with 350; any other answer in that phase fails, and in the
        // RenameTo phase only a 2xx succeeds.
        if (op.Phase == TPhase::Command && code == 350) {
            op.Phase = TPhase::RenameTo;
            Send(QStringLiteral("RNTO ") + op.Arg2);
        } else {
            Finish(!ok2 || op.Phase != TPhase::RenameTo, reply.Text());
        }
        break;
    case TOpKind::Quit: {
        {
            const QSignalBlocker blocker(m_control);
            // Disconnects with signals blocked, so OnControlClosed does not run; CloseAll then
            // resets the state.
            m_control->disconnectFromHost();
        }
        CloseAll();
        Finish(false);
        break;
    }
    default:
        break;
    }
}

void TFtpClient::HandleConnectReply(const TFtpReply &reply)
{
    TOp &op = *m_op;
    const int code = reply.Code;
    if (op.Phase == TPhase::Greeting) {
        // A 120 reply means the server will be ready later; the watchdog is re-armed and the
        // greeting awaited.
        if (code == 120) {
            Arm(m_timeouts.ReplyMs, m_watchdogMessage);
            return;
        }
        if (code != 220) {
            ConnectionFailed(QStringLiteral("The server refused the connection: %1").arg(reply.Text()));
            return;
        }
        // With TLS, AUTH TLS comes before any log-in step, so credentials are sent only over the
        // encrypted connection.
        if (IsTls()) {
            op.Phase = TPhase::AuthTls;
            Send(QStringLiteral("AUTH TLS"));
            return;
        }
        op.Phase = TPhase::Login;
        op.LoginIndex = 0;
    } else if (op.Phase == TPhase::AuthTls) {
        if (code != 234) {
            // Nothing secret has been sent yet, and nothing will be on this connection.
            ConnectionFailed(QStringLiteral("The server refused TLS (%1); the password was not sent").arg(reply.Text()));
            return;
        }
        StartControlTls();
        return;
    } else if (op.Phase == TPhase::Handshake) {
        // Replies during the handshake are ignored.
        return; // nothing is expected before the handshake ends
    } else if (op.Phase == TPhase::Pbsz) {
        if (code < 200 || code >= 300) {
            ConnectionFailed(QStringLiteral("The server refused PBSZ 0: %1").arg(reply.Text()));
            return;
        }
        op.Phase = TPhase::Prot;
        Send(QStringLiteral("PROT P"));
        return;
    } else if (op.Phase == TPhase::Prot) {
        if (code < 200 || code >= 300) {
            ConnectionFailed(QStringLiteral("The server refused protected data connections (PROT P): %1").arg(reply.Text()));
            return;
        }
        op.Phase = TPhase::Login;
        op.LoginIndex = 0;
    } else if (op.Phase == TPhase::Feat) {
        bool utf8 = false;
        if (code == 211)
            for (const QString &line : reply.Lines.mid(1))
                utf8 = utf8 || line.trimmed().compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
        if (utf8) {
            // Announcing UTF8 is the promise (RFC 2640); some servers also want it switched on,
            // others refuse the OPTS, and either answer leaves the names UTF-8.
            m_utf8 = true;
            op.Phase = TPhase::OptsUtf8;
            Send(QStringLiteral("OPTS UTF8 ON"));
            return;
        }
        // Without UTF8 in FEAT, names stay in the legacy code page.
        FinishLogin();
        return;
    } else if (op.Phase == TPhase::OptsUtf8) {
        // The answer to OPTS is not checked; UTF-8 was already chosen.
        FinishLogin();
        return;
    } else {
        // With steps USER and PASS: 331 to USER moves to PASS, and 230 to PASS moves past the end,
        // leading to FEAT. A 230 to USER also skips a following password step. Other steps advance
        // on any code below 400.
        const TFtpLoginStep &step = op.Login.at(op.LoginIndex);
        const bool isUser = !step.IsPassword && step.Command.startsWith(QLatin1String("USER "));
        if (isUser && code == 230) {
            op.LoginIndex += (op.LoginIndex + 1 < op.Login.size() && op.Login.at(op.LoginIndex + 1).IsPassword) ? 2 : 1;
        } else if (isUser && code == 331) {
            op.LoginIndex += 1;
        } else if (step.IsPassword && (code == 230 || code == 202)) {
            op.LoginIndex += 1;
        } else if (!isUser && !step.IsPassword && code < 400) {
            op.LoginIndex += 1;
        } else {
            ConnectionFailed(QStringLiteral("Log-in failed: %1").arg(reply.Text()));
            return;
        }
    }
    // Also reached directly after the greeting or PROT with index 0, so an empty log-in sequence
    // goes straight to FEAT.
    if (op.LoginIndex >= op.Login.size()) {
        // Whether names are UTF-8 (RFC 2640): asked once the server knows who we are.
        op.Phase = TPhase::Feat;
        Send(QStringLiteral("FEAT"));
        return;
    }
    Send(op.Login.at(op.LoginIndex).Command);
}

void TFtpClient::FinishLogin()
{
    // Set before Finish, because StartNext refuses every later op while m_loggedIn is false.
    m_loggedIn = true;
    emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Logged in.")));
    emit ConnectedChanged(true);
    Finish(false);
}
