/*
 * Finds plain or regular-expression matches of a search request within a scope of a text, forwards
 * or backwards, and builds replacement text. The constructor checks and compiles the request once,
 * and Find returns no match while it holds an error. FindAll repeats forward finds from each
 * match's end, and Replacement expands "$" group references from a match's Groups. The Utf8Offsets
 * helpers convert positions between QString indexes and UTF-8 byte offsets.
 */
#include "editor/tvTextFinder.h"

#include <utility>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The UTF-8 length of one UTF-16 unit: a surrogate pair counts 2 + 2 = 4 bytes.
int utf8Length(QChar c)
{
    // Examples: "é" counts 2 bytes, "€" 3, and each half of a surrogate pair 2.
    const ushort u = c.unicode();
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isSurrogate(u))
        return 2;
    return 3;
}

} // namespace

TTextFinder::TTextFinder(TFindRequest request) : m_request(std::move(request))
{
    if (m_request.Pattern.isEmpty()) {
        m_error = QStringLiteral("There is nothing to search for");
        return;
    }
    if (!m_request.RegularExpression)
        return;
    // Multiline lets "^" and "$" match at every line break, not only at the ends of the text.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (!m_request.MatchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(m_request.Pattern, options);
    if (!m_expression.isValid())
        m_error = QStringLiteral("Invalid regular expression: %1 at offset %2")
                      .arg(m_expression.errorString())
                      .arg(m_expression.patternErrorOffset());
}

bool TTextFinder::acceptable(const QString &text, qsizetype start, qsizetype length, qsizetype scopeStart,
                             qsizetype scopeEnd) const
{
    // Zero-length matches are rejected, which keeps FindAll from finding the same position again
    // and again.
    if (length <= 0 || start < scopeStart || start + length > scopeEnd)
        return false;
    if (!m_request.WholeWord)
        return true;
    const qsizetype end = start + length;
    // The neighbours are read from the whole text, so a match at the scope's edge next to a letter
    // outside the scope is not a whole word.
    return (start == 0 || !isWordChar(text.at(start - 1))) && (end >= text.size() || !isWordChar(text.at(end)));
}

TTextMatch TTextFinder::matchAt(const QString &text, qsizetype start, qsizetype length) const
{
    TTextMatch m;
    m.Start = start;
    m.Length = length;
    m.Groups << text.mid(start, length);
    return m;
}

TTextMatch TTextFinder::Find(const QString &text, qsizetype from, qsizetype scopeStart, qsizetype scopeEnd,
                             bool backwards) const
{
    if (!IsValid())
        return {};
    // Bounds are clamped to the text, and `from` into the scope.
    scopeStart = qBound(qsizetype(0), scopeStart, text.size());
    scopeEnd = qBound(scopeStart, scopeEnd, text.size());
    from = qBound(scopeStart, from, scopeEnd);
    const Qt::CaseSensitivity cs = m_request.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype n = m_request.Pattern.size();

    if (!m_request.RegularExpression) {
        if (!backwards) {
            for (qsizetype at = text.indexOf(m_request.Pattern, from, cs); at >= 0 && at + n <= scopeEnd;
                 at = text.indexOf(m_request.Pattern, at + 1, cs))
                if (acceptable(text, at, n, scopeStart, scopeEnd))
                    return matchAt(text, at, n);
            return {};
        }
        // A backward match must end at or before `from`. Example: in "abcabc" with pattern "abc"
        // and from 6 the search starts at 3 and finds 3.
        if (from - n < scopeStart)
            return {};
        for (qsizetype at = text.lastIndexOf(m_request.Pattern, from - n, cs); at >= scopeStart;
             at = at > 0 ? text.lastIndexOf(m_request.Pattern, at - 1, cs) : -1)
            if (acceptable(text, at, n, scopeStart, scopeEnd))
                return matchAt(text, at, n);
        return {};
    }

    // The subject ends at the scope's end so that "$" and look-aheads see it as the end; what lies
    // before the start stays visible to "^", "\b" and look-behinds.
    const QString subject = scopeEnd < text.size() ? text.left(scopeEnd) : text;
    // Backwards, all matches from the scope's start are walked and the last one ending at or
    // before `from` is kept; forwards, the first acceptable one is returned.
    const qsizetype limit = backwards ? from : scopeEnd;
    TTextMatch last;
    QRegularExpressionMatchIterator it = m_expression.globalMatch(subject, backwards ? scopeStart : from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedEnd() > limit)
            break;
        if (!acceptable(text, m.capturedStart(), m.capturedLength(), scopeStart, limit))
            continue;
        TTextMatch found;
        found.Start = m.capturedStart();
        found.Length = m.capturedLength();
        found.Groups = m.capturedTexts();
        if (!backwards)
            return found;
        last = found;
    }
    return last;
}

