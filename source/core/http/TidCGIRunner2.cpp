#include "TidCGIRunner2.h"

#include "PlatformProcess.h"
#include "settings/TSettingKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QProcessEnvironment>

#include <algorithm>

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

// The environment names a list of the passed-names setting stands for, in the list's order: a
// name as it is when the program has it, a name ending in "*" every name with that beginning.
QList<QByteArray> passedNames(const QStringList &listed)
{
    QList<QByteArray> names;
    QByteArrayList all;
    bool haveAll = false;
    for (const QString &item : listed) {
        const QByteArray name = item.trimmed().toLocal8Bit();
        if (name.isEmpty() || name.contains('='))
            continue;
        if (!name.endsWith('*')) {
            if (qEnvironmentVariableIsSet(name.constData()))
                names.append(name);
            continue;
        }
        if (!haveAll) {
            for (const QString &key : QProcessEnvironment::systemEnvironment().keys())
                all.append(key.toLocal8Bit());
            std::sort(all.begin(), all.end());
            haveAll = true;
        }
        const QByteArray prefix = name.chopped(1);
        for (const QByteArray &key : std::as_const(all)) {
            if (key.startsWith(prefix))
                names.append(key);
        }
    }
    return names;
}

// A request header's variable name: "X-Requested-With" gives "HTTP_X_REQUESTED_WITH". Names with
// anything but letters, digits and "-" give none, so that "X_Forwarded" cannot pose as
// "X-Forwarded".
QByteArray headerVariable(const QByteArray &header)
{
    if (header.isEmpty())
        return QByteArray();
    QByteArray variable = "HTTP_";
    for (const char c : header) {
        if (c == '-')
            variable += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            variable += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        else
            return QByteArray();
    }
    return variable;
}

