#pragma once

#include "projects/tvProjectManager.h"

#include <QString>

// Everything the preview address depends on, read by the caller from the document, the project,
// the settings and the internal server.
struct TPreviewUrlInput
{
    bool RemoteDocument = false;
    TProjectServerKind ServerKind = pskInternal;
    QString LocalUrl;     // the project's "LocalURL"
    int Port = 8080;      // the internal server's current port
    QString DocumentRoot; // ends with a delimiter
    QString PreviewFile;  // the file served (the document's run file)
    QString ServerUrl;    // the external server's URL setting
    QString RemoteUrl;    // the project's "RemoteURL"
    QString RemotePath;   // the project's "RemotePath"
    QString RemoteName;   // the remote document's path on its server
    int RequestMethod = 0;  // 0 GET, 1 POST
    QString QueryString;  // the document's query string for GET ("?a=1" or empty)
};

// The address under which a browser reaches the document.
QString GetPreviewUrl(const TPreviewUrlInput &input);

// Where a preview of a local file is served from, for the internal server.
struct TPreviewPlace
{
    QString Root;         // ends with "/"
    QString File;         // the file, as a path under Root
    bool Outside = false; // the file lies outside the document root; Root is its own folder
};
// documentRoot when file lies inside it (as written, or once symbolic links are followed);
// otherwise the file's own folder, which then serves as the root of this preview.
TPreviewPlace PreviewPlaceFor(const QString &documentRoot, const QString &file);
// A folder too wide to serve for a single preview: the file system's root, the home folder or a
// folder above it (they hold the user's keys and settings). home empty = the user's home folder.
bool IsTooWideToServe(const QString &folder, const QString &home = QString());

// The host and base path of a project's local URL: "http://127.0.0.1:81/dev" -> ("127.0.0.1", "/dev").
void SplitLocalUrl(const QString &localUrl, QString *host, QString *basePath);
