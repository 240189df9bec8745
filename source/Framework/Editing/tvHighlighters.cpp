/*
 * Describes each highlighter kind as a list of attributes, and builds the matching QScintilla
 * lexer. Each attribute ties a stored name to the lexer style numbers it colours and to a built-in
 * value. NewLexer tags every lexer it makes with its kind in a dynamic property, which KindOfLexer
 * reads back later without a side table. ApplyAttribute writes a value onto a list of styles, and
 * ResetAttribute returns those styles to the lexer's own defaults. SQL lexers carry a dialect that
 * selects their keyword lists and, for dialect 3, hash comments and backslash escapes;
 * SetSqlDialect changes it on a lexer already in use.
 */
#include "Editing/tvHighlighters.h"

#include "editor/tvEditorRules.h"
#include "editor/tvSchemeScanner.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexerruby.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qscilexeryaml.h>

#include <QVariant>

namespace {

// The dynamic property under which NewLexer records the kind. KindOfLexer treats a lexer without
// it as None.
const char *const cKindProperty = "highlighterKind";

// A colour looked up by name, or cNoColor when the name is not known.
TColor named(const char *name) { return ColorFromName(QString::fromLatin1(name)).value_or(cNoColor); }

// Builds a value with a white paper unless another background is passed. Bold, underline and
// strike-out stay as a default-constructed value has them.
THighlighterAttributeValue attr(TColor fg, bool italic = false, TColor bg = named("clWhite"))
{
    THighlighterAttributeValue v;
    v.Background = bg;
    v.Foreground = fg;
    v.Italic = italic;
    return v;
}

THighlighterAttributeValue bold(THighlighterAttributeValue v)
{
    v.Bold = true;
    return v;
}

// A struck-out attribute: Scintilla cannot strike text out, so the value keeps the flag for the
// settings while the lexer shows the colour only.
THighlighterAttributeValue struck(TColor fg)
{
    THighlighterAttributeValue v = attr(fg);
    v.StrikeOut = true;
    return v;
}

// PHP as the hypertext lexer styles it (also inside pages).
QVector<THighlighterAttribute> phpAttributes()
{
    // Each entry is a stored name, the lexer style numbers it colours, and its built-in value. An
    // empty style list, as with Space, keeps the attribute in the settings without colouring any
    // style.
    return {
        {QStringLiteral("Comment"), {QsciLexerHTML::PHPComment, QsciLexerHTML::PHPCommentLine}, attr(39423)},
        {QStringLiteral("Identifier"), {QsciLexerHTML::PHPDefault}, attr(52377)},
        {QStringLiteral("Key"), {QsciLexerHTML::PHPKeyword}, attr(named("clNavy"))},
        {QStringLiteral("Number"), {QsciLexerHTML::PHPNumber}, attr(6723891)},
        {QStringLiteral("Space"), {}, attr(named("clWhite"))},
        {QStringLiteral("String"),
         {QsciLexerHTML::PHPDoubleQuotedString, QsciLexerHTML::PHPSingleQuotedString}, attr(named("clBlue"))},
        {QStringLiteral("Symbol"), {QsciLexerHTML::PHPOperator}, attr(named("clBlack"))},
        {QStringLiteral("Variable"), {QsciLexerHTML::PHPVariable, QsciLexerHTML::PHPDoubleQuotedVariable},
         attr(named("clBlack"))},
    };
}

QVector<THighlighterAttribute> htmlAttributes()
{
    return {
        {QStringLiteral("Escape"), {QsciLexerHTML::Entity}, attr(named("clGreen"))},
        {QStringLiteral("Comment"), {QsciLexerHTML::HTMLComment}, attr(named("clSilver"), true)},
        {QStringLiteral("Identifier"), {QsciLexerHTML::Attribute}, attr(named("clMaroon"))},
        {QStringLiteral("Key"), {QsciLexerHTML::Tag}, attr(named("clNavy"))},
        {QStringLiteral("Space"), {}, attr(named("clWhite"))},
        {QStringLiteral("Symbol"), {QsciLexerHTML::OtherInTag, QsciLexerHTML::XMLTagEnd}, attr(named("clBlack"))},
        {QStringLiteral("Text"), {QsciLexerHTML::Default}, attr(named("clBlack"))},
        {QStringLiteral("UndefKey"), {QsciLexerHTML::UnknownTag, QsciLexerHTML::UnknownAttribute},
         struck(named("clNavy"))},
        {QStringLiteral("Value"),
         {QsciLexerHTML::HTMLDoubleQuotedString, QsciLexerHTML::HTMLSingleQuotedString, QsciLexerHTML::HTMLValue,
          QsciLexerHTML::HTMLNumber},
         attr(named("clBlue"))},
    };
}

QVector<THighlighterAttribute> javaScriptAttributes()
{
    return {
        {QStringLiteral("Comment"),
         {QsciLexerJavaScript::Comment, QsciLexerJavaScript::CommentLine, QsciLexerJavaScript::CommentDoc,
          QsciLexerJavaScript::CommentLineDoc},
         attr(named("clSilver"))},
        {QStringLiteral("Identifier"), {QsciLexerJavaScript::Identifier}, attr(named("clBlack"))},
        {QStringLiteral("Key"), {QsciLexerJavaScript::Keyword}, attr(named("clNavy"))},
        {QStringLiteral("Number"), {QsciLexerJavaScript::Number}, attr(named("clPurple"))},
        {QStringLiteral("Space"), {QsciLexerJavaScript::Default}, attr(named("clBlack"))},
        {QStringLiteral("String"),
         {QsciLexerJavaScript::DoubleQuotedString, QsciLexerJavaScript::SingleQuotedString,
          QsciLexerJavaScript::UnclosedString},
         attr(named("clBlue"))},
        {QStringLiteral("Symbol"), {QsciLexerJavaScript::Operator}, attr(named("clBlack"))},
    };
}

// The same attributes on the script styles of the hypertext lexer.
QVector<THighlighterAttribute> embeddedJavaScriptAttributes()
{
    // The style lists are matched to the JavaScript attributes by position, so their order must
    // follow javaScriptAttributes: Comment, Identifier, Key, Number, Space, String, Symbol.
    // Identifier therefore colours the script default style and Space colours none. Any attribute
    // beyond the list would get an empty list from value().
    QVector<THighlighterAttribute> list = javaScriptAttributes();
    const QList<QList<int>> styles = {
        {QsciLexerHTML::JavaScriptComment, QsciLexerHTML::JavaScriptCommentLine, QsciLexerHTML::JavaScriptCommentDoc},
        {QsciLexerHTML::JavaScriptDefault},
        {QsciLexerHTML::JavaScriptKeyword, QsciLexerHTML::JavaScriptWord},
        {QsciLexerHTML::JavaScriptNumber},
        {},
        {QsciLexerHTML::JavaScriptDoubleQuotedString, QsciLexerHTML::JavaScriptSingleQuotedString,
         QsciLexerHTML::JavaScriptUnclosedString},
        {QsciLexerHTML::JavaScriptSymbol},
    };
    for (int i = 0; i < list.size(); ++i)
        list[i].Styles = styles.value(i);
    return list;
}

// Number and Space colour no style. Selector, Value and AtRule carry an empty value ({}) rather
// than a built-in colour.
QVector<THighlighterAttribute> cssAttributes()
{
    return {
        {QStringLiteral("Comment"), {QsciLexerCSS::Comment}, attr(named("clSilver"))},
        {QStringLiteral("Number"), {}, attr(named("clPurple"))},
        {QStringLiteral("Key"),
         {QsciLexerCSS::CSS1Property, QsciLexerCSS::CSS2Property, QsciLexerCSS::CSS3Property,
          QsciLexerCSS::UnknownProperty, QsciLexerCSS::ExtendedCSSProperty},
         attr(named("clNavy"))},
        {QStringLiteral("Space"), {}, attr(named("clWhite"))},
        {QStringLiteral("String"), {QsciLexerCSS::DoubleQuotedString, QsciLexerCSS::SingleQuotedString},
         attr(named("clBlue"))},
        {QStringLiteral("Symbol"), {QsciLexerCSS::Operator}, attr(named("clBlack"))},
        {QStringLiteral("Selector"), {QsciLexerCSS::Tag, QsciLexerCSS::ClassSelector, QsciLexerCSS::IDSelector}, {}},
        {QStringLiteral("Value"), {QsciLexerCSS::Value}, {}},
        {QStringLiteral("AtRule"), {QsciLexerCSS::AtRule, QsciLexerCSS::MediaRule}, {}},
    };
}

// C-like lexers (Java) share the style numbers of the JavaScript lexer.
QVector<THighlighterAttribute> javaAttributes()
{
    // Java reuses the JavaScript lexer's style numbers and built-in values, with the Identifier
    // attribute removed.
    QVector<THighlighterAttribute> list = javaScriptAttributes();
    list.removeIf([](const THighlighterAttribute &a) { return a.StorageName == QLatin1String("Identifier"); });
    return list;
}

QVector<THighlighterAttribute> sqlAttributes()
{
    // DataType, Function, PLSQL and TableName colour the styles of keyword sets 6, 5, 7 and 8,
    // whose words come from TSqlLexer::keywords. Set 8 gets no list there, and DefaultPackage and
    // Variable colour no style.
    const TColor black = named("clBlack");
    return {
        {QStringLiteral("Comment"),
         {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc, QsciLexerSQL::PlusComment,
          QsciLexerSQL::CommentLineHash},
         attr(named("clSilver"))},
        {QStringLiteral("DataType"), {QsciLexerSQL::KeywordSet6}, attr(black)},
        {QStringLiteral("DefaultPackage"), {}, attr(black)},
        {QStringLiteral("Function"), {QsciLexerSQL::KeywordSet5}, attr(black)},
        {QStringLiteral("Identifier"), {QsciLexerSQL::Identifier, QsciLexerSQL::QuotedIdentifier}, attr(black)},
        {QStringLiteral("Key"), {QsciLexerSQL::Keyword}, attr(named("clNavy"))},
        {QStringLiteral("Number"), {QsciLexerSQL::Number}, attr(named("clPurple"))},
        {QStringLiteral("PLSQL"), {QsciLexerSQL::KeywordSet7}, attr(black)},
        {QStringLiteral("Space"), {QsciLexerSQL::Default}, attr(black)},
        {QStringLiteral("SQLPlus"), {QsciLexerSQL::PlusKeyword, QsciLexerSQL::PlusPrompt}, attr(black)},
        {QStringLiteral("String"), {QsciLexerSQL::DoubleQuotedString, QsciLexerSQL::SingleQuotedString},
         attr(named("clBlue"))},
        {QStringLiteral("Symbol"), {QsciLexerSQL::Operator, QsciLexerSQL::QuotedOperator}, attr(black)},
        {QStringLiteral("TableName"), {QsciLexerSQL::KeywordSet8}, attr(black)},
        {QStringLiteral("Variable"), {}, attr(black)},
    };
}

QVector<THighlighterAttribute> perlAttributes()
{
    // Identifier and Variable carry an empty value. Key is the one attribute here with a bold
    // built-in value.
    return {
        // Comments readable (green, some 5 : 1 on the white paper), keywords standing out (bold).
        {QStringLiteral("Comment"), {QsciLexerPerl::Comment, QsciLexerPerl::POD}, attr(named("clGreen"), true)},
        {QStringLiteral("Identifier"), {QsciLexerPerl::Identifier}, {}},
        {QStringLiteral("Key"), {QsciLexerPerl::Keyword}, bold(attr(named("clNavy")))},
        {QStringLiteral("Number"), {QsciLexerPerl::Number}, attr(named("clPurple"))},
        {QStringLiteral("Space"), {}, attr(named("clWhite"))},
        {QStringLiteral("String"),
         {QsciLexerPerl::DoubleQuotedString, QsciLexerPerl::SingleQuotedString, QsciLexerPerl::QuotedStringQ,
          QsciLexerPerl::QuotedStringQQ},
         attr(named("clBlue"))},
        {QStringLiteral("Symbol"), {QsciLexerPerl::Operator}, attr(named("clBlack"))},
        {QStringLiteral("Variable"), {QsciLexerPerl::Scalar, QsciLexerPerl::Array, QsciLexerPerl::Hash}, {}},
    };
}

QVector<THighlighterAttribute> pythonAttributes()
{
    // All four Python values derive from one base whose background is cNoColor, so only the
    // foreground differs between them and the lexer's own paper stays. Number and Identifier carry
    // an empty value.
    THighlighterAttributeValue comment;
    comment.Foreground = named("clSilver");
    comment.Background = cNoColor;
    THighlighterAttributeValue key = comment;
    key.Foreground = named("clNavy");
    THighlighterAttributeValue string = comment;
    string.Foreground = named("clMaroon");
    THighlighterAttributeValue symbol = comment;
    symbol.Foreground = named("clBlack");
    return {
        {QStringLiteral("Comment"), {QsciLexerPython::Comment, QsciLexerPython::CommentBlock}, comment},
        {QStringLiteral("Key"), {QsciLexerPython::Keyword}, key},
        {QStringLiteral("String"),
         {QsciLexerPython::DoubleQuotedString, QsciLexerPython::SingleQuotedString,
          QsciLexerPython::TripleSingleQuotedString, QsciLexerPython::TripleDoubleQuotedString},
         string},
        {QStringLiteral("Symbol"), {QsciLexerPython::Operator}, symbol},
        {QStringLiteral("Number"), {QsciLexerPython::Number}, {}},
        {QStringLiteral("Identifier"), {QsciLexerPython::Identifier}, {}},
    };
}

QVector<THighlighterAttribute> rubyAttributes()
{
    // Every Ruby attribute carries an empty value, so no built-in colours are defined for this
    // lexer.
    return {
        {QStringLiteral("Comment"), {QsciLexerRuby::Comment}, {}},
        {QStringLiteral("Key"), {QsciLexerRuby::Keyword}, {}},
        {QStringLiteral("Number"), {QsciLexerRuby::Number}, {}},
        {QStringLiteral("String"), {QsciLexerRuby::DoubleQuotedString, QsciLexerRuby::SingleQuotedString}, {}},
        {QStringLiteral("Symbol"), {QsciLexerRuby::Operator}, {}},
        {QStringLiteral("Identifier"), {QsciLexerRuby::Identifier}, {}},
    };
}

QVector<THighlighterAttribute> xmlAttributes()
{
    // Element, Attribute, AttributeValue, CDATA and DocType share one value: a white paper and
    // cNoColor as foreground, which ApplyAttribute turns into the lexer's default text colour. The
    // XML lexer derives from the hypertext lexer and uses its style numbers.
    THighlighterAttributeValue whiteBack;
    whiteBack.Background = named("clWhite");
    whiteBack.Foreground = cNoColor;
    return {
        {QStringLiteral("Comment"), {QsciLexerHTML::HTMLComment}, attr(named("clSilver"))},
        {QStringLiteral("Space"), {QsciLexerHTML::Default}, attr(named("clWhite"))},
        {QStringLiteral("Symbol"), {QsciLexerHTML::OtherInTag, QsciLexerHTML::XMLTagEnd}, attr(named("clBlack"))},
        {QStringLiteral("Element"), {QsciLexerHTML::Tag, QsciLexerHTML::UnknownTag}, whiteBack},
        {QStringLiteral("Attribute"), {QsciLexerHTML::Attribute, QsciLexerHTML::UnknownAttribute}, whiteBack},
        {QStringLiteral("AttributeValue"), {QsciLexerHTML::HTMLDoubleQuotedString, QsciLexerHTML::HTMLSingleQuotedString},
         whiteBack},
        {QStringLiteral("CDATA"), {QsciLexerHTML::CDATA}, whiteBack},
        {QStringLiteral("DocType"), {QsciLexerHTML::SGMLDefault, QsciLexerHTML::SGMLCommand}, whiteBack},
    };
}

QVector<THighlighterAttribute> yamlAttributes()
{
    return {
        {QStringLiteral("Comment"), {QsciLexerYAML::Comment}, {}},
        {QStringLiteral("Key"), {QsciLexerYAML::Identifier}, {}},
        {QStringLiteral("Number"), {QsciLexerYAML::Number}, {}},
        {QStringLiteral("Reference"), {QsciLexerYAML::Reference}, {}},
        {QStringLiteral("Document"), {QsciLexerYAML::DocumentDelimiter}, {}},
    };
}

// The hypertext lexer started in PHP mode: a file that is all PHP needs no "<?php".
class TPhpLexer : public QsciLexerHTML
{
public:
    using QsciLexerHTML::QsciLexerHTML;
    const char *language() const override { return "PHP"; }
    // The Scintilla lexer name selects PHP-only lexing, while the hypertext style numbers stay the
    // same, so phpAttributes fits this lexer too.
    const char *lexer() const override { return "phpscript"; }
};

// The page lexer: markup, with PHP and client scripts coloured by their own highlighters' rules.
class TPageLexer : public QsciLexerHTML
{
public:
    using QsciLexerHTML::QsciLexerHTML;
    // Only the reported language name differs from the plain hypertext lexer. It matches the
    // object name NewLexer gives this kind.
    const char *language() const override { return "PHP_HTML_XML_CSS_JS"; }
};

// SQL with the keyword lists of one dialect: set 1 the statements, 5 functions, 6 data types,
// 7 procedural words. MySQL also takes "#" comments and backslash escapes.
class TSqlLexer : public QsciLexerSQL
{
public:
    using QsciLexerSQL::QsciLexerSQL;
    // Kept in 0 to 8 by SetSqlDialect, which NewLexer calls right after setting this field.
    // keywords() bounds it again before using it as an index.
    int Dialect = 3;

