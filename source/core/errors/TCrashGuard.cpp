/*
 * Installs handlers for fatal signals and for std::terminate that write a single crash report into
 * a file whose path and heading are copied into fixed static buffers at install time, so that the
 * signal path only opens, writes and closes the file with system calls. The shared flag
 * g_reportWritten allows one report per installation: the terminate path writes its report and
 * then calls abort(), and the SIGABRT that follows finds the flag already set. On the next start,
 * TakeReports reads each crash file, removes it and parses it back into its summary, time, kind
 * and remaining lines.
 */
#include "errors/TCrashGuard.h"

#include "errors/tvCallStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace {

// Each of these gets onFatalSignal at install time and its default action back at uninstall.
constexpr int cFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t cPathSize = 4096;
constexpr size_t cHeadingSize = 512;

// Filled before any crash; read by the handler, which may not allocate.
char g_path[cPathSize] = {};
char g_heading[cHeadingSize] = {};
// Set by the first Install and cleared by Uninstall; the path and heading are refreshed on every
// Install regardless of it.
std::atomic<bool> g_installed{false};
// Claimed with exchange by whichever path reports first; Install resets it, so each installation
// allows one report.
std::atomic<bool> g_reportWritten{false};
std::terminate_handler g_previousTerminate = nullptr;
// Allocated once and never freed; a later Install keeps using it.
char *g_altStack = nullptr;

// Loops because write may accept fewer bytes than asked; an interrupted call is retried, while any
// other failure or a zero-byte write gives up on the rest of the text.
void writeText(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        left -= size_t(n);
    }
}

// Formats without the printf family, which is not async-signal-safe, filling digits from the end
// of the buffer backwards.
void writeNumber(int fd, long long value)
{
    char digits[24];
    int at = sizeof digits - 1;
    digits[at] = '\0';
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps even the smallest long long exact; for example, -42
    // becomes 42 here and the '-' is put in front afterwards.
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[--at] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    writeText(fd, digits + at);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "segmentation fault (SIGSEGV)";
    case SIGABRT: return "abort (SIGABRT)";
    case SIGBUS: return "bus error (SIGBUS)";
    case SIGFPE: return "arithmetic error (SIGFPE)";
    case SIGILL: return "illegal instruction (SIGILL)";
    default: return "fatal signal";
    }
}

