/*
 * Registers the program as a desktop application for file extensions. The extensions are turned
 * into MIME types through the Qt MIME database, and the desktop entry is rewritten under the XDG
 * data folder. The user's mimeapps.list then makes that entry the default handler of each type and
 * puts it first among the added handlers. Both files are edited through TIniFileEx: BeginUpdate
 * comes before the writes and EndUpdate commits them. The entry is written first because the list
 * refers to it only by file name.
 */
#include "PlatformFileTypes.h"

#include "ini/TIniFileEx.h"

#include <QDir>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

const QString cDesktopFileName = QStringLiteral("ambrix.desktop");

// An XDG variable counts only when it is set and absolute; otherwise the fallback is taken
// relative to the home folder, e.g. an unset XDG_DATA_HOME gives home + "/.local/share".
QString xdgFolder(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallback;
}

// The Exec key's quoting: a program path with reserved characters goes in double quotes with
// '"', '`', '$' and '\' escaped by a backslash (and that backslash escaped again for the file).
QString execArgument(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    // One reserved character anywhere, such as the blank in "/opt/my app/ambrix", is enough to put
    // the whole path in quotes.
    for (const QChar c : path)
        quote = quote || reserved.contains(c);
    if (!quote)
        return path;
    QString out;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\\\");
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

namespace Platform {

QString desktopEntryPath()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/applications/") + cDesktopFileName;
}

QString mimeAppsListPath() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/mimeapps.list"); }

QStringList mimeTypesOfExtensions(const QStringList &extensions)
{
    QMimeDatabase db;
    QStringList types;
    // ext is a copy so it can be trimmed and stripped: " .pl" becomes "pl" and is looked up as
    // "file.pl", while a lone "." or a blank item is skipped.
    for (QString ext : extensions) {
        ext = ext.trimmed();
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (ext.isEmpty())
            continue;
        for (const QMimeType &type : db.mimeTypesForFileName(QStringLiteral("file.") + ext)) {
            // The database's default type for names it cannot match is dropped, which is how
            // unknown extensions vanish from the result.
            if (type.isValid() && !type.isDefault() && !types.contains(type.name()))
                types.append(type.name());
        }
    }
    return types;
}

TResult<void> registerFileTypes(const QStringList &extensions, const QString &programPath)
{
    const QStringList types = mimeTypesOfExtensions(extensions);

    const QString entryPath = desktopEntryPath();
    if (!QDir().mkpath(QFileInfo(entryPath).absolutePath()))
        return TFailure(QStringLiteral("Cannot create the folder of %1").arg(entryPath));
    TIniFileEx entry(entryPath);
    const QString group = QStringLiteral("Desktop Entry");
    entry.BeginUpdate();
    // Erasing the group first drops any keys that an earlier registration wrote and that the list
    // below no longer sets.
    entry.EraseSection(group);
    // The MimeType value ends with ';', as desktop entries list it, and is written empty when no
    // type was found.
    const std::pair<const char *, QString> keys[] = {
        {"Type", QStringLiteral("Application")},
        {"Name", QStringLiteral("Ambrix")},
        {"GenericName", QStringLiteral("Perl and Web Editor")},
        {"Exec", execArgument(programPath) + QStringLiteral(" %F")},
        {"Terminal", QStringLiteral("false")},
        {"Categories", QStringLiteral("Development;TextEditor;")},
        {"MimeType", types.isEmpty() ? QString() : types.join(QLatin1Char(';')) + QLatin1Char(';')},
    };
    for (const auto &[key, value] : keys)
        entry.WriteString(group, QLatin1String(key), value);
    if (TResult<void> written = entry.EndUpdate(); !written)
        return written;

    const QString listPath = mimeAppsListPath();
    if (!QDir().mkpath(QFileInfo(listPath).absolutePath()))
        return TFailure(QStringLiteral("Cannot create the folder of %1").arg(listPath));
    TIniFileEx list(listPath);
    const QString defaults = QStringLiteral("Default Applications");
    const QString added = QStringLiteral("Added Associations");
    list.BeginUpdate();
    for (const QString &type : types) {
        list.WriteString(defaults, type, cDesktopFileName);
        // Other added associations of the type are kept. ambrix.desktop is removed wherever it
        // stood and put first, so a rerun gives "ambrix.desktop;other.desktop;" and never a
        // duplicate.
        QStringList apps = list.ReadString(added, type, QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        apps.removeAll(cDesktopFileName);
        apps.prepend(cDesktopFileName);
        list.WriteString(added, type, apps.join(QLatin1Char(';')) + QLatin1Char(';'));
    }
    return list.EndUpdate();
}

} // namespace Platform
