#include "TSearcher.h"

#include "tvByteScan.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Byte codes of the compiled pattern. Every code is below 16, so that any byte of 16 or more
// inside an element is a character; set members run up to the next byte below 16.
enum Code : unsigned char {
    cLiteral = 1,
    cBlank = 2,
    cEndOfLine = 3,
    cAnyChar = 4,
    cSet = 5,
    cNotSet = 6,
    cLetter = 10,
    cDigit = 11,
    cLetterOrDigit = 12,
    cLowChar = 13,
    cRange = 14,
    cEnd = 15,
};

// Letters of windows-1252 from 0x80 on: f with hook, S/Z caron, OE, Y diaeresis, the ordinal
// indicators, micro, and the Latin-1 letters except the multiplication and division signs.
struct LetterTable
{
    bool t[256] = {};
    constexpr LetterTable()
    {
        for (int c = 'A'; c <= 'Z'; ++c)
            t[c] = t[c + 32] = true;
        for (int c : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA})
            t[c] = true;
        for (int c = 0xC0; c <= 0xFF; ++c)
            t[c] = c != 0xD7 && c != 0xF7;
    }
};
constexpr LetterTable kLetters;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

bool TSearcher::IsLetter(unsigned char c) { return kLetters.t[c]; }

TSearcher::TSearcher() : m_compiled(CompiledSize, 0)
{
    m_compiled[0] = cEnd;
    m_compiledLength = 2;
}

TSearcher::~TSearcher() = default;

void TSearcher::SetBufSize(int size)
{
    if (!m_chunkAllocated)
        m_bufSize = std::max(size, 1);
}

QByteArray TSearcher::CompiledPattern() const
{
    return QByteArray(reinterpret_cast<const char *>(m_compiled.data()), m_compiledLength);
}

bool TSearcher::put(unsigned char byte)
{
    if (m_compiledLength >= CompiledSize)
        return false;
    m_compiled[size_t(m_compiledLength++)] = (m_options & soCaseSensitive) ? byte : ByteScan::FoldTable[byte];
    return true;
}

TResult<void> TSearcher::SetPattern(const QString &pattern)
{
    if (pattern.size() > MaxPatternLength) {
        compile(QByteArray(), false); // an earlier pattern must not survive a failed one
        return TFailure(QStringLiteral("Pattern Too Long. (> 500 characters)"));
    }
    // The limit counts characters here; a long UTF-8 text still fails with the overrun.
    return setPattern(pattern.toUtf8(), false);
}

TResult<void> TSearcher::SetPattern(const QByteArray &pattern)
{
    return setPattern(pattern, true);
}

TResult<void> TSearcher::setPattern(const QByteArray &pattern, bool checkLength)
{
    TResult<void> compiled = compile(pattern, checkLength);
    const bool ok = compiled.ok();
    if (!ok) { // a failed pattern matches nothing
        m_compiled[0] = cEnd;
        m_compiled[1] = 0;
        m_compiledLength = 2;
    }
    m_literal.clear();
    m_literalFastPath = false;
    if (ok) {
        // All-literal patterns go through the vectorised search, unless they hold a byte that
        // can end a line there (a literal NUL matches the end of a line).
        QByteArray literal;
        bool allLiteral = true;
        for (int i = 0; m_compiled[size_t(i)] != cEnd; i += 2) {
            if (m_compiled[size_t(i)] != cLiteral) {
                allLiteral = false;
                break;
            }
            literal.append(char(m_compiled[size_t(i) + 1]));
        }
        if (allLiteral && !literal.isEmpty() && !literal.contains('\0') && !literal.contains('\n')
            && !literal.contains('\r')) {
            m_literal = literal;
            m_literalFastPath = true;
        }
    }
    return compiled;
}