    const char *keywords(int set) const override
    {
        // Set 1 is the common statement words plus the dialect's extra words. It is joined once
        // per dialect and cached in a function-level static array shared by every SQL lexer, so
        // the returned pointer stays valid after the call and later lexers of the same dialect
        // reuse it.
        static const QByteArray common =
            "absolute action add all alter and any as asc authorization avg begin between by cascade case cast "
            "check close coalesce collate column commit constraint count create cross current cursor declare "
            "default delete desc distinct drop else end escape except exec execute exists fetch for foreign from "
            "full function grant group having in index inner insert intersect into is join key left like max min "
            "natural not null on open or order outer primary procedure references revoke right rollback select "
            "set some sum table then to transaction trigger union unique update using values view when where "
            "with";
        static const QByteArray extras[9] = {
            "",
            "generator domain exception returns suspend",
            "identity top nocount go print raiserror",
            "auto_increment limit engine show databases describe use replace ignore unsigned zerofill if",
            "sequence synonym package body loop elsif pragma rownum sysdate type",
            "identity top go print raiserror",
            "modify integrity permit",
            "identity top nocount go print raiserror merge output",
            "returning serial ilike limit offset sequence language plpgsql",
        };
        static QByteArray lists[9];
        switch (set) {
        case 1: {
            // The dialect is bounded to 0 to 8, so any value reads an existing slot; for example,
            // 12 uses slot 8. The list is built only while its slot is still empty.
            QByteArray &list = lists[qBound(0, Dialect, 8)];
            if (list.isEmpty())
                list = common + ' ' + extras[qBound(0, Dialect, 8)];
            return list.constData();
        }
        case 5:
            return "abs avg ceiling coalesce concat count floor length lower ltrim max min now nullif replace "
                   "round rtrim substring sum trim upper";
        case 6:
            return "bigint binary bit blob boolean char date datetime decimal double float int integer money "
                   "nchar numeric nvarchar real smallint text time timestamp tinyint varchar varchar2";
        case 7:
            // Procedural words exist only for dialect 4, and every other dialect gets an empty
            // list for set 7. Sets with no case here return nullptr.
            return Dialect == 4 ? "exception loop elsif raise return" : "";
        default:
            return nullptr;
        }
    }
};

} // namespace

