#pragma once

#include "base/TResult.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Platform {

// The desktop's program that opens an address: xdg-email for a mail address when it is there,
// else xdg-open. Looked up on pathList (default: PATH).
struct TDesktopOpener
{
    QString Program;
    QStringList Arguments;
};

// The opener for url; when none is on the path, a failure whose message names the address and
// the programs that were looked for.
TResult<TDesktopOpener> desktopOpener(const QUrl &url, const QString &pathList = QString());

// What to tell the user when the opener ran and failed with exitCode.
QString openerFailureText(const QUrl &url, const QString &program, int exitCode);

} // namespace Platform
