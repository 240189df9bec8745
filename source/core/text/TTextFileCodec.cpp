#include "text/TTextFileCodec.h"

#include "text/TAnsiCodec.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {

// Length of the well-formed UTF-8 sequence starting at p (at most n bytes available), or 0.
int WellFormedLength(const unsigned char *p, qsizetype n)
{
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
        if (hasLineSeparator && len == 3 && p[i] == 0xE2 && p[i + 1] == 0x80 && p[i + 2] == 0xA8)
            *hasLineSeparator = true;
        i += len;
    }
    return true;
}

// ASCII bytes pass through the legacy code page unchanged when the code page is an ASCII
// superset, which is then worth skipping: most "ANSI" files are plain ASCII.
bool AnsiKeepsAsciiOnce()
{
    static QMutex mutex;
    static QString checkedFor;
    static bool keeps = false;
    QMutexLocker lock(&mutex);
    const QString page = TAnsiCodec::CodePage();
    if (page != checkedFor) {
        QByteArray sample;
        for (int c = 1; c < 0x80; ++c)
            sample.append(char(c));
        keeps = TAnsiCodec::ToUnicode(sample) == QLatin1StringView(sample)
                && TAnsiCodec::FromUnicode(QString::fromLatin1(sample)) == sample;
        checkedFor = page;
    }
    return keeps;
}

QByteArray AnsiToUtf8(QByteArray bytes)
{
    if (AsciiOnly(bytes.constData(), bytes.size()) && AnsiKeepsAsciiOnce())
        return bytes;
    return TAnsiCodec::ToUnicode(bytes).toUtf8();
}

QByteArray Utf8ToAnsi(const QByteArray &utf8)
{
    if (AsciiOnly(utf8.constData(), utf8.size()) && AnsiKeepsAsciiOnce())
        return utf8;
    return TAnsiCodec::FromUnicode(QString::fromUtf8(utf8));
}

QByteArray Utf16Bytes(const QByteArray &utf8, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

TDetectedEncoding TTextFileCodec::DetectEncoding(const QByteArray &bytes)
{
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

int TTextFileCodec::NormalizeLineBreaks(QByteArray &text)
{
    const char *begin = text.constData();
    const qsizetype n = text.size();
    const bool hasCr = std::memchr(begin, '\r', n) != nullptr;
    const bool hasLf = std::memchr(begin, '\n', n) != nullptr;
    // U+2028 is E2 80 A8 in UTF-8.
    bool hasLs = false;
    for (const char *q = begin; (q = static_cast<const char *>(std::memchr(q, '\xE2', begin + n - q)));) {
        if (begin + n - q >= 3 && q[1] == '\x80' && q[2] == '\xA8') {
            hasLs = true;
            break;
        }
        ++q;
    }
    int format = lfWindows;
    if (hasLs)
        format = lfUnicode;
    else if (hasCr && !hasLf)
        format = lfMac;
    else if (hasLf && !hasCr)
        format = lfUnix;
    if (!hasCr && !hasLs)
        return format;

    text.truncate(NormalizeLineBreaks(text.data(), n)); // detaches only when shared
    return format;
}

TDecodedText TTextFileCodec::Decode(QByteArray bytes)
{
    const TDetectedEncoding detected = DetectEncoding(bytes);
    TDecodedText result;
    result.Encoding = detected.Encoding;
    result.WithBom = detected.WithBom;
    if (detected.BomLength > 0)
        bytes.remove(0, detected.BomLength);

    switch (detected.Encoding) {
    case teUtf8:
        if (IsValidUtf8(bytes.constData(), bytes.size()))
            result.Utf8 = std::move(bytes);
        else
            result.Utf8 = QString::fromUtf8(bytes).toUtf8(); // malformed bytes become U+FFFD
        break;
    case teUtf16LE:
    case teUtf16BE: {
        QStringDecoder decoder(detected.Encoding == teUtf16LE ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        bytes.clear();
        result.Utf8 = text.toUtf8();
        break;
    }
    default:
        result.Utf8 = AnsiToUtf8(std::move(bytes));
        break;
    }
    result.LineFormat = NormalizeLineBreaks(result.Utf8);
    return result;
}

void TTextFileCodec::ApplyLoadDefaults(TDecodedText &text, int defaultEncodingSetting, int defaultLineEndingsSetting)
{
    if (defaultLineEndingsSetting > 0 && defaultLineEndingsSetting <= 3 && text.LineFormat != defaultLineEndingsSetting - 1)
        text.LineFormat = defaultLineEndingsSetting - 1;
    if (defaultEncodingSetting > 0 && defaultEncodingSetting <= 4)
        text.Encoding = defaultEncodingSetting - 1;
}

TResult<TDecodedText> TTextFileCodec::ReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TFailure(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();
    return Decode(std::move(bytes));
}

QByteArray TTextFileCodec::LineBreak(int lineFormat)
{
    switch (lineFormat) {
    case lfUnix: return QByteArrayLiteral("\n");
    case lfMac: return QByteArrayLiteral("\r");
    case lfUnicode: return QByteArrayLiteral("\xE2\x80\xA8");
    default: return QByteArrayLiteral("\r\n");
    }
}

QByteArray TTextFileCodec::Encode(const QByteArray &utf8Text, int encoding, bool withBom, int lineFormat)
{
    // Join the lines with the format's break; CR LF, CR and LF in the text all end a line.
    QByteArray joined;
    const bool hasCr = std::memchr(utf8Text.constData(), '\r', utf8Text.size()) != nullptr;
    if (lineFormat == lfUnix && !hasCr) {
        joined = utf8Text;
    } else {
        const QByteArray brk = LineBreak(lineFormat);
        joined.reserve(utf8Text.size() + utf8Text.size() / 16);
        const char *p = utf8Text.constData();
        const qsizetype n = utf8Text.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] != '\n' && p[i] != '\r')
                continue;
            joined.append(p + start, i - start);
            joined.append(brk);
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        joined.append(p + start, n - start);
    }

    switch (encoding) {
    case teUtf8:
        return withBom ? QByteArrayLiteral("\xEF\xBB\xBF") + joined : joined;
    case teUtf16LE:
        return (withBom ? QByteArrayLiteral("\xFF\xFE") : QByteArray()) + Utf16Bytes(joined, true);
    case teUtf16BE:
        return (withBom ? QByteArrayLiteral("\xFE\xFF") : QByteArray()) + Utf16Bytes(joined, false);
    default:
        return Utf8ToAnsi(joined); // the legacy code page has no byte-order mark
    }
}

QByteArray TTextFileCodec::Encode(const QString &text, int encoding, bool withBom, int lineFormat)
{
    return Encode(text.toUtf8(), encoding, withBom, lineFormat);
}

QString TTextFileCodec::DecodeByBom(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return TAnsiCodec::ToUnicode(bytes);
}

QByteArray TTextFileCodec::RemoteBytes(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    NormalizeLineBreaks(utf8);
    return Utf8ToAnsi(utf8);
}

bool TTextFileCodec::IsWellFormedUtf8(const char *data, qsizetype size, bool *hasLineSeparator)
{
    return IsValidUtf8(data, size, hasLineSeparator);
}
bool TTextFileCodec::IsAscii(const char *data, qsizetype size) { return AsciiOnly(data, size); }
bool TTextFileCodec::AnsiKeepsAscii() { return AnsiKeepsAsciiOnce(); }