// MultiLanguage and None have no attribute list of their own and get an empty one.
QVector<THighlighterAttribute> HighlighterAttributes(THighlighterKind kind)
{
    switch (kind) {
    case THighlighterKind::PHP:
        return phpAttributes();
    case THighlighterKind::HTML:
        return htmlAttributes();
    case THighlighterKind::XML:
        return xmlAttributes();
    case THighlighterKind::SQL:
        return sqlAttributes();
    case THighlighterKind::JavaScript:
        return javaScriptAttributes();
    case THighlighterKind::CSS:
        return cssAttributes();
    case THighlighterKind::Perl:
        return perlAttributes();
    case THighlighterKind::Python:
        return pythonAttributes();
    case THighlighterKind::Ruby:
        return rubyAttributes();
    case THighlighterKind::Java:
        return javaAttributes();
    case THighlighterKind::YAML:
        return yamlAttributes();
    case THighlighterKind::MultiLanguage:
    case THighlighterKind::None:
        break;
    }
    return {};
}

QVector<THighlighterAttribute> EmbeddedScriptAttributes() { return embeddedJavaScriptAttributes(); }

// The names of the five scheme markers, indexed by scheme number. Any index outside 0 to 4 gives
// an empty QString.
QString SchemeName(int scheme)
{
    static const char *const names[] = {"XML Marker", "PHP Marker", "JavaScript Marker",
                                        "CSS inside <style>...</style> ", "CSS inside \"style\" attribute"};
    return scheme >= 0 && scheme < 5 ? QString::fromLatin1(names[scheme]) : QString();
}

