/*
 * Maps a request's document path to one file inside the document root, or reports it not found.
 * removeDotSegments first reduces the path to plain segments without touching the disk.
 * ResolveRequestPath then walks those segments on disk from the root and falls back to the index
 * files when the walk ends on a folder. It accepts the file only after checking the file's
 * canonical path against the root's canonical path.
 */
#include "http/tvHttpRequestPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The segments of a request path with "." and ".." applied, or false when ".." climbs above the
// root. Empty segments (from "//") are dropped.
bool removeDotSegments(const QString &path, QStringList &segments, bool &trailingSlash)
{
    // "/a/./b/../c/" gives the parts "", "a", ".", "b", "..", "c", "", and so the segments a and c
    // with trailingSlash set; "/.." fails at once because no segment is left to remove. Segments
    // are appended, so the caller passes an empty list.
    QString relative = path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'));
    trailingSlash = relative.endsWith(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (segments.isEmpty())
                return false;
            segments.removeLast();
            continue;
        }
        segments.append(part);
    }
    // "/a/.." names the folder "/": what follows a last "." or ".." is a folder.
    if (!parts.isEmpty() && (parts.last() == QLatin1String(".") || parts.last() == QLatin1String("..")))
        trailingSlash = true;
    return true;
}

} // namespace

TResolvedRequestPath ResolveRequestPath(const QString &documentRoot, const QString &documentPath,
                                        const QStringList &indexFiles)
{
    TResolvedRequestPath result;
    result.DocumentPath = documentPath;
    // A NUL character or an empty root refuses the request; the result keeps Found false and the
    // DocumentPath as given.
    if (documentPath.contains(QChar(0)) || documentRoot.isEmpty())
        return result;

    const QString rootReal = QFileInfo(documentRoot).canonicalFilePath();
    if (rootReal.isEmpty())
        return result;

    QStringList segments;
    bool trailingSlash = false;
    if (!removeDotSegments(documentPath, segments, trailingSlash))
        return result;

    QString path = QDir::cleanPath(documentRoot);
    QString docPath;
    qsizetype used = 0;
    bool folder = true;
    // With root /srv and segments app.pl, users, 42, the first step finds that /srv/app.pl is a
    // file, so the walk stops with used at 1 and "users/42" becomes extra path below. A segment
    // that does not exist also stops the walk, and the isFile check after it refuses the path.
    while (folder && used < segments.size()) {
        path += QLatin1Char('/') + segments.at(used);
        docPath += QLatin1Char('/') + segments.at(used);
        ++used;
        folder = QFileInfo(path).isDir(); // else a file ends the path; anything else is refused below
    }

    // When no index file exists, the path still names a folder and is refused by the isFile check
    // below.
    if (folder) {
        for (const QString &name : indexFiles) {
            const QString candidate = path + QLatin1Char('/') + name;
            if (QFileInfo(candidate).isFile()) {
                path = candidate;
                docPath += QLatin1Char('/') + name;
                break;
            }
        }
    }
    // No segments at all leave path at the root and give the document path "/".
    if (docPath.isEmpty())
        docPath = QStringLiteral("/");

    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile() || !info.isReadable())
        return result;
    // The trailing "/" keeps a sibling such as "/srv/www2" from passing as inside "/srv/www".
    const QString rootPrefix = rootReal.endsWith(QLatin1Char('/')) ? rootReal : rootReal + QLatin1Char('/');
    if (!real.startsWith(rootPrefix))
        return result;

    QString pathInfo;
    // Extra path exists only when a file stopped the walk before the last segment.
    if (!folder) {
        for (qsizetype i = used; i < segments.size(); ++i)
            pathInfo += QLatin1Char('/') + segments.at(i);
        if (trailingSlash)
            pathInfo += QLatin1Char('/'); // "/app.pl/" has the extra path "/"
    }

    result.Found = true;
    result.FilePath = real;
    result.DocumentPath = docPath;
    result.PathInfo = pathInfo;
    return result;
}
