/*
 * Expands a date-time pattern from left to right. Quoted text is copied without its quotes, and an
 * unclosed quote copies everything to the end. Runs of y, m, d, h, n and s in either case become
 * zero-padded numbers; every other character is copied as it is.
 */
#include "text/TDateTimeFormat.h"

namespace {

// Compares ignoring case, so "yYyy" is one run of four.
int RunLength(const QString &s, qsizetype i)
{
    const QChar c = s.at(i).toLower();
    qsizetype j = i;
    while (j < s.size() && s.at(j).toLower() == c)
        ++j;
    return int(j - i);
}

// Pads to width but never cuts: Number(12, 1) gives "12".
QString Number(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

} // namespace

QString FormatDateTimePattern(const QString &pattern, const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int run = RunLength(pattern, i);
        if (lc == QLatin1Char('y')) {
            // Any run of four or more y is one four-digit year; one to three y give two digits, so
            // 2024 becomes "24".
            out += run >= 4 ? Number(d.year(), 4) : Number(d.year() % 100, 2);
            i += run;
        } else if (lc == QLatin1Char('m')) {
            // At most two letters are taken per field, and the rest start a new field: "mmm" for
            // March gives "03" and then "3".
            const int n = qMin(run, 2);
            out += Number(d.month(), n);
            i += n;
        } else if (lc == QLatin1Char('d')) {
            const int n = qMin(run, 2);
            out += Number(d.day(), n);
            i += n;
        } else if (lc == QLatin1Char('h')) {
            const int n = qMin(run, 2);
            out += Number(t.hour(), n);
            i += n;
        } else if (lc == QLatin1Char('n')) {
            const int n = qMin(run, 2);
            out += Number(t.minute(), n);
            i += n;
        } else if (lc == QLatin1Char('s')) {
            const int n = qMin(run, 2);
            out += Number(t.second(), n);
            i += n;
        } else {
            out += c; // "/" and ":" are the separators used on this platform as they are
            ++i;
        }
    }
    return out;
}
