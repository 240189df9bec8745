/*
 * Serves a document root on the loopback interface through libmicrohttpd, with one thread per
 * connection, answering GET, POST and HEAD with either a static file or a CGI run through
 * TidCGIRunner2. For each request, uriLog creates a RequestContext holding the raw target, and
 * access builds a RequestTrace on its first call, gathers the body over later calls, and then
 * hands off to HttpServerCommandGet. That method resolves the path once, then either sends the
 * file by descriptor or runs the script and streams its output through readScriptBody and
 * freeScriptBody. The trace is shared by the context and any script body, and it reports to the
 * observer when the last holder lets go. start and stop expect m_lock to be held.
 */
#include "http/tvHttpModule.h"

#include "errors/TWorkerErrors.h"

#include "http/tvHttpRequestPath.h"
#include "http/tvMimeTypes.h"
#include "TidCGIRunner2.h"
#include "util/TStringUtils.h"
#include "util/tvPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <cxxabi.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sent with every response by prepareResponse, so no answer of this server is kept in a client
// cache.
constexpr const char *cCacheControl = "no-store, no-cache, must-revalidate";
// Cap on the gathered request body (64 MiB); a body crossing it is dropped and answered with 413
// once the upload ends.
constexpr qsizetype cMaxRequestBody = 64 * 1024 * 1024;

// Numeric text of an IPv4 or IPv6 address; a null address gives an empty string, and any other
// family does too, since the buffer is never written.
QString addressText(const sockaddr *address)
{
    if (!address)
        return QString();
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// A static file leaves the connection open for the client's next request (unless the client
// asks for it to close, or speaks HTTP/1.0); every other response closes its connection. A
// script's body of unknown length goes out chunked to HTTP/1.1 clients, so that a body cut short
// (time-out, stop) is told apart from a complete one; a script that sends its own Content-Length
// gets exactly that, ended by the connection's close.
void prepareResponse(MHD_Response *response, bool scriptLength = false, bool keepAlive = false)
{
    // For a script that sends its own Content-Length, the response is kept to HTTP/1.0, so nothing
    // is chunked, and the hand-added Content-Length header is let through.
    if (scriptLength)
        MHD_set_response_options(response,
                                 static_cast<MHD_ResponseFlags>(MHD_RF_HTTP_VERSION_1_0_ONLY
                                                                | MHD_RF_INSANITY_HEADER_CONTENT_LENGTH),
                                 MHD_RO_END);
    // Only the static-file path passes keepAlive true; every other response asks for the
    // connection to close.
    if (!keepAlive)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_add_response_header(response, MHD_HTTP_HEADER_SERVER, cServerSoftware);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, cCacheControl);
}

// Copies the body into the response, so the caller's buffer may go away at once; the response is
// released right after queueing because the queue holds its own reference.
MHD_Result queueBuffer(MHD_Connection *connection, unsigned int status, const QByteArray &body,
                       const QByteArray &contentType, const char *allow = nullptr)
{
    MHD_Response *response = MHD_create_response_from_buffer(static_cast<size_t>(body.size()),
                                                             const_cast<char *>(body.constData()),
                                                             MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    prepareResponse(response);
    if (!contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.constData());
    if (allow)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// Appends each header in the order the library reports it, keeping duplicates; a null value
// becomes empty, and MHD_YES keeps the iteration going.
MHD_Result collectHeader(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *headers = static_cast<QList<QPair<QByteArray, QByteArray>> *>(cls);
    headers->append({QByteArray(key), QByteArray(value ? value : "")});
    return MHD_YES;
}

} // namespace

// Splits standard error into lines: one final LF is dropped and each line loses a trailing CR, so
// "a\r\nb\n" gives ["a","b"], while "a\n\n" gives ["a",""]; empty text gives no lines.
QStringList StandardErrorLines(const QByteArray &text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QByteArray all = text;
    if (all.endsWith('\n'))
        all.chop(1);
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromUtf8(line));
    }
    return lines;
}

