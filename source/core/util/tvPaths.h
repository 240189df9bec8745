#pragma once

#include <QString>
#include <QStringList>

// The four folders every part of the program works in. Each ends with "/".
struct TPaths
{
    QString UserFolder;     // per-user settings: <config>/Tolvane/Ambrix/
    QString DataFolder;     // shipped read-only data beside the executable
    QString ProjectFolder;  // default document root beside the executable
    QString TemplateFolder; // document templates beside the executable
};

enum class TSetUpFoldersResult {
    Ok,
    UserFolderFailed,       // the per-user folder could not be created: the program must end at once
    InstallationCorrupted,  // "data/" or "template/" missing: the program ends after start-up
};

// Failure texts shown by the window layer, titled "Ambrix".
inline constexpr const char *cUnableToContinueText = "Unable to continue! \r\n Error Code: %d";
inline constexpr int cUserFolderErrorCode = 99;
inline constexpr const char *cCorruptedInstallationText =
    "Ambrix installation seems to be corrupted!\r\nYou should re-install the software";

// Computes the folders from the executable's path (default: the running program) and creates
// the per-user folder. Safe to call again (tests do): the folders are recomputed.
TSetUpFoldersResult SetUpFolders(const QString &executablePath = QString());

// The folders computed by the last SetUpFolders; computed on first use if it was never called.
const TPaths &Paths();
inline const QString &UserFolder() { return Paths().UserFolder; }
inline const QString &DataFolder() { return Paths().DataFolder; }
inline const QString &ProjectFolder() { return Paths().ProjectFolder; }
inline const QString &TemplateFolder() { return Paths().TemplateFolder; }

// Where a file or folder dialog starts: the first of the candidates that names an existing
// folder, else the user's home folder. The program's own folder, which may not be writable, is
// never a candidate the callers pass.
QString StartFolder(const QStringList &candidates);
