#include "http/tvHttpRequestPath.h"

#include <QDir>
#include <QFileInfo>

TResolvedRequestPath ResolveRequestPath(const QString &documentRoot, const QString &documentPath,
                                        const QStringList &indexFiles)
{
    TResolvedRequestPath result;
    result.DocumentPath = documentPath;
    if (documentPath.contains(QChar(0)) || documentRoot.isEmpty())
        return result;

    const QString rootReal = QFileInfo(documentRoot).canonicalFilePath();
    if (rootReal.isEmpty())
        return result;

    QString relative = documentPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path = QDir::cleanPath(documentRoot + QLatin1Char('/') + relative);

    if (QFileInfo(path).isDir()) {
        for (const QString &name : indexFiles) {
            const QString candidate = path + QLatin1Char('/') + name;
            if (QFileInfo(candidate).isFile()) {
                path = candidate;
                QString docPath = documentPath;
                if (!docPath.endsWith(QLatin1Char('/')))
                    docPath += QLatin1Char('/');
                result.DocumentPath = docPath + name;
                break;
            }
        }
    }

    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile() || !info.isReadable())
        return result;
    const QString rootPrefix = rootReal.endsWith(QLatin1Char('/')) ? rootReal : rootReal + QLatin1Char('/');
    if (!real.startsWith(rootPrefix))
        return result;
    result.Found = true;
    result.FilePath = real;
    return result;
}
