/*
 * Decides by extension whether the explorers show a file, and tests for regular files.
 * ExplorerFilterAccepts builds on ExplorerFilterExtension; IsOrdinaryFile stands apart.
 */
#include "util/tvExplorerFilter.h"

#include <QFile>

#include <filesystem>
#include <system_error>

QString ExplorerFilterExtension(const QString &fileName)
{
    const qsizetype slash = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder, so "d.v/file" has no extension.
    if (dot < 0 || dot < slash)
        return QString();
    return fileName.mid(dot).toLower();
}

bool ExplorerFilterAccepts(const QString &fileName, bool isFolder, const QString &maskText)
{
    if (isFolder)
        return true;
    if (maskText.contains(QLatin1String("*.*")))
        return true;
    const QString extension = ExplorerFilterExtension(fileName);
    // An empty extension would "occur" in every text; a file without one is not of any listed type.
    return !extension.isEmpty() && maskText.contains(extension, Qt::CaseInsensitive);
}

bool IsOrdinaryFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    std::error_code error;
    // The error_code overload returns false instead of throwing when the path cannot be examined.
    return std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
}
