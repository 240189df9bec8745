/*
 * Decides whether two names denote the same file: local names are compared as written and then by
 * an absolute, cleaned key with links resolved, ignoring case on Windows and macOS; server paths
 * are compared exactly once cleaned.
 */
#include "util/TFileIdentity.h"

#include <QDir>
#include <QFileInfo>

namespace TFileIdentity {

QString LocalKey(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A missing file keeps its cleaned name; for an existing one the links are followed.
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

bool SameLocalFile(const QString &a, const QString &b)
{
    // An empty name matches only another empty name.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::CaseSensitivity cCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cCase = Qt::CaseSensitive;
#endif
    // Names spelled alike match without asking the file system.
    if (a.compare(b, cCase) == 0)
        return true;
    return LocalKey(a).compare(LocalKey(b), cCase) == 0;
}

bool SameRemotePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace TFileIdentity