QString THttpRequestRecord::Summary() const
{
    // For example "GET /x?y → 200, 12 ms": the method is read as Latin-1 and the target as UTF-8.
    return QStringLiteral("%1 %2 \u2192 %3, %4 ms")
        .arg(QString::fromLatin1(Method), QString::fromUtf8(Target))
        .arg(Status)
        .arg(DurationMs);
}

// The record of one request while it is answered. Held by the request's context and, for a
// script, by its body; the record goes out when the last of them lets go, so it holds both the
// status and all of the script's standard error, whichever the library finishes first.
struct THttpModule::RequestTrace
{
    // Set in access right after the trace is made; the destructor reports through it.
    const THttpModule *module = nullptr;
    THttpRequestRecord record;
    QElapsedTimer clock;

    // Runs when the last shared owner lets go, so for a streamed script the duration spans the
    // whole body, not just the queueing.
    ~RequestTrace()
    {
        record.DurationMs = clock.elapsed();
        module->requestDone(record);
    }
};

// Per-request state kept in the library's connection slot: made by uriLog (or by access as a
// fallback) and deleted in completed.
struct THttpModule::RequestContext
{
    // The target exactly as received, query included.
    QByteArray rawUri;
    QByteArray body;
    bool started = false;
    // Once set, every later upload chunk is discarded and the request ends in 413.
    bool tooLarge = false;
    std::shared_ptr<RequestTrace> trace;
};

// Static callbacks handed to the library; the cls pointer carries the module or a script body.
struct THttpModuleGlue
{
    // A script's body on its way to the client, with the record it reports to.
    struct ScriptBody
    {
        std::unique_ptr<TCgiOutputStream> stream;
        std::shared_ptr<THttpModule::RequestTrace> trace;
    };

    // The position argument is ignored because the output can only be read in order; a count of 0
    // ends the body normally, and -1 (the time-out) ends it with an error, so a chunked body is
    // left without its final chunk.
    static ssize_t readScriptBody(void *cls, uint64_t, char *buffer, size_t max)
    {
        auto *body = static_cast<ScriptBody *>(cls);
        const qint64 n = body->stream->Read(buffer, static_cast<qint64>(max));
        if (n > 0) {
            body->trace->record.BytesSent += n;
            return static_cast<ssize_t>(n);
        }
        return n == 0 ? MHD_CONTENT_READER_END_OF_STREAM : MHD_CONTENT_READER_END_WITH_ERROR;
    }

    // Called by the library when the response is freed, or directly when creating the response
    // fails; Close comes first so StandardError is complete before it is copied, and deleting the
    // body drops its hold on the trace.
    static void freeScriptBody(void *cls)
    {
        auto *body = static_cast<ScriptBody *>(cls);
        body->stream->Close();
        body->trace->record.StandardError = StandardErrorLines(body->stream->StandardError());
        delete body;
    }

    // Called before the library parses the request target: the only place that sees it raw,
    // query included.
    static void *uriLog(void *, const char *uri, MHD_Connection *)
    {
        // The returned pointer becomes the connection's slot, which access receives as *slot.
        auto *context = new THttpModule::RequestContext;
        context->rawUri = QByteArray(uri ? uri : "");
        return context;
    }

