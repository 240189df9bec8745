#pragma once

#include "insight/tvTextAccess.h"

class QsciScintilla;

// The document of a QScintilla control as the editing rules see it: lines without their breaks,
// columns in UTF-16 code units (the control counts bytes of UTF-8). With firstLine > 0 the rules see
// only the text from that line on (line numbers count from it); the caret must lie in it.
class TScintillaTextAccess : public ITextAccess
{
public:
    explicit TScintillaTextAccess(QsciScintilla *editor, int firstLine = 0) : m_editor(editor), m_first(firstLine) {}

    int LineCount() const override;
    QString LineText(int line) const override;
    int CaretLine() const override;
    int CaretColumn() const override;

private:
    QsciScintilla *m_editor;
    int m_first;
};

namespace ScintillaText {
// Byte position of (line, UTF-16 column) and back.
long PositionOf(QsciScintilla *editor, int line, int column);
void LineColumnOf(QsciScintilla *editor, long position, int &line, int &column);
long CaretPosition(QsciScintilla *editor);
void SetCaretPosition(QsciScintilla *editor, long position);
// Makes sure the lexer has styled the text up to position.
void EnsureStyled(QsciScintilla *editor, long position);
} // namespace ScintillaText
