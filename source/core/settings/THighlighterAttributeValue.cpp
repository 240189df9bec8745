/*
 * Turns a highlighter attribute into its 20-character text and back. Encoding writes both colours
 * as padded upper-case hex and four style digits. Decoding reads them back by fixed offsets.
 */
#include "THighlighterAttributeValue.h"

#include <optional>

namespace {

// An empty view gives 0; any character outside 0-9, a-f and A-F gives nullopt. For example,
// "0A0B0C0D" gives 0x0A0B0C0D.
std::optional<TColor> parseHex8(QStringView text)
{
    TColor value = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | TColor(digit);
    }
    return value;
}

// Pads to eight digits, so 0xFF becomes "000000FF".
QString hex8(TColor c) { return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper(); }

QChar digit(bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); }

} // namespace

QString EncodeHighlighterAttribute(const THighlighterAttributeValue &a)
{
    QString s = hex8(a.Background) + hex8(a.Foreground);
    s.append(digit(a.Bold)).append(digit(a.Italic)).append(digit(a.Underline)).append(digit(a.StrikeOut));
    return s;
}

bool DecodeHighlighterAttribute(const QString &value, THighlighterAttributeValue &a)
{
    // The length check makes indices 0 to 19 below valid.
    if (value.size() != 20)
        return false;
    const QStringView v(value);
    a.Background = parseHex8(v.mid(0, 8)).value_or(SystemColor(scWindow));
    a.Foreground = parseHex8(v.mid(8, 8)).value_or(SystemColor(scWindowText));
    // Any character but '1', such as '0' or 'x', leaves the style off.
    a.Bold = v[16] == QLatin1Char('1');
    a.Italic = v[17] == QLatin1Char('1');
    a.Underline = v[18] == QLatin1Char('1');
    a.StrikeOut = v[19] == QLatin1Char('1');
    return true;
}
