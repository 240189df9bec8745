#pragma once

// Unit topCGI.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class TidCGIRunner2;

// The request as the HTTP server received it, plus the local end of its connection.
struct TCgiRequestInfo
{
    QString Document;           // percent-decoded path of the script without the query and extra path
    // The file to run, exactly as the server approved it: its real path (no "..", no symbolic
    // link), the one that SCRIPT_FILENAME names. Nothing runs without it.
    QString ScriptFile;
    QString Command;            // method, upper case
    QString Version;            // protocol token of the request line, e.g. HTTP/1.1
    QString Host;               // Host header as sent
    QString RemoteIP;
    QByteArray UnparsedParams;  // body, or body CR LF query, or the query alone
    QList<QPair<QByteArray, QByteArray>> RawHeaders;
    QString LocalIP;
    quint16 LocalPort = 0;

    // Value of the first header of that name (case ignored), empty when absent.
    QByteArray Header(const QByteArray &name) const;
};

// What a script writes after its header block: whatever was already read, then
// the rest as the script writes it. Owns the child from then on; destroying the stream ends the
// run (the child is reaped, and killed with its group if it is still writing).
class TCgiOutputStream
{
public:
    ~TCgiOutputStream();
    TCgiOutputStream(const TCgiOutputStream &) = delete;
    TCgiOutputStream &operator=(const TCgiOutputStream &) = delete;

    // Up to max bytes; 0 at the end of the output; -1 when the run was ended at its time-out.
    qint64 Read(char *buffer, qint64 max);
    QByteArray ReadAll(); // until the end (tests and small bodies)
    bool TimedOut() const { return m_timedOut; }

    // Ends the run now if its output has not ended yet (as the destructor does); afterwards
    // StandardError is complete.
    void Close();
    bool Ended() const;
    // What the script wrote to its standard error so far; all of it once Ended.
    QByteArray StandardError() const;

private:
    friend class TidCGIRunner2;
    struct Run;
    explicit TCgiOutputStream(std::unique_ptr<Run> run);
    std::unique_ptr<Run> m_run;
    bool m_timedOut = false;
};

// What the runner sets on the HTTP response.
struct TCgiResponseInfo
{
    int ResponseNo = 200;
    QByteArray ContentType;        // empty: the server adds no Content-Type of its own
    QByteArray ContentText;        // failure pages; for a script run, the body follows in Body
    qint64 ContentLength = -1;
    QList<QByteArray> RawHeaders;  // the script's header lines as written
    QList<QPair<QByteArray, QByteArray>> CustomHeaders; // the well-formed ones, sent in order; never "Status"
    std::unique_ptr<TCgiOutputStream> Body;
    // The script's standard error when the run ended inside Execute (no Body); with a Body, the
    // stream carries it.
    QByteArray StandardError;
};

// Runs one CGI/1.1 request through an interpreter (or a requested ".exe" program) in a child
// process of its own process group. Safe to call from many connection threads at once.
class TidCGIRunner2
{
public:
    using TNotifyEvent = std::function<void(TidCGIRunner2 *sender)>;

    TidCGIRunner2();
    ~TidCGIRunner2();

    // Server: its software name goes to SERVER_SOFTWARE; without a server the entry is left out.
    void SetServer(const std::optional<QString> &serverSoftware);
    std::optional<QString> Server() const;

    quint32 TimeOut() const { return m_timeOut.load(); }
    void SetTimeOut(quint32 milliseconds) { m_timeOut.store(milliseconds); }

    QByteArray TimeOutMsg = "<html><body><h1><center>Process was terminated.</body></html>";
    QByteArray ErrorMsg = "<html><body><h1><center>Internal Server Error</body></html>";
    QString ServerAdmin = QStringLiteral("webmaster@localhost");
    TNotifyEvent BeforeExecute;
    TNotifyEvent AfterExecute;
    bool PHPSupport = true;
    QString PHPIniPath;

    // Names of the program's own environment passed on to scripts; a name ending in "*" stands for
    // every name with that beginning. Default: the setting's default (Settings::CgiPassedEnvironment).
    void SetPassedEnvironment(const QStringList &names);
    QStringList PassedEnvironment() const;

    // Runs ARequestInfo.ScriptFile in its own folder and fills the response. With a complete
    // header block the body is left in AResponseInfo.Body to be sent as the script writes it.
    // APathInfo is the extra path after the script's name ("/users/42"), empty when there is
    // none. Returns the content length (-1 when left open).
    virtual int Execute(const QString &AFileName, const TCgiRequestInfo &ARequestInfo,
                        TCgiResponseInfo &AResponseInfo, const QString &ADocumentRoot,
                        const QString &APathInfo);

    // Builds the child's environment, one "NAME=value" entry per item, in the CGI order; then the
    // passed names of the program's own environment; then every other request header as
    // HTTP_NAME, except Proxy.
    QList<QByteArray> BuildEnvironment(const QString &AFileName, const TCgiRequestInfo &ARequestInfo,
                                       const QString &ADocumentRoot, const QString &APathInfo) const;

    // Ends every child this runner started that is still running (its whole process group), and
    // refuses new runs until AllowRuns. Used when the server stops.
    void TerminateAll();
    void AllowRuns();
    int RunningCount() const;

    // The script name of a document path: cut just after the first ".exe" (case ignored).
    static QString ScriptName(const QString &documentPath);

private:
    friend class TCgiOutputStream;
    bool registerGroup(pid_t pgid);
    void unregisterGroup(pid_t pgid);
    void finishRun();

    std::atomic<quint32> m_timeOut{5000};
    mutable QMutex m_lock;
    std::optional<QString> m_server;
    QStringList m_passedEnvironment;
    QSet<pid_t> m_groups;
    bool m_closed = false;
};
