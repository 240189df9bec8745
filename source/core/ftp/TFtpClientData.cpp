// The data-connection half of TFtpClient: passive and active set-up, transfers, completion.
#include "ftp/TFtpClient.h"

#include "ftp/TFtpClientOp.h"
#include "ftp/TFtpTransferLog.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

using namespace FtpClientDetail;

namespace {

// Active mode with TLS: the accepted connection must be able to start TLS as the client side.
class TDataListener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    // Overrides how the listener makes sockets so that each accepted connection is a QSslSocket,
    // which StartDataTls can later switch to TLS. If the descriptor cannot be adopted, the socket
    // is deleted and the connection is never offered through nextPendingConnection.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(handle))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

} // namespace

// Turns a fresh data connection into TLS that resumes the control connection's session: the
// session (id and ticket) travels in the configuration copied from the control socket.
void TFtpClient::StartDataTls(QSslSocket *socket)
{
    // Copying the whole configuration also carries the CA store and protocol settings of the
    // control connection. The data socket then checks its certificate against the same host name.
    socket->setSslConfiguration(m_control->sslConfiguration());
    socket->setPeerVerifyName(m_settings.Host);
    connect(socket, &QSslSocket::encrypted, this, &TFtpClient::OnDataEncrypted);
    // Certificate errors are ignored only when AcceptPeer approves this socket. Otherwise the
    // handshake fails and the socket's error handler reports it.
    connect(socket, &QSslSocket::sslErrors, this, [this, socket](const QList<QSslError> &errors) {
        if (AcceptPeer(socket, errors))
            socket->ignoreSslErrors();
    });
    // The handshake runs as the client side even for a socket accepted in active mode.
    // OnDataEncrypted continues once it has finished.
    socket->startClientEncryption();
}

// A data connection is usable when it is connected and, under FTPS, only after its handshake has
// finished. HandleTransferReply uses this at the 1xx reply to decide whether an upload can start
// yet; if not, OnDataEncrypted starts it later.
bool TFtpClient::DataUsable() const
{
    if (!m_data || m_data->state() != QAbstractSocket::ConnectedState)
        return false;
    if (!IsTls())
        return true;
    const auto *ssl = qobject_cast<const QSslSocket *>(m_data.data());
    return ssl && ssl->isEncrypted();
}

// A TLS server ends a download with its close_notify and then waits for ours before it closes
// the connection and confirms the transfer; Qt reports the close_notify as RemoteHostClosedError
// and sends nothing back, so the connection is closed from here.
void TFtpClient::OnDataPeerClosed(QTcpSocket *socket)
{
    // Only downloads and listings over TLS are handled here. Uploads end when WriteMore closes the
    // connection, and with no running command there is nothing to complete.
    if (!qobject_cast<QSslSocket *>(socket) || !IsTls() || !m_op || m_op->Kind == TOpKind::Put)
        return; // a plain connection reports its end through disconnected
    // Bytes still buffered are read first so the file or listing is whole before it is marked
    // done. That read may fail the command, which the next check catches.
    OnDataReadyRead();
    if (!m_op || m_data != socket || m_op->DataDone)
        return;
    // Dropping this client's signal connections first keeps the disconnected signal from running
    // OnDataClosed a second time for the same transfer.
    socket->disconnect(this);
    socket->disconnectFromHost();
    OnDataClosed();
}

// An upload whose 1xx reply came during the handshake starts here, because the reply could not
// start it then. Bytes that arrived during the handshake are read at once.
void TFtpClient::OnDataEncrypted()
{
    if (!m_op || !m_data)
        return;
    const auto *ssl = qobject_cast<const QSslSocket *>(m_data.data());
    if (ssl && !ssl->sslConfiguration().sessionTicket().isEmpty() && m_op->Kind == TOpKind::Put && !m_op->Began)
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("TLS data connection established.")));
    if (m_op->Kind == TOpKind::Put && m_op->Preliminary)
        StartUpload();
    if (m_data && m_data->bytesAvailable() > 0)
        OnDataReadyRead();
}

// The same text is armed at the preliminary reply and after each chunk of progress, so a time-out
// names the data wait whichever step last reset it.
QString TFtpClient::DataIdleText() const
{
    return QStringLiteral("The data connection was idle for more than %1 seconds").arg(Seconds(m_timeouts.DataMs));
}

