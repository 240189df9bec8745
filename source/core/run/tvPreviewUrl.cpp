#include "run/tvPreviewUrl.h"

#include "util/TStringUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString cHttp = QStringLiteral("http://");

QString withScheme(QString text)
{
    // Backslashes become slashes before doubled slashes are collapsed; the scheme is added
    // afterwards, so its own "//" survives.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return cHttp + TStringUtils::RemoveDoubleSlashes(text);
}

QString afterHttp(const QString &text)
{
    const qsizetype at = text.indexOf(cHttp);
    return at < 0 ? text : text.mid(at + cHttp.size());
}

QString relativePath(const QString &root, const QString &file)
{
    if (root.isEmpty())
        return file;
    return QDir(root).relativeFilePath(file);
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool isUnder(const QString &root, const QString &file)
{
    // The trailing slash keeps "/srv/www2/a" from counting as being under "/srv/www".
    return !root.isEmpty() && !file.isEmpty() && file.startsWith(withSlash(root));
}

} // namespace

TPreviewPlace PreviewPlaceFor(const QString &documentRoot, const QString &file)
{
    const QString cleanFile = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString cleanRoot = documentRoot.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(documentRoot).absoluteFilePath());
    if (isUnder(cleanRoot, cleanFile))
        return {withSlash(cleanRoot), cleanFile, false};
    // Tried only when the written paths fail. canonicalFilePath is empty for a path that does not
    // exist, and isUnder rejects empty strings, so such a file falls through to its own folder.
    const QString realRoot = cleanRoot.isEmpty() ? QString() : QFileInfo(cleanRoot).canonicalFilePath();
    const QString realFile = QFileInfo(cleanFile).canonicalFilePath();
    if (isUnder(realRoot, realFile))
        return {withSlash(realRoot), realFile, false};
    return {withSlash(QFileInfo(cleanFile).absolutePath()), cleanFile, true};
}

bool IsTooWideToServe(const QString &folder, const QString &home)
{
    const auto real = [](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return withSlash(canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical);
    };
    const QString served = real(folder);
    const QString homeFolder = real(home.isEmpty() ? QDir::homePath() : home);
    // When the home folder starts with the served folder, the served folder is home or above it;
    // for example, "/home/" for the home "/home/user/".
    return served == QLatin1String("/") || homeFolder.startsWith(served);
}

void SplitLocalUrl(const QString &localUrl, QString *host, QString *basePath)
{
    QString rest = afterHttp(localUrl);
    QString base;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        base = rest.mid(slash);
        rest.truncate(slash);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        rest.truncate(colon);
    if (host)
        *host = rest;
    if (basePath)
        *basePath = base;
}

QString GetPreviewUrl(const TPreviewUrlInput &input)
{
    QString url;
    if (input.RemoteDocument) {
        QString remoteUrl = input.RemoteUrl;
        const qsizetype at = remoteUrl.indexOf(cHttp);
        if (at >= 0)
            remoteUrl.remove(at, cHttp.size());
        QString name = input.RemoteName;
        if (!input.RemotePath.isEmpty()) {
            // Only the first case-insensitive occurrence of the remote path is replaced by "/",
            // which turns the name into a path under the remote URL.
            const qsizetype found = name.indexOf(input.RemotePath, 0, Qt::CaseInsensitive);
            if (found >= 0)
                name.replace(found, input.RemotePath.size(), QStringLiteral("/"));
        }
        url = withScheme(remoteUrl + QLatin1Char('/') + name);
    } else {
        switch (input.ServerKind) {
        case pskInternal: {
            QString host, base;
            SplitLocalUrl(input.LocalUrl, &host, &base);
            url = withScheme(QStringLiteral("%1:%2/%3").arg(host).arg(input.Port).arg(
                base + QLatin1Char('/') + relativePath(input.DocumentRoot, input.PreviewFile)));
            break;
        }
        case pskExternal:
            url = withScheme(afterHttp(input.ServerUrl) + QLatin1Char('/')
                             + relativePath(input.DocumentRoot, input.PreviewFile));
            break;
        case pskNone:
            url = QStringLiteral("file://") + input.PreviewFile;
            break;
        }
    }
    if (input.RequestMethod == 0)
        url += input.QueryString;
    return url;
}
