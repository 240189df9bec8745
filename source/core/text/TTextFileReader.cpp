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

bool TTextFileReader::Fail(const QString &what)
{
    m_errorText = QStringLiteral("%1 \"%2\". %3").arg(what, m_file.fileName(), m_file.errorString());
    m_file.close();
    return false;
}

qsizetype TTextFileReader::SizeHint() const { return m_sizeHint; }

bool TTextFileReader::Open(const QString &fileName)
{
    m_file.close();
    m_file.setFileName(fileName);
    m_decoded.clear();
    if (!m_file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot open file"));
    const QByteArray head = m_file.read(TTextFileCodec::cDetectionWindow);
    if (m_file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("Cannot read file"));
    const TDetectedEncoding detected = TTextFileCodec::DetectEncoding(head);
    m_encoding = detected.Encoding;
    m_withBom = detected.WithBom;
    m_bomLength = detected.BomLength;

    m_streamable = false;
    if (m_encoding == teUtf8 || m_encoding == teAnsi) {
        if (!m_file.seek(0))
            return Fail(QStringLiteral("Cannot read file"));
        m_streamable = ScanStreamable();
        if (m_file.error() != QFileDevice::NoError)
            return Fail(QStringLiteral("Cannot read file"));
    }
    if (m_streamable) {
        m_sizeHint = m_file.size() - m_bomLength;
        return true;
    }

    // Decoded whole: the same rules as for any other caller.
    if (!m_file.seek(0))
        return Fail(QStringLiteral("Cannot read file"));
    QByteArray bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("Cannot read file"));
    TDecodedText text = TTextFileCodec::Decode(std::move(bytes));
    m_encoding = text.Encoding;
    m_withBom = text.WithBom;
    m_lineFormat = text.LineFormat;
    m_decoded = std::move(text.Utf8);
    m_sizeHint = m_decoded.size();
    m_file.close();
    return true;
}

// Streamable when the bytes after the mark are well-formed UTF-8 (UTF-8 files) or plain ASCII
// in an ASCII-compatible code page (legacy files); also finds the line-break format.
bool TTextFileReader::ScanStreamable()
{
    if (m_encoding == teAnsi && !TTextFileCodec::AnsiKeepsAscii())
        return false;
    bool hasCr = false, hasLf = false, hasLs = false;
    QByteArray carry;
    m_file.seek(m_bomLength);
    for (;;) {
        QByteArray chunk = m_file.read(m_chunkSize);
        if (m_file.error() != QFileDevice::NoError)
            return false;
        if (chunk.isEmpty())
            break;
        if (!carry.isEmpty())
            chunk.prepend(carry);
        carry.clear();
        const char *p = chunk.constData();
        qsizetype n = chunk.size();
        if (m_encoding == teUtf8) {
            const qsizetype tail = m_file.atEnd() ? 0 : IncompleteTail(p, n);
            carry = chunk.right(tail);
            n -= tail;
            if (!TTextFileCodec::IsWellFormedUtf8(p, n))
                return false;
        } else if (!TTextFileCodec::IsAscii(p, n)) {
            return false;
        }
        hasCr = hasCr || std::memchr(p, '\r', n);
        hasLf = hasLf || std::memchr(p, '\n', n);
        if (!hasLs && m_encoding == teUtf8)
            hasLs = QByteArrayView(p, n).contains(QByteArrayView("\xE2\x80\xA8"));
        if (m_file.atEnd())
            break;
    }
    if (!carry.isEmpty())
        return false; // the file ends inside a sequence
    m_lineFormat = hasLs ? lfUnicode : (hasCr && !hasLf) ? lfMac : (hasLf && !hasCr) ? lfUnix : lfWindows;
    return true;
}

bool TTextFileReader::ReadTo(const TSink &sink)
{
    if (!m_streamable) {
        sink(m_decoded.constData(), m_decoded.size());
        m_decoded.clear();
        return true;
    }
    if (!m_file.seek(m_bomLength))
        return Fail(QStringLiteral("Cannot read file"));
    QByteArray carry;
    for (;;) {
        QByteArray chunk = m_file.read(m_chunkSize);
        if (m_file.error() != QFileDevice::NoError)
            return Fail(QStringLiteral("Cannot read file"));
        const bool last = chunk.isEmpty() || m_file.atEnd();
        if (!carry.isEmpty())
            chunk.prepend(carry);
        carry.clear();
        if (!last) {
            // A CR that may start CR LF, or a cut U+2028, waits for the next piece.
            qsizetype keep = 0;
            const qsizetype n = chunk.size();
            if (n >= 1 && chunk.at(n - 1) == '\r')
                keep = 1;
            else if (n >= 2 && chunk.at(n - 2) == '\xE2' && chunk.at(n - 1) == '\x80')
                keep = 2;
            else if (n >= 1 && chunk.at(n - 1) == '\xE2')
                keep = 1;
            carry = chunk.right(keep);
            chunk.chop(keep);
        }
        TTextFileCodec::NormalizeLineBreaks(chunk);
        if (!chunk.isEmpty())
            sink(chunk.constData(), chunk.size());
        if (last)
            break;
    }
    m_file.close();
    return true;
}