QVector<TTextMatch> TTextFinder::FindAll(const QString &text, qsizetype scopeStart, qsizetype scopeEnd) const
{
    QVector<TTextMatch> all;
    qsizetype from = scopeStart;
    for (;;) {
        const TTextMatch m = Find(text, from, scopeStart, scopeEnd, false);
        if (!m.IsValid())
            return all;
        all.append(m);
        from = m.End();
    }
}

QString TTextFinder::Replacement(const TTextMatch &match, const QString &replaceText) const
{
    if (!m_request.RegularExpression)
        return replaceText;
    QString out;
    out.reserve(replaceText.size());
    for (qsizetype i = 0; i < replaceText.size(); ++i) {
        const QChar c = replaceText.at(i);
        // A lone "$" at the end is copied as it stands; "$$" gives one "$".
        if (c != QLatin1Char('$') || i + 1 >= replaceText.size()) {
            out += c;
            continue;
        }
        const QChar next = replaceText.at(i + 1);
        if (next == QLatin1Char('$')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype digitsFrom = i + 1;
        qsizetype digitsTo = digitsFrom;
        const bool braced = next == QLatin1Char('{');
        if (braced)
            digitsTo = ++digitsFrom;
        // Without braces at most two digits are read, so "$123" is "$12" followed by "3"; with
        // braces any number of digits, as in "${123}".
        while (digitsTo < replaceText.size() && replaceText.at(digitsTo).isDigit() && (braced || digitsTo - digitsFrom < 2))
            ++digitsTo;
        // "$x", "${}" and an unclosed "${1" are copied literally, beginning with the "$".
        if (digitsTo == digitsFrom || (braced && (digitsTo >= replaceText.size() || replaceText.at(digitsTo) != QLatin1Char('}')))) {
            out += c;
            continue;
        }
        int group = replaceText.mid(digitsFrom, digitsTo - digitsFrom).toInt();
        // "$12" with only one group means group 1 followed by the digit 2.
        if (!braced && group >= match.Groups.size() && digitsTo - digitsFrom == 2) {
            --digitsTo;
            group /= 10;
        }
        // A group number beyond the match's groups inserts nothing.
        out += match.Groups.value(group);
        // The loop's increment then steps past the last digit or the closing brace.
        i = braced ? digitsTo : digitsTo - 1;
    }
    return out;
}

namespace Utf8Offsets {

qsizetype ToUtf8(QStringView text, qsizetype utf16Offset)
{
    qsizetype bytes = 0;
    // An offset past the end counts the whole text. Example: "aé" with offset 2 gives 1 + 2 = 3.
    const qsizetype n = qMin(utf16Offset, text.size());
    for (qsizetype i = 0; i < n; ++i)
        bytes += utf8Length(text.at(i));
    return bytes;
}

qsizetype ToUtf16(QStringView text, qsizetype utf8Offset)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    // An offset inside a character's bytes rounds up to the index after it: "é" with offset 1
    // gives 1.
    while (i < text.size() && bytes < utf8Offset)
        bytes += utf8Length(text.at(i++));
    return i;
}

} // namespace Utf8Offsets
