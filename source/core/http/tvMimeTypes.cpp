/*
 * Looks up a content type by file extension in a fixed table, which is turned into a hash once and
 * then shared by every call. MimeTypeForPath cuts the extension off a path and hands it to
 * MimeTypeForExtension. MimeTypeForExtension lowercases the extension and falls back to
 * "application/octet-stream".
 */
#include "http/tvMimeTypes.h"

#include <QHash>

namespace {

struct MimeEntry
{
    const char *extension;
    const char *type;
};

// Script sources are plain text, so that a browser shows them instead of offering a download.
constexpr MimeEntry cMimeTable[] = {
    {"html", "text/html"},
    {"htm", "text/html"},
    {"shtml", "text/html"},
    {"xhtml", "application/xhtml+xml"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"xml", "text/xml"},
    {"xsl", "text/xml"},
    {"txt", "text/plain"},
    {"text", "text/plain"},
    {"log", "text/plain"},
    {"csv", "text/csv"},
    {"md", "text/markdown"},
    {"pl", "text/plain"},
    {"pm", "text/plain"},
    {"cgi", "text/plain"},
    {"php", "text/plain"},
    {"py", "text/plain"},
    {"rb", "text/plain"},
    {"sh", "text/plain"},
    {"sql", "text/plain"},
    {"yaml", "text/plain"},
    {"yml", "text/plain"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"ico", "image/x-icon"},
    {"svg", "image/svg+xml"},
    {"svgz", "image/svg+xml"},
    {"webp", "image/webp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"eot", "application/vnd.ms-fontobject"},
    {"pdf", "application/pdf"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
    {"tgz", "application/gzip"},
    {"tar", "application/x-tar"},
    {"swf", "application/x-shockwave-flash"},
    {"wasm", "application/wasm"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"oga", "audio/ogg"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"webm", "video/webm"},
    {"ogv", "video/ogg"},
    {"avi", "video/x-msvideo"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"rss", "application/rss+xml"},
    {"atom", "application/atom+xml"},
};

const QHash<QString, QByteArray> &mimeHash()
{
    // A function-local static is built once, on the first call, and C++ makes concurrent first
    // calls from connection threads wait for that one initialisation.
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> h;
        for (const MimeEntry &e : cMimeTable)
            h.insert(QString::fromLatin1(e.extension), QByteArray(e.type));
        return h;
    }();
    return table;
}

} // namespace

QByteArray MimeTypeForExtension(const QString &extension)
{
    // ".PNG" and "png" both give "image/png"; only one leading dot is removed.
    QString ext = extension.toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // Extensions that are not in the table, and the empty extension, give the fallback type.
    return mimeHash().value(ext, QByteArrayLiteral("application/octet-stream"));
}

QByteArray MimeTypeForPath(const QString &path)
{
    // A dot before the last slash belongs to a folder name: in "/v1.2/readme" the dot is at 3 and
    // the slash at 5, so the path has no extension. For "archive.tar.gz" only "gz" is used, and a
    // path ending in "." passes an empty extension.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return MimeTypeForExtension(QString());
    return MimeTypeForExtension(path.mid(dot + 1));
}
