/*
 * Reports the version text set by the build, the build day taken from the compiler's __DATE__, and
 * the versions the two core libraries report at run time.
 */
#include "util/tvVersion.h"

#include <QDate>
#include <QLocale>

#include <microhttpd.h>
#include <nettle/version.h>

QString ProgramVersion()
{
#ifdef AMBRIX_VERSION_TEXT
    return QStringLiteral(AMBRIX_VERSION_TEXT);
#else
    return QString();
#endif
}

QString ProgramBuildDate()
{
    // __DATE__ is "Mmm dd yyyy" with a blank before a one-digit day.
    const QString text = QString::fromLatin1(__DATE__).simplified();
    // The C locale keeps the English month names whatever the user's locale; text that does not
    // parse is returned as it is.
    const QDate date = QLocale::c().toDate(text, QStringLiteral("MMM d yyyy"));
    return date.isValid() ? date.toString(Qt::ISODate) : text;
}

QList<QPair<QString, QString>> CoreLibraryVersions()
{
    return {
        {QStringLiteral("GNU libmicrohttpd"), QString::fromLatin1(MHD_get_version())},
        {QStringLiteral("Nettle"), QStringLiteral("%1.%2").arg(nettle_version_major()).arg(nettle_version_minor())},
    };
}
