#pragma once

#include <QString>

// Remote path helpers shared by the explorer, the document transfers and the client.

// The folder part of a remote path, up to and including its last "/", "\" or ":" (empty when
// there is none), and the name part after it.
QString RemoteFolderPart(const QString &remotePath);
QString RemoteNamePart(const QString &remotePath);

// A name the user typed for a file or folder: not empty and free of \ / : * ? " < > |.
bool IsValidRemoteName(const QString &name);
QString InvalidFileNameText(const QString &name);      // "%s is not a valid filename"
QString InvalidDirectoryNameText(const QString &name); // "%s is not a valid directory name"

// A name beside 'name' in the same remote folder for uploading before the final rename.
QString TemporaryUploadName(const QString &name);

// The anonymous log-in used when an account leaves the user name or password unset.
inline constexpr const char *cAnonymousUser = "anonymous";
inline constexpr const char *cAnonymousPassword = "guestuser@";
