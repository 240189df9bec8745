/*
 * Finds the embedded sections of a page line by line and classifies the CSS inside them.
 * ScanSchemeLine alternates between looking for the earliest start marker outside a section and
 * the matching end marker inside one. For the two CSS schemes it hands the text between the
 * markers to CssTokenizer, whose integer state (mode, open comment, nesting flag, block depth)
 * travels in TSchemeLineState from one line to the next. The pack and unpack functions move that
 * state into and out of the packer's 32-bit per-line value.
 */
#include "editor/tvSchemeScanner.h"

#include <QRegularExpression>

namespace {

// Tokenizer state bits.
enum : int {
    // Bits 0-1 hold the mode, bit 2 an open comment, bit 3 the nesting flag and bits 4-6 the
    // depth, so every state stays below 128 and fits the 8 bits kept per line. Example: depth 2 in
    // value mode is 0x20 | 2 = 0x22.
    cModeMask = 0x3,
    cModeSelector = 0,
    cModeProperty = 1,
    cModeValue = 2,
    cModeAtRule = 3,
    cInComment = 0x4,
    cNestsRules = 0x8, // the at-rule being read holds rules (@media ...), not declarations
    cDepthShift = 4,
    cDepthMask = 0x70,
    cMaxDepth = 7,
};

int mode(int s) { return s & cModeMask; }
int withMode(int s, int m) { return (s & ~cModeMask) | m; }
int depth(int s) { return (s & cDepthMask) >> cDepthShift; }
// The depth is clamped to 0..7: a stray "}" at depth 0 stays at 0, and an eighth nested "{" stays
// at 7.
int withDepth(int s, int d) { return (s & ~cDepthMask) | (qBound(0, d, int(cMaxDepth)) << cDepthShift); }

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

class CssTokenizer
{
public:
    CssTokenizer(const QString &line, QVector<TSchemeSpan> *spans) : m_line(line), m_spans(spans) {}

    // Classifies [from, to) of the line and returns the state at `to`; spans are appended in
    // position order, and blanks and control characters get none.
    int Run(int from, int to, int state)
    {
        int i = from;
        while (i < to) {
            if (state & cInComment) {
                const int close = int(m_line.indexOf(QStringLiteral("*/"), i));
                const int end = (close < 0 || close + 2 > to) ? to : close + 2;
                addSpan(i, end, ctComment);
                if (close >= 0 && close + 2 <= to)
                    state &= ~cInComment;
                i = end;
                continue;
            }
            const QChar c = m_line.at(i);
            if (c.unicode() <= 32) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('/') && i + 1 < to && m_line.at(i + 1) == QLatin1Char('*')) {
                state |= cInComment;
                addSpan(i, i + 2, ctComment);
                i += 2;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                int end = i + 1;
                // A backslash skips the next character, so an escaped quote does not end the
                // string; a string without its closing quote ends at `to` and does not carry into
                // the next line.
                while (end < to && m_line.at(end) != c)
                    end += m_line.at(end) == QLatin1Char('\\') ? 2 : 1;
                end = qMin(end + 1, to);
                addSpan(i, end, c == QLatin1Char('"') ? ctDoubleString : ctSingleString);
                i = end;
                continue;
            }
            if (c == QLatin1Char('{')) {
                addSpan(i, i + 1, ctOperator);
                // "@media screen {" opens a block of rules, so selector mode follows; "@font-face
                // {" or an ordinary rule opens declarations, so property mode follows.
                const bool nests = mode(state) == cModeAtRule && (state & cNestsRules);
                state = withDepth(state, depth(state) + 1) & ~cNestsRules;
                state = withMode(state, nests ? cModeSelector : cModeProperty);
                ++i;
                continue;
            }
            if (c == QLatin1Char('}')) {
                addSpan(i, i + 1, ctOperator);
                // Closing any block returns to selector mode, both inside an at-rule's block and
                // at top level.
                state = withMode(withDepth(state, depth(state) - 1), cModeSelector) & ~cNestsRules;
                ++i;
                continue;
            }
            switch (mode(state)) {
            case cModeSelector:
                i = selector(i, to, state);
                break;
            case cModeAtRule:
                // A semicolon ends an at-rule without a block, such as "@import url(a.css);".
                if (c == QLatin1Char(';')) {
                    addSpan(i, i + 1, ctOperator);
                    state = withMode(state, cModeSelector) & ~cNestsRules;
                    ++i;
                } else {
                    i = word(i, to, ctValue);
                }
                break;
            case cModeProperty:
                if (isIdentChar(c)) {
                    const int end = identEnd(i, to);
                    addSpan(i, end, ctProperty);
                    i = end;
                } else {
                    // Only ":" switches to value mode; any other character that starts no
                    // identifier is coloured as an operator.
                    if (c == QLatin1Char(':'))
                        state = withMode(state, cModeValue);
                    addSpan(i, i + 1, ctOperator);
                    ++i;
                }
                break;
            case cModeValue:
                if (c == QLatin1Char(';')) {
                    addSpan(i, i + 1, ctOperator);
                    state = withMode(state, cModeProperty);
                    ++i;
                } else if (c == QLatin1Char('!')) {
                    // "!important" becomes one span: the "!" and the identifier after it.
                    const int end = identEnd(i + 1, to);
                    addSpan(i, end, ctImportant);
                    i = end;
                } else if (c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')')) {
                    addSpan(i, i + 1, ctOperator);
                    ++i;
                } else {
                    i = word(i, to, ctValue);
                }
                break;
            }
        }
        return state;
    }