// Gives each scheme marker a foreground and a background colour. Any other scheme gets a
// default-constructed value.
THighlighterAttributeValue BuiltInSchemeMarker(int scheme)
{
    switch (scheme) {
    case msXml:
        return attr(named("clWhite"), false, named("clAqua"));
    case msPhp:
        return attr(named("clWhite"), false, 8421631);
    case msJavaScript:
        return attr(named("clWhite"), false, named("clMoneyGreen"));
    case msCssStyle:
        return attr(named("clWhite"), false, named("clFuchsia"));
    case msCssAttribute:
        return attr(named("clBlack"), false, 12615935);
    default:
        return {};
    }
}

// None returns nullptr, meaning plain text. Every other kind gets a new lexer owned by parent
// through QObject parenting, named after its kind and tagged for KindOfLexer. The SQL lexer takes
// the dialect both as its field and through SetSqlDialect, which bounds it and sets the comment
// and escape options.
QsciLexer *NewLexer(THighlighterKind kind, int sqlDialect, QObject *parent)
{
    QsciLexer *lexer = nullptr;
    QString name;
    switch (kind) {
    case THighlighterKind::None:
        return nullptr;
    case THighlighterKind::MultiLanguage:
        lexer = new TPageLexer(parent);
        name = QStringLiteral("PHP_HTML_XML_CSS_JS");
        break;
    case THighlighterKind::PHP:
        lexer = new TPhpLexer(parent);
        name = QStringLiteral("PHP");
        break;
    case THighlighterKind::HTML:
        lexer = new QsciLexerHTML(parent);
        name = QStringLiteral("HTML");
        break;
    case THighlighterKind::XML:
        lexer = new QsciLexerXML(parent);
        name = QStringLiteral("XML");
        break;
    case THighlighterKind::SQL: {
        auto *sql = new TSqlLexer(parent);
        sql->Dialect = sqlDialect;
        SetSqlDialect(sql, sqlDialect);
        lexer = sql;
        name = QStringLiteral("SQL");
        break;
    }
    case THighlighterKind::JavaScript:
        lexer = new QsciLexerJavaScript(parent);
        name = QStringLiteral("JavaScript");
        break;
    case THighlighterKind::CSS:
        lexer = new QsciLexerCSS(parent);
        name = QStringLiteral("CSS");
        break;
    case THighlighterKind::Perl:
        lexer = new QsciLexerPerl(parent);
        name = QStringLiteral("Perl");
        break;
    case THighlighterKind::Python:
        lexer = new QsciLexerPython(parent);
        name = QStringLiteral("Python");
        break;
    case THighlighterKind::Ruby:
        lexer = new QsciLexerRuby(parent);
        name = QStringLiteral("Ruby");
        break;
    case THighlighterKind::Java:
        lexer = new QsciLexerJava(parent);
        name = QStringLiteral("Java");
        break;
    case THighlighterKind::YAML:
        lexer = new QsciLexerYAML(parent);
        name = QStringLiteral("YAML");
        break;
    }
    lexer->setObjectName(name);
    lexer->setProperty(cKindProperty, int(kind));
    return lexer;
}

