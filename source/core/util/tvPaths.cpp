#include "tvPaths.h"

#include "PlatformFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

TPaths g_paths;
bool g_computed = false;

// The executable's folder: everything up to and including the last "\", ":" or "/".
QString executableFolder(const QString &exe)
{
    const qsizetype cut = std::max({exe.lastIndexOf(QLatin1Char('/')), exe.lastIndexOf(QLatin1Char('\\')),
                                    exe.lastIndexOf(QLatin1Char(':'))});
    return exe.left(cut + 1);
}

} // namespace

TSetUpFoldersResult SetUpFolders(const QString &executablePath)
{
    QString exe = executablePath;
    if (exe.isEmpty() && QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    const QString base = executableFolder(exe);
    g_paths.DataFolder = base + QStringLiteral("data/");
    g_paths.ProjectFolder = base + QStringLiteral("project/");
    g_paths.TemplateFolder = base + QStringLiteral("template/");
    g_computed = true;

    TSetUpFoldersResult result = TSetUpFoldersResult::Ok;
    const QString appData = Platform::perUserAppDataFolder();
    if (appData.isEmpty()) {
        g_paths.UserFolder = g_paths.DataFolder;
    } else {
        g_paths.UserFolder = appData + QStringLiteral("/Tolvane/Ambrix/");
        if (!Platform::createPrivateFolder(g_paths.UserFolder))
            return TSetUpFoldersResult::UserFolderFailed;
    }
    if (!QFileInfo(g_paths.DataFolder).isDir() || !QFileInfo(g_paths.TemplateFolder).isDir())
        result = TSetUpFoldersResult::InstallationCorrupted;
    return result;
}

const TPaths &Paths()
{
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