QString normalisedRoot(const QString &documentRoot)
{
    return QDir::cleanPath(QFileInfo(documentRoot).absoluteFilePath());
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

// Reads the header lines the way CGI output has always been read here for the content type:
// ": " becomes "=" and the lines are name=value pairs, so a header written without the blank
// after its colon is not found. Every other well-formed line goes to the client unchanged, except
// "Status", which sets the status line as every CGI server does.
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
        if (eq > 0 && !haveType && pair.left(eq).toLower() == "content-type") {
            contentType = pair.mid(eq + 1);
            haveType = true;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("status", Qt::CaseInsensitive) == 0) {
            if (!haveStatus)
                status = value;
            haveStatus = true;
            continue;
        }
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
    const int code = status.left(3).toInt(&ok);
    const bool valid = ok && code >= 100 && code <= 999 && (status.size() == 3 || status.at(3) == ' ');
    response.ResponseNo = valid ? code : 200;
    // A redirection without a status of its own (or with 200) is a "302 Found", as elsewhere.
    if (location && (!valid || code == 200))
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

QByteArray noHeaderPage(const QByteArray &output, const QByteArray &errors)
{
    const bool cut = output.size() > cMaxShownOutput;
    QByteArray page = "<html><body><h1>Internal Server Error</h1>\n"
                      "<p>The script did not write a header block (header lines followed by a blank line). "
                      "This is what it wrote"
                      + QByteArray(cut ? " (the beginning of it)" : "") + ":</p>\n<pre>"
                      + htmlEscape(output.left(cMaxShownOutput)) + "</pre>\n";
    if (!errors.isEmpty()) {
        const bool errorsCut = errors.size() > cMaxShownOutput;
        page += "<p>Its standard error" + QByteArray(errorsCut ? " (the beginning of it)" : "") + ":</p>\n<pre>"
                + htmlEscape(errors.left(cMaxShownOutput)) + "</pre>\n";
    }
    return page + "</body></html>\n";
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

namespace {
// Standard error is kept for the request's record and error page; a script that writes more
// loses the rest rather than the program its memory.
constexpr qsizetype cMaxStandardError = 256 * 1024;
} // namespace

struct TCgiOutputStream::Run
{
    TidCGIRunner2 *runner = nullptr;
    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    int errFd = -1;
    QByteArray input;
    qsizetype inputWritten = 0;
    QByteArray pending;
    QByteArray errors;
    qint64 errorsDropped = 0;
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

    // Takes what standard error holds now, without waiting; closes it at its end.
    void readErrors()
    {
        while (errFd >= 0) {
            char buffer[16384];
            const ssize_t n = ::read(errFd, buffer, sizeof buffer);
            if (n > 0) {
                const qsizetype room = std::max<qsizetype>(0, cMaxStandardError - errors.size());
                errors.append(buffer, std::min<qsizetype>(room, n));
                errorsDropped += n - std::min<qsizetype>(room, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN) {
                ::close(errFd);
                errFd = -1;
            }
            return;
        }
    }

    // Feeds the child's input and collects its output until something arrives, the output ends
    // or the deadline passes; standard error is collected on the way. Writing and reading share
    // one wait, so a child that never reads its input cannot hold the run past the deadline.
    Pump pump(QByteArray &sink)
    {
        if (inFd >= 0 && inputWritten >= input.size())
            closeInput();
        while (!eof) {
            const qint64 left = deadline - PlatformProcess::MonotonicMs();
            if (left <= 0)
                return Pump::TimeOut;
            pollfd fds[3];
            int count = 0;
            fds[count++] = pollfd{outFd, POLLIN, 0};
            const int errAt = errFd >= 0 ? count : -1;
            if (errFd >= 0)
                fds[count++] = pollfd{errFd, POLLIN, 0};
            const int inAt = inFd >= 0 ? count : -1;
            if (inFd >= 0)
                fds[count++] = pollfd{inFd, POLLOUT, 0};
            const int r = ::poll(fds, count, static_cast<int>(std::min<qint64>(left, 1000)));
            if (r < 0 && errno != EINTR)
                return Pump::TimeOut;
            if (r <= 0)
                continue;
            if (errAt >= 0 && fds[errAt].revents != 0)
                readErrors();
            if (inAt >= 0 && fds[inAt].revents != 0) {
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

    // Waits until the child has ended or the deadline passes, taking its standard error meanwhile
    // so that a child with much to say there cannot block on a full pipe. True when it ended.
    bool waitForExit()
    {
        for (;;) {
            if (PlatformProcess::WaitForExit(pid, 0, false))
                return true;
            const qint64 left = deadline - PlatformProcess::MonotonicMs();
            if (left <= 0)
                return false;
            if (errFd >= 0) {
                pollfd fd{errFd, POLLIN, 0};
                if (::poll(&fd, 1, static_cast<int>(std::min<qint64>(left, 20))) > 0)
                    readErrors();
            } else if (PlatformProcess::WaitForExit(pid, static_cast<int>(std::min<qint64>(left, 1000)), false)) {
                return true;
            }
        }
    }

    // Closes the pipes and reaps the child. A child still running is given until the deadline
    // (none when killNow) and then killed together with its process group. What the child wrote
    // to standard error before it ended is kept; a process it left behind that still holds the
    // pipe is not waited for. True when it had to be killed at the deadline.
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
            } else if (!waitForExit()) {
                timedOut = true;
                PlatformProcess::KillGroup(pid);
                PlatformProcess::WaitForExit(pid, -1, false);
            }
            // The zombie keeps the group id reserved until the group is out of the registry.
            runner->unregisterGroup(pid);
            PlatformProcess::ReapChild(pid);
            pid = -1;
        }
        readErrors();
        if (errFd >= 0)
            ::close(errFd);
        errFd = -1;
        if (errorsDropped > 0) {
            if (!errors.endsWith('\n'))
                errors += '\n';
            errors += "[" + QByteArray::number(errorsDropped) + " more bytes of standard error left out]\n";
            errorsDropped = 0;
        }
        runner->finishRun();
        return timedOut;
    }
};

TCgiOutputStream::TCgiOutputStream(std::unique_ptr<Run> run) : m_run(std::move(run)) {}

TCgiOutputStream::~TCgiOutputStream()
{
    Close();
}

void TCgiOutputStream::Close()
{
    // Ended before the script's output did (the client went away, or the server stops).
    if (m_run && !m_run->finished)
        m_run->finish(!m_run->eof);
}

bool TCgiOutputStream::Ended() const
{
    return m_run->finished;
}

QByteArray TCgiOutputStream::StandardError() const
{
    return m_run->errors;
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

TidCGIRunner2::TidCGIRunner2() : m_passedEnvironment(Settings::CgiPassedEnvironment.Default())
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

void TidCGIRunner2::SetPassedEnvironment(const QStringList &names)
{
    QMutexLocker guard(&m_lock);
    m_passedEnvironment = names;
}

QStringList TidCGIRunner2::PassedEnvironment() const
{
    QMutexLocker guard(&m_lock);
    return m_passedEnvironment;
}

QList<QByteArray> TidCGIRunner2::BuildEnvironment(const QString &AFileName, const TCgiRequestInfo &request,
                                                  const QString &ADocumentRoot, const QString &APathInfo) const
{
    QList<QByteArray> env;
    QSet<QByteArray> given;
    auto add = [&env, &given](const QByteArray &name, const QByteArray &value) {
        env.append(name + '=' + value);
        given.insert(name);
    };
    const std::optional<QString> server = Server();
    const QByteArray scriptName = u8(ScriptName(request.Document));
    const QByteArray document = u8(request.Document);
    const QByteArray scriptFile = u8(request.ScriptFile);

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
    // Without extra path, PATH_INFO is the document path; with it, the extra path, and
    // PATH_TRANSLATED where that lies under the document root.
    add("PATH_INFO", APathInfo.isEmpty() ? document : u8(APathInfo));
    add("REQUEST_URI", document + u8(APathInfo));
    add("PATH_TRANSLATED", APathInfo.isEmpty() ? scriptFile : u8(normalisedRoot(ADocumentRoot) + APathInfo));
    add("SCRIPT_FILENAME", AFileName.compare(request.Document, Qt::CaseInsensitive) == 0 ? u8(AFileName) : scriptFile);
    static const char *const lookups[] = {
        "DATE", "CACHE_CONTROL", "ACCEPT", "FROM", "HOST", "IF-MODIFIED-SINCE", "REFERER",
        "CONTENT-ENCODING", "CONTENT-VERSION", "DERIVED-FROM", "EXPIRES", "TITLE", "CONNECTION",
        "AUTHORIZATION", "ACCEPT-LANGUAGE", "ACCEPT-ENCODING"};
    for (const char *name : lookups) {
        QByteArray variable = QByteArray("HTTP_") + name;
        variable.replace('-', '_');
        add(variable, headerLookup(request, name));
    }
    add("HTTP_USER_AGENT", request.Header("User-Agent"));
    add("HTTP_COOKIE", request.Header("cookie"));
    add("SERVER_ADDR", u8(request.LocalIP));
    add("DOCUMENT_ROOT", u8(ADocumentRoot));
    add("SERVER_ADMIN", u8(ServerAdmin));

    // The user's own Perl set-up; a name the entries above already give keeps their value.
    for (const QByteArray &name : passedNames(PassedEnvironment())) {
        if (!given.contains(name))
            add(name, qgetenv(name.constData()));
    }

    // Every other request header, in the order of first appearance; repeated ones joined as one.
    // "Proxy" never: a script's HTTP client would take it for HTTP_PROXY.
    QList<QByteArray> extraNames;
    QHash<QByteArray, QByteArray> extraValues;
    for (const auto &[name, value] : request.RawHeaders) {
        const QByteArray variable = headerVariable(name);
        if (variable.isEmpty() || variable == "HTTP_PROXY" || given.contains(variable))
            continue;
        auto it = extraValues.find(variable);
        if (it == extraValues.end()) {
            extraNames.append(variable);
            extraValues.insert(variable, value);
        } else {
            it.value() += ", " + value;
        }
    }
    for (const QByteArray &variable : std::as_const(extraNames))
        add(variable, extraValues.value(variable));
    return env;
}

int TidCGIRunner2::Execute(const QString &AFileName, const TCgiRequestInfo &ARequestInfo,
                           TCgiResponseInfo &AResponseInfo, const QString &ADocumentRoot,
                           const QString &APathInfo)
{
    if (BeforeExecute)
        BeforeExecute(this);
    if (ARequestInfo.ScriptFile.isEmpty()) { // nothing was approved to run
        setFailure(AResponseInfo, ErrorMsg, "text/html");
        finishRun();
        return static_cast<int>(AResponseInfo.ContentLength);
    }
    const QList<QByteArray> env = BuildEnvironment(AFileName, ARequestInfo, ADocumentRoot, APathInfo);
    // The very file that was approved runs, in its own folder, as every CGI server runs scripts.
    const QByteArray scriptFile = u8(ARequestInfo.ScriptFile);
    const QByteArray folder = u8(QFileInfo(ARequestInfo.ScriptFile).absolutePath());

    QByteArray program;
    QList<QByteArray> argv;
    if (ARequestInfo.Document.toUpper().contains(QLatin1String(".EXE"))) {
        program = scriptFile; // the requested program runs directly, without the interpreter
        argv = {scriptFile};
    } else {
        program = u8(AFileName);
        argv = {program, scriptFile};
    }

    const PlatformProcess::SpawnedChild child = PlatformProcess::SpawnInOwnGroup(program, argv, env, folder);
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
    run->errFd = child.stderrFd;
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
            AResponseInfo.StandardError = run->errors;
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
            setFailure(AResponseInfo, noHeaderPage(output, run->errors), "text/html");
            AResponseInfo.StandardError = run->errors;
            return static_cast<int>(AResponseInfo.ContentLength);
        }
        if (result == TCgiOutputStream::Run::Pump::End) {
            const bool killed = run->finish(false);
            if (killed)
                setFailure(AResponseInfo, TimeOutMsg, "text/html");
            else
                setFailure(AResponseInfo, noHeaderPage(output, run->errors), "text/html");
            AResponseInfo.StandardError = run->errors;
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