    static MHD_Result access(void *cls, MHD_Connection *connection, const char *url, const char *method,
                             const char *version, const char *uploadData, size_t *uploadDataSize,
                             void **slot)
    {
        auto *module = static_cast<THttpModule *>(cls);
        auto *context = static_cast<THttpModule::RequestContext *>(*slot);
        // Without a context from uriLog, the parsed url stands in for the raw target, so no query
        // is recorded.
        if (!context) {
            context = new THttpModule::RequestContext;
            context->rawUri = QByteArray(url ? url : "/");
            *slot = context;
        }
        // On the first call only the headers are known: the record is built here, and returning
        // MHD_YES without queueing anything waits for the body calls.
        if (!context->started) {
            context->started = true;
            auto trace = std::make_shared<THttpModule::RequestTrace>();
            trace->clock.start();
            trace->module = module;
            trace->record.Started = QDateTime::currentDateTime();
            trace->record.Method = QByteArray(method);
            trace->record.Target = context->rawUri;
            trace->record.Version = QByteArray(version);
            MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &trace->record.Headers);
            context->trace = std::move(trace);
            // The method is compared without regard to case; any other method gets 405 with an
            // Allow header before any body is read.
            const QByteArray verb = QByteArray(method).toUpper();
            if (verb != "GET" && verb != "POST" && verb != "HEAD")
                return answer(*context, connection, MHD_HTTP_METHOD_NOT_ALLOWED,
                              "<html><body><h1>Method Not Allowed</h1></body></html>", "text/html",
                              "GET, POST, HEAD");
            return MHD_YES; // the body, if any, comes in the next calls
        }
        // Setting *uploadDataSize to 0 marks the chunk as consumed, including a dropped one.
        // Example: with 60 MiB gathered, an 8 MiB chunk gives 68 > 64 MiB, so the chunk is dropped
        // and tooLarge is set.
        if (*uploadDataSize != 0) {
            if (context->body.size() + static_cast<qsizetype>(*uploadDataSize) > cMaxRequestBody)
                context->tooLarge = true;
            else
                context->body.append(uploadData, static_cast<qsizetype>(*uploadDataSize));
            *uploadDataSize = 0;
            return MHD_YES;
        }
        // Reached on the final call, which has no data, so 413 is sent only after the client has
        // finished uploading.
        if (context->tooLarge)
            return answer(*context, connection, MHD_HTTP_CONTENT_TOO_LARGE,
                          "<html><body><h1>Request Entity Too Large</h1></body></html>", "text/html");
        context->trace->record.Body = context->body;
        // An error while answering goes to the error report; the client gets a server error and
        // the server goes on.
        try {
            // The int from HttpServerCommandGet is the library result of the queue call.
            return static_cast<MHD_Result>(module->HttpServerCommandGet(connection, *context, method, version));
        } catch (abi::__forced_unwind &) {
            throw;
        } catch (...) {
            TWorkerErrors::ReportCurrent(QStringLiteral("HTTP connection"));
            return answer(*context, connection, MHD_HTTP_INTERNAL_SERVER_ERROR,
                          "<html><body><h1>Internal Server Error</h1></body></html>", "text/html");
        }
    }

    // Queues a page of the server's own and notes it in the request's record.
    static MHD_Result answer(THttpModule::RequestContext &context, MHD_Connection *connection, unsigned int status,
                             const QByteArray &body, const QByteArray &contentType, const char *allow = nullptr)
    {
        // Records the status, and the body size as bytes sent unless the method is HEAD.
        context.trace->record.Status = static_cast<int>(status);
        if (context.trace->record.Method.toUpper() != "HEAD")
            context.trace->record.BytesSent = body.size();
        return queueBuffer(connection, status, body, contentType, allow);
    }

    // Deleting the context drops its hold on the trace; for a script, the body's hold may keep the
    // record open until the stream is freed.
    static void completed(void *, MHD_Connection *, void **slot, MHD_RequestTerminationCode)
    {
        delete static_cast<THttpModule::RequestContext *>(*slot);
        *slot = nullptr;
    }
};

// Runner settings for this server: scripts get 30 s and PHP support is off.
THttpModule::THttpModule() : m_runner(std::make_unique<TidCGIRunner2>())
{
    m_runner->SetServer(QString::fromLatin1(cServerSoftware));
    m_runner->TimeOutMsg = "<html><body><h1><center>Process was terminated.</body></html>";
    m_runner->ErrorMsg = "<html><body><h1><center>Internal Server Error</body></html>";
    m_runner->ServerAdmin = QStringLiteral("webmaster@");
    m_runner->PHPSupport = false;
    m_runner->SetTimeOut(30000);
}

THttpModule::~THttpModule()
{
    // Clearing the server leaves SERVER_SOFTWARE out of any run that starts after this point; then
    // the daemon is stopped without a restart.
    m_runner->SetServer(std::nullopt);
    RestartServer(false);
}

