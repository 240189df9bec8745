/*
 * Reads and writes text files as UTF-8 held in a QByteArray. Decode takes a BOM or UTF-8 in the
 * leading window, then tries the system code page, then the legacy 8-bit page. It turns every CR
 * LF, CR and U+2028 into LF and records one line format plus, when kinds are mixed, each break's
 * kind. Encode rebuilds the breaks from that record or the format, writes UTF-8, UTF-16 or the
 * code page, and names the line of any character the page lacks. TLineBreakScan carries a pending
 * CR and a partial U+2028 across Feed calls, so Finish must follow the last one.
 */
#include "text/TTextFileCodec.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>

namespace {

// Length of the well-formed UTF-8 sequence starting at p (at most n bytes available), or 0.
int WellFormedLength(const unsigned char *p, qsizetype n)
{
    // Follows the strict UTF-8 table. C0, C1 and F5-FF never lead; E0 and F0 need a raised second
    // byte to exclude overlong forms; ED stops at 9F to exclude surrogates; F4 stops at 8F to end
    // at U+10FFFF. E2 80 A8 gives 3 and ED A0 80 gives 0.
    const unsigned char b = p[0];
    auto cont = [&](qsizetype i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b == 0xE0)
        return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b == 0xF0)
        return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Tests eight bytes at once by masking every high bit, using memcpy so unaligned data is read
// safely; the last bytes, fewer than eight, are tested one by one.
bool AsciiOnly(const char *data, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(data[i]) & 0x80)
            return false;
    return true;
}

// Whole-buffer validity, so that valid UTF-8 (nearly every file) needs no decoding at all.
bool IsValidUtf8(const char *data, qsizetype n, bool *hasLineSeparator = nullptr)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    while (i < n) {
        // A word with no high bit skips eight bytes; otherwise only the current byte is handled
        // and the word test resumes after it.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = WellFormedLength(p + i, n - i);
        if (len == 0)
            return false;
        // The flag is only ever set, never cleared; U+2028 is E2 80 A8.
        if (hasLineSeparator && len == 3 && p[i] == 0xE2 && p[i + 1] == 0x80 && p[i + 2] == 0xA8)
            *hasLineSeparator = true;
        i += len;
    }
    return true;
}

// UTF-16 code units of the bytes (an even number), or nothing when a surrogate is unpaired.
std::optional<QString> Utf16Text(QByteArrayView bytes, bool littleEndian)
{
    // An odd length or any unpaired surrogate rejects the whole body, which Decode then reads as
    // legacy text.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = littleEndian ? qFromLittleEndian<quint16>(p + 2 * i) : qFromBigEndian<quint16>(p + 2 * i);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QChar::isHighSurrogate(out[i])) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(out[i + 1]))
                return std::nullopt;
            ++i;
        } else if (QChar::isLowSurrogate(out[i])) {
            return std::nullopt;
        }
    }
    return text;
}

// Every character as its code units, a U+FEFF at the start included (never taken for a mark).
QByteArray Utf16Bytes(const QByteArray &utf8, bool littleEndian)
{
    // Converted through Utf8ToString so a leading U+FEFF is written as a character, not dropped.
    const QString text = TCodePage::Utf8ToString(utf8);
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (littleEndian)
            qToLittleEndian<quint16>(text.at(i).unicode(), p + 2 * i);
        else
            qToBigEndian<quint16>(text.at(i).unicode(), p + 2 * i);
    }
    return out;
}

// 1-based line of a byte offset in a text whose lines end with CR LF, CR, LF or U+2028.
int LineAt(const QByteArray &text, qsizetype offset)
{
    TLineBreakScan scan;
    scan.Feed(text.constData(), qMin(offset, text.size()));
    scan.Finish();
    return int(scan.Count()) + 1;
}

int Utf8Length(uchar lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

// Bytes that may start or end a line break: CR, LF and the lead byte of U+2028.
constexpr std::array<bool, 256> cBreakBytes = [] {
    // 0xE2 only marks a possible U+2028; Feed checks the two bytes after it itself.
    std::array<bool, 256> table {};
    table['\r'] = table['\n'] = table[0xE2] = true;
    return table;
}();

} // namespace

// ---- line breaks -------------------------------------------------------------------------

void TLineBreakScan::Note(int kind)
{
    // m_kinds gets one byte per break, and only when recording, so Kinds() lists the text's breaks
    // in order.
    ++m_count[kind];
    if (m_record)
        m_kinds.append(char(kind));
}

