/*
 * Turns directory listing text into items by trying each line first against a Unix "ls -l" pattern
 * and then against an MS-DOS/IIS pattern; the first match fills the item. ParseFtpListing splits
 * on LF and relies on ParseFtpListLine to strip trailing CRs and reject lines that match neither
 * pattern. It counts every parsed entry and keeps all but "." and "..". Both patterns are compiled
 * once, as function-local statics.
 */
#include "ftp/TFtpListParser.h"

#include <QRegularExpression>

namespace {

int MonthNumber(const QString &name)
{
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // Gives 1 for "Jan" up to 12 for "Dec", ignoring case; an unknown name gives indexOf's -1 plus
    // 1, so 0, which makes the later QDate invalid.
    return int(months.indexOf(name.left(3).toLower())) + 1;
}

// Owner and group are matched lazily so that the size is the last number before the month,
// whatever the owner and group look like (numeric ids, one of them missing).
const QRegularExpression &UnixLine()
{
    // Captures: 1 type letter, 2 nine permission characters, 3 size, 4 month, 5 day, 6 time or
    // year, 7 name (which still holds a link's " -> target"). Only one whitespace character is
    // required before the name, so any further leading spaces stay part of it.
    static const QRegularExpression re(
        QStringLiteral("^([-dlbcps])([-rwxsStTl]{9})[+@.]?\\s+(?:\\d+\\s+)?(?:.+?\\s+)?(\\d+)\\s+"
                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\\s+(\\d{1,2})\\s+"
                       "(\\d{1,2}:\\d{2}|\\d{4})\\s(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &DosLine()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{2})-(\\d{2})-(\\d{2}|\\d{4})\\s+(\\d{1,2}):(\\d{2})\\s*([AP]M)?\\s+(<DIR>|\\d+)\\s+(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool ParseUnix(const QString &line, const QDateTime &now, TFtpListItem &item)
{
    const QRegularExpressionMatch m = UnixLine().match(line);
    if (!m.hasMatch())
        return false;
    const QChar type = m.captured(1).at(0);
    item = TFtpListItem();
    item.Text = line;
    item.Permissions = m.captured(2);
    item.Size = m.captured(3).toLongLong();
    const int month = MonthNumber(m.captured(4));
    const int day = m.captured(5).toInt();
    const QString yearOrTime = m.captured(6);
    QDate date;
    QTime time(0, 0);
    if (yearOrTime.contains(QLatin1Char(':'))) {
        time = QTime(yearOrTime.section(QLatin1Char(':'), 0, 0).toInt(), yearOrTime.section(QLatin1Char(':'), 1).toInt());
        date = QDate(now.date().year(), month, day);
        // With now at noon on 10 Jan 2024, "Dec 15 14:00" first becomes 15 Dec 2024, which is more
        // than a day ahead, so it moves back to 15 Dec 2023.
        if (date.isValid() && QDateTime(date, time) > now.addDays(1))
            date = QDate(now.date().year() - 1, month, day);
    } else {
        date = QDate(yearOrTime.toInt(), month, day);
    }
    // An impossible date such as Feb 30 leaves Date invalid, but the line still yields an item.
    if (date.isValid() && time.isValid())
        item.Date = QDateTime(date, time);
    QString name = m.captured(7);
    if (type == QLatin1Char('d')) {
        item.Kind = TFtpItemKind::ikFolder;
    } else if (type == QLatin1Char('l')) {
        item.Kind = TFtpItemKind::ikLink;
        // The name is split at the first " -> ", so "a -> b" gives Name "a" and LinkTarget "b".
        const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
        if (arrow >= 0) {
            item.LinkTarget = name.mid(arrow + 4);
            name.truncate(arrow);
        }
    } else {
        item.Kind = TFtpItemKind::ikFile;
    }
    item.Name = name;
    // A line whose name is empty after the link target is cut off is rejected even though the
    // pattern matched.
    return !name.isEmpty();
}

bool ParseDos(const QString &line, TFtpListItem &item)
{
    const QRegularExpressionMatch m = DosLine().match(line);
    if (!m.hasMatch())
        return false;
    item = TFtpListItem();
    item.Text = line;
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 70: "69" becomes 2069 and "70" becomes 1970.
    if (m.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString ampm = m.captured(6).toUpper();
    // Converts the 12-hour clock: 03 PM gives 15, 12 AM gives 0 and 12 PM stays 12. Without AM or
    // PM, the hour is used as written.
    if (ampm == QLatin1String("PM") && hour < 12)
        hour += 12;
    else if (ampm == QLatin1String("AM") && hour == 12)
        hour = 0;
    // The fields are read month first, so "03-04-21" is 4 March 2021.
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(hour, m.captured(5).toInt());
    if (date.isValid() && time.isValid())
        item.Date = QDateTime(date, time);
    if (m.captured(7).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0) {
        item.Kind = TFtpItemKind::ikFolder;
    } else {
        item.Kind = TFtpItemKind::ikFile;
        item.Size = m.captured(7).toLongLong();
    }
    item.Name = m.captured(8);
    return true;
}

} // namespace

bool ParseFtpListLine(const QString &line, const QDateTime &now, TFtpListItem &item)
{
    QString text = line;
    // Stripping trailing CR and LF lets lines of a CR LF listing that was split on LF still match
    // the $-anchored patterns.
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return false;
    return ParseUnix(text, now, item) || ParseDos(text, item);
}

TFtpListing ParseFtpListing(const QString &text, const QDateTime &now)
{
    TFtpListing listing;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        TFtpListItem item;
        if (!ParseFtpListLine(line, now, item))
            continue;
        ++listing.EntryCount;
        if (item.Name == QLatin1String(".") || item.Name == QLatin1String(".."))
            continue;
        listing.Items.append(item);
    }
    return listing;
}