// Always stops first; with StartAgain false it returns success, otherwise it returns whatever
// start reports.
TResult<void> THttpModule::RestartServer(bool StartAgain)
{
    QMutexLocker guard(&m_lock);
    stop();
    if (!StartAgain)
        return {};
    return start();
}

bool THttpModule::IsRunning() const
{
    QMutexLocker guard(&m_lock);
    return m_daemon != nullptr;
}

int THttpModule::DefaultPort() const
{
    QMutexLocker guard(&m_lock);
    return m_defaultPort;
}

void THttpModule::SetDefaultPort(int port)
{
    // A port outside 0..65535 is ignored, and the same port changes nothing; otherwise the daemon
    // is stopped and started again only if it was running.
    if (port < 0 || port > 65535)
        return;
    QMutexLocker guard(&m_lock);
    if (port == m_defaultPort)
        return;
    const bool wasRunning = m_daemon != nullptr;
    m_defaultPort = static_cast<quint16>(port);
    stop();
    if (wasRunning)
        start(); // no one to tell here: a port that cannot be bound leaves the server stopped
}

int THttpModule::CgiTimeOutMs() const
{
    // Clamps the unsigned time-out to INT_MAX for the int interface.
    return static_cast<int>(std::min<quint32>(m_runner->TimeOut(), INT_MAX));
}

void THttpModule::SetCgiTimeOutMs(int milliseconds)
{
    // A negative value becomes 0.
    m_runner->SetTimeOut(static_cast<quint32>(std::max(0, milliseconds)));
}

void THttpModule::SetDataFolder(const QString &folder)
{
    QMutexLocker guard(&m_folderLock);
    // A trailing slash is added so that pageFile can append a file name; an empty folder stays
    // empty and means DataFolder().
    m_dataFolder = folder;
    if (!m_dataFolder.isEmpty() && !m_dataFolder.endsWith(QLatin1Char('/')))
        m_dataFolder += QLatin1Char('/');
}

void THttpModule::SetRequestObserver(TRequestObserver observer)
{
    // An empty function is stored as null, so requestDone can skip the call.
    auto shared = observer ? std::make_shared<const TRequestObserver>(std::move(observer)) : nullptr;
    QMutexLocker guard(&m_observerLock);
    m_observer = std::move(shared);
}

void THttpModule::requestDone(const THttpRequestRecord &record) const
{
    // The pointer is copied under the lock and called outside it, so a slow observer blocks no one
    // and can be replaced meanwhile; the copy keeps the old observer alive for this call.
    std::shared_ptr<const TRequestObserver> observer;
    {
        QMutexLocker guard(&m_observerLock);
        observer = m_observer;
    }
    if (observer)
        (*observer)(record);
}

QString THttpModule::dataFolder() const
{
    QMutexLocker guard(&m_folderLock);
    return m_dataFolder.isEmpty() ? DataFolder() : m_dataFolder;
}

// Called with m_lock held.
TResult<void> THttpModule::start()
{
    // Tries cPortAttempts consecutive ports from the configured one; port 0 gets a single attempt
    // with the system choosing. Example: configured 65534 tries only 65534 and 65535.
    const quint16 configured = m_defaultPort;
    int lastErrno = 0;
    const int attempts = configured == 0 ? 1 : cPortAttempts;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int port = configured + attempt;
        if (port > 65535)
            break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Cleared so that a failure which sets no errno is reported below as EADDRINUSE.
        errno = 0;
        MHD_Daemon *daemon = MHD_start_daemon(
            MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL,
            static_cast<uint16_t>(port), nullptr, nullptr, &THttpModuleGlue::access, this,
            MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&address),
            MHD_OPTION_URI_LOG_CALLBACK, &THttpModuleGlue::uriLog, this,
            MHD_OPTION_NOTIFY_COMPLETED, &THttpModuleGlue::completed, this,
            MHD_OPTION_CONNECTION_LIMIT, 1000u,
            MHD_OPTION_CONNECTION_TIMEOUT, 300u,
            MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
            MHD_OPTION_THREAD_STACK_SIZE, static_cast<size_t>(512 * 1024),
            MHD_OPTION_END);
        if (daemon) {
            const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
            // Reads back the bound port, so a configured 0 becomes the port actually chosen, and
            // that port is stored as the new default.
            m_defaultPort = info && info->port != 0 ? info->port : static_cast<quint16>(port);
            m_daemon = daemon;
            return {};
        }
        lastErrno = errno;
    }
    // Upper end for the message, capped at 65535; for configured 0 the message reads "0 to 0".
    const int last = std::min(65535, configured + attempts - 1);
    return TFailure(QStringLiteral("The internal HTTP server could not listen on 127.0.0.1: "
                                   "none of the ports %1 to %2 could be bound (%3).")
                        .arg(configured)
                        .arg(last)
                        .arg(QString::fromLocal8Bit(std::strerror(lastErrno ? lastErrno : EADDRINUSE))));
}

