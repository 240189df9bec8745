#pragma once

#include "text/TTextFileCodec.h"
#include "base/TResult.h"

#include <QFile>

#include <functional>

// Reads a document file in two passes over one open file, so that a large file never has to
// sit in memory beside the editor's copy of it: Open() examines the whole file (encoding,
// validity, line breaks) without keeping it, and ReadTo() then hands the normalized UTF-8 text
// (LF breaks) to a sink in pieces. Files that cannot be streamed (UTF-16, legacy text, text in a
// system code page other than UTF-8 beyond ASCII) are decoded whole in Open() and handed over in
// one piece. Gives the same text and the same format as TTextFileCodec::Decode.
class TTextFileReader
{
public:
    using TSink = std::function<void(const char *data, qsizetype size)>;

    explicit TTextFileReader(qsizetype chunkSize = 4 << 20);

    // Fails with "Cannot open file ..." or "Cannot read file ..."; nothing reached a sink then.
    TResult<void> Open(const QString &fileName);
    // The text in order; fails with "Cannot read file ..." (the sink may have had a part).
    TResult<void> ReadTo(const TSink &sink);

    // Complete (LineBreaks included) once ReadTo() has finished.
    const TTextFormat &Format() const { return m_format; }
    int Encoding() const { return m_format.Encoding; }
    bool WithBom() const { return m_format.WithBom; }
    int LineFormat() const { return m_format.LineFormat; }
    // An upper bound of the text's size in bytes, to reserve room before ReadTo().
    qsizetype SizeHint() const;

private:
    TFailure Fail(const QString &what);
    bool ScanStreamable();

    qsizetype m_chunkSize;
    QFile m_file;
    TTextFormat m_format;
    int m_bomLength = 0;
    bool m_streamable = false;
    bool m_normalize = false;    // the text holds CR or U+2028
    bool m_recordBreaks = false; // the breaks are mixed: ReadTo notes each one
    qsizetype m_sizeHint = 0;
    QByteArray m_decoded; // the whole text when not streamable
};
