#pragma once

class QsciScintilla;

// The closing characters that a typing aid (or a completion) put after the caret carry a hidden
// mark in the control, which moves with the text. Typing the same character right in front of a
// marked one steps over it, and Backspace between an opening character and its marked partner
// takes both. Marks are dropped when the caret leaves the line (the window does that).
namespace TypingAidMarks {

void Mark(QsciScintilla *editor, long position);
bool IsMarked(QsciScintilla *editor, long position);
void Unmark(QsciScintilla *editor, long position);
void Clear(QsciScintilla *editor);

} // namespace TypingAidMarks
