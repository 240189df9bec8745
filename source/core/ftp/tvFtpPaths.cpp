/*
 * Splits remote paths at their last "/", "\" or ":", checks typed names for forbidden characters,
 * builds the invalid-name messages and makes hidden temporary upload names.
 */
#include "ftp/tvFtpPaths.h"

#include <QRandomGenerator>

namespace {

qsizetype LastDelimiter(const QString &path)
{
    // Starting at -1 means a path with no delimiter gives an empty folder part and the whole path
    // as its name, since -1 + 1 is 0.
    qsizetype pos = -1;
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        pos = std::max(pos, path.lastIndexOf(c));
    return pos;
}

} // namespace

QString RemoteFolderPart(const QString &remotePath)
{
    return remotePath.left(LastDelimiter(remotePath) + 1);
}

QString RemoteNamePart(const QString &remotePath)
{
    return remotePath.mid(LastDelimiter(remotePath) + 1);
}

bool IsValidRemoteName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    return true;
}

QString InvalidFileNameText(const QString &name)
{
    return QStringLiteral("%1 is not a valid filename").arg(name);
}

QString InvalidDirectoryNameText(const QString &name)
{
    return QStringLiteral("%1 is not a valid directory name").arg(name);
}

QString TemporaryUploadName(const QString &name)
{
    // The random 32-bit value becomes 8 zero-padded hex digits, so "a.txt" gives something like
    // ".a.txt.00ab12cd.part".
    return QStringLiteral(".%1.%2.part").arg(name).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}
