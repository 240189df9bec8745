/*
 * Keeps one running instance per session key and user. Start takes a lock file in the temporary
 * folder, named like the socket after a hash of the key. The lock holder listens and is rFirst; a
 * start that finds the lock held is rSecond and calls SendFiles. The receiver buffers each
 * connection's bytes until the NUL, emits filesReceived with the decoded lines and answers with
 * one acknowledgement byte. m_server exists only for rFirst, so the connection handlers run only
 * in that role.
 */
#include "TSingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace {

constexpr char cAck = '\x06';
constexpr int cConnectAttempts = 50; // the first instance may still be starting its server
constexpr int cConnectPauseMs = 100;
// Upper bound, 16 MiB, on what one connection may buffer before its NUL. A larger list makes the
// receiver abort the connection without an acknowledgement, so the sender returns false.
constexpr qint64 cMaxListBytes = 16 * 1024 * 1024;

} // namespace

QString TSingleInstance::SessionKey(const QString &base)
{
    const auto variable = [](const char *name) { return QString::fromLocal8Bit(qgetenv(name)); };
    // Fields are joined with "|", and an unset variable leaves its field empty: base "k" with
    // DISPLAY ":0" and nothing else gives "k|:0||".
    return QStringList{base, variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR")}
        .join(QLatin1Char('|'));
}

TSingleInstance::TSingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
{
    // Socket names are file names in the temporary folder: keep them short and free of braces.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // The first 16 hex digits of the key's SHA-1 plus the user id, such as "ambrix-<16 hex
    // digits>-1000" for user 1000, so two users with the same key get different sockets and lock
    // files.
    m_serverName = QStringLiteral("ambrix-%1-%2").arg(QString::fromLatin1(digest)).arg(uint(::getuid()));
}

TSingleInstance::~TSingleInstance() = default;

TSingleInstance::TRole TSingleInstance::Start()
{
    // The lock decides who is first; the socket alone cannot, because removing a stale socket
    // file would also remove the live socket of an instance that started a moment earlier.
    m_lock = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(m_serverName + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    if (m_lock->tryLock(0)) {
        QLocalServer::removeServer(m_serverName); // a socket file left by a crashed instance
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // If listening fails although the lock is held, the lock is given back and this start runs
        // as rAlone, so a later start can still take the lock.
        if (!m_server->listen(m_serverName)) {
            delete m_server;
            m_server = nullptr;
            m_lock->unlock();
            return m_role = rAlone;
        }
        connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::onNewConnection);
        return m_role = rFirst;
    }
    // Only a lock held by another live process makes this start the second one; any other lock
    // error gives rAlone.
    if (m_lock->error() == QLockFile::LockFailedError)
        return m_role = rSecond;
    return m_role = rAlone;
}

bool TSingleInstance::SendFiles(const QStringList &fileNames, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (int attempt = 0; attempt < cConnectAttempts; ++attempt) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(cConnectPauseMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return false;
    socket.write(EncodeFileList(fileNames));
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    char ack = 0;
    return socket.getChar(&ack) && ack == cAck;
}

QByteArray TSingleInstance::EncodeFileList(const QStringList &fileNames)
{
    QByteArray data;
    for (const QString &name : fileNames)
        data += name.toUtf8() + "\r\n";
    data += '\0';
    return data;
}

QStringList TSingleInstance::DecodeFileList(const QByteArray &data)
{
    QByteArray text = data;
    // Anything after the first NUL is dropped. Example: "a\r\nb\n\0x" decodes to ["a", "b"], and
    // "\n\n" gives two empty lines; a last line without a terminator is kept only when it is not
    // empty.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    QStringList lines;
    QByteArray line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines << QString::fromUtf8(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << QString::fromUtf8(line);
    return lines;
}

QStringList TSingleInstance::ExistingFiles(const QStringList &lines)
{
    QStringList files;
    for (const QString &line : lines)
        if (!line.isEmpty() && QFileInfo(line).isFile())
            files << line;
    return files;
}

void TSingleInstance::onNewConnection()
{
    // Drains every pending connection. Bytes may already be buffered before the readyRead
    // connection exists, so they are handled at once.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TSingleInstance::onReadyRead(QLocalSocket *socket)
{
    // The list may arrive in pieces; it is complete at its NUL byte.
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    if (pending.size() > cMaxListBytes) {
        socket->abort();
        return;
    }
    if (!pending.contains('\0')) {
        socket->setProperty("pending", pending);
        return;
    }
    socket->setProperty("pending", QByteArray());
    // Removes the readyRead connection, whose context is this, so later bytes are ignored. The
    // deleteLater connection, whose receiver is the socket, stays.
    socket->disconnect(this); // one list per connection
    emit filesReceived(DecodeFileList(pending));
    socket->putChar(cAck);
    socket->flush();
    socket->disconnectFromServer();
}
