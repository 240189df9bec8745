/*
 * Finds and kills, by executable name, the processes that descend from this one, using the /proc
 * file system. A pid-to-parent table is read once, each candidate's ancestry is walked through
 * that table, and its executable is read from the /proc/<pid>/exe link.
 */
#include "PlatformProcesses.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <csignal>
#include <unistd.h>

namespace {

// The parent of every process, from /proc/<pid>/stat (the name in parentheses may itself hold
// blanks and parentheses, so the fields are counted from the last ')').
QHash<pid_t, pid_t> parentTable()
{
    QHash<pid_t, pid_t> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // After ") " come the state and then the parent pid, so fields[1] is the parent; e.g. "123
        // (my (app)) S 45 ..." gives 45.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, pid_t(fields[1].toInt()));
    }
    return parents;
}

bool isDescendant(pid_t pid, pid_t ancestor, const QHash<pid_t, pid_t> &parents)
{
    // The walk stops at pid 1, at a pid missing from the table, or after 4096 steps, whichever
    // comes first.
    for (int depth = 0; depth < 4096 && pid > 1; ++depth) {
        const auto it = parents.constFind(pid);
        if (it == parents.constEnd())
            return false;
        pid = it.value();
        if (pid == ancestor)
            return true;
    }
    return false;
}

QString executableOf(pid_t pid)
{
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString deleted = QStringLiteral(" (deleted)");
    // The link target of a deleted executable ends in " (deleted)"; that suffix is cut so the name
    // still matches.
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    return exe;
}

} // namespace

namespace Platform {

bool KillProcessesByName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const pid_t self = ::getpid();
    const QHash<pid_t, pid_t> parents = parentTable();
    bool result = false;
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
        const pid_t pid = it.key();
        if (pid == self || !isDescendant(pid, self, parents))
            continue;
        const QString exe = executableOf(pid);
        // An empty link target, e.g. for a process that has ended or cannot be read, means the
        // process is skipped.
        if (exe.isEmpty())
            continue;
        const QString fileName = exe.mid(exe.lastIndexOf(QLatin1Char('/')) + 1);
        if (fileName.compare(name, Qt::CaseInsensitive) != 0 && exe.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        result = ::kill(pid, SIGKILL) == 0;
    }
    return result;
}

} // namespace Platform
