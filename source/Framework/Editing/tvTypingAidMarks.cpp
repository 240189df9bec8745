/*
 * Keeps the hidden marks on single characters in one Scintilla indicator. Mark and Unmark fill or
 * clear one byte at a position, Clear removes every mark in the document, and IsMarked reads the
 * indicator's value at a position.
 */
#include "Editing/tvTypingAidMarks.h"

#include <Qsci/qsciscintilla.h>

namespace {

// Indicators 30 and 31 colour the sections of pages; this one is never drawn.
constexpr long cMarkIndicator = 29;

void useIndicator(QsciScintilla *editor)
{
    // Filling and clearing act on the current indicator, so each of them selects this one first.
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, cMarkIndicator);
}

} // namespace

namespace TypingAidMarks {

void Mark(QsciScintilla *editor, long position)
{
    // The style is set on every Mark, so the mark stays invisible no matter how the indicator was
    // set up before.
    editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, cMarkIndicator, long(QsciScintillaBase::INDIC_HIDDEN));
    useIndicator(editor);
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, 1L);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, position, 1L);
}

bool IsMarked(QsciScintilla *editor, long position)
{
    // Any position outside 0 to length - 1 counts as unmarked.
    if (position < 0 || position >= editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
        return false;
    return editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, cMarkIndicator, position) != 0;
}

void Unmark(QsciScintilla *editor, long position)
{
    useIndicator(editor);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, position, 1L);
}

void Clear(QsciScintilla *editor)
{
    useIndicator(editor);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0L,
                          editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

} // namespace TypingAidMarks
