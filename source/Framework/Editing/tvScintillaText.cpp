#include "Editing/tvScintillaText.h"

#include <Qsci/qsciscintilla.h>

namespace {
QString stripBreak(QString text)
{
    while (!text.isEmpty() && (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))))
        text.chop(1);
    return text;
}
} // namespace

int TScintillaTextAccess::LineCount() const { return m_editor->lines() - m_first; }

QString TScintillaTextAccess::LineText(int line) const
{
    line += m_first;
    // Lines before m_first or past the end read as empty text.
    if (line < m_first || line >= m_editor->lines())
        return QString();
    return stripBreak(m_editor->text(line));
}

int TScintillaTextAccess::CaretLine() const
{
    int line = 0;
    int column = 0;
    ScintillaText::LineColumnOf(m_editor, ScintillaText::CaretPosition(m_editor), line, column);
    // Negative when the caret sits above m_first.
    return line - m_first;
}

int TScintillaTextAccess::CaretColumn() const
{
    int line = 0;
    int column = 0;
    ScintillaText::LineColumnOf(m_editor, ScintillaText::CaretPosition(m_editor), line, column);
    return column;
}

namespace ScintillaText {

long PositionOf(QsciScintilla *editor, int line, int column)
{
    const long start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    // An unknown line maps to the end of the document.
    if (start < 0)
        return editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const QString text = stripBreak(editor->text(line));
    // left() clamps, so a column past the line end gives the end of the line before its break.
    return start + long(text.left(column).toUtf8().size());
}

void LineColumnOf(QsciScintilla *editor, long position, int &line, int &column)
{
    line = int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const long start = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const QByteArray bytes = editor->text(line).toUtf8();
    // Converts the byte offset back to characters: at byte 2 of "é{" the column is 1.
    column = int(QString::fromUtf8(bytes.left(position - start)).size());
}

long CaretPosition(QsciScintilla *editor) { return editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS); }

void SetCaretPosition(QsciScintilla *editor, long position)
{
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
}

void EnsureStyled(QsciScintilla *editor, long position)
{
    const long styled = editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Colourises through the byte at position, so the style read there is current.
    const long end = qMin(position + 1, length);
    if (styled < end)
        editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, styled, end);
}

} // namespace ScintillaText
