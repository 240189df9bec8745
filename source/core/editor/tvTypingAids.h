#pragma once

#include <QChar>
#include <QStringView>

// The rules of the typing aids of a document window: typing an opening character also puts its
// closing one after the caret. What the window does with the control (marking the closing
// character it put, stepping over it, Backspace taking both) builds on these.

// Which of the closing aids are on (the editor switches eoCloseDoubleQuote ... eoCloseBrace).
struct TTypingAidSwitches
{
    bool DoubleQuote = true;
    bool SingleQuote = true;
    bool Parentheses = true;
    bool SquareBracket = true;
    bool Brace = true;
};

// The closing character an aid adds for typed, or a null QChar when typed opens nothing or its
// switch is off.
QChar ClosingCharacterFor(QChar typed, const TTypingAidSwitches &switches);

// Whether c is a character that an aid puts after the caret (a quote or a closing bracket).
bool IsClosingCharacter(QChar c);

// Whether typed, in front of the same closing character that an aid put there, steps over it:
// not for a quote right after a backslash (an escaped quote inside the string).
bool StepsOverClosing(QChar typed, QChar before);

// Whether the closing character is added for typed, given the characters left and right of the
// caret (null at the line's ends): never in front of a word (a letter, digit, "_", or the "$" or
// "@" that starts a variable), and a quote never right after a word character or a backslash
// (an apostrophe inside a word, an escaped quote).
bool MayAddClosing(QChar typed, QChar before, QChar after);

// Whether "{" typed between before and after (the text of the caret's line left and right of the
// caret) opens a block of lines. Only at the end of a line: after ")" ("if (...) {"), on a line of
// its own, after a block keyword ("else", "do", "eval", "sub", "BEGIN", "END", "try", "finally"),
// after "sub NAME" or "package NAME", and after a word separated from the brace by a blank
// (a CSS selector, "map {"). A word right before it, or a variable, is a subscript
// ("$ENV{", "$h{a}{"), and so is anything else ("= {", "=> {", "( {").
bool BraceOpensBlock(QStringView before, QStringView after);
