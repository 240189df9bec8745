/*
 * Decides, from the characters around the caret, whether typing an opening quote or bracket also
 * inserts its closing partner, whether a typed closing character steps over one already there, and
 * whether a typed "{" starts a block of lines. The functions keep no state: the window passes in
 * the neighbouring characters, or the text of the caret's line on each side, and acts on the
 * answer before it edits the control.
 */
#include "editor/tvTypingAids.h"

#include <QString>

namespace {

// Letters and digits of any script count, so an accented identifier stops a closing quote just as
// an ASCII one does.
bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Only spaces and tabs are dropped; any other whitespace stays part of the text.
QStringView trimmedRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    return text.left(end);
}

// The run of word characters (and "::" of package names) that ends text.
QStringView trailingWord(QStringView text)
{
    qsizetype start = text.size();
    // Colons are taken one at a time, so "Foo::Bar" comes back whole; when the last character is
    // neither a word character nor ":", the result is empty.
    while (start > 0 && (isWordCharacter(text.at(start - 1)) || text.at(start - 1) == QLatin1Char(':')))
        --start;
    return text.mid(start);
}

} // namespace

// A null QChar, which callers test with isNull(), means no aid applies; an unknown character and a
// switched-off aid give the same answer.
QChar ClosingCharacterFor(QChar typed, const TTypingAidSwitches &switches)
{
    switch (typed.unicode()) {
    case u'"':
        return switches.DoubleQuote ? QLatin1Char('"') : QChar();
    case u'\'':
        return switches.SingleQuote ? QLatin1Char('\'') : QChar();
    case u'(':
        return switches.Parentheses ? QLatin1Char(')') : QChar();
    case u'[':
        return switches.SquareBracket ? QLatin1Char(']') : QChar();
    case u'{':
        return switches.Brace ? QLatin1Char('}') : QChar();
    default:
        return QChar();
    }
}

bool IsClosingCharacter(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(')') || c == QLatin1Char(']')
        || c == QLatin1Char('}');
}

bool StepsOverClosing(QChar typed, QChar before)
{
    // Only a quote right after a backslash is kept from stepping over; a typed ")" after a
    // backslash still returns true.
    return !((typed == QLatin1Char('"') || typed == QLatin1Char('\'')) && before == QLatin1Char('\\'));
}

bool MayAddClosing(QChar typed, QChar before, QChar after)
{
    // A null after (the end of the line) is not a word character, so the closing character is
    // added there.
    if (isWordCharacter(after) || after == QLatin1Char('$') || after == QLatin1Char('@'))
        return false;
    if (typed == QLatin1Char('"') || typed == QLatin1Char('\''))
        return !isWordCharacter(before) && before != QLatin1Char('\\');
    return true;
}

bool BraceOpensBlock(QStringView before, QStringView after)
{
    // Any non-blank text after the caret means the brace is typed inside the line, which never
    // opens a block.
    if (!trimmedRight(after).isEmpty())
        return false;
    const QStringView text = trimmedRight(before);
    if (text.isEmpty() || text.back() == QLatin1Char(')'))
        return true;
    const QStringView word = trailingWord(text);
    if (word.isEmpty())
        return false;
    // ahead is the text in front of the word: for "print $ENV" the word is "ENV" and ahead ends in
    // "$", so the result is false.
    const QStringView ahead = text.left(text.size() - word.size());
    if (!ahead.isEmpty()) {
        const QChar sigil = ahead.back();
        if (sigil == QLatin1Char('$') || sigil == QLatin1Char('@') || sigil == QLatin1Char('%')
            || sigil == QLatin1Char('&') || sigil == QLatin1Char('*') || sigil == QLatin1Char('>'))
            return false; // a variable, a glob or "->" : a subscript
    }
    static const char *const keywords[] = {"else", "do", "eval", "sub", "BEGIN", "END", "try", "finally"};
    for (const char *keyword : keywords)
        if (word == QLatin1StringView(keyword))
            return true;
    // For "sub foo" the word is "foo", ahead is "sub " (ending in a blank), and the word before
    // that is "sub", so the brace opens the sub's body.
    const QStringView previous = trailingWord(trimmedRight(ahead));
    if (!ahead.isEmpty() && isBlank(ahead.back())
        && (previous == QLatin1StringView("sub") || previous == QLatin1StringView("package")))
        return true;
    // True only when trimming removed blanks: "map {" gives before = "map " and text = "map", so
    // true; "map{" keeps both the same size, so false.
    return text.size() < before.size(); // a blank between the word and the brace
}
