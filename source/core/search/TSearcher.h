#pragma once

// Unit tvSearchEngine.

#include "base/TResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TSearchOption : unsigned {
    soCaseSensitive = 1, // without it ASCII letters are folded to small letters (only ASCII)
    soWholeWord = 2,     // a match may not touch a letter on either side
    soRegEx = 4,         // the small pattern language; otherwise every pattern byte is literal
};
using TSearchOptions = unsigned;

// Line-oriented matcher behind find in files. A run: set BufSize, Options and OnFound, call
// SetPattern once; then SetFileName and Execute for every file.
//
// The engine works on bytes: a pattern given as text is matched as its UTF-8 bytes, columns are
// byte columns. Lines end at LF, CR LF or a lone CR; a NUL byte ends the line and the rest of
// its chunk is skipped. A file is read whole and scanned in chunks of BufSize - 1 bytes cut after
// a line feed; a full chunk without any line feed is taken for a binary file.
//
// Failures are values: the functions that can fail return a TResult with the reason.
class TSearcher
{
public:
    // Line: the line without its terminator, ASCII capitals folded to small letters unless
    // soCaseSensitive; it is only valid during the call. SPos and EPos: 1-based first and last
    // column of the match (EPos is Line's length + 1 when the match accepted the end of the line).
    using FoundHandler = std::function<void(TSearcher &Sender, int LineNo, QByteArrayView Line, int SPos, int EPos)>;

    TSearcher();
    ~TSearcher();
    TSearcher(const TSearcher &) = delete;
    TSearcher &operator=(const TSearcher &) = delete;

    // Ignored once the first chunk has been read.
    void SetBufSize(int size);
    int BufSize() const { return m_bufSize; }

    void SetOptions(TSearchOptions options) { m_options = options; } // before SetPattern
    TSearchOptions Options() const { return m_options; }
    void SetOnFound(FoundHandler handler) { m_onFound = std::move(handler); }

    TResult<void> SetPattern(const QByteArray &pattern);
    TResult<void> SetPattern(const QString &pattern); // its UTF-8 bytes; the length limit counts characters
    // The byte code of the compiled pattern up to and including the end code and its zero byte.
    QByteArray CompiledPattern() const;

    // Loads the file whole and resets the reading position and the line count.
    TResult<void> SetFileName(const QString &name);
    QString FileName() const { return m_fileName; }
    // Takes content as the text of name instead of reading a file (an editor's unsaved text);
    // the reading state is reset as by SetFileName.
    void SetText(const QString &name, QByteArrayView content);

    // Searches the loaded file from the reading position to its end.
    TResult<void> Execute();

    int LineNo() const { return m_lineNo; }
    // During OnFound: the matched line as it stands in the file, never folded, so that results
    // can show the user's own text; the columns are the same as in Line.
    QByteArrayView RawLine() const { return m_rawLine; }
    // The last Execute stopped at a chunk without a line feed.
    bool BinaryFile() const { return m_binary; }

    // The letter test used by the letter class and the whole-word rule: ASCII letters and the
    // letters of the legacy 8-bit code page (windows-1252) for bytes from 0x80.
    static bool IsLetter(unsigned char c);

    static constexpr int CompiledSize = 512;
    static constexpr int MaxPatternLength = 500;

private:
    enum class Outcome { Fail, Match, GiveUpLine };

    TResult<void> setPattern(const QByteArray &pattern, bool checkLength);
    TResult<void> compile(const QByteArray &pattern, bool checkLength);
    bool put(unsigned char byte);

    void scanChunk(const unsigned char *begin, const unsigned char *end);
    bool fastChunkAllowed(const unsigned char *begin, const unsigned char *end) const;
    void scanChunkLiteral(const unsigned char *begin, const unsigned char *end);
    void matchLine(const unsigned char *text, size_t length);
    Outcome tryAt(const unsigned char *line, size_t length, size_t start, size_t &end) const;
    void report(QByteArrayView line, size_t start, size_t end);

    int m_bufSize = 2048;
    bool m_chunkAllocated = false;
    TSearchOptions m_options = 0;
    FoundHandler m_onFound;

    std::vector<unsigned char> m_compiled; // CompiledSize bytes
    int m_compiledLength = 0;              // bytes written, the end code and its zero included
    QByteArray m_literal;                  // the pattern when it is all literal elements, else empty
    bool m_literalFastPath = false;

    QString m_fileName;
    std::unique_ptr<unsigned char[]> m_content; // the loaded file, kept and reused between files
    size_t m_contentCapacity = 0;
    size_t m_contentSize = 0;
    size_t m_position = 0; // next unread byte of the content
    bool m_eof = false;
    int m_lineNo = 0;
    QByteArrayView m_rawLine;

    std::vector<unsigned char> m_line; // the assembled (folded) line, grown but never shrunk
    bool m_binary = false;
};
