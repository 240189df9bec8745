#include "text/TTextFileReader.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes at the end of data that may be the start of a UTF-8 sequence cut by the chunk end.
qsizetype IncompleteTail(const char *data, qsizetype n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char c = p[n - back];
        if (IsContinuation(c))
            continue;
        if (c < 0xC0)
            return 0;
        const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return back < need ? back : 0;
    }
    return 0;
}

} // namespace

TTextFileReader::TTextFileReader(qsizetype chunkSize) : m_chunkSize(qMax<qsizetype>(chunkSize, 1)) {}

TFailure TTextFileReader::Fail(const QString &what)
{
    TFailure failure(QStringLiteral("%1 \"%2\". %3").arg(what, m_file.fileName(), m_file.errorString()));
    m_file.close();
    return failure;
}

qsizetype TTextFileReader::SizeHint() const { return m_sizeHint; }

TResult<void> TTextFileReader::Open(const QString &fileName)
{
    m_file.close();
    m_file.setFileName(fileName);
    m_decoded.clear();
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Fail(QStringLiteral("Cannot open file"));
    const QByteArray head = m_file.read(TTextFileCodec::cDetectionWindow);
    if (m_file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("Cannot read file"));
    const TDetectedEncoding detected = TTextFileCodec::DetectEncoding(head);
    m_format = TTextFormat();
    m_format.Encoding = detected.Encoding;
    m_format.WithBom = detected.WithBom;
    m_format.CodePage = TCodePage::System();
    m_bomLength = detected.BomLength;

    m_streamable = false;
    if (m_format.Encoding == teUtf8 || m_format.Encoding == teAnsi) {
        if (!m_file.seek(0))
            return Fail(QStringLiteral("Cannot read file"));
        m_streamable = ScanStreamable();
        if (m_file.error() != QFileDevice::NoError)
            return Fail(QStringLiteral("Cannot read file"));
    }
    if (m_streamable) {
        m_sizeHint = m_file.size() - m_bomLength;
        return {};
    }

    // Decoded whole: the same rules as for any other caller.
    if (!m_file.seek(0))
        return Fail(QStringLiteral("Cannot read file"));
    QByteArray bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("Cannot read file"));
    TDecodedText text = TTextFileCodec::Decode(std::move(bytes));
    m_decoded = std::move(text.Utf8);
    m_format = std::move(static_cast<TTextFormat &>(text));
    m_sizeHint = m_decoded.size();
    m_file.close();
    return {};
}

// Streamable when the bytes after the mark are well-formed UTF-8 (UTF-8 files, and ANSI files
// when the system code page is UTF-8) or plain ASCII in an ASCII-compatible system code page;
// also finds the line-break format.
bool TTextFileReader::ScanStreamable()
{
    const bool utf8 = m_format.Encoding == teUtf8 || m_format.CodePage.IsUtf8();
    if (!utf8 && !m_format.CodePage.KeepsAscii())
        return false;
    if (!m_file.seek(m_bomLength))
        return false;
    TLineBreakScan breaks;
    // One buffer for the whole file; up to 3 bytes of a sequence cut by the chunk end move
    // to its front.
    QByteArray buffer(m_chunkSize + 4, Qt::Uninitialized);
    char *p = buffer.data();
    qsizetype carry = 0;
    for (;;) {
        const qint64 got = m_file.read(p + carry, m_chunkSize);
        if (got < 0)
            return false;
        const bool last = got == 0 || m_file.atEnd();
        const qsizetype n = carry + qsizetype(got);
        const qsizetype tail = (last || !utf8) ? 0 : IncompleteTail(p, n);
        const qsizetype m = n - tail;
        if (utf8 ? !TTextFileCodec::IsWellFormedUtf8(p, m) : !TTextFileCodec::IsAscii(p, m))
            return false;
        breaks.Feed(p, m);
        std::memmove(p, p + m, tail);
        carry = tail;
        if (last)
            break;
    }
    breaks.Finish();
    m_format.LineFormat = breaks.Format();
    m_normalize = breaks.HasCrOrLs();
    m_recordBreaks = breaks.Mixed();
    return true;
}

TResult<void> TTextFileReader::ReadTo(const TSink &sink)
{
    if (!m_streamable) {
        sink(m_decoded.constData(), m_decoded.size());
        m_decoded.clear();
        return {};
    }
    if (!m_file.seek(m_bomLength))
        return Fail(QStringLiteral("Cannot read file"));
    TLineBreakScan breaks(true);
    QByteArray buffer(m_chunkSize + 4, Qt::Uninitialized);
    char *p = buffer.data();
    qsizetype carry = 0;
    for (;;) {
        const qint64 got = m_file.read(p + carry, m_chunkSize);
        if (got < 0)
            return Fail(QStringLiteral("Cannot read file"));
        const bool last = got == 0 || m_file.atEnd();
        qsizetype n = carry + qsizetype(got);
        carry = 0;
        if (m_normalize) {
            if (!last) {
                // A CR that may start CR LF, or a cut U+2028, waits for the next piece.
                if (n >= 1 && p[n - 1] == '\r')
                    carry = 1;
                else if (n >= 2 && p[n - 2] == '\xE2' && p[n - 1] == '\x80')
                    carry = 2;
                else if (n >= 1 && p[n - 1] == '\xE2')
                    carry = 1;
            }
            if (m_recordBreaks)
                breaks.Feed(p, n - carry);
            const qsizetype m = TTextFileCodec::NormalizeLineBreaks(p, n - carry);
            if (m > 0)
                sink(p, m);
            std::memmove(p, p + n - carry, carry);
        } else if (n > 0) {
            sink(p, n);
        }
        if (last)
            break;
    }
    if (m_recordBreaks) {
        breaks.Finish();
        m_format.LineBreaks = breaks.Kinds();
    }
    m_file.close();
    return {};
}