private:
    int identEnd(int i, int to) const
    {
        while (i < to && isIdentChar(m_line.at(i)))
            ++i;
        return i;
    }

    // A run up to the next blank or punctuation that ends a value.
    int word(int i, int to, int token)
    {
        const int start = i;
        while (i < to) {
            const QChar c = m_line.at(i);
            if (c.unicode() <= 32 || QStringView(u";{}!\"'(),").contains(c))
                break;
            if (c == QLatin1Char('/') && i + 1 < to && m_line.at(i + 1) == QLatin1Char('*'))
                break;
            ++i;
        }
        // Taking at least one character keeps Run moving when it hands over a character that ends
        // words, such as "!" in at-rule mode.
        if (i == start)
            ++i;
        addSpan(start, i, token);
        return i;
    }

    int selector(int i, int to, int &state)
    {
        const QChar c = m_line.at(i);
        if (c == QLatin1Char('@')) {
            const int end = identEnd(i + 1, to);
            const QString name = m_line.mid(i + 1, end - i - 1).toLower();
            static const QStringList nesting = {QStringLiteral("media"), QStringLiteral("supports"),
                                                QStringLiteral("document"), QStringLiteral("-moz-document"),
                                                QStringLiteral("container"), QStringLiteral("layer")};
            state = withMode(state, cModeAtRule);
            if (nesting.contains(name))
                state |= cNestsRules;
            addSpan(i, end, ctAtRule);
            return end;
        }
        int token = ctSelector;
        int start = i;
        if (c == QLatin1Char('.'))
            token = ctClassSelector;
        else if (c == QLatin1Char('#'))
            token = ctIdSelector;
        else if (c == QLatin1Char(':'))
            token = ctPseudoClass;
        if (token != ctSelector) {
            ++i;
            // "::before" takes both colons into the pseudo-class span.
            if (token == ctPseudoClass && i < to && m_line.at(i) == QLatin1Char(':'))
                ++i;
        }
        const int end = identEnd(i, to);
        // A character that starts no identifier, such as ">", "*", "+" or ",", becomes a
        // one-character operator.
        if (end == i && token == ctSelector) {
            addSpan(start, start + 1, ctOperator);
            return start + 1;
        }
        addSpan(start, end, token);
        return end;
    }

    void addSpan(int start, int end, int token)
    {
        // Without a span list the tokenizer only advances the state; empty ranges are dropped.
        if (m_spans && end > start)
            m_spans->append({TSchemeSpan::Css, start, end - start, msNone, token});
    }

    const QString &m_line;
    QVector<TSchemeSpan> *m_spans;
};

constexpr int kSchemeCount = 5;

