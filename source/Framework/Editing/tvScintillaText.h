#pragma once

#include "insight/tvTextAccess.h"

class QsciScintilla;

// The document of a QScintilla control as the editing rules see it: lines without their breaks,
// columns in UTF-16 code units (the control counts bytes of UTF-8).
class TScintillaTextAccess : public ITextAccess
{
public:
    explicit TScintillaTextAccess(QsciScintilla *editor) : m_editor(editor) {}

    int LineCount() const override;
    QString LineText(int line) const override;
    int CaretLine() const override;
    int CaretColumn() const override;

private:
    QsciScintilla *m_editor;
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
