#include "TidCGIRunner2.h"

#include "PlatformProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray u8(const QString &text)
{
    return text.toUtf8();
}

// The reverse lookup of the peer is asked for on every run; the peers are local, so the answer
// never changes while the program runs and is kept.
QByteArray remoteHostName(const QString &address)
{
    static QMutex lock;
    static QHash<QString, QByteArray> cache;
    {
        QMutexLocker guard(&lock);
        const auto it = cache.constFind(address);
        if (it != cache.constEnd())
            return it.value();
    }
    QByteArray name = u8(address);
    sockaddr_storage storage{};
    socklen_t length = 0;
    const QByteArray ascii = address.toLatin1();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    if (::inet_pton(AF_INET, ascii.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, ascii.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        length = sizeof(sockaddr_in6);
    }
    if (length != 0) {
        char host[NI_MAXHOST];
        if (::getnameinfo(reinterpret_cast<sockaddr *>(&storage), length, host, sizeof host, nullptr, 0,
                          NI_NAMEREQD) == 0)
            name = QByteArray(host);
    }
    QMutexLocker guard(&lock);
    cache.insert(address, name);
    return name;
}

// Tries the name as given, then without a leading "HTTP_", then with "_" written as "-".
QByteArray headerLookup(const TCgiRequestInfo &request, const QByteArray &name)
{
    QByteArray value = request.Header(name);
    if (!value.isEmpty())
        return value;
    QByteArray bare = name;
    if (bare.startsWith("HTTP_"))
        bare.remove(0, 5);
    value = request.Header(bare);
    if (!value.isEmpty())
        return value;
    bare.replace('_', '-');
    return request.Header(bare);
}

QString normalisedRoot(const QString &documentRoot)
{
    return QDir::cleanPath(QFileInfo(documentRoot).absoluteFilePath());
}

QString translatedPath(const QString &documentRoot, const QString &documentPath)
{
    QString path = normalisedRoot(documentRoot);
    if (!documentPath.startsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + documentPath;
}

bool isToken(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
        if (!ok || c == 0)
            return false;
    }
    return true;
}

// Finds the blank line that ends the header block. Scripts on this platform end their lines
// with LF, so a blank line is LF LF as well as CR LF CR LF. scanFrom carries the position of the
// first line not yet looked at, so repeated calls on a growing buffer stay linear.
bool findBlankLine(const QByteArray &output, qsizetype &scanFrom, qsizetype &headerEnd, qsizetype &bodyStart)
{
    for (;;) {
        const qsizetype newline = output.indexOf('\n', scanFrom);
        if (newline < 0)
            return false;
        const qsizetype length = newline - scanFrom;
        if (length == 0 || (length == 1 && output.at(scanFrom) == '\r')) {
            headerEnd = scanFrom;
            bodyStart = newline + 1;
            return true;
        }
        scanFrom = newline + 1;
    }
}

QList<QByteArray> headerLines(const QByteArray &block)
{
    QList<QByteArray> lines;
    for (QByteArray line : block.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// Reads the header lines the way CGI output has always been read here: ": " becomes "=" and the
// lines are name=value pairs, so a header written without the blank after its colon is not
// found. Every well-formed line also goes to the client unchanged.
void applyHeaderBlock(const QByteArray &block, TCgiResponseInfo &response)
{
    const QList<QByteArray> lines = headerLines(block);
    QByteArray contentType;
    QByteArray status;
    bool haveType = false;
    bool haveStatus = false;
    bool location = false;
    for (const QByteArray &line : lines) {
        QByteArray pair = line;
        pair.replace(": ", "=");
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) {
            const QByteArray name = pair.left(eq).toLower();
            if (name == "content-type" && !haveType) {
                contentType = pair.mid(eq + 1);
                haveType = true;
            } else if (name == "status" && !haveStatus) {
                status = pair.mid(eq + 1);
                haveStatus = true;
            }
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("location", Qt::CaseInsensitive) == 0 && !value.isEmpty())
            location = true;
        // Framing is the server's business: the body ends where the connection closes.
        if (!isToken(name) || name.compare("transfer-encoding", Qt::CaseInsensitive) == 0
            || name.compare("connection", Qt::CaseInsensitive) == 0)
            continue;
        response.CustomHeaders.append({name, value});
    }
    response.RawHeaders = lines;
    response.ContentType = contentType;
    bool ok = false;
    const int code = status.left(3).trimmed().toInt(&ok);
    response.ResponseNo = (ok && code >= 100 && code <= 999) ? code : 200;
    if (location)
        response.ResponseNo = 302;
}

QByteArray htmlEscape(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A header block never gets this long; a script that writes more without one is stopped
// rather than allowed to fill the memory, and the page shows the beginning of what it wrote.
constexpr qsizetype cMaxHeaderSearch = 8 * 1024 * 1024;
constexpr qsizetype cMaxShownOutput = 64 * 1024;

QByteArray noHeaderPage(const QByteArray &output)
{
    const bool cut = output.size() > cMaxShownOutput;
    return "<html><body><h1>Internal Server Error</h1>\n"
           "<p>The script did not write a header block (header lines followed by a blank line). "
           "This is what it wrote"
           + QByteArray(cut ? " (the beginning of it)" : "") + ":</p>\n<pre>"
           + htmlEscape(output.left(cMaxShownOutput)) + "</pre></body></html>\n";
}

void setFailure(TCgiResponseInfo &response, const QByteArray &message, const QByteArray &contentType)
{
    response.ContentText = message;
    response.ContentLength = message.size();
    response.ResponseNo = 500;
    response.ContentType = contentType;
    response.RawHeaders.clear();
    response.CustomHeaders.clear();
    response.Body.reset();
}

} // namespace

QByteArray TCgiRequestInfo::Header(const QByteArray &name) const
{
    for (const auto &[key, value] : RawHeaders) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// ---- one run's child and pipes -------------------------------------------------------------

struct TCgiOutputStream::Run
{
    TidCGIRunner2 *runner = nullptr;
    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    QByteArray input;
    qsizetype inputWritten = 0;
    QByteArray pending;
    qint64 deadline = 0;
    bool eof = false;
    bool finished = false;

    enum class Pump { Data, End, TimeOut };

    ~Run() { finish(true); }

    void closeInput()
    {
        if (inFd >= 0)
            ::close(inFd);
        inFd = -1;
    }

    // Feeds the child's input and collects its output until something arrives, the output ends
    // or the deadline passes. Writing and reading share one wait, so a child that never reads
    // its input cannot hold the run past the deadline.
    Pump pump(QByteArray &sink)
    {
        if (inFd >= 0 && inputWritten >= input.size())
            closeInput();
        while (!eof) {
            const qint64 left = deadline - PlatformProcess::MonotonicMs();
            if (left <= 0)
                return Pump::TimeOut;
            pollfd fds[2];
            int count = 0;
            fds[count++] = pollfd{outFd, POLLIN, 0};
            if (inFd >= 0)
                fds[count++] = pollfd{inFd, POLLOUT, 0};
            const int r = ::poll(fds, count, static_cast<int>(std::min<qint64>(left, 1000)));
            if (r < 0 && errno != EINTR)
                return Pump::TimeOut;
            if (r <= 0)
                continue;
            if (count == 2 && fds[1].revents != 0) {
                const ssize_t n = ::write(inFd, input.constData() + inputWritten,
                                          static_cast<size_t>(input.size() - inputWritten));
                if (n > 0)
                    inputWritten += n;
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    inputWritten = input.size(); // the child closed its input: nothing more to give
                if (inputWritten >= input.size())
                    closeInput(); // end of file for a script that reads all of its input
            }
            if (fds[0].revents != 0) {
                bool got = false;
                for (;;) {
                    char buffer[65536];
                    const ssize_t n = ::read(outFd, buffer, sizeof buffer);
                    if (n > 0) {
                        sink.append(buffer, n);
                        got = true;
                        continue;
                    }
                    if (n == 0 || (errno != EAGAIN && errno != EINTR))
                        eof = true;
                    break;
                }
                if (got)
                    return Pump::Data;
            }
        }
        return Pump::End;
    }

    // Closes the pipes and reaps the child. A child still running is given until the deadline
    // (none when killNow) and then killed together with its process group. True when it had to
    // be killed at the deadline.
    bool finish(bool killNow)
    {
        if (finished)
            return false;
        finished = true;
        closeInput();
        if (outFd >= 0)
            ::close(outFd);
        outFd = -1;
        bool timedOut = false;
        if (pid > 0) {
            if (killNow) {
                PlatformProcess::KillGroup(pid);
                PlatformProcess::WaitForExit(pid, -1, false);
            } else {
                const qint64 left = std::max<qint64>(0, deadline - PlatformProcess::MonotonicMs());
                if (!PlatformProcess::WaitForExit(pid, static_cast<int>(left), false)) {
                    timedOut = true;
                    PlatformProcess::KillGroup(pid);
                    PlatformProcess::WaitForExit(pid, -1, false);
                }
            }
            // The zombie keeps the group id reserved until the group is out of the registry.
            runner->unregisterGroup(pid);
            PlatformProcess::ReapChild(pid);
            pid = -1;
        }
        runner->finishRun();
        return timedOut;
    }
};

TCgiOutputStream::TCgiOutputStream(std::unique_ptr<Run> run) : m_run(std::move(run)) {}

TCgiOutputStream::~TCgiOutputStream()
{
    // Ended before the script's output did (the client went away, or the server stops).
    if (m_run && !m_run->finished)
        m_run->finish(!m_run->eof);
}

qint64 TCgiOutputStream::Read(char *buffer, qint64 max)
{
    Run &run = *m_run;
    while (run.pending.isEmpty()) {
        if (run.finished)
            return m_timedOut ? -1 : 0;
        const Run::Pump result = run.pump(run.pending);
        if (result == Run::Pump::TimeOut) {
            m_timedOut = true;
            run.finish(true);
            return -1;
        }
        if (result == Run::Pump::End && run.pending.isEmpty()) {
            run.finish(false);
            return 0;
        }
    }
    const qint64 n = std::min<qint64>(max, run.pending.size());
    std::memcpy(buffer, run.pending.constData(), static_cast<size_t>(n));
    run.pending.remove(0, n);
    return n;
}

QByteArray TCgiOutputStream::ReadAll()
{
    QByteArray all;
    char buffer[65536];
    for (;;) {
        const qint64 n = Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        all.append(buffer, n);
    }
    return all;
}

// ---- the runner ----------------------------------------------------------------------------

TidCGIRunner2::TidCGIRunner2()
{
    PlatformProcess::IgnoreBrokenPipes();
}

TidCGIRunner2::~TidCGIRunner2()
{
    TerminateAll();
}

void TidCGIRunner2::SetServer(const std::optional<QString> &serverSoftware)
{
    QMutexLocker guard(&m_lock);
    m_server = serverSoftware;
}

std::optional<QString> TidCGIRunner2::Server() const
{
    QMutexLocker guard(&m_lock);
    return m_server;
}

QString TidCGIRunner2::ScriptName(const QString &documentPath)
{
    const qsizetype p = documentPath.toUpper().indexOf(QLatin1String(".EXE"));
    return p < 0 ? documentPath : documentPath.left(p + 4);
}

QList<QByteArray> TidCGIRunner2::BuildEnvironment(const QString &AFileName, const TCgiRequestInfo &request,
                                                  const QString &ADocumentRoot, const QString &APathInfo) const
{
    QList<QByteArray> env;
    auto add = [&env](const char *name, const QByteArray &value) { env.append(QByteArray(name) + '=' + value); };
    const std::optional<QString> server = Server();
    const QByteArray scriptName = u8(ScriptName(request.Document));
    const QByteArray document = u8(request.Document);
    const QByteArray fullPath = u8(translatedPath(ADocumentRoot, request.Document));

    if (server)
        add("SERVER_SOFTWARE", u8(*server));
    add("HTTP_CONTENT_TYPE", request.Header("Content-Type"));
    add("CONTENT_TYPE", request.Header("Content-Type"));
    add("URL", scriptName);
    if (PHPSupport) {
        add("PHPRC", u8(PHPIniPath));
        add("REDIRECT_STATUS", "200");
        add("HTTP_REDIRECT_STATUS", "200");
        add("REDIRECT_URL", document);
    }
    add("CONTENT_LENGTH", request.Header("Content-Length"));
    add("HTTP_CONTENT_LENGTH", request.Header("Content-Length"));
    add("SERVER_NAME", u8(request.Host));
    add("SERVER_PROTOCOL", u8(request.Version));
    add("SERVER_PORT", QByteArray::number(request.LocalPort));
    add("GATEWAY_INTERFACE", "CGI/1.1");
    add("REQUEST_METHOD", u8(request.Command));
    add("SCRIPT_NAME", scriptName);
    if (request.Command != QLatin1String("POST"))
        add("QUERY_STRING", request.UnparsedParams);
    add("REMOTE_ADDR", u8(request.RemoteIP));
    add("REMOTE_HOST", remoteHostName(request.RemoteIP));
    // The system variables a Windows child needs are passed only where they exist.
    for (const char *name : {"SystemRoot", "COMSPEC", "WINDIR"}) {
        if (qEnvironmentVariableIsSet(name))
            add(name, qgetenv(name));
    }
    add("PATH", qgetenv("PATH"));
    add("PATH_INFO", APathInfo.isEmpty() ? document : u8(APathInfo));
    add("REQUEST_URI", document);
    add("PATH_TRANSLATED", fullPath);
    add("SCRIPT_FILENAME",
        AFileName.compare(request.Document, Qt::CaseInsensitive) == 0 ? u8(AFileName) : fullPath);
    static const char *const lookups[] = {
        "DATE", "CACHE_CONTROL", "ACCEPT", "FROM", "HOST", "IF-MODIFIED-SINCE", "REFERER",
        "CONTENT-ENCODING", "CONTENT-VERSION", "DERIVED-FROM", "EXPIRES", "TITLE", "CONNECTION",
        "AUTHORIZATION", "ACCEPT-LANGUAGE", "ACCEPT-ENCODING"};
    for (const char *name : lookups) {
        QByteArray variable = QByteArray("HTTP_") + name;
        variable.replace('-', '_');
        add(variable.constData(), headerLookup(request, name));
    }
    add("HTTP_USER_AGENT", request.Header("User-Agent"));
    add("HTTP_COOKIE", request.Header("cookie"));
    add("SERVER_ADDR", u8(request.LocalIP));
    add("DOCUMENT_ROOT", u8(ADocumentRoot));
    add("SERVER_ADMIN", u8(ServerAdmin));
    return env;
}

int TidCGIRunner2::Execute(const QString &AFileName, const TCgiRequestInfo &ARequestInfo,
                           TCgiResponseInfo &AResponseInfo, const QString &ADocumentRoot,
                           const QString &APathInfo)
{
    if (BeforeExecute)
        BeforeExecute(this);
    const QList<QByteArray> env = BuildEnvironment(AFileName, ARequestInfo, ADocumentRoot, APathInfo);
    const QByteArray fullPath = u8(translatedPath(ADocumentRoot, ARequestInfo.Document));

    QByteArray program;
    QList<QByteArray> argv;
    if (ARequestInfo.Document.toUpper().contains(QLatin1String(".EXE"))) {
        program = fullPath; // the requested program runs directly, without the interpreter
        argv = {fullPath};
    } else {
        program = u8(AFileName);
        argv = {program, fullPath};
    }

    const PlatformProcess::SpawnedChild child = PlatformProcess::SpawnInOwnGroup(program, argv, env);
    if (child.pipeFailed) {
        // Nothing was started, so the run ends without its closing event.
        setFailure(AResponseInfo, QByteArray(std::strerror(child.error)), "text/plain");
        return static_cast<int>(AResponseInfo.ContentLength);
    }
    if (child.pid < 0) {
        setFailure(AResponseInfo, TimeOutMsg, "text/html");
        finishRun();
        return static_cast<int>(AResponseInfo.ContentLength);
    }

    auto run = std::make_unique<TCgiOutputStream::Run>();
    run->runner = this;
    run->pid = child.pid;
    run->inFd = child.stdinFd;
    run->outFd = child.stdoutFd;
    run->input = ARequestInfo.UnparsedParams;
    run->deadline = PlatformProcess::MonotonicMs() + TimeOut();
    if (!registerGroup(child.pid)) { // the server is stopping
        run->finish(true);
        setFailure(AResponseInfo, TimeOutMsg, "text/html");
        return static_cast<int>(AResponseInfo.ContentLength);
    }

    QByteArray output;
    qsizetype scanFrom = 0;
    for (;;) {
        const TCgiOutputStream::Run::Pump result = run->pump(output);
        if (result == TCgiOutputStream::Run::Pump::TimeOut) {
            run->finish(true);
            setFailure(AResponseInfo, TimeOutMsg, "text/html");
            return static_cast<int>(AResponseInfo.ContentLength);
        }
        qsizetype headerEnd = 0;
        qsizetype bodyStart = 0;
        if (findBlankLine(output, scanFrom, headerEnd, bodyStart)) {
            applyHeaderBlock(output.left(headerEnd), AResponseInfo);
            AResponseInfo.ContentText.clear();
            AResponseInfo.ContentLength = -1;
            run->pending = output.mid(bodyStart);
            AResponseInfo.Body.reset(new TCgiOutputStream(std::move(run)));
            return -1;
        }
        if (output.size() > cMaxHeaderSearch) {
            run->finish(true);
            setFailure(AResponseInfo, noHeaderPage(output), "text/html");
            return static_cast<int>(AResponseInfo.ContentLength);
        }
        if (result == TCgiOutputStream::Run::Pump::End) {
            const bool killed = run->finish(false);
            if (killed)
                setFailure(AResponseInfo, TimeOutMsg, "text/html");
            else
                setFailure(AResponseInfo, noHeaderPage(output), "text/html");
            return static_cast<int>(AResponseInfo.ContentLength);
        }
    }
}

void TidCGIRunner2::TerminateAll()
{
    QMutexLocker guard(&m_lock);
    m_closed = true;
    for (const pid_t pgid : std::as_const(m_groups))
        PlatformProcess::KillGroup(pgid);
}

void TidCGIRunner2::AllowRuns()
{
    QMutexLocker guard(&m_lock);
    m_closed = false;
}

int TidCGIRunner2::RunningCount() const
{
    QMutexLocker guard(&m_lock);
    return static_cast<int>(m_groups.size());
}

bool TidCGIRunner2::registerGroup(pid_t pgid)
{
    QMutexLocker guard(&m_lock);
    if (m_closed)
        return false;
    m_groups.insert(pgid);
    return true;
}

void TidCGIRunner2::unregisterGroup(pid_t pgid)
{
    QMutexLocker guard(&m_lock);
    m_groups.remove(pgid);
}

void TidCGIRunner2::finishRun()
{
    if (AfterExecute)
        AfterExecute(this);
}
