#pragma once

#include <QString>
#include <QStringList>

// Where a request's document path leads inside the document root.
struct TResolvedRequestPath
{
    bool Found = false;   // an existing, readable regular file whose real path lies inside the root
    QString FilePath;     // that file's real path (symbolic links resolved): the file to serve or run
    QString DocumentPath; // the path of that file in the request, with "." and ".." removed; when an
                          // index file answered a folder, with its name appended
    QString PathInfo;     // what followed the file's name in the request ("/users/42"), else empty
};

// Resolves a percent-decoded document path the way CGI servers do. "\" counts as "/"; "." and
// ".." segments are removed on paper first (a ".." above the root refuses the request), so the
// file system never sees them and a symbolic link cannot turn "link/.." into another folder. Then
// the segments are walked from the root: the first one that names a file ends the file's path and
// the rest is extra path; a path that ends on a folder tries the index files in order. The result
// counts only when the file's real path is inside the root's real path, so symbolic links that
// lead elsewhere are refused like a missing file. FilePath is what was approved: the caller
// serves or runs that path and no other.
TResolvedRequestPath ResolveRequestPath(const QString &documentRoot, const QString &documentPath,
                                        const QStringList &indexFiles);
