/*
 * Stateless text and path helpers. Line breaks go through one template shared by the QString and
 * QByteArray overloads. File masks go through a backtracking glob matcher that both mask functions
 * feed with lower-cased text. The other functions each make one pass over their input.
 */
#include "TStringUtils.h"

#include "ini/TColor.h"

namespace {

// Ch is the element type of Str, and any style other than 0 gives LF. Example: "a\r\nb\rc" with
// style 1 becomes "a\nb\nc". With style 0 each break becomes CR LF, which is what the extra
// sixteenth in the reserve is for.
template <typename Str, typename Ch>
Str adjustBreaks(const Str &text, int style)
{
    const bool crlf = style == 0;
    Str out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text.at(i);
        if (c == Ch('\r') || c == Ch('\n')) {
            if (c == Ch('\r') && i + 1 < n && text.at(i + 1) == Ch('\n'))
                ++i;
            if (crlf)
                out.append(Ch('\r'));
            out.append(Ch('\n'));
        } else {
            out.append(c);
        }
    }
    return out;
}

// Matches one mask against name, both already folded to lower case.
bool matchMask(QStringView name, QStringView mask)
{
    // starMask and starName remember the latest "*" and the name position it began at, so a later
    // mismatch lets that star take one more character and retries after it. Example: for "a*c" on
    // "abc", "a" matches and the star is noted at name index 1. Then "c" fails against "b", the
    // star takes "b", and "c" matches.
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size()) {
            const QChar mc = mask[m];
            if (mc == QLatin1Char('*')) {
                starMask = m++;
                starName = n;
                continue;
            }
            if (mc == QLatin1Char('?')) {
                ++m;
                ++n;
                continue;
            }
            if (mc == QLatin1Char('[')) {
                const qsizetype close = mask.indexOf(QLatin1Char(']'), m + 1);
                if (close > m) {
                    QStringView set = mask.mid(m + 1, close - m - 1);
                    bool negate = false;
                    if (!set.isEmpty() && (set[0] == QLatin1Char('!') || set[0] == QLatin1Char('^'))) {
                        negate = true;
                        set = set.mid(1);
                    }
                    bool hit = false;
                    for (qsizetype k = 0; k < set.size(); ++k) {
                        // A range needs a character on each side of "-": in "a-z", k=0 covers all
                        // three characters, while a leading or trailing "-" is compared as itself.
                        if (k + 2 < set.size() && set[k + 1] == QLatin1Char('-')) {
                            if (name[n] >= set[k] && name[n] <= set[k + 2])
                                hit = true;
                            k += 2;
                        } else if (set[k] == name[n]) {
                            hit = true;
                        }
                    }
                    // A set matches when it hits without "!" or "^", or misses with one. A failed
                    // set falls through to the star backtracking below.
                    if (hit != negate) {
                        m = close + 1;
                        ++n;
                        continue;
                    }
                } else if (name[n] == mc) { // a lone "[" stands for itself
                    ++m;
                    ++n;
                    continue;
                }
            } else if (name[n] == mc) {
                ++m;
                ++n;
                continue;
            }
        }
        if (starMask < 0)
            return false;
        m = starMask + 1;
        n = ++starName;
    }
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace

QString TStringUtils::AdjustLineBreaks(const QString &text, int style)
{
    return adjustBreaks<QString, QChar>(text, style);
}

QByteArray TStringUtils::AdjustLineBreaks(const QByteArray &text, int style)
{
    return adjustBreaks<QByteArray, char>(text, style);
}

QString TStringUtils::ColorToHtml(uint32_t color)
{
    const uint32_t rgbColor = ColorToRGB(color);
    // With red in the low byte, an rgbColor of 0x0000FF yields r = 255 and the text "#FF0000". The
    // number is written as six hex digits, zero-padded.
    const uint32_t r = rgbColor & 0xFF, g = (rgbColor >> 8) & 0xFF, b = (rgbColor >> 16) & 0xFF;
    return QStringLiteral("#%1").arg(r * 65536 + g * 256 + b, 6, 16, QLatin1Char('0')).toUpper();
}

QString TStringUtils::ConvertTagCase(const QString &text, bool lower)
{
    QString out = text;
    bool inTag = false, inQuote = false;
    const qsizetype n = out.size();
    // Only ASCII letters inside a tag and outside quotes change, by 32 code points. A "<" opens a
    // tag unless it is the last character or is followed by "!", "%" or "?". Quotes toggle only
    // inside a tag. Example with lower false: "<a href='x'>b" becomes "<A HREF='x'>b".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            if (inTag)
                inQuote = !inQuote;
        } else if (c == QLatin1Char('<')) {
            if (i + 1 >= n) {
                inTag = false;
            } else {
                const QChar next = out.at(i + 1);
                inTag = !(next == QLatin1Char('!') || next == QLatin1Char('%') || next == QLatin1Char('?'));
            }
        } else if (c == QLatin1Char('>')) {
            inTag = false;
        } else if (inTag && !inQuote) {
            const ushort u = c.unicode();
            if (!lower && u >= 'a' && u <= 'z')
                out[i] = QChar(u - 32);
            else if (lower && u >= 'A' && u <= 'Z')
                out[i] = QChar(u + 32);
        }
    }
    return out;
}

static qsizetype lastDelimiter(const QString &path)
{
    // Returns -1 when there is no delimiter, so the file name is then the whole path and the
    // folder part is empty. "C:\dir/f.txt" splits into "C:\dir/" and "f.txt".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/'))
            return i;
    }
    return -1;
}

QString TStringUtils::ExtractFileNameEx(const QString &path) { return path.mid(lastDelimiter(path) + 1); }

QString TStringUtils::ExtractFilePathEx(const QString &path) { return path.left(lastDelimiter(path) + 1); }

bool TStringUtils::MatchesMask(const QString &name, const QString &mask)
{
    return matchMask(name.toLower(), mask.trimmed().toLower());
}

bool TStringUtils::MatchesMaskList(const QString &name, const QString &masks)
{
    const QString lowered = name.toLower();
    // Empty pieces are skipped both before and after trimming, so ";;" or " ; " matches nothing,
    // while "*.pl; *.pm" accepts "x.PM".
    for (const QString &mask : masks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString m = mask.trimmed().toLower();
        if (!m.isEmpty() && matchMask(lowered, m))
            return true;
    }
    return false;
}

QString TStringUtils::RemoveDoubleSlashes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Compares with the last character already written, so "a///b" gives "a/b"; backslashes
        // are left unchanged.
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out.append(c);
    }
    return out;
}
