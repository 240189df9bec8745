/*
 * Counts processes and descriptors, and checks single processes, by reading /proc afresh on each
 * call, so every answer is a snapshot. statFields is the parser of /proc/PID/stat that all of them
 * share: its first entry is the state letter and its second the parent id. A process that exits
 * between the listing and the reads leaves empty files, so it drops out.
 */
#include "ProcessProbe.h"

#include <QElapsedTimer>
#include <QThread>

#include <QDir>
#include <QFile>

namespace ProcessProbe {

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Fields after the command name in /proc/PID/stat; the name is in parentheses and may hold blanks.
QList<QByteArray> statFields(const QByteArray &stat)
{
    // The last ')' ends the name even when the name holds one. For "42 (a) b) S 1 ...", close is
    // at "b)" and mid(close + 2) skips ") ", so the list starts with "S" and then "1".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    return stat.mid(close + 2).split(' ');
}

} // namespace

int countWithMarker(const QByteArray &marker)
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        entry.toInt(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = statFields(readProcFile(QStringLiteral("/proc/%1/stat").arg(entry)));
        if (!fields.isEmpty() && fields.first() == "Z")
            continue;
        QByteArray cmdline = readProcFile(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The arguments are separated by NUL bytes, so joining them with blanks lets a marker span
        // more than one argument.
        cmdline.replace('\0', ' ');
        if (cmdline.contains(marker))
            ++count;
    }
    return count;
}

int countChildren(pid_t parent)
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        entry.toInt(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = statFields(readProcFile(QStringLiteral("/proc/%1/stat").arg(entry)));
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            ++count;
    }
    return count;
}

int countOpenFds()
{
    // QDir::System is needed to list the links to sockets and pipes, because their targets are not
    // files.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size());
}

int settledFdCount(int quietMs, int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    int last = countOpenFds();
    QElapsedTimer quiet;
    quiet.start();
    // Polls every 20 ms and restarts the quiet timer on each change. With the defaults, a count
    // that last changes at 100 ms is returned at about 400 ms; at the 5000 ms limit the latest
    // count is returned even if it has not settled.
    while (quiet.elapsed() < quietMs && total.elapsed() < timeoutMs) {
        QThread::msleep(20);
        const int now = countOpenFds();
        if (now != last) {
            last = now;
            quiet.restart();
        }
    }
    return last;
}

bool isAlive(pid_t pid)
{
    const QList<QByteArray> fields = statFields(readProcFile(QStringLiteral("/proc/%1/stat").arg(pid)));
    return !fields.isEmpty() && fields.first() != "Z";
}

bool isAliveAndUnsignalled(pid_t pid)
{
    const QList<QByteArray> fields = statFields(readProcFile(QStringLiteral("/proc/%1/stat").arg(pid)));
    // Field 9 of the whole line is the kernel's flags word; PF_EXITING is set once exit starts.
    constexpr qulonglong cExiting = 0x4;
    // fields.at(6) is that flags word. Fewer than seven fields means the stat file was missing or
    // cut short; X marks a dead process.
    if (fields.size() < 7 || fields.first() == "Z" || fields.first() == "X" || (fields.at(6).toULongLong() & cExiting))
        return false;
    const QList<QByteArray> status = readProcFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n');
    int pendingSets = 0;
    for (const QByteArray &line : status) {
        if (!line.startsWith("SigPnd:") && !line.startsWith("ShdPnd:"))
            continue;
        bool ok = false;
        // SigPnd holds the signals pending for the thread and ShdPnd those for the whole process.
        // An unparsable mask or a nonzero one fails, and the check below also needs both lines to
        // be present.
        if (line.mid(7).trimmed().toULongLong(&ok, 16) != 0 || !ok)
            return false;
        ++pendingSets;
    }
    return pendingSets == 2;
}

} // namespace ProcessProbe
