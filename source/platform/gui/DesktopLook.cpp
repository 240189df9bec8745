/*
 * Sets up the program's icon theme and builds fixed-width fonts. ApplyIconTheme first adds the XDG
 * data "icons" folders to Qt's theme search paths. It then walks cFallbackIconThemes in order,
 * asking themeInstalled about each, and makes the first one found Qt's fallback theme. That
 * fallback becomes the current theme only when the desktop names no theme, or names just hicolor.
 * FixedWidthFont does not depend on the theme code.
 */
#include "DesktopLook.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QStandardPaths>

namespace {

// A theme counts as installed when its index.theme is found either under the XDG data folders or
// under any of Qt's theme search paths.
bool themeInstalled(const QString &name)
{
    const QString index = QStringLiteral("icons/%1/index.theme").arg(name);
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, index).isEmpty())
        return true;
    for (const QString &path : QIcon::themeSearchPaths())
        if (QFileInfo::exists(path + QLatin1Char('/') + name + QStringLiteral("/index.theme")))
            return true;
    return false;
}

} // namespace

QString ApplyIconTheme()
{
    // Some platforms (offscreen, minimal) give no search paths: the XDG data folders hold the themes.
    QStringList paths = QIcon::themeSearchPaths();
    // Folders are appended after the platform's own paths and never duplicated, so the platform's
    // folders stay first in the list.
    for (const QString &folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                           QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);

    QString fallback;
    // The loop stops at the first installed theme, so list order is preference: with both Adwaita
    // and breeze present, Adwaita is taken.
    for (const QString &name : cFallbackIconThemes)
        if (themeInstalled(name)) {
            fallback = name;
            break;
        }
    if (!fallback.isEmpty())
        QIcon::setFallbackThemeName(fallback);
    const QString current = QIcon::themeName();
    // A theme the desktop chose, other than hicolor, is kept; the fallback then only supplies
    // names that theme lacks.
    if ((current.isEmpty() || current == QLatin1String("hicolor")) && !fallback.isEmpty())
        QIcon::setThemeName(fallback);
    // The theme is read back from Qt rather than taken from a local, so the result is the theme
    // actually in effect even when nothing was changed.
    return QIcon::themeName();
}

QFont FixedWidthFont(const QString &family, int pointSize)
{
    QFont font;
    // An unknown or empty family takes the system fixed font rather than letting QFont pick a
    // substitute.
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // The hint and fixed pitch are set on both branches, so font matching leans towards monospace
    // faces for a named family too.
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    return font;
}
