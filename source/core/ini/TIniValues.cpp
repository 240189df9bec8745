/*
 * Converts settings values between their text forms and integers, floating-point numbers, fonts
 * and string lists, as stand-alone functions with no shared state. Each parser reports failure
 * through an empty optional or a failure result instead of throwing. StringToFont reuses
 * ParseInteger and InvalidIntegerMessage for its numeric fields. FontToString and StringToFont
 * form a pair, as do ToCommaText and FromCommaText, so text written by one is read back by the
 * other.
 */
#include "TIniValues.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace IniValues {

std::optional<int> ParseInteger(const QString &input)
{
    // A single leading sign is taken before the base prefix, so "-0x10" gives -16 while "0x-10"
    // fails at the '-'.
    QStringView text = QStringView(input).trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    // "$" is a second hexadecimal prefix; a prefix with no digits after it, such as "0x" alone,
    // fails at the empty check below.
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    } else if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        // Only ASCII digits count; other Unicode digits get -1 and make the text invalid.
        const int digit = c.unicode() < 128 ? QChar::fromLatin1(char(c.unicode())).digitValue() : -1;
        int v = digit;
        // Hexadecimal letters are accepted in either case, but again only from ASCII.
        if (base == 16 && v < 0) {
            const char l = char(c.toLower().unicode());
            if (c.unicode() < 128 && l >= 'a' && l <= 'f')
                v = l - 'a' + 10;
        }
        if (v < 0 || v >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(v);
        // Checking after every digit keeps value below 2^32, so the next multiplication by at most
        // 16 cannot overflow the 64-bit accumulator.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // The digits are read as a raw 32-bit pattern: "0xFFFFFFFF" gives -1 and "-0xFFFFFFFF"
        // gives 1.
        const int bits = int(quint32(value));
        // The 32 bits are the value; its negation must be a value too (not that of the smallest).
        if (negative && bits == std::numeric_limits<int>::min())
            return std::nullopt;
        return negative ? -bits : bits;
    }
    // Decimal text keeps its sign arithmetically: "-2147483648" passes the range check, while
    // "2147483648" and "4294967295" fail it.
    const qint64 signedValue = negative ? -qint64(value) : qint64(value);
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(signedValue);
}

QString InvalidIntegerMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

std::optional<double> ParseFloat(const QString &text)
{
    // The C locale fixes "." as the separator whatever the user's locale; infinities or NaN
    // spelled in the text are rejected by the finiteness check.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FormatFloat(double value)
{
    // The 'g' format with 15 digits drops trailing zeros and uses an exponent only for very large
    // or small magnitudes; the rest of the method rewrites that exponent.
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7"
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    // Drops the sign character Qt writes after "e", then leading zeros, keeping at least one
    // digit.
    exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QString FontToString(const TFontInfo &font)
{
    // Worked: a bold, underlined "Arial" of size 10, charset 0 and colour 255 gives
    // "Arial,10,0,1010,000000FF"; the colour is always eight uppercase hex digits.
    auto digit = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    QString styles;
    styles.append(digit(font.Bold)).append(digit(font.Italic)).append(digit(font.Underline)).append(digit(font.StrikeOut));
    return font.Name + QLatin1Char(',') + QString::number(font.Size) + QLatin1Char(',') + QString::number(font.Charset)
           + QLatin1Char(',') + styles + QLatin1Char(',')
           + QStringLiteral("%1").arg(quint32(font.Color), 8, 16, QLatin1Char('0')).toUpper();
}

TResult<TFontInfo> StringToFont(const QString &text)
{
    auto fail = [](const QString &message) { return TFailure(message); };
    const QString invalid = QString::fromLatin1(cInvalidFontText);
    TFontInfo parsed; // every field is set below

    // The name is everything before the first comma, so a name containing a comma cannot be read
    // back.
    qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return fail(invalid);
    parsed.Name = text.left(comma);
    QString rest = text.mid(comma + 1);

    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return fail(invalid);
    const QString sizeText = rest.left(comma);
    // Size and charset go through ParseInteger, so hexadecimal and signed forms are accepted here
    // too, and a bad field reports its own text.
    const std::optional<int> size = ParseInteger(sizeText);
    if (!size)
        return fail(InvalidIntegerMessage(sizeText));
    parsed.Size = *size;
    rest = rest.mid(comma + 1);

    comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return fail(invalid);
    const QString charsetText = rest.left(comma);
    const std::optional<int> charset = ParseInteger(charsetText);
    if (!charset)
        return fail(InvalidIntegerMessage(charsetText));
    parsed.Charset = *charset;
    rest = rest.mid(comma + 1);

    // Exactly four style characters before the last comma.
    if (rest.indexOf(QLatin1Char(',')) != 4)
        return fail(invalid);
    // Any character other than '1' in a style position means off.
    parsed.Bold = rest[0] == QLatin1Char('1');
    parsed.Italic = rest[1] == QLatin1Char('1');
    parsed.Underline = rest[2] == QLatin1Char('1');
    parsed.StrikeOut = rest[3] == QLatin1Char('1');

    // The colour is everything after the style comma; a further comma or any non-hex character
    // fails, as does an empty colour or one above 32 bits.
    const QString colorText = rest.mid(5);
    bool ok = !colorText.isEmpty();
    quint64 color = 0;
    for (const QChar c : colorText) {
        // Converting a single character with toInt in base 16 clears ok for anything but a hex
        // digit.
        const int v = c.unicode() < 128 ? QString(c).toInt(&ok, 16) : -1;
        if (!ok || v < 0) {
            ok = false;
            break;
        }
        color = color * 16 + quint64(v);
        if (color > 0xFFFFFFFFull) {
            ok = false;
            break;
        }
    }
    if (!ok)
        return fail(invalid);
    parsed.Color = TColor(color);
    return parsed;
}

QString ToCommaText(const QStringList &items)
{
    // This case keeps a single empty item from being written as empty text, which FromCommaText
    // would read as no items; other empty items are written bare between commas.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString &item : items) {
        bool quote = false;
        for (const QChar c : item) {
            // Every character up to space, which covers blanks and control characters, forces
            // quotes because FromCommaText splits unquoted text there.
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString inner = item;
            // Example: say "hi" becomes "say ""hi""".
            inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts.append(QLatin1Char('"') + inner + QLatin1Char('"'));
        } else {
            parts.append(item);
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList FromCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Blanks and control characters around items are skipped; inside an unquoted item they end it,
    // so "a b" reads as two items.
    auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            // Doubled quotes inside a quoted item yield one quote; an unterminated quote runs to
            // the end of the text.
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text[i++]);
            }
        } else {
            // An unquoted item stops at a comma or blank; at a second comma in a row it reads
            // nothing, so "a,,b" gives "a", "" and "b".
            while (i < n && text[i].unicode() > ' ' && text[i] != QLatin1Char(','))
                item.append(text[i++]);
        }
        items.append(item);
        skipBlanks();
        // A comma that is the last character adds a trailing empty item, so "a," reads back as "a"
        // and "", as ToCommaText wrote it.
        if (i < n && text[i] == QLatin1Char(',')) {
            if (i + 1 == n)
                items.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace IniValues