// Moves a transfer command through its phases, one reply per phase. Each accepted reply either
// sends the next command itself or calls Advance, and a refusal ends the command through Finish.
void TFtpClient::HandleTransferReply(const TFtpReply &reply)
{
    TOp &op = *m_op;
    const int code = reply.Code;
    switch (op.Phase) {
    case TPhase::Type:
        if (code < 200 || code >= 300) {
            Finish(true, reply.Text());
            return;
        }
        // Records the type the server now uses; a listing always leaves it at ASCII.
        m_typeOnServer = op.Kind == TOpKind::List ? TFtpTransferType::ttAscii : m_transferType;
        Advance();
        return;
    case TPhase::ResumeTest1:
        // A 350 to "REST 1" shows that restart offsets work, and "REST 0" then clears the offset
        // before the real transfer. Any other reply records no support and moves on without a
        // reset. The reply to "REST 0" is not checked.
        if (code == 350) {
            m_resumeSupported = true;
            op.Phase = TPhase::ResumeTest0;
            Send(QStringLiteral("REST 0"));
            return;
        }
        m_resumeSupported = false;
        op.ResumeDecided = true;
        Advance();
        return;
    case TPhase::ResumeTest0:
        op.ResumeDecided = true;
        Advance();
        return;
    case TPhase::DataSetup: {
        std::optional<quint16> port;
        // 227 answers PASV and 229 answers EPSV; only the port is taken from either.
        if (code == 227)
            port = ParsePasvPort(reply.Lines.first());
        else if (code == 229)
            port = ParseEpsvPort(reply.Lines.first());
        if (port) {
            ConnectData(*port);
            return;
        }
        // In active mode, a 2xx to PORT or EPRT means the server will connect to the listener. The
        // channel is treated as ready before that connection arrives.
        if (code >= 200 && code < 300 && !m_settings.Passive) {
            op.DataReady = true;
            Advance();
            return;
        }
        // The first refusal is retried once with the extended command. A second refusal, or a 2xx
        // passive reply without a port, ends the command.
        if (code >= 400 && !op.TriedFallback) {
            // PASV is IPv4 only and PORT likewise; the extended forms work for both.
            op.TriedFallback = true;
            if (m_settings.Passive) {
                Send(QStringLiteral("EPSV"));
            } else if (m_dataServer) {
                // EPRT's first field names the address family: 1 for IPv4, 2 for IPv6.
                const QHostAddress local = m_dataServer->serverAddress();
                Send(QStringLiteral("EPRT |%1|%2|%3|")
                         .arg(local.protocol() == QAbstractSocket::IPv6Protocol ? 2 : 1)
                         .arg(local.toString()).arg(m_dataServer->serverPort()));
            }
            return;
        }
        Finish(true, QStringLiteral("The server refused the data connection: %1").arg(reply.Text()));
        return;
    }
    case TPhase::Rest:
        // Only 350 accepts the restart offset; any other reply fails the download.
        if (code != 350) {
            Finish(true, reply.Text());
            return;
        }
        Advance();
        return;
    case TPhase::Transfer:
        // A 1xx reply means the transfer has started. TransferBegin is emitted only once even if
        // several preliminary replies arrive, and the watchdog switches to the data idle time.
        if (code < 200) {
            op.Preliminary = true;
            if (!op.Began) {
                op.Began = true;
                emit TransferBegin();
            }
            Arm(m_timeouts.DataMs, DataIdleText());
            if (op.Kind == TOpKind::Put && DataUsable())
                StartUpload();
            return;
        }
        // Once the final reply is in, an error stored by DataFailed outranks a success code. A
        // refusal code is appended to it so that both causes show.
        op.FinalReceived = true;
        if (!op.DataError.isEmpty()) {
            Finish(true, code >= 400 ? QStringLiteral("%1 (the server: %2)").arg(op.DataError, reply.Text()) : op.DataError);
            return;
        }
        if (code >= 300) {
            Finish(true, reply.Text());
            return;
        }
        // A 2xx before WriteMore has sent the last byte means the server ended the upload early.
        if (op.Kind == TOpKind::Put && !op.DataDone) {
            Finish(true, QStringLiteral("The server ended the upload early: %1").arg(reply.Text()));
            return;
        }
        // A success completes only once the data connection has also ended. Until then the
        // watchdog keeps waiting on the data.
        CompleteTransferIfDone();
        if (m_op)
            Arm(m_timeouts.DataMs, DataIdleText());
        return;
    default:
        return;
    }
}

void TFtpClient::OpenDataChannel()
{
    if (m_settings.Passive) {
        Send(QStringLiteral("PASV"));
        return;
    }
    // Active mode listens on the local address of the control connection, with port 0 so the
    // system picks a free port.
    m_dataServer = new TDataListener(this);
    const QHostAddress local = m_control->localAddress();
    if (!m_dataServer->listen(local, 0)) {
        Finish(true, QStringLiteral("Cannot listen for the data connection: %1").arg(m_dataServer->errorString()));
        return;
    }
    connect(m_dataServer, &QTcpServer::newConnection, this, &TFtpClient::AcceptData);
    bool isV4 = false;
    // PORT gives the address and port as six decimal bytes. For example, port 50123 becomes the
    // last two fields 195,203: 50123 >> 8 = 195 and 50123 & 0xFF = 203.
    const quint32 v4 = local.toIPv4Address(&isV4);
    const quint16 port = m_dataServer->serverPort();
    if (isV4)
        Send(QStringLiteral("PORT %1,%2,%3,%4,%5,%6")
                 .arg(v4 >> 24).arg((v4 >> 16) & 0xFF).arg((v4 >> 8) & 0xFF).arg(v4 & 0xFF).arg(port >> 8).arg(port & 0xFF));
    else
        Send(QStringLiteral("EPRT |2|%1|%2|").arg(local.toString()).arg(port));
}

