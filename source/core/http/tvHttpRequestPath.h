#pragma once

#include <QString>
#include <QStringList>

// Where a request's document path leads inside the document root.
struct TResolvedRequestPath
{
    bool Found = false;   // an existing, readable regular file whose real path lies inside the root
    QString FilePath;     // that file's real path (symbolic links resolved)
    QString DocumentPath; // the request's path; when an index file answered a folder, with its name appended
};

// Joins the root and the percent-decoded document path, tries the index files (in order) when the
// path names a folder, and accepts the result only when its real path is inside the root's real
// path, so ".." segments (also percent-encoded or written with "\") and symbolic links that lead
// elsewhere are refused like a missing file.
TResolvedRequestPath ResolveRequestPath(const QString &documentRoot, const QString &documentPath,
                                        const QStringList &indexFiles);
