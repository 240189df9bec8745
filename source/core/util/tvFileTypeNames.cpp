/*
 * Type names for file lists. FileTypeName checks, in order, for a missing extension, then the
 * built-in table through OwnFileTypeName, then the MIME database by extension, and last builds a
 * name from the extension itself.
 */
#include "tvFileTypeNames.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {

// Lower-case extension -> name. The extensions are those the editor opens as its own; where the
// MIME database knows them at all it often names another program's format first.
const QHash<QString, QString> &OwnNames()
{
    // A function-local static, built once on first use.
    static const QHash<QString, QString> names = {
        {QStringLiteral("pl"), QStringLiteral("Perl script")},
        {QStringLiteral("plx"), QStringLiteral("Perl script")},
        {QStringLiteral("cgi"), QStringLiteral("CGI script")},
        {QStringLiteral("fcgi"), QStringLiteral("FastCGI script")},
        {QStringLiteral("pm"), QStringLiteral("Perl module")},
        {QStringLiteral("pod"), QStringLiteral("Perl documentation")},
        {QStringLiteral("t"), QStringLiteral("Perl test script")},
        {QStringLiteral("psgi"), QStringLiteral("PSGI application")},
        {QStringLiteral("xs"), QStringLiteral("Perl XS source")},
        {QStringLiteral("htm"), QStringLiteral("HTML document")},
        {QStringLiteral("html"), QStringLiteral("HTML document")},
        {QStringLiteral("shtml"), QStringLiteral("HTML document with server-side includes")},
        {QStringLiteral("css"), QStringLiteral("CSS style sheet")},
        {QStringLiteral("js"), QStringLiteral("JavaScript source")},
        {QStringLiteral("tt"), QStringLiteral("Template Toolkit template")},
        {QStringLiteral("tmpl"), QStringLiteral("HTML template")},
    };
    return names;
}

} // namespace

QString OwnFileTypeName(const QString &fileName)
{
    // QFileInfo::suffix is the text after the last dot, so "x.tar.PM" looks up "pm" and gives
    // "Perl module". value() gives an empty string for an extension the table lacks.
    return OwnNames().value(QFileInfo(fileName).suffix().toLower());
}

QString FileTypeName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return QStringLiteral("Unknown File");
    if (const QString own = OwnFileTypeName(fileName); !own.isEmpty())
        return own;
    // MatchExtension goes by the name alone without reading the file. The default type, which
    // stands for unknown data, is skipped like a type without a description.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
        return type.comment();
    // When neither the table nor the database names "x.abc", the result is "ABC File".
    return QStringLiteral("%1 File").arg(suffix.toUpper());
}