void TFtpClient::ConnectData(quint16 port)
{
    // The socket is a QSslSocket even for plain FTP, and it stays plain TCP unless StartDataTls is
    // called on it.
    QSslSocket *socket = CreateSocket();
    m_data = socket;
    connect(socket, &QTcpSocket::connected, this, &TFtpClient::OnDataConnected);
    connect(socket, &QTcpSocket::readyRead, this, &TFtpClient::OnDataReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &TFtpClient::OnDataClosed);
    connect(socket, &QTcpSocket::bytesWritten, this, &TFtpClient::OnDataBytesWritten);
    // Errors from a socket that is no longer the current data socket are ignored. Before the
    // channel is ready, a failure ends the command directly; after that, DataFailed first waits
    // for the server's reply.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (!m_op || m_data != socket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            OnDataPeerClosed(socket);
            return;
        }
        if (error == QAbstractSocket::SslHandshakeFailedError)
            DataFailed(QStringLiteral("The TLS data connection failed: %1").arg(socket->errorString()));
        else if (!m_op->DataReady)
            Finish(true, QStringLiteral("Cannot open the data connection: %1").arg(socket->errorString()));
        else
            DataFailed(QStringLiteral("The data connection failed: %1").arg(socket->errorString()));
    });
    // This connect wait replaces whatever wait was armed before. Progress later re-arms the
    // watchdog with the data idle time.
    Arm(m_timeouts.ConnectMs, QStringLiteral("Opening the data connection timed out after %1 seconds").arg(Seconds(m_timeouts.ConnectMs)));
    // The address in a PASV reply is ignored: the data connection goes to the host the control
    // connection reached, so a server cannot point the client at a third machine.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 20);
    // Both buffers are set to 1 MiB (1 << 20) before connectToHost, so they apply from the start
    // of the connection.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 1 << 20);
    socket->connectToHost(m_control->peerAddress(), port);
}

void TFtpClient::AcceptData()
{
    if (!m_dataServer)
        return;
    QTcpSocket *socket = m_dataServer->nextPendingConnection();
    if (!socket)
        return;
    // Only the server we talk to may open the data connection.
    if (m_data || !m_op || !socket->peerAddress().isEqual(m_control->peerAddress(), QHostAddress::TolerantConversion)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The accepted socket belongs to the listener. Reparenting it keeps it alive beyond the
    // listener, and closing the listener refuses any further connection for this transfer.
    socket->setParent(this);
    m_data = socket;
    m_dataServer->close();
    connect(socket, &QTcpSocket::readyRead, this, &TFtpClient::OnDataReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &TFtpClient::OnDataClosed);
    connect(socket, &QTcpSocket::bytesWritten, this, &TFtpClient::OnDataBytesWritten);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (!m_op || m_data != socket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            OnDataPeerClosed(socket);
            return;
        }
        DataFailed(QStringLiteral("The data connection failed: %1").arg(socket->errorString()));
    });
    // Under FTPS, the upload and any early read wait for OnDataEncrypted instead of starting here.
    if (IsTls()) {
        auto *ssl = qobject_cast<QSslSocket *>(socket);
        if (!ssl) {
            DataFailed(QStringLiteral("The data connection cannot use TLS"));
            return;
        }
        StartDataTls(ssl);
        return;
    }
    if (m_op->Kind == TOpKind::Put && m_op->Preliminary)
        StartUpload();
    if (socket->bytesAvailable() > 0)
        OnDataReadyRead();
}

// In passive mode, a connected socket marks the channel ready, and Advance moves on while the
// handshake runs alongside.
void TFtpClient::OnDataConnected()
{
    if (!m_op)
        return;
    // The transfer command goes out at once: servers answer the TLS handshake of a data
    // connection only after it.
    if (IsTls())
        if (auto *ssl = qobject_cast<QSslSocket *>(m_data.data()))
            StartDataTls(ssl);
    m_op->DataReady = true;
    Advance();
}