TResult<void> TSearcher::compile(const QByteArray &pattern, bool checkLength)
{
    m_compiledLength = 0;
    const auto *pat = reinterpret_cast<const unsigned char *>(pattern.constData());
    const int n = int(pattern.size());
    const QString overrun = QStringLiteral("Buffer overrun!");
    if (checkLength && n > MaxPatternLength)
        return TFailure(QStringLiteral("Pattern Too Long. (> 500 characters)"));

    const bool regex = m_options & soRegEx;
    int i = 0;
    while (i < n) {
        const unsigned char c = pat[i];
        if (!regex) {
            if (!put(cLiteral) || !put(c))
                return TFailure(overrun);
            ++i;
            continue;
        }
        bool ok = true;
        switch (c) {
        case '$': ok = put(cEndOfLine); ++i; break;
        case '.': ok = put(cAnyChar); ++i; break;
        case '^': ok = put(cBlank); ++i; break;
        case '\\':
            if (i + 1 >= n)
                return TFailure(QStringLiteral("Escape character (\"\\\") without a following character does not make sense"));
            ok = put(cLiteral) && put(pat[i + 1]);
            i += 2;
            break;
        case ':': {
            if (i + 1 >= n) {
                ok = put(cLiteral) && put(':');
                ++i;
                break;
            }
            unsigned char code = 0;
            switch (ByteScan::FoldTable[pat[i + 1]]) {
            case 'a': code = cLetter; break;
            case 'd': code = cDigit; break;
            case 'n': code = cLetterOrDigit; break;
            case ' ': code = cLowChar; break;
            default:
                return TFailure(QStringLiteral("Character immediately following: at %1 is not a valid search criteria").arg(i + 1));
            }
            ok = put(code);
            i += 2;
            break;
        }
        case '[': {
            const int classPos = i + 1;
            ++i;
            // A leading "^" negates the set and stays a member of it.
            ok = put(i < n && pat[i] == '^' ? cNotSet : cSet);
            const int first = i;
            bool closed = false;
            while (ok && i < n) {
                const unsigned char ch = pat[i];
                if (ch == ']') {
                    closed = true;
                    ++i;
                    break;
                }
                if (ch == '-' && i != first && i + 1 < n && pat[i + 1] != ']') {
                    // The set code (or the previous member) and the low bound are taken back.
                    m_compiledLength = std::max(0, m_compiledLength - 2);
                    ok = put(cRange) && put(pat[i - 1]) && put(pat[i + 1]);
                    i += 2;
                    continue;
                }
                ok = put(ch);
                ++i;
            }
            if (ok && !closed)
                return TFailure(QStringLiteral("Class at %1 did not terminate properly").arg(classPos));
            break;
        }
        default: ok = put(cLiteral) && put(c); ++i; break;
        }
        if (!ok)
            return TFailure(overrun);
    }
    if (!put(cEnd) || !put(0))
        return TFailure(overrun);
    return {};
}

