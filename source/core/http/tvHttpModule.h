#pragma once

#include "base/TResult.h"
#include "http/tvHttpSettings.h"
#include "settings/IHttpServerControl.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>

struct MHD_Daemon;
struct MHD_Connection;
class TidCGIRunner2;

inline constexpr const char *cServerSoftware = "Tolvane+HTTP Server";
inline constexpr quint16 cDefaultHttpPort = 8080;
inline constexpr int cPortAttempts = 100;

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

private:
    friend struct THttpModuleGlue; // the library's callbacks
    struct RequestContext;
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
    THttpSettings m_settings;
    std::unique_ptr<TidCGIRunner2> m_runner;
};