// Called with m_lock held. Ends only the children this server started, then the connections.
void THttpModule::stop()
{
    if (!m_daemon)
        return;
    // Children are ended first, so connections waiting on script output get an end, and new runs
    // are refused while the daemon stops; AllowRuns lets the next start run scripts again.
    m_runner->TerminateAll();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    m_runner->AllowRuns();
}

QByteArray THttpModule::pageFile(const char *name, const char *fallback) const
{
    // A page from the data folder, or the built-in fallback text when the file cannot be opened.
    QFile file(dataFolder() + QLatin1String(name));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    return QByteArray(fallback);
}

int THttpModule::HttpServerCommandGet(MHD_Connection *connection, RequestContext &context, const char *method,
                                      const char *version)
{
    // One snapshot, so the whole request works with a single set of settings.
    const THttpSettingsSnapshot settings = m_settings.Snapshot();
    const QByteArray verb = QByteArray(method).toUpper();

    // The request target may come in absolute form ("http://host/path").
    QByteArray target = context.rawUri;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    // Split at the first '?'; the path is percent-decoded as UTF-8 while the query stays encoded.
    const qsizetype question = target.indexOf('?');
    const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);
    const QString documentPath =
        QString::fromUtf8(QByteArray::fromPercentEncoding(question < 0 ? target : target.left(question)));

    THttpRequestRecord &record = context.trace->record;
    const auto answer = [&](unsigned int status, const QByteArray &body, const QByteArray &contentType) {
        return THttpModuleGlue::answer(context, connection, status, body, contentType);
    };
    const auto denied = [&] {
        return answer(MHD_HTTP_FORBIDDEN,
                      pageFile("accessdenied.html", "<html><body><h1>Access denied</h1></body></html>"), "text/html");
    };

    // Resolved once: the file approved here is the file served or run, and no other path to it.
    const TResolvedRequestPath resolved =
        ResolveRequestPath(settings.DocumentRoot, documentPath, settings.IndexFiles);
    // A path that does not resolve gets the same 403 page as a forbidden one.
    if (!resolved.Found)
        return denied();
    const bool isScript = TStringUtils::MatchesMaskList(resolved.DocumentPath, settings.PerlMasks);
    // Extra path after a file's name is for scripts only; a page with it does not exist.
    if (!resolved.PathInfo.isEmpty() && !isScript)
        return denied();

    const bool isHead = verb == "HEAD";
    // HEAD never runs a script; it falls through to the file path, so HEAD on a script reports the
    // script file's own size.
    if (!isHead && isScript) {
        // A missing interpreter is answered with status 200 and the not-found page.
        if (!QFileInfo(settings.InterpreterPath).isFile())
            return answer(MHD_HTTP_OK, pageFile("notfound.html", "<html><body><h1>Perl not found</h1></body></html>"),
                          "text/html");

        TCgiRequestInfo request;
        request.Document = resolved.DocumentPath;
        request.ScriptFile = resolved.FilePath;
        request.Command = QString::fromLatin1(verb);
        request.Version = QString::fromLatin1(version);
        request.RawHeaders = record.Headers;
        request.Host = QString::fromUtf8(request.Header("Host"));
        if (const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            request.RemoteIP = addressText(info->client_addr);
        if (const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
            sockaddr_storage local{};
            socklen_t length = sizeof local;
            if (::getsockname(info->connect_fd, reinterpret_cast<sockaddr *>(&local), &length) == 0) {
                request.LocalIP = addressText(reinterpret_cast<sockaddr *>(&local));
                request.LocalPort = ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port);
            }
        }
        // Body and query are joined with CR LF: body "a=1" with query "b=2" gives "a=1\r\nb=2".
        if (!context.body.isEmpty())
            request.UnparsedParams = query.isEmpty() ? context.body : context.body + "\r\n" + query;
        else
            request.UnparsedParams = query;

        record.ScriptFile = resolved.FilePath;
        TCgiResponseInfo reply;
        // The return value is not used; everything needed is read from reply.
        m_runner->Execute(settings.InterpreterPath, request, reply, settings.DocumentRoot, resolved.PathInfo);

        MHD_Response *response = nullptr;
        bool scriptLength = false;
        bool scriptType = false;
        // Finds out, ignoring case, whether the script sent its own Content-Length or
        // Content-Type.
        for (const auto &[name, value] : reply.CustomHeaders) {
            scriptLength = scriptLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
            scriptType = scriptType || name.compare("content-type", Qt::CaseInsensitive) == 0;
        }
        // The output is streamed with unknown size in 32 KiB reads; ScriptBody shares the trace,
        // so the record waits for the stream to end.
        if (reply.Body) {
            auto *body = new THttpModuleGlue::ScriptBody{std::move(reply.Body), context.trace};
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 32 * 1024, &THttpModuleGlue::readScriptBody,
                                                         body, &THttpModuleGlue::freeScriptBody);
            if (!response) {
                // The library did not take the body, so it is freed here.
                THttpModuleGlue::freeScriptBody(body);
                return MHD_NO;
            }
        } else {
            // No stream: a failure page or the script's complete output, whose length the buffer
            // already gives, so the script's Content-Length handling is turned off.
            record.StandardError = StandardErrorLines(reply.StandardError);
            record.BytesSent = reply.ContentText.size();
            response = MHD_create_response_from_buffer(static_cast<size_t>(reply.ContentText.size()),
                                                       const_cast<char *>(reply.ContentText.constData()),
                                                       MHD_RESPMEM_MUST_COPY);
            if (!response)
                return MHD_NO;
            scriptLength = false;
        }
        prepareResponse(response, scriptLength);
        // The runner's Content-Type is added only when the script sent none, so the header is not
        // duplicated.
        if (!reply.ContentType.isEmpty() && !scriptType)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.ContentType.constData());
        for (const auto &[name, value] : reply.CustomHeaders)
            MHD_add_response_header(response, name.constData(), value.constData());
        // The status the script chose, or the runner's failure status.
        record.Status = reply.ResponseNo;
        const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned int>(reply.ResponseNo), response);
        MHD_destroy_response(response);
        return result;
    }

    // A static file; for HEAD the library sends the header with the file's length and no body.
    const int fd = ::open(QFile::encodeName(resolved.FilePath).constData(), O_RDONLY | O_CLOEXEC);
    // fstat gives the size to send; an open or stat failure gets the 403 page.
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return denied();
    }
    // On success the library owns the descriptor; otherwise it is closed here.
    MHD_Response *response = MHD_create_response_from_fd64(static_cast<uint64_t>(info.st_size), fd);
    if (!response) {
        ::close(fd);
        return MHD_NO;
    }
    prepareResponse(response, false, true);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, MimeTypeForPath(resolved.FilePath).constData());
    record.Status = MHD_HTTP_OK;
    // HEAD sends no body, so it counts as 0 bytes.
    record.BytesSent = isHead ? 0 : static_cast<qint64>(info.st_size);
    const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return result;
}
