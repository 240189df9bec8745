#pragma once

#include "editor/tvKeystrokes.h"

#include <QFont>
#include <QVector>

#include <optional>

class QsciLexer;
class QsciScintilla;
class TEditorConfiguration;
struct TFontInfo;

// Applies the editor settings to a QScintilla control, following the mapping table beside the
// switches: the option set, line numbers, word wrap, the numbers, the colours, the font and the key
// bindings. Switches that the control has no setting for (smart tabs, enhanced End, half-page
// scrolling, the undo limit, ...) go to the editor's TEditorBehaviour; the closing characters are
// the document window's.
void ApplyToEditor(const TEditorConfiguration &config, QsciScintilla *editor);

// Key bindings: nullopt restores the control's defaults; a list replaces every binding. Two-key
// chords, which the control cannot bind, are run by the editor's TEditorBehaviour.
void ApplyKeystrokes(QsciScintilla *editor, const std::optional<QVector<TKeystroke>> &keystrokes);
// The control's default bindings in the stored form.
QVector<TKeystroke> DefaultKeystrokes();

QFont FontFromInfo(const TFontInfo &spec);
// The font on every style the lexer describes, each style keeping its bold, italic and underline.
void ApplyFontToLexer(QsciLexer *lexer, const QFont &font);
