#pragma once

#include <QString>
#include <QStringList>

// The folders every part of the program works in. Each ends with "/".
//
// The shipped folders (data, template, project, help) are found beside the executable (the build
// folder, or a copy unpacked anywhere) or, for an installed program, in ../share/ambrix/. What the
// program writes into the template and project folders goes to the shipped folder only when it
// lies beside the executable and can be written; otherwise (an installed program, whose files
// belong to the package manager) it goes to the user's data folder, $XDG_DATA_HOME/Ambrix/,
// seeded with the shipped files the first time.
struct TPaths
{
    QString UserFolder;     // per-user settings: <config>/Tolvane/Ambrix/
    QString DataFolder;     // shipped read-only data
    QString ProjectFolder;  // default document root (writable, see above)
    QString TemplateFolder; // document templates (writable, see above)
    QString HelpFolder;     // the help pages
    QString ShippedFolder;  // where the shipped folders were found
    bool Installed = false; // found in ../share/ambrix/ rather than beside the executable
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

// Computes the folders from the executable's path (default: the running program), creates the
// per-user folder and seeds the writable folders. Safe to call again (tests do): the folders are
// recomputed.
TSetUpFoldersResult SetUpFolders(const QString &executablePath = QString());

// The folders computed by the last SetUpFolders; computed on first use if it was never called.
const TPaths &Paths();
inline const QString &UserFolder() { return Paths().UserFolder; }
inline const QString &DataFolder() { return Paths().DataFolder; }
inline const QString &ProjectFolder() { return Paths().ProjectFolder; }
inline const QString &TemplateFolder() { return Paths().TemplateFolder; }
inline const QString &HelpFolder() { return Paths().HelpFolder; }

// Where a file or folder dialog starts: the first of the candidates that names an existing
// folder, else the user's home folder. The program's own folder, which may not be writable, is
// never a candidate the callers pass.
QString StartFolder(const QStringList &candidates);
