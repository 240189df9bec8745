#pragma once

#include "editor/tvEditorTypes.h"
#include "settings/THighlighterAttributeValue.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

class QsciLexer;
class QObject;

// One highlighting attribute of a highlighter: the key it is stored under in the highlighter's
// settings section, the lexer styles it colours, and its built-in value (none: the lexer's own).
struct THighlighterAttribute
{
    QString StorageName;
    QList<int> Styles;
    std::optional<THighlighterAttributeValue> BuiltIn;
};

// The attributes of a highlighter, in a stable order. The multi-language highlighter has none of
// its own: its markup, script and PHP styles take the attributes of HTML, JavaScript and PHP.
QVector<THighlighterAttribute> HighlighterAttributes(THighlighterKind kind);
// The JavaScript attributes on the client-script styles of the page lexer.
QVector<THighlighterAttribute> EmbeddedScriptAttributes();

// The marker colours of the multi-language highlighter's schemes, by scheme index, and the key
// each is stored under in section "PHP_HTML_XML_CSS_JS".
QString SchemeName(int scheme);
THighlighterAttributeValue BuiltInSchemeMarker(int scheme);

// A new lexer for the kind (null for None), not yet coloured. Its object name is the component
// name and the property "highlighterKind" holds the kind. sqlDialect picks the keywords of SQL.
QsciLexer *NewLexer(THighlighterKind kind, int sqlDialect, QObject *parent);
THighlighterKind KindOfLexer(const QsciLexer *lexer);
void SetSqlDialect(QsciLexer *sqlLexer, int dialect);

// Applies an attribute value to the given styles of a lexer. cNoColor gives the lexer's own colour
// for the style, so that applying a value again takes back an earlier colour.
void ApplyAttribute(QsciLexer *lexer, const QList<int> &styles, const THighlighterAttributeValue &value);
// The lexer's own colours and emphasis on the styles (the font family stays).
void ResetAttribute(QsciLexer *lexer, const QList<int> &styles);

QColor ToQColor(TColor color);
TColor FromQColor(const QColor &color);