// A null lexer, or one without the property set by NewLexer, reads as None.
THighlighterKind KindOfLexer(const QsciLexer *lexer)
{
    if (!lexer)
        return THighlighterKind::None;
    const QVariant kind = lexer->property(cKindProperty);
    return kind.isValid() ? THighlighterKind(kind.toInt()) : THighlighterKind::None;
}

void SetSqlDialect(QsciLexer *sqlLexer, int dialect)
{
    // Only lexers built as TSqlLexer accept a dialect. Any other lexer, or null, fails the
    // dynamic_cast and is left unchanged.
    auto *sql = dynamic_cast<TSqlLexer *>(sqlLexer);
    if (!sql)
        return;
    sql->Dialect = qBound(0, dialect, 8);
    // Dialect 3 alone turns on "#" comments and backslash escapes. Every other dialect turns both
    // off, so switching away from 3 undoes them.
    const bool mySql = sql->Dialect == 3;
    sql->setHashComments(mySql);
    sql->setBackslashEscapes(mySql);
}

QColor ToQColor(TColor color)
{
    // The TColor is first reduced to a plain RGB value, and only then are its red, green and blue
    // channels read.
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor &color) { return RGBColor(color.red(), color.green(), color.blue()); }

void ApplyAttribute(QsciLexer *lexer, const QList<int> &styles, const THighlighterAttributeValue &value)
{
    // cNoColor and cDefaultColor both mean "use the lexer's own default" for that style's colour
    // or paper. The four font flags are always written, so a value without Bold clears a bold the
    // lexer has by default, while the font family and size stay.
    auto own = [](TColor c) { return c == cNoColor || c == cDefaultColor; };
    for (int style : styles) {
        lexer->setColor(own(value.Foreground) ? lexer->defaultColor(style) : ToQColor(value.Foreground), style);
        lexer->setPaper(own(value.Background) ? lexer->defaultPaper(style) : ToQColor(value.Background), style);
        QFont font = lexer->font(style);
        font.setBold(value.Bold);
        font.setItalic(value.Italic);
        font.setUnderline(value.Underline);
        font.setStrikeOut(value.StrikeOut);
        lexer->setFont(font, style);
    }
}

// Colour, paper and the four emphasis flags go back to the lexer's defaults. The family and size
// of the style's current font, such as the editor font set by ApplyFontToLexer, are kept.
void ResetAttribute(QsciLexer *lexer, const QList<int> &styles)
{
    for (int style : styles) {
        lexer->setColor(lexer->defaultColor(style), style);
        lexer->setPaper(lexer->defaultPaper(style), style);
        const QFont own = lexer->defaultFont(style);
        QFont font = lexer->font(style);
        font.setBold(own.bold());
        font.setItalic(own.italic());
        font.setUnderline(own.underline());
        font.setStrikeOut(own.strikeOut());
        lexer->setFont(font, style);
    }
}