// This short name goes on the "What: " line, which Parse reads back into the report's What.
const char *signalKey(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

int openReport()
{
    // O_TRUNC replaces a report left by an earlier crash; mode 0600 lets only the owner read it.
    return ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// The first lines of every report: "Heading ended unexpectedly: <why>.", the time, the kind.
void writeHead(int fd, const char *why, const char *what)
{
    // Parse depends on this layout: the first line becomes the summary and the "Time: " and "What:
    // " lines are recognised by prefix, so the order and prefixes must stay in step with it.
    writeText(fd, g_heading);
    writeText(fd, " ended unexpectedly: ");
    writeText(fd, why);
    writeText(fd, ".\nTime: ");
    // Seconds since the epoch, read back by Parse with QDateTime::fromSecsSinceEpoch.
    writeNumber(fd, static_cast<long long>(::time(nullptr)));
    writeText(fd, "\nWhat: ");
    writeText(fd, what);
    writeText(fd, "\n");
}

void onFatalSignal(int signal)
{
    // The open, write and close calls below may change errno, so it is saved and restored before
    // the signal is raised again.
    const int savedErrno = errno;
    // An error that escaped already wrote its report and ends with abort(): keep that one.
    if (!g_reportWritten.exchange(true)) {
        const int fd = openReport();
        if (fd >= 0) {
            writeHead(fd, signalName(signal), signalKey(signal));
            writeText(fd, "Stack:\n");
            void *frames[64];
            // frames lives on the alternate stack; backtrace_symbols_fd writes the symbol lines
            // straight to the descriptor without allocating, unlike backtrace_symbols.
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            ::fsync(fd);
            ::close(fd);
        }
    }
    errno = savedErrno;
    // The default action now: the process ends as it would have (core dump, exit status).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate()
{
    QString what = QStringLiteral("unknown error");
    QString message;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing inside try is how the type and the message of the active exception are
            // recovered.
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            what = TCallStack::Demangle(typeid(e).name());
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
            // For an exception not derived from std::exception only its type name is available,
            // taken from the C++ ABI.
            if (const std::type_info *type = abi::__cxa_current_exception_type())
                what = TCallStack::Demangle(type->name());
        }
    } else {
        // There is no active exception, so std::terminate was called directly.
        what = QStringLiteral("std::terminate");
    }
    // The stack recorded by the throw hook shows where the error arose; when nothing was recorded,
    // the current stack is captured instead, skipping one frame.
    QStringList stack = TCallStack::TakeLastThrow().Lines;
    if (stack.isEmpty())
        stack = TCallStack::Capture(1);
    TCrashGuard::WriteReport(what, message, stack);
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void TCrashGuard::Install(const QString &crashFile, const QString &heading)
{
    const QByteArray path = QFile::encodeName(crashFile);
    const QByteArray head = heading.toUtf8();
    // qstrncpy truncates and always terminates, so an over-long path or heading is cut rather than
    // overrunning the buffer; both are copied before any handler is set.
    qstrncpy(g_path, path.constData(), cPathSize);
    qstrncpy(g_heading, head.constData(), cHeadingSize);
    g_reportWritten = false;
    // A repeated Install stops here, after the path and heading have been replaced and the report
    // flag reset.
    if (g_installed.exchange(true))
        return;
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a handler.
    void *frames[4];
    ::backtrace(frames, 4);
    if (!g_altStack) {
        // At least 64 KiB, or SIGSTKSZ when that is larger; after a stack overflow the normal
        // stack has no room left for the handler.
        const size_t size = qMax<size_t>(SIGSTKSZ, 64 * 1024);
        g_altStack = static_cast<char *>(std::malloc(size));
        stack_t alternate {};
        alternate.ss_sp = g_altStack;
        alternate.ss_size = size;
        ::sigaltstack(&alternate, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry, so a fault inside the handler ends the
    // process instead of re-entering it.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : cFatalSignals)
        ::sigaction(signal, &action, nullptr);
    // The previous handler is kept so that Uninstall can put it back.
    g_previousTerminate = std::set_terminate(onTerminate);
}

void TCrashGuard::Uninstall()
{
    if (!g_installed.exchange(false))
        return;
    // The alternate stack and the buffers stay; only the dispositions and the terminate handler
    // are restored.
    for (int signal : cFatalSignals)
        ::signal(signal, SIG_DFL);
    std::set_terminate(g_previousTerminate);
}

bool TCrashGuard::WriteReport(const QString &what, const QString &message, const QStringList &stack)
{
    // The report is claimed before the file is opened, so a later fatal signal writes nothing;
    // when the open fails the claim still stands and false is returned.
    if (g_reportWritten.exchange(true))
        return false;
    const int fd = openReport();
    if (fd < 0)
        return false;
    const QByteArray why = (QStringLiteral("an error nobody handled (%1)").arg(what)).toUtf8();
    writeHead(fd, why.constData(), what.toUtf8().constData());
    if (!message.isEmpty())
        writeText(fd, (QStringLiteral("Message: ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))
                       + QLatin1Char('\n')).toUtf8().constData());
    writeText(fd, "Stack:\n");
    for (const QString &line : stack)
        writeText(fd, (line + QLatin1Char('\n')).toUtf8().constData());
    ::fsync(fd);
    ::close(fd);
    return true;
}

TCrashGuard::TCrashReport TCrashGuard::Parse(const QString &file, const QByteArray &text)
{
    TCrashReport report;
    report.File = file;
    // Empty lines are skipped, so the summary is the first non-empty line; every other line that
    // is not Time or What, including "Stack:" and the message, goes into Lines.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (i == 0)
            report.Summary = line;
        else if (line.startsWith(QLatin1String("Time: ")))
            report.When = QDateTime::fromSecsSinceEpoch(line.mid(6).toLongLong());
        else if (line.startsWith(QLatin1String("What: ")))
            report.What = line.mid(6);
        else
            report.Lines << line;
    }
    // Without a Time line When stays invalid, and the file's modification time is used instead.
    if (!report.When.isValid())
        report.When = QFileInfo(file).lastModified();
    return report;
}

QList<TCrashGuard::TCrashReport> TCrashGuard::TakeReports(const QString &folder)
{
    QList<TCrashReport> reports;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.crash")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        file.close();
        if (!QFile::remove(info.filePath()))
            continue; // shown once only: a file that cannot go is not shown at every start
        // The file is already removed at this point; an empty file yields no report.
        if (!text.isEmpty())
            reports << Parse(info.filePath(), text);
    }
    return reports;
}
