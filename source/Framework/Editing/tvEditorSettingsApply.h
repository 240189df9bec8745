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
// bindings. Switches that the control has no setting for (the closing characters, smart tabs,
// enhanced End, half-page scrolling, ...) are handed to the window's own key and mouse handlers as
// a boolean property of the control named after the switch ("eoSmartTabs").
void ApplyToEditor(const TEditorConfiguration &config, QsciScintilla *editor);

// Key bindings: nullopt restores the control's defaults; a list replaces every binding (two-key
// chords cannot be bound on this control and are skipped).
void ApplyKeystrokes(QsciScintilla *editor, const std::optional<QVector<TKeystroke>> &keystrokes);
// The control's default bindings in the stored form.
QVector<TKeystroke> DefaultKeystrokes();

QFont FontFromInfo(const TFontInfo &spec);
// The font on every style the lexer describes, each style keeping its bold, italic and underline.
void ApplyFontToLexer(QsciLexer *lexer, const QFont &font);