// Start markers, tried at every position outside a section; the first match in the line wins and
// on a tie the lower scheme.
const QRegularExpression &startMarker(int scheme)
{
    // The array index is the scheme number. "<?xml" matches the first and second patterns at the
    // same position, and the strict comparison keeps the first; the second also accepts a bare
    // "<?". The script and style patterns take the whole opening tag up to ">".
    static const QRegularExpression markers[kSchemeCount] = {
        QRegularExpression(QStringLiteral("<\\?(xml)"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<\\?(php){0,1}"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<(script)[^>]*>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("<(style)[^>]*>"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("style=\""), QRegularExpression::CaseInsensitiveOption),
    };
    return markers[scheme];
}

QLatin1StringView endMarker(int scheme)
{
    // The end search ignores case, so "</SCRIPT>" also closes; a style attribute ends at the next
    // double quote.
    static const QLatin1StringView ends[kSchemeCount] = {QLatin1StringView("?>"), QLatin1StringView("?>"),
                                                         QLatin1StringView("</script>"),
                                                         QLatin1StringView("</style>"), QLatin1StringView("\"")};
    return ends[scheme];
}

bool isCssScheme(int scheme) { return scheme == msCssStyle || scheme == msCssAttribute; }

} // namespace

int InitialCssState(int scheme)
{
    // A style attribute holds declarations only, so it starts in property mode.
    return scheme == msCssAttribute ? cModeProperty : cModeSelector;
}

// Example: "<style>p{color:red}</style>" gives a marker at 0 of length 7, CSS spans for "p", "{",
// "color", ":", "red" and "}", a marker at 19 of length 8, and returns the empty state.
TSchemeLineState ScanSchemeLine(const QString &line, const TSchemeLineState &start, QVector<TSchemeSpan> *spans)
{
    TSchemeLineState state = start;
    // A scheme out of range is replaced by the empty state rather than used as an index into the
    // marker tables.
    if (state.Scheme < msNone || state.Scheme >= kSchemeCount)
        state = TSchemeLineState{};
    CssTokenizer css(line, spans);
    int pos = 0;
    const int size = int(line.size());
    while (pos <= size) {
        if (state.Scheme != msNone) {
            const QLatin1StringView end = endMarker(state.Scheme);
            const int at = int(line.indexOf(end, pos, Qt::CaseInsensitive));
            const int contentEnd = at < 0 ? size : at;
            // Only the text before the end marker is tokenized; without an end marker the CSS
            // state is returned and continues on the next line.
            if (isCssScheme(state.Scheme))
                state.CssState = css.Run(pos, contentEnd, state.CssState);
            if (at < 0)
                break;
            if (spans)
                spans->append({TSchemeSpan::Marker, at, int(end.size()), state.Scheme, ctDefault});
            pos = at + int(end.size());
            // Leaving a section resets both scheme and CSS state, so the next section starts from
            // InitialCssState.
            state = TSchemeLineState{};
            continue;
        }
        int bestScheme = msNone;
        QRegularExpressionMatch best;
        for (int s = 0; s < kSchemeCount; ++s) {
            const QRegularExpressionMatch m = startMarker(s).match(line, pos);
            // A strictly earlier start wins; on a tie the lower scheme found first is kept.
            if (m.hasMatch() && (bestScheme == msNone || m.capturedStart() < best.capturedStart())) {
                bestScheme = s;
                best = m;
            }
        }
        if (bestScheme == msNone)
            break;
        if (spans)
            spans->append({TSchemeSpan::Marker, int(best.capturedStart()), int(best.capturedLength()), bestScheme,
                           ctDefault});
        pos = int(best.capturedEnd());
        state.Scheme = bestScheme;
        state.CssState = InitialCssState(bestScheme);
    }
    return state;
}

uint32_t PackSchemeLineState(const TRangePacker &packer, const TSchemeLineState &state)
{
    // Only the low 8 bits of the CSS state are stored; schemes other than the two CSS ones store 0
    // as inner range.
    return packer.Pack(state.Scheme, isCssScheme(state.Scheme) ? uint32_t(state.CssState & 0xFF) : 0u);
}

TSchemeLineState UnpackSchemeLineState(const TRangePacker &packer, uint32_t value)
{
    const TRangePacker::TUnpacked u = packer.Unpack(value);
    // A value the packer does not mark as applying decodes to the empty state.
    if (!u.Apply)
        return TSchemeLineState{};
    TSchemeLineState state;
    state.Scheme = u.Scheme;
    state.CssState = isCssScheme(u.Scheme) ? int(u.InnerRange) : 0;
    return state;
}
