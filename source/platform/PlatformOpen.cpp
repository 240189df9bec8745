/*
 * Picks the desktop program that opens a URL, trying xdg-email for mailto addresses and then
 * xdg-open. It also builds the messages shown to the user, both when no opener is found and when
 * the opener exits with an error status.
 */
#include "PlatformOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

namespace {

QString findOnPath(const QString &name, const QString &pathList)
{
    // An empty list means the process's PATH; otherwise the list is split on the platform
    // separator, e.g. "/usr/bin:/bin" gives two folders.
    if (pathList.isEmpty())
        return QStandardPaths::findExecutable(name);
    return QStandardPaths::findExecutable(name, pathList.split(QDir::listSeparator(), Qt::SkipEmptyParts));
}

QString shown(const QUrl &url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

} // namespace

TResult<TDesktopOpener> desktopOpener(const QUrl &url, const QString &pathList)
{
    QStringList tried;
    if (url.scheme() == QLatin1String("mailto"))
        tried << QStringLiteral("xdg-email");
    tried << QStringLiteral("xdg-open");
    // For a mailto address xdg-email is tried first, with xdg-open as the fallback; the URL is
    // passed fully encoded as the only argument.
    for (const QString &name : std::as_const(tried)) {
        const QString program = findOnPath(name, pathList);
        if (!program.isEmpty())
            return TDesktopOpener{program, {url.toString(QUrl::FullyEncoded)}};
    }
    return TFailure(QStringLiteral("Ambrix could not open %1: no program to open it was found (looked for %2 on the "
                                   "search path). Install xdg-utils, or open the address yourself.")
                        .arg(shown(url), tried.join(QLatin1String(" and "))));
}

QString openerFailureText(const QUrl &url, const QString &program, int exitCode)
{
    QString reason;
    switch (exitCode) {
    // Statuses 2 to 4 get their own wording; any other status, e.g. 1, reads "it ended with status
    // 1".
    case 2: reason = QStringLiteral("the file does not exist"); break;
    case 3: reason = QStringLiteral("no program is set to open this kind of address"); break;
    case 4: reason = QStringLiteral("the program set to open it failed"); break;
    default: reason = QStringLiteral("it ended with status %1").arg(exitCode); break;
    }
    return QStringLiteral("Ambrix could not open %1: %2 (tried %3).")
        .arg(shown(url), reason, QFileInfo(program).fileName());
}

} // namespace Platform
