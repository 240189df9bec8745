/*
 * Resolves the per-user folders from XDG variables or from the home folder (environment variables
 * on Windows), and creates folders owner-only, one parent at a time.
 */
#include "PlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {

QString perUserAppDataFolder()
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG value is ignored, as the XDG base directory rules require, and the home
    // fallback is used instead.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + QStringLiteral("/.config"));
#endif
}

QString perUserDataFolder()
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
#endif
}

bool createPrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    // Create parent by parent so that every folder made here is private to the user.
    const QString parent = QFileInfo(clean).path();
    // parent equals clean only at a root such as "/", and that is where the recursion stops.
    if (parent != clean && !QFileInfo(parent).isDir() && !createPrivateFolder(parent))
        return false;
    if (!QDir().mkdir(clean))
        return QFileInfo(clean).isDir(); // another process may have made it meanwhile
    // Only folders made here get mode 0700; a folder that already existed returned early above and
    // keeps its mode.
    QFile::setPermissions(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace Platform
