/*
 * Maps a browser slot to a list of candidate program names and returns the first one that
 * QStandardPaths finds on the search path.
 */
#include "PlatformBrowsers.h"

#include <QStandardPaths>
#include <QStringList>

namespace Platform {

QString installedBrowserCommand(int slot)
{
    QStringList programs;
    switch (slot) {
    case 1:
        programs = {QStringLiteral("firefox"), QStringLiteral("firefox-esr")};
        break;
    case 2:
        programs = {QStringLiteral("chromium"), QStringLiteral("chromium-browser"), QStringLiteral("google-chrome"),
                    QStringLiteral("google-chrome-stable")};
        break;
    case 3:
        programs = {QStringLiteral("opera")};
        break;
    // Slots 0 and 4, and any other number, leave the list empty, so the loop is skipped and an
    // empty string comes back.
    default:
        break;
    }
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace Platform