TResult<void> TSearcher::SetFileName(const QString &name)
{
    m_fileName = name;
    if (name.isEmpty())
        return {};
    m_position = 0;
    m_contentSize = 0;
    m_lineNo = 0;
    m_eof = false;

    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    auto ioError = [&] {
        return TFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (fd < 0)
        return ioError();
    struct stat st {};
    size_t expected = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        expected = size_t(st.st_size);
    for (;;) {
        if (m_contentSize == m_contentCapacity) {
            const size_t grown = std::max({expected + 1, m_contentCapacity * 2, size_t(64 * 1024)});
            auto bigger = std::make_unique_for_overwrite<unsigned char[]>(grown);
            if (m_contentSize)
                std::memcpy(bigger.get(), m_content.get(), m_contentSize);
            m_content = std::move(bigger);
            m_contentCapacity = grown;
        }
        const ssize_t got = ::read(fd, m_content.get() + m_contentSize, m_contentCapacity - m_contentSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            TFailure failure = ioError();
            ::close(fd);
            m_contentSize = 0;
            return failure;
        }
        if (got == 0)
            break;
        m_contentSize += size_t(got);
        if (expected && m_contentSize == expected)
            break; // the size fstat promised: spare the extra read that would only see the end
    }
    ::close(fd);
    return {};
}

void TSearcher::SetText(const QString &name, QByteArrayView content)
{
    m_fileName = name;
    m_position = 0;
    m_lineNo = 0;
    m_eof = false;
    const size_t size = size_t(content.size());
    if (size > m_contentCapacity) {
        m_content = std::make_unique_for_overwrite<unsigned char[]>(size);
        m_contentCapacity = size;
    }
    if (size)
        std::memcpy(m_content.get(), content.data(), size);
    m_contentSize = size;
}

// Form files are searched as the bytes they hold; there is no resource conversion here.
TResult<void> TSearcher::Execute()
{
    m_binary = false;
    if (m_fileName.isEmpty())
        return {};
    m_chunkAllocated = true;
    const size_t chunkSize = size_t(m_bufSize - 1);
    const unsigned char *content = m_content.get();
    while (!m_eof) {
        const size_t n = std::min(chunkSize, m_contentSize - m_position);
        if (n == 0) {
            m_eof = true;
            break;
        }
        const unsigned char *begin = content + m_position;
        const unsigned char *end = begin + n;
        if (n == chunkSize) {
            // A full chunk ends after its last line feed; the rest is read again with the next one.
            const void *lf = ::memrchr(begin, '\n', n);
            if (!lf) {
                m_binary = true;
                return TFailure(QStringLiteral("Unable to search in binary files"));
            }
            end = static_cast<const unsigned char *>(lf) + 1;
        }
        m_position = size_t(end - content);
        scanChunk(begin, end);
    }
    return {};
}

bool TSearcher::fastChunkAllowed(const unsigned char *begin, const unsigned char *end) const
{
    // The literal scan sees lines ended by LF only, so every CR must be the first half of a CR LF
    // (which it then drops from the line) and there may be no NUL, which ends a chunk early.
    const unsigned char *p = begin;
    while ((p = ByteScan::FindAny(p, end, '\r', '\0'))) {
        if (*p == '\0' || p + 1 >= end || p[1] != '\n')
            return false;
        p += 2;
    }
    return true;
}

void TSearcher::scanChunk(const unsigned char *begin, const unsigned char *end)
{
    if (m_literalFastPath && fastChunkAllowed(begin, end)) {
        scanChunkLiteral(begin, end);
        return;
    }
    const unsigned char *p = begin;
    while (p < end) {
        const unsigned char *t = ByteScan::FindAny(p, end, '\n', '\r', '\0');
        if (!t) { // the last line of the file, without a terminator
            ++m_lineNo;
            matchLine(p, size_t(end - p));
            break;
        }
        if (*t == '\0') {
            // The line ends there and the rest of the chunk is skipped without being counted;
            // the text before the NUL is still reported under its own line number.
            ++m_lineNo;
            matchLine(p, size_t(t - p));
            --m_lineNo;
            break;
        }
        ++m_lineNo;
        matchLine(p, size_t(t - p));
        if (*t == '\r' && t + 1 < end && t[1] == '\n')
            ++t;
        p = t + 1;
    }
}

void TSearcher::scanChunkLiteral(const unsigned char *begin, const unsigned char *end)
{
    const auto *pattern = reinterpret_cast<const unsigned char *>(m_literal.constData());
    const size_t m = size_t(m_literal.size());
    const bool caseless = !(m_options & soCaseSensitive);
    const bool wholeWord = m_options & soWholeWord;

    int lines = m_lineNo;              // lines ended before `counted`
    const unsigned char *counted = begin;
    const unsigned char *lineStart = begin;
    const unsigned char *lineTerm = begin; // the LF (or chunk end) of the line holding `counted`
    const unsigned char *lineEnd = begin;  // lineTerm without a CR before it
    const unsigned char *foldedLine = nullptr;

    const unsigned char *p = begin;
    while (const unsigned char *c = ByteScan::FindLiteral(p, end, pattern, m, caseless)) {
        if (c >= lineTerm) {
            const size_t n = ByteScan::Count(counted, c, '\n');
            if (n) {
                lines += int(n);
                lineStart = static_cast<const unsigned char *>(::memrchr(counted, '\n', size_t(c - counted))) + 1;
            }
            counted = c;
            const void *lf = std::memchr(c, '\n', size_t(end - c));
            lineTerm = lf ? static_cast<const unsigned char *>(lf) : end;
            lineEnd = lineTerm;
            if (lineEnd > lineStart && lineEnd[-1] == '\r')
                --lineEnd;
        }
        p = c + 1; // overlapping matches are all reported
        if (wholeWord && ((c > lineStart && IsLetter(c[-1])) || (c + m < lineEnd && IsLetter(c[m]))))
            continue;
        if (!m_onFound)
            continue;
        QByteArrayView line(lineStart, lineEnd - lineStart);
        if (caseless) {
            if (foldedLine != lineStart) {
                m_line.resize(size_t(lineEnd - lineStart));
                for (size_t i = 0; i < m_line.size(); ++i)
                    m_line[i] = ByteScan::FoldTable[lineStart[i]];
                foldedLine = lineStart;
            }
            line = QByteArrayView(m_line.data(), qsizetype(m_line.size()));
        }
        const int sPos = int(c - lineStart) + 1;
        m_rawLine = QByteArrayView(lineStart, lineEnd - lineStart);
        m_onFound(*this, lines + 1, line, sPos, sPos + int(m) - 1);
    }
    m_lineNo = lines + int(ByteScan::Count(counted, end, '\n'));
    if (end > begin && end[-1] != '\n')
        ++m_lineNo; // the file's last line, without a terminator
}

void TSearcher::matchLine(const unsigned char *text, size_t length)
{
    if (length == 0 || m_compiled[0] == cEnd)
        return;
    // The line plus the end-of-line character (0) and one more position past it.
    m_line.resize(length + 2);
    if (m_options & soCaseSensitive) {
        std::memcpy(m_line.data(), text, length);
    } else {
        for (size_t i = 0; i < length; ++i)
            m_line[i] = ByteScan::FoldTable[text[i]];
    }
    m_line[length] = 0;
    m_line[length + 1] = 0;
    const unsigned char *line = m_line.data();
    const bool firstIsLiteral = m_compiled[0] == cLiteral;

    for (size_t s = 0; s < length; ++s) {
        if (firstIsLiteral) {
            const void *hit = std::memchr(line + s, m_compiled[1], length - s);
            if (!hit)
                return;
            s = size_t(static_cast<const unsigned char *>(hit) - line);
        }
        size_t p = 0;
        const Outcome outcome = tryAt(line, length, s, p);
        if (outcome == Outcome::GiveUpLine)
            return;
        if (outcome != Outcome::Match)
            continue;
        if ((m_options & soWholeWord) && ((s >= 1 && IsLetter(line[s - 1])) || (p <= length && IsLetter(line[p]))))
            continue;
        if (m_onFound) {
            m_rawLine = QByteArrayView(text, qsizetype(length));
            m_onFound(*this, m_lineNo, QByteArrayView(line, qsizetype(length)), int(s) + 1, int(p));
        }
    }
}

TSearcher::Outcome TSearcher::tryAt(const unsigned char *line, size_t length, size_t start, size_t &end) const
{
    const unsigned char *code = m_compiled.data();
    size_t p = start;
    size_t i = 0;
    for (;;) {
        const unsigned char op = code[i];
        if (op == cEnd) {
            end = p;
            return Outcome::Match;
        }
        if (p > length) // only the end of the line (at `length`) may be examined
            return Outcome::Fail;
        const unsigned char c = line[p];
        bool accepted = false;
        switch (op) {
        case cLiteral: accepted = c == code[i + 1]; i += 2; break;
        case cBlank:
            if (c != ' ' && c != '\t')
                return Outcome::GiveUpLine;
            accepted = true;
            ++i;
            break;
        case cEndOfLine: accepted = c == 0 || c == '\r' || c == '\n'; ++i; break;
        case cAnyChar: accepted = c != 0 && c != '\r' && c != '\n'; ++i; break;
        case cSet:
        case cNotSet: {
            bool member = false;
            for (++i; code[i] >= 16; ++i)
                member = member || code[i] == c;
            accepted = member == (op == cSet);
            break;
        }
        case cLetter: accepted = IsLetter(c); ++i; break;
        case cDigit: accepted = isDigit(c); ++i; break;
        case cLetterOrDigit: accepted = IsLetter(c) || isDigit(c); ++i; break;
        case cLowChar: accepted = c <= 0x40 && c != 0x20; ++i; break;
        case cRange: accepted = c >= code[i + 1] && c <= code[i + 2]; i += 3; break;
        default: return Outcome::Fail; // bytes the compiler never writes as codes
        }
        if (!accepted)
            return Outcome::Fail;
        ++p;
    }
}
