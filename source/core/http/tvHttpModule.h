#pragma once

#include "base/TResult.h"
#include "http/tvHttpSettings.h"
#include "settings/IHttpServerControl.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct MHD_Daemon;
struct MHD_Connection;
class TidCGIRunner2;

inline constexpr const char *cServerSoftware = "Tolvane+HTTP Server";
inline constexpr quint16 cDefaultHttpPort = 8080;
inline constexpr int cPortAttempts = 100;

// One request the server answered, as it is known once the answer has been sent (or given up).
struct THttpRequestRecord
{
    QDateTime Started;   // when the request arrived (local time)
    QByteArray Method;   // as sent, e.g. "GET"
    QByteArray Target;   // as sent: path and query, percent-encoding kept
    QByteArray Version;  // e.g. "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> Headers; // the request's headers, in order
    QByteArray Body;     // the request's body (empty when there was none or it was refused)
    int Status = 0;      // the status code sent
    qint64 DurationMs = 0; // from the request's arrival to the end of the answer
    qint64 BytesSent = 0;  // body bytes handed to the connection
    QString ScriptFile;    // the script that ran (its real path); empty when no script ran
    // What the script wrote to its standard error, one entry per line, line ends removed. Perl's
    // messages keep their "at FILE line N." ending, with FILE the full path of the script.
    QStringList StandardError;

    QByteArray RequestLine() const { return Method + ' ' + Target + ' ' + Version; }
    // "GET /form.pl → 500, 35 ms"
    QString Summary() const;
};

// The lines of a script's standard error: split at line ends ("\n", "\r\n"), read as UTF-8.
QStringList StandardErrorLines(const QByteArray &text);

// The internal HTTP server: serves the document root on 127.0.0.1 only, runs documents that
// match the Perl masks through the CGI runner and sends every other file unchanged. One thread
// per connection; every response closes its connection.
class THttpModule : public IHttpServerControl
{
public:
    THttpModule();
    ~THttpModule() override;
    THttpModule(const THttpModule &) = delete;
    THttpModule &operator=(const THttpModule &) = delete;

    // Stops the server when it runs and, with StartAgain, starts it on the first port at or
    // above DefaultPort that can be bound. Fails when no port could be bound within
    // cPortAttempts; DefaultPort then keeps the configured value.
    TResult<void> RestartServer(bool StartAgain);
    bool IsRunning() const;

    // The configured port; after a start, the port the server really listens on.
    int DefaultPort() const override;
    // The same value does nothing; another one restarts the server into its previous state.
    // Values outside 0..65535 are ignored.
    void SetDefaultPort(int port) override;

    int CgiTimeOutMs() const override;
    void SetCgiTimeOutMs(int milliseconds) override; // negative values count as 0

    THttpSettings &Settings() { return m_settings; }
    TidCGIRunner2 &CGIRunner() { return *m_runner; }

    // Folder of "accessdenied.html" and "notfound.html" (default: the DataFolder).
    void SetDataFolder(const QString &folder);

    // Called once for every request the server answered, when its answer is complete, with the
    // request's record. Called on the request's connection thread, several at once, and also
    // while the server stops (a stop waits for these calls): it must be quick and must not call
    // back into this module. A window hands the record to its own thread (queued call). An empty
    // function ends the calls; setting it waits for no call in progress.
    using TRequestObserver = std::function<void(const THttpRequestRecord &record)>;
    void SetRequestObserver(TRequestObserver observer);

private:
    friend struct THttpModuleGlue; // the library's callbacks
    struct RequestContext;
    struct RequestTrace;
    void requestDone(const THttpRequestRecord &record) const;
    // Answers one request on its connection thread; returns the library's result code.
    int HttpServerCommandGet(MHD_Connection *connection, RequestContext &context, const char *method,
                             const char *version);
    QByteArray pageFile(const char *name, const char *fallback) const;
    QString dataFolder() const;
    TResult<void> start();
    void stop();

    // Guards the daemon and the port. Held while the server stops, which waits for the
    // connection threads, so those threads must never take it.
    mutable QMutex m_lock;
    MHD_Daemon *m_daemon = nullptr;
    quint16 m_defaultPort = cDefaultHttpPort;
    mutable QMutex m_folderLock;
    QString m_dataFolder;
    mutable QMutex m_observerLock;
    std::shared_ptr<const TRequestObserver> m_observer;
    THttpSettings m_settings;
    std::unique_ptr<TidCGIRunner2> m_runner;
};