void TLineBreakScan::Feed(const char *data, qsizetype n)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    qsizetype i = 0;
    // Allowed only when nothing is pending from the previous chunk and this chunk holds no CR and
    // no E2 byte.
    if (!m_pendingCr && m_lsState == 0 && !std::memchr(p, '\r', n) && !std::memchr(p, 0xE2, n)) {
        // Only LF breaks here (nearly every file): counted without looking at each byte.
        const qsizetype lf = std::count(p, p + n, uchar('\n'));
        m_count[lfUnix] += lf;
        if (m_record)
            m_kinds.append(lf, char(lfUnix));
        return;
    }
    while (i < n) {
        // A CR at the end of the previous chunk is settled by this chunk's first byte. LF makes it
        // CR LF; any other byte makes it a lone CR, and that byte is then examined normally.
        if (m_pendingCr) {
            m_pendingCr = false;
            if (p[i] == '\n') {
                Note(lfWindows);
                ++i;
                continue;
            }
            Note(lfMac);
        }
        // m_lsState is how much of E2 80 A8 has matched across chunks: 1 after E2, 2 after E2 80.
        // On a mismatch it drops to 0 and the same byte is scanned again.
        if (m_lsState == 1) {
            m_lsState = p[i] == 0x80 ? 2 : 0;
            if (m_lsState) {
                ++i;
                continue;
            }
        } else if (m_lsState == 2) {
            m_lsState = 0;
            if (p[i] == 0xA8) {
                Note(lfUnicode);
                ++i;
                continue;
            }
        }
        while (i < n && !cBreakBytes[p[i]])
            ++i;
        if (i == n)
            break;
        const uchar c = p[i++];
        if (c == '\n')
            Note(lfUnix);
        else if (c == '\r')
            m_pendingCr = true;
        else
            m_lsState = 1;
    }
}

// A CR at the very end is counted only here; a partial E2 or E2 80 at the end is dropped.
void TLineBreakScan::Finish()
{
    if (m_pendingCr) {
        m_pendingCr = false;
        Note(lfMac);
    }
    m_lsState = 0;
}

// Any U+2028 wins. CR alone gives lfMac and LF alone gives lfUnix; CR LF, a mix of CR and LF, or
// no breaks at all give lfWindows.
int TLineBreakScan::Format() const
{
    const bool hasCr = m_count[lfWindows] + m_count[lfMac] > 0;
    const bool hasLf = m_count[lfWindows] + m_count[lfUnix] > 0;
    if (m_count[lfUnicode] > 0)
        return lfUnicode;
    if (hasCr && !hasLf)
        return lfMac;
    if (hasLf && !hasCr)
        return lfUnix;
    return lfWindows;
}

bool TLineBreakScan::Mixed() const
{
    // True when more than one of the four kinds occurs at least once.
    return std::count_if(std::begin(m_count), std::end(m_count), [](qint64 c) { return c > 0; }) > 1;
}

bool TLineBreakScan::HasCrOrLs() const
{
    return m_count[lfWindows] + m_count[lfMac] + m_count[lfUnicode] > 0;
}

qint64 TLineBreakScan::Count() const
{
    return m_count[lfWindows] + m_count[lfUnix] + m_count[lfMac] + m_count[lfUnicode];
}

// ---- the codec ---------------------------------------------------------------------------

