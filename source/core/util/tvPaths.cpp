/*
 * Computes the program's folders into g_paths, which Paths() hands out and computes on first use.
 * SetUpFolders first finds the shipped folder, then the per-user settings folder. Next come the
 * writable project and template folders, which writableFolder picks and seeds through seedFolder.
 * Last it checks that the data and template folders exist.
 */
#include "tvPaths.h"

#include "PlatformFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

TPaths g_paths;
bool g_computed = false;

// The executable's folder: everything up to and including the last "\", ":" or "/".
QString executableFolder(const QString &exe)
{
    // When none of the three characters occurs, cut is -1 and the result is empty;
    // "/usr/bin/ambrix" gives "/usr/bin/".
    const qsizetype cut = std::max({exe.lastIndexOf(QLatin1Char('/')), exe.lastIndexOf(QLatin1Char('\\')),
                                    exe.lastIndexOf(QLatin1Char(':'))});
    return exe.left(cut + 1);
}

// Copies every file of `from` that `to` lacks, sub-folders included. Only a folder that does not
// exist yet is seeded, so that a template the user deleted does not come back.
void seedFolder(const QString &from, const QString &to)
{
    if (QFileInfo(to).isDir() || !QFileInfo(from).isDir())
        return;
    if (!QDir().mkpath(to))
        return;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // to ends with "/" and relativeFilePath gives paths such as "sub/a.txt", so sub-folders
        // are rebuilt under to.
        const QString target = to + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFile::copy(source, target)) // shipped copies are read-only; the user's are not
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    }
}

// The folder the program writes `name` into (template, project), ending with "/".
QString writableFolder(const TPaths &paths, const QString &name)
{
    const QString shipped = paths.ShippedFolder + name + QLatin1Char('/');
    if (!paths.Installed && QFileInfo(paths.ShippedFolder).isWritable())
        return shipped;
    const QString userData = Platform::perUserDataFolder();
    if (userData.isEmpty())
        return shipped;
    const QString own = userData + QStringLiteral("/Ambrix/") + name + QLatin1Char('/');
    seedFolder(shipped, own);
    // If seeding could not create the per-user folder, the shipped one is used.
    return QFileInfo(own).isDir() ? own : shipped;
}

} // namespace

TSetUpFoldersResult SetUpFolders(const QString &executablePath)
{
    QString exe = executablePath;
    if (exe.isEmpty() && QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    const QString base = executableFolder(exe);
    // cleanPath resolves the "..", so a base of "/usr/bin/" gives "/usr/share/ambrix/".
    const QString installed = QDir::cleanPath(base + QStringLiteral("../share/ambrix")) + QLatin1Char('/');
    g_paths = TPaths();
    // A data folder beside the executable takes precedence, so a build folder or an unpacked copy
    // is not taken for an installed program.
    g_paths.Installed = !QFileInfo(base + QStringLiteral("data")).isDir()
                        && QFileInfo(installed + QStringLiteral("data")).isDir();
    g_paths.ShippedFolder = g_paths.Installed ? installed : base;
    g_paths.DataFolder = g_paths.ShippedFolder + QStringLiteral("data/");
    g_paths.HelpFolder = g_paths.ShippedFolder + QStringLiteral("help/");
    // Set before the user-folder step, so after a UserFolderFailed return Paths() does not
    // recompute, and its project and template folders stay empty.
    g_computed = true;

    const QString appData = Platform::perUserAppDataFolder();
    if (appData.isEmpty()) {
        // Without a per-user application folder, the settings go into the shipped data folder.
        g_paths.UserFolder = g_paths.DataFolder;
    } else {
        g_paths.UserFolder = appData + QStringLiteral("/Tolvane/Ambrix/");
        if (!Platform::createPrivateFolder(g_paths.UserFolder))
            return TSetUpFoldersResult::UserFolderFailed;
    }
    g_paths.ProjectFolder = writableFolder(g_paths, QStringLiteral("project"));
    g_paths.TemplateFolder = writableFolder(g_paths, QStringLiteral("template"));
    if (!QFileInfo(g_paths.DataFolder).isDir() || !QFileInfo(g_paths.TemplateFolder).isDir())
        return TSetUpFoldersResult::InstallationCorrupted;
    return TSetUpFoldersResult::Ok;
}

const TPaths &Paths()
{
    // The result of a set-up done here is not reported to the caller.
    if (!g_computed)
        SetUpFolders();
    return g_paths;
}

QString StartFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QDir::homePath();
}
