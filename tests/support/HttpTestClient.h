#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// A plain blocking HTTP/1.1 client over a loopback socket, safe to use from many threads at once.
// It sends the request bytes exactly as given (no normalisation of "..", no re-encoding), so
// tests can send what a browser would never send.
namespace HttpTestClient {

struct Reply
{
    bool ok = false;         // a complete status line and header block arrived
    int status = 0;
    QByteArray statusLine;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;         // decoded when the server used chunked encoding
    bool closedByServer = false;

    QByteArray header(const QByteArray &name) const; // first of that name, case ignored
    int headerCount(const QByteArray &name) const;
};

Reply Send(quint16 port, const QByteArray &request, int timeoutMs = 15000);

// Builds and sends a request with Host and Connection: close headers; a body gets a
// Content-Length (and the given Content-Type, default form-encoded).
Reply Request(quint16 port, const QByteArray &method, const QByteArray &target,
              const QList<QPair<QByteArray, QByteArray>> &headers = {}, const QByteArray &body = QByteArray(),
              int timeoutMs = 15000);

} // namespace HttpTestClient