TDetectedEncoding TTextFileCodec::DetectEncoding(const QByteArray &bytes)
{
    // Only the first cDetectionWindow bytes are read, and only the first non-ASCII byte decides
    // UTF-8. A bad sequence there ends the test; Decode checks the whole body afterwards. Text
    // that is pure ASCII in the window counts as teAnsi.
    const qsizetype window = qMin<qsizetype>(bytes.size(), cDetectionWindow);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (window >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return {teUtf8, true, 3};
    for (qsizetype i = 0; i < window; ++i) {
        if (p[i] < 0x80)
            continue;
        // A sequence cut off by the end of the window counts as malformed.
        if (WellFormedLength(p + i, window - i) > 0)
            return {teUtf8, false, 0};
        break;
    }
    if (bytes.size() < 2)
        return {teAnsi, false, 0};
    if (p[0] == 0xFF && p[1] == 0xFE)
        return {teUtf16LE, true, 2};
    if (p[0] == 0xFE && p[1] == 0xFF)
        return {teUtf16BE, true, 2};
    return {teAnsi, false, 0};
}

qsizetype TTextFileCodec::NormalizeLineBreaks(char *d, qsizetype n)
{
    // Rewrites in place and never lengthens (the write index never passes the read index),
    // returning the new length: "a\r\nb\rc" (6 bytes) becomes "a\nb\nc" (5).
    if (!std::memchr(d, '\xE2', n)) {
        // No U+2028 possible: move the runs between CRs in blocks.
        qsizetype w = 0;
        qsizetype r = 0;
        while (r < n) {
            const char *cr = static_cast<const char *>(std::memchr(d + r, '\r', n - r));
            const qsizetype end = cr ? cr - d : n;
            if (w != r)
                std::memmove(d + w, d + r, end - r);
            w += end - r;
            if (!cr)
                break;
            d[w++] = '\n';
            r = end + ((end + 1 < n && d[end + 1] == '\n') ? 2 : 1);
        }
        return w;
    }
    qsizetype w = 0;
    for (qsizetype r = 0; r < n;) {
        const char c = d[r];
        if (c == '\r') {
            d[w++] = '\n';
            r += (r + 1 < n && d[r + 1] == '\n') ? 2 : 1;
        } else if (c == '\xE2' && r + 2 < n && d[r + 1] == '\x80' && d[r + 2] == '\xA8') {
            d[w++] = '\n';
            r += 3;
        } else {
            d[w++] = c;
            ++r;
        }
    }
    return w;
}

// The first scan decides the format. A second, recording scan runs only for mixed breaks, so
// lineBreaks stays empty for uniform files. LF-only text is left untouched.
int TTextFileCodec::NormalizeLineBreaks(QByteArray &text, QByteArray *lineBreaks)
{
    TLineBreakScan scan;
    scan.Feed(text.constData(), text.size());
    scan.Finish();
    if (lineBreaks) {
        lineBreaks->clear();
        if (scan.Mixed()) {
            TLineBreakScan kinds(true);
            kinds.Feed(text.constData(), text.size());
            kinds.Finish();
            *lineBreaks = kinds.Kinds();
        }
    }
    if (scan.HasCrOrLs())
        text.truncate(NormalizeLineBreaks(text.data(), text.size())); // detaches only when shared
    return scan.Format();
}

TDecodedText TTextFileCodec::Decode(QByteArray bytes)
{
    const TDetectedEncoding detected = DetectEncoding(bytes);
    TDecodedText result;
    result.Encoding = detected.Encoding;
    result.WithBom = detected.WithBom;
    result.CodePage = TCodePage::System();
    // body leaves out the mark, but bytes still holds it, so the legacy fallback decodes the
    // mark's bytes as text.
    const QByteArrayView body = QByteArrayView(bytes).sliced(detected.BomLength);

    bool legacy = false;
    switch (detected.Encoding) {
    case teUtf8:
        if (IsValidUtf8(body.data(), body.size())) {
            // The read buffer becomes the result, with only the mark cut off.
            bytes.remove(0, detected.BomLength);
            result.Utf8 = std::move(bytes);
        } else {
            legacy = true;
        }
        break;
    case teUtf16LE:
    case teUtf16BE:
        if (const std::optional<QString> text = Utf16Text(body, detected.Encoding == teUtf16LE)) {
            result.Utf8 = text->toUtf8();
            bytes.clear();
        } else {
            legacy = true;
        }
        break;
    default:
        // Without a mark: valid UTF-8 when the system page is UTF-8, or text that round-trips
        // exactly in another system page; anything else is legacy.
        if (result.CodePage.IsUtf8() && IsValidUtf8(bytes.constData(), bytes.size()))
            result.Utf8 = std::move(bytes);
        else if (!result.CodePage.IsUtf8() && result.CodePage.IsExactText(bytes))
            result.Utf8 = result.CodePage.Decode(bytes);
        else
            legacy = true;
        break;
    }
    if (legacy) {
        // The whole file, a mark-like start included, is text of the legacy code page.
        result.Encoding = teAnsi;
        result.WithBom = false;
        result.CodePage = TCodePage::Legacy();
        // Decodes the whole original buffer, including any bytes that looked like a mark.
        result.Utf8 = result.CodePage.Decode(bytes);
    }
    result.LineFormat = NormalizeLineBreaks(result.Utf8, &result.LineBreaks);
    return result;
}

void TTextFileCodec::ApplyLoadDefaults(TTextFormat &format, int defaultEncodingSetting, int defaultLineEndingsSetting)
{
    // Settings are 1-based, and 0 or out-of-range values keep what was detected: line setting 2
    // gives format 1. Forcing a different line format drops the per-break record, so Encode uses
    // the forced break everywhere.
    if (defaultLineEndingsSetting > 0 && defaultLineEndingsSetting <= 3
        && format.LineFormat != defaultLineEndingsSetting - 1) {
        format.LineFormat = defaultLineEndingsSetting - 1;
        format.LineBreaks.clear();
    }
    if (defaultEncodingSetting > 0 && defaultEncodingSetting <= 4)
        format.Encoding = defaultEncodingSetting - 1;
}

TResult<TDecodedText> TTextFileCodec::ReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll alone does not report errors, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        return TFailure(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();
    return Decode(std::move(bytes));
}

// Any format outside the three named ones gets CR LF.
QByteArray TTextFileCodec::LineBreak(int lineFormat)
{
    switch (lineFormat) {
    case lfUnix: return QByteArrayLiteral("\n");
    case lfMac: return QByteArrayLiteral("\r");
    case lfUnicode: return QByteArrayLiteral("\xE2\x80\xA8");
    default: return QByteArrayLiteral("\r\n");
    }
}

TResult<QByteArray> TTextFileCodec::Encode(const QByteArray &utf8Text, const TTextFormat &format)
{
    const char *p = utf8Text.constData();
    const qsizetype n = utf8Text.size();
    const bool hasCr = std::memchr(p, '\r', n) != nullptr;
    // The lines' own breaks, when there is one for every break of the text.
    const QByteArray *own = nullptr;
    if (!format.LineBreaks.isEmpty()) {
        // Counts breaks as normalization does, each LF and each CR, with a CR LF pair counted
        // once. The record is used only on an exact match, so after lines are added or removed
        // LineFormat applies to every break.
        const qsizetype breaks = std::count(p, p + n, '\n') + (hasCr ? std::count(p, p + n, '\r') : 0)
                                 - (hasCr ? qsizetype(utf8Text.count("\r\n")) : 0);
        if (breaks == format.LineBreaks.size())
            own = &format.LineBreaks;
    }

    // Join the lines with the break; CR LF, CR and LF in the text all end a line.
    QByteArray joined;
    // LF output from text that has no CR and no record needs no rewriting.
    if (format.LineFormat == lfUnix && !hasCr && !own) {
        joined = utf8Text;
    } else {
        const QByteArray breaks[4] = {LineBreak(lfWindows), LineBreak(lfUnix), LineBreak(lfMac), LineBreak(lfUnicode)};
        const QByteArray &brk = breaks[qBound(0, format.LineFormat, 3)];
        joined.reserve(n + n / 16);
        qsizetype start = 0;
        qsizetype index = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] != '\n' && p[i] != '\r')
                continue;
            joined.append(p + start, i - start);
            // Each break takes the next recorded kind, clamped to 0-3.
            joined.append(own ? breaks[qBound(0, int(own->at(index++)), 3)] : brk);
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        joined.append(p + start, n - start);
    }

    switch (format.Encoding) {
    case teUtf8:
        return format.WithBom ? QByteArrayLiteral("\xEF\xBB\xBF") + joined : joined;
    case teUtf16LE:
        // UTF-16 output is the text's code units, two bytes each, with any mark added in front.
        return (format.WithBom ? QByteArrayLiteral("\xFF\xFE") : QByteArray()) + Utf16Bytes(joined, true);
    case teUtf16BE:
        return (format.WithBom ? QByteArrayLiteral("\xFE\xFF") : QByteArray()) + Utf16Bytes(joined, false);
    default: {
        // The code page has no byte-order mark.
        qsizetype failedAt = 0;
        // failedAt is a byte offset into joined, after the breaks were rewritten, so LineAt counts
        // lines in the output's own break kinds.
        std::optional<QByteArray> bytes = format.CodePage.Encode(joined, &failedAt);
        if (bytes)
            return std::move(*bytes);
        // Cuts the character by its lead byte's length; the message gives its code point in at
        // least four upper-case hex digits, such as U+20AC.
        const QString character = TCodePage::Utf8ToString(joined.mid(failedAt, Utf8Length(uchar(joined.at(failedAt)))));
        return TFailure(QStringLiteral("The code page %1 cannot hold the character \"%2\" (U+%3) on line %4.")
                            .arg(format.CodePage.Name(), character,
                                 QStringLiteral("%1").arg(character.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper())
                            .arg(LineAt(joined, failedAt)));
    }
    }
}

bool TTextFileCodec::IsWellFormedUtf8(const char *data, qsizetype size, bool *hasLineSeparator)
{
    return IsValidUtf8(data, size, hasLineSeparator);
}
bool TTextFileCodec::IsAscii(const char *data, qsizetype size) { return AsciiOnly(data, size); }
