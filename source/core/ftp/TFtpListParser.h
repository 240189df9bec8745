#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The numbers double as the remote view's kind marker.
enum class TFtpItemKind { ikFile = 0, ikLink = 1, ikFolder = 2 };

struct TFtpListItem
{
    QString Name;
    qint64 Size = 0;
    QDateTime Date;        // local time as the server wrote it; invalid when the line carried none
    QString Permissions;   // nine characters (owner, group, others) or empty when the format has none
    TFtpItemKind Kind = TFtpItemKind::ikFile;
    QString LinkTarget;    // symbolic links only
    QString Text;          // the listing line the item came from
};

struct TFtpListing
{
    QList<TFtpListItem> Items; // "." and ".." left out
    int EntryCount = 0;        // every parsed entry, "." and ".." included
};

// Parses one line of a Unix "ls -l" or MS-DOS/IIS listing. Lines that are neither ("total 12",
// blank lines, banners) give false. A Unix date with a time instead of a year lies in the year
// before 'now' when it would otherwise be more than a day in the future, as "ls" means it.
bool ParseFtpListLine(const QString &line, const QDateTime &now, TFtpListItem &item);

// Parses a whole listing; lines may end in CR LF or LF.
TFtpListing ParseFtpListing(const QString &text, const QDateTime &now = QDateTime::currentDateTime());