// Each read feeds either the listing buffer or the target device; any other bytes are only
// counted. Every read adds to progress and resets the idle wait.
void TFtpClient::OnDataReadyRead()
{
    if (!m_op || !m_data)
        return;
    TOp &op = *m_op;
    const QByteArray bytes = m_data->readAll();
    if (bytes.isEmpty())
        return;
    if (op.Kind == TOpKind::List) {
        op.Listing.append(bytes);
    } else if (op.Kind == TOpKind::Get && op.Target) {
        // A short write or -1 from the target counts as a failure of the download.
        if (op.Target->write(bytes) != bytes.size()) {
            DataFailed(QStringLiteral("Cannot write the local file: %1").arg(op.Target->errorString()));
            return;
        }
    }
    op.Done += bytes.size();
    emit TransferProgress(op.Done, op.Total);
    Arm(m_timeouts.DataMs, DataIdleText());
}

// For downloads and listings, the peer's close marks the data complete after a last read. For an
// upload, a close before DataDone is an error. After this, the reply time-out covers the server's
// confirmation.
void TFtpClient::OnDataClosed()
{
    if (!m_op)
        return;
    TOp &op = *m_op;
    if (op.Kind == TOpKind::Put) {
        if (!op.DataDone)
            DataFailed(QStringLiteral("The data connection was closed before the upload ended"));
        return;
    }
    OnDataReadyRead();
    if (!m_op || !op.DataError.isEmpty())
        return;
    op.DataDone = true;
    CompleteTransferIfDone();
    if (m_op)
        Arm(m_timeouts.ReplyMs, QStringLiteral("The server did not confirm the transfer within %1 seconds").arg(Seconds(m_timeouts.ReplyMs)));
}

// Written > 0 shows the upload already began, so the 1xx reply and OnDataEncrypted can both call
// this without sending the data twice.
void TFtpClient::StartUpload()
{
    if (!m_op || !m_data || m_op->Written > 0 || m_op->DataDone)
        return;
    WriteMore();
}

void TFtpClient::WriteMore()
{
    TOp &op = *m_op;
    // Writes chunks of at most cUploadChunk while fewer than cUploadBacklog bytes wait in the
    // socket. OnDataBytesWritten calls back as that queue drains, which keeps buffered data
    // bounded.
    while (op.Written < op.Data.size() && m_data->bytesToWrite() < cUploadBacklog) {
        const qint64 n = std::min(cUploadChunk, qint64(op.Data.size()) - op.Written);
        const qint64 written = m_data->write(op.Data.constData() + op.Written, n);
        if (written < 0) {
            DataFailed(QStringLiteral("The data connection failed: %1").arg(m_data->errorString()));
            return;
        }
        op.Written += written;
    }
    if (op.Written == op.Data.size() && !op.DataDone) {
        // The server takes the end of the data connection as the end of the file; Qt still
        // writes out what is buffered before it closes.
        op.DataDone = true;
        m_data->disconnectFromHost();
        // The final reply may already have arrived, so completion is checked here as well.
        CompleteTransferIfDone();
    }
}

// Progress counts bytes the socket has written out, not bytes queued by WriteMore, so Done trails
// Written.
void TFtpClient::OnDataBytesWritten(qint64 bytes)
{
    if (!m_op || m_op->Kind != TOpKind::Put)
        return;
    m_op->Done += bytes;
    emit TransferProgress(m_op->Done, m_op->Total);
    Arm(m_timeouts.DataMs, DataIdleText());
    if (m_data && !m_op->DataDone)
        WriteMore();
}

// The error is stored first so that HandleTransferReply reports it even if the server then replies
// with success.
void TFtpClient::DataFailed(const QString &message)
{
    TOp &op = *m_op;
    op.DataError = message;
    CloseData();
    // The command ends at once when the server owes nothing more: the transfer command was never
    // sent, or its final reply has already arrived.
    if (!op.CommandSent || op.FinalReceived) {
        Finish(true, message);
        return;
    }
    // The server still owes the reply to the transfer command; wait for it so that the
    // control connection stays in step for the next command.
    Arm(m_timeouts.ReplyMs, message);
}

// Success needs both the final reply and the end of the data connection, which may arrive in
// either order; whichever comes last completes the command. Background listings leave LastListing
// unchanged.
void TFtpClient::CompleteTransferIfDone()
{
    if (!m_op)
        return;
    TOp &op = *m_op;
    if (!op.FinalReceived || !op.DataDone || !op.DataError.isEmpty())
        return;
    if (op.Kind == TOpKind::List && !op.Background) {
        m_lastListingText = DecodeText(op.Listing);
        m_lastListing = ParseFtpListing(m_lastListingText);
    }
    // The local file is flushed before success is reported, so a failed write surfaces as a
    // failure of this command.
    if (op.File && !op.File->flush()) {
        Finish(true, QStringLiteral("Cannot write %1: %2").arg(op.LocalPath, op.File->errorString()));
        return;
    }
    Finish(false, m_lastReply.Text());
}
