#pragma once

#include "editor/tvEditorTypes.h"
#include "insight/tvTextAccess.h"
#include "ini/TColor.h"

#include <QString>

#include <functional>
#include <optional>

class TCodeInsightForHtml;

// The schemes of the multi-language highlighter, in the order their start markers are tried.
enum TMultiScheme {
    msNone = -1,
    msXml = 0,          // "<?xml" ... "?>"
    msPhp = 1,          // "<?" or "<?php" ... "?>"
    msJavaScript = 2,   // "<script ...>" ... "</script>"
    msCssStyle = 3,     // "<style ...>" ... "</style>"
    msCssAttribute = 4, // 'style="' ... '"'
};

// The scheme in force at (line, column) of a PHP/HTML page: the start and end markers are followed
// from the top of the text (case-insensitive); a marker counts once it is complete left of the
// position.
TMultiScheme SchemeAt(const ITextAccess &text, int line, int column);

// What the editor's styling says about the language at a position (from the control's lexer);
// elHtml for plain markup. Optional: without it the language comes from the text alone.
using TStyleLanguageAccessor = std::function<TEditorLanguage(int line, int column)>;

// The language of a style of QScintilla's HTML lexer (the styling of PHP/HTML pages): markup and
// XML declarations, PHP, or a language without completion (client and server scripts other than
// PHP). The window asks for the style of the character left of the caret.
TEditorLanguage LanguageOfHtmlLexerStyle(int style);

// The language at the caret for a document with the given highlighter. For PHP/HTML pages the
// styling decides, and markup that lies inside a <style> element or a style="..." attribute is CSS
// (the control's lexer does not style CSS there).
TEditorLanguage LanguageAtCaret(THighlighterKind kind, const ITextAccess &text,
                                const TStyleLanguageAccessor &styleLanguage = {});

// The name of the opening tag the caret is in: scanning back, a ">" first means none; a "<"
// followed by a blank, "!", "%", "/" or "?" means none; otherwise the name runs from after the "<"
// to the first blank, control character or ">", or the end of its line. An empty name is none.
std::optional<QString> FindOpeningTag(const ITextAccess &text);

// What typing ">" does in an HTML or XML document: nothing special (Swallow false: the ">" is
// typed as usual), or the keystroke is swallowed and Text inserted at the caret, after which the
// caret moves back by CaretBack characters.
struct TEndTagInsertion
{
    bool Swallow = false;
    QString Text;
    int CaretBack = 0;
};
TEndTagInsertion EndTagForGreaterThan(const ITextAccess &text, TEditorLanguage language,
                                      const TCodeInsightForHtml *html, bool closeEmptyElements = true);

// Whether the caret of a CSS section stands where properties are typed: "{" before it, or a
// quote right after an "=" (a style attribute); "}" or ">" first means no.
bool CssContextTest(const ITextAccess &text);

// The key-up rules that open the lists by themselves.
enum class TTriggerKey { TabEnterBlank, Arrow, Other }; // a mouse click counts as Arrow
enum class TTriggerAction { None, StartCompletionTimer, StartParameterTimer };
struct TKeyUpDecision
{
    TTriggerAction Action = TTriggerAction::None;
    bool CompletionShown = false; // the new value of the flag
};
TKeyUpDecision CompletionTriggerOnKeyUp(TTriggerKey key, TEditorLanguage language, const ITextAccess &text,
                                        bool completionShown);

// Where the caret goes after the completion inserted "inserted" (the caret stands at its end):
// CaretIndex is the index within the inserted text, -1 to leave the caret; RestartCompletionTimer
// opens the next list (attribute values, property values) by itself.
struct TAfterCompletion
{
    int CaretIndex = -1;
    bool RestartCompletionTimer = false;
};
TAfterCompletion AfterCodeCompletion(TEditorLanguage language, const QString &inserted);

// An item with the "[color]" placeholder asks for a colour; choosing one replaces the whole text
// with "#RRGGBB" (system colours resolved), cancelling (nullopt) keeps the text.
bool HasColorPlaceholder(const QString &insertText);
QString ApplyColorChoice(const QString &insertText, std::optional<TColor> chosen);
