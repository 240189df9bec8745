/*
 * Sends hand-made HTTP/1.1 requests over a blocking loopback socket and parses the reply. Request
 * assembles the bytes and passes them to Send, which connects and writes. Send then reads until
 * the server closes, an error occurs or the deadline passes, and only then splits out the status
 * line, headers and body, undoing chunked encoding. Every call uses its own socket and local
 * buffers, and no state is shared between calls.
 */
#include "HttpTestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HttpTestClient {

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Example: "5\r\nhello\r\n0\r\n\r\n" gives "hello". The size line is hex with any ";" extension
// dropped, the data follows its CRLF, and pos skips the data plus its trailing CRLF. A zero or
// unreadable size, or a missing line end, ends decoding with what has been gathered so far.
QByteArray decodeChunked(const QByteArray &data)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            break;
        bool ok = false;
        const qsizetype size = data.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size == 0)
            break;
        out += data.mid(lineEnd + 2, size);
        pos = lineEnd + 2 + size + 2;
    }
    return out;
}

} // namespace

QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

int Reply::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &[key, value] : headers)
        count += key.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

Reply Send(quint16 port, const QByteArray &request, int timeoutMs)
{
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The deadline is fixed before connecting, so the time-out bounds the whole exchange rather
    // than each read.
    const qint64 deadline = nowMs() + timeoutMs;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    qsizetype sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a write to a closed socket into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(fd, request.constData() + sent, static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break; // the server may answer before it has read everything (405, time-out)
        }
        sent += n;
    }
    QByteArray raw;
    // The reply is read to the end of the connection rather than by Content-Length, which is why
    // Request always asks for Connection: close.
    for (;;) {
        const qint64 left = deadline - nowMs();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reply.closedByServer = n == 0 || errno == ECONNRESET;
            break;
        }
        raw.append(buffer, n);
    }
    ::close(fd);

    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    // Lines are split on LF and then trimmed, which also drops each CR.
    const QList<QByteArray> lines = raw.left(end).split('\n');
    reply.statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = reply.statusLine.split(' ');
    if (parts.size() < 2 || !parts.first().startsWith("HTTP/"))
        return reply;
    reply.status = parts.at(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    reply.body = raw.mid(end + 4);
    if (reply.header("Transfer-Encoding").toLower().contains("chunked"))
        reply.body = decodeChunked(reply.body);
    // Any earlier return leaves ok false, though statusLine may still hold what arrived.
    reply.ok = reply.status > 0;
    return reply;
}

Reply Request(quint16 port, const QByteArray &method, const QByteArray &target,
              const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, int timeoutMs)
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                         + "\r\nConnection: close\r\n";
    bool haveType = false;
    for (const auto &[name, value] : headers) {
        request += name + ": " + value + "\r\n";
        haveType = haveType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // A POST without a body still gets Content-Length: 0.
    if (!body.isEmpty() || method == "POST") {
        if (!haveType)
            request += "Content-Type: application/x-www-form-urlencoded\r\n";
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    return Send(port, request, timeoutMs);
}

} // namespace HttpTestClient
