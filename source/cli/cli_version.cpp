/*
 * Prints the program version and the folders this installation resolved, then exits with code 2 if
 * folder setup reported a problem.
 */
#include "CliCommand.h"
#include "util/tvPaths.h"
#include "util/tvVersion.h"

#include <QTextStream>

#include <cstdio>

namespace {

// The version, then the folders this installation resolved, for bug reports.
int printVersion(const QStringList &)
{
    // Setup runs first so that the folder functions return resolved paths. The list is printed
    // even when setup failed, and the error follows it.
    const TSetUpFoldersResult result = SetUpFolders();
    QTextStream out(stdout);
    out << "ambrix-cli " << ProgramVersion() << '\n';
    const std::pair<const char *, QString> folders[] = {
        {"data", DataFolder()},         {"templates", TemplateFolder()}, {"project", ProjectFolder()},
        {"help", HelpFolder()},         {"user folder", UserFolder()},
    };
    for (const auto &[name, folder] : folders)
        out << QString::fromLatin1(name).leftJustified(12) << ' ' << folder << '\n';
    out.flush();
    if (result == TSetUpFoldersResult::UserFolderFailed) {
        std::fputs("ambrix-cli: the user folder cannot be created\n", stderr);
        return 2;
    }
    if (result == TSetUpFoldersResult::InstallationCorrupted) {
        std::fputs("ambrix-cli: the shipped data or template folder is missing\n", stderr);
        return 2;
    }
    return 0;
}

} // namespace

AMBRIX_CLI_COMMAND(version, "version", "version", printVersion);
