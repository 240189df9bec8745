/*
 * Decides from the text around the caret what the editors do by themselves in web documents: the
 * language at the caret, whether typing ">" writes an end tag, when completion lists open, and
 * where the caret goes after a completion. All text is read through ITextAccess. SchemeAt rescans
 * from the top of the document, while FindOpeningTag and CssContextTest scan backward from the
 * caret with TBackwardScanner. The language from LanguageAtCaret is what EndTagForGreaterThan and
 * CompletionTriggerOnKeyUp take as input.
 */
#include "editor/tvEditorRules.h"

#include "insight/tvCodeInsightForHtml.h"
#include "util/TStringUtils.h"

namespace {

// Compares case-insensitively, so "<SCRIPT" matches "<script".
bool startsAt(QStringView text, qsizetype at, QLatin1StringView marker)
{
    return text.mid(at).startsWith(marker, Qt::CaseInsensitive);
}

// Where a start marker of scheme s that begins at "at" ends, or -1 when none begins there. The
// markers are "<?xml", "<?" with an optional "php", "<script" and "<style" up to the next ">",
// and 'style="'.
qsizetype schemeStartEnd(QStringView text, qsizetype at, int s)
{
    switch (s) {
    case msXml:
        return startsAt(text, at, QLatin1StringView("<?xml")) ? at + 5 : -1;
    case msPhp:
        if (!startsAt(text, at, QLatin1StringView("<?")))
            return -1;
        return startsAt(text, at + 2, QLatin1StringView("php")) ? at + 5 : at + 2;
    case msJavaScript:
    case msCssStyle: {
        const QLatin1StringView tag = s == msJavaScript ? QLatin1StringView("<script") : QLatin1StringView("<style");
        if (!startsAt(text, at, tag))
            return -1;
        const qsizetype close = text.indexOf(QLatin1Char('>'), at + tag.size());
        return close < 0 ? -1 : close + 1;
    }
    case msCssAttribute:
        return startsAt(text, at, QLatin1StringView("style=\"")) ? at + 7 : -1;
    }
    return -1;
}

// Where the end marker of scheme s at or after "from" ends, or -1 when the scheme is still open.
qsizetype schemeEndEnd(QStringView text, qsizetype from, int s)
{
    static const QLatin1StringView ends[] = {QLatin1StringView("?>"), QLatin1StringView("?>"),
                                             QLatin1StringView("</script>"), QLatin1StringView("</style>"),
                                             QLatin1StringView("\"")};
    const qsizetype at = text.indexOf(ends[s], from, Qt::CaseInsensitive);
    return at < 0 ? -1 : at + ends[s].size();
}

// Must equal the number of schemes from msXml to msCssAttribute, since the loop in SchemeAt tries
// indices below it.
constexpr int kSchemeCount = 5;

// Characters right after "<" that make it something other than an opening tag.
bool isTagStartExclusion(QChar c)
{
    return IsBlankOrControl(c) || c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('/')
        || c == QLatin1Char('?');
}

} // namespace

TMultiScheme SchemeAt(const ITextAccess &text, int line, int column)
{
    // The text before the position, with lines joined by '\n'; left(column) cuts the caret line,
    // so a marker reaching past the caret does not count, as with "<scri|pt>".
    QString before;
    for (int i = 0; i < line; ++i)
        before += text.LineText(i) + QLatin1Char('\n');
    before += text.LineText(line).left(column);

    // One pass over the text: outside a scheme the earliest start marker wins (the lower scheme
    // index on a tie); inside one only its end marker counts.
    int scheme = msNone;
    qsizetype pos = 0;
    while (pos < before.size()) {
        if (scheme != msNone) {
            // Jumps past the end marker; -1 means the scheme stays open to the caret, so the loop
            // stops with it still set.
            pos = schemeEndEnd(before, pos, scheme);
            if (pos < 0)
                break;
            scheme = msNone;
            continue;
        }
        const QChar c = before.at(pos);
        // Only these characters can start a marker, so other characters skip the five tests. For
        // example, "<?xml" gives msXml because msXml is tried before msPhp.
        if (c == QLatin1Char('<') || c == QLatin1Char('s') || c == QLatin1Char('S')) {
            for (int s = 0; s < kSchemeCount; ++s) {
                const qsizetype end = schemeStartEnd(before, pos, s);
                if (end >= 0) {
                    scheme = s;
                    pos = end;
                    break;
                }
            }
            if (scheme != msNone)
                continue;
        }
        ++pos;
    }
    return TMultiScheme(scheme);
}

// Styles 0-31 are markup except 14-16; 12 and 13 are XML; 18 and 118-127 are PHP. Any other style,
// such as 32 or 117, gives elNone.
TEditorLanguage LanguageOfHtmlLexerStyle(int style)
{
    enum : int { XMLStart = 12, XMLEnd = 13, PHPStart = 18, LastMarkup = 31, PHPDefault = 118, PHPOperator = 127 };
    if (style == XMLStart || style == XMLEnd)
        return elXml;
    if (style == PHPStart || (style >= PHPDefault && style <= PHPOperator))
        return elPhp;
    if (style >= 0 && style <= LastMarkup && style != 14 && style != 15 && style != 16)
        return elHtml; // 14-16: server-side script markers other than PHP
    return elNone;
}

// A single-language highlighter answers directly. For the multi-language one, any styled language
// other than elHtml is taken as is. Otherwise the scheme decides: CSS schemes always give elCss.
// With styling present, the other schemes give elHtml because the lexer already called the
// position markup; without styling, XML gives elXml, PHP gives elPhp and JavaScript gives elNone.
TEditorLanguage LanguageAtCaret(THighlighterKind kind, const ITextAccess &text, const TStyleLanguageAccessor &styleLanguage)
{
    if (kind != THighlighterKind::MultiLanguage)
        return LanguageOfHighlighter(kind);
    if (styleLanguage) {
        const TEditorLanguage styled = styleLanguage(text.CaretLine(), text.CaretColumn());
        if (styled != elHtml)
            return styled;
    }
    switch (SchemeAt(text, text.CaretLine(), text.CaretColumn())) {
    case msXml:
        return styleLanguage ? elHtml : elXml;
    case msPhp:
        return styleLanguage ? elHtml : elPhp;
    case msJavaScript:
        return styleLanguage ? elHtml : elNone;
    case msCssStyle:
    case msCssAttribute:
        return elCss;
    case msNone:
        break;
    }
    return elHtml;
}

// Example: with the caret after `<div class="a`, the scan passes the attribute to "<", and the
// name runs from "d" to the blank: "div". A "<" at the end of its line yields an empty name, so
// none.
std::optional<QString> FindOpeningTag(const ITextAccess &text)
{
    TBackwardScanner scan(text);
    while (scan.Next()) {
        const QChar c = scan.Char();
        if (c == QLatin1Char('>'))
            return std::nullopt;
        if (c != QLatin1Char('<'))
            continue;
        // The name is read from the line holding the "<", which may lie above the caret line.
        const QString &line = scan.CurrentLineText();
        const int after = scan.Column() + 1;
        if (after < line.size() && isTagStartExclusion(line.at(after)))
            return std::nullopt;
        int end = after;
        while (end < line.size() && !IsBlankOrControl(line.at(end)) && line.at(end) != QLatin1Char('>'))
            ++end;
        if (end == after)
            return std::nullopt;
        return line.mid(after, end - after);
    }
    return std::nullopt;
}

// Only HTML and XML qualify, and only with a character left of the caret; "/", "?", "!" or "%"
// there means a tag like "<br/" or "?>" that takes no end tag.
TEndTagInsertion EndTagForGreaterThan(const ITextAccess &text, TEditorLanguage language,
                                      const TCodeInsightForHtml *html, bool closeEmptyElements)
{
    TEndTagInsertion result;
    if (language != elHtml && language != elXml)
        return result;
    if (text.CaretColumn() < 1)
        return result;
    const QChar left = text.CharAt(text.CaretLine(), text.CaretColumn() - 1);
    if (left == QLatin1Char('!') || left == QLatin1Char('%') || left == QLatin1Char('/') || left == QLatin1Char('?'))
        return result;
    const std::optional<QString> name = FindOpeningTag(text);
    if (!name)
        return result;
    const THtmlElement *element = html ? html->FindElement(*name) : nullptr;
    // An unknown element (or no HTML insight at all) is treated like one with an end tag. For
    // "div", Text is "></div>" (7 characters) and CaretBack 6, which leaves the caret between the
    // two tags.
    if (!element || element->EndTag) {
        result.Swallow = true;
        result.Text = QStringLiteral("></") + *name + QLatin1Char('>');
        result.CaretBack = int(name->size()) + 3;
    } else if (closeEmptyElements) {
        result.Swallow = true;
        result.Text = QStringLiteral(" />");
    }
    return result;
}

// Example: with the caret after `style="col`, the scan passes "l", "o", "c" and the quote, then
// reaches "="; the first non-blank after it is the quote, so the result is true. Reaching the top
// without a decision gives false.
bool CssContextTest(const ITextAccess &text)
{
    TBackwardScanner scan(text);
    while (scan.Next()) {
        const QChar c = scan.Char();
        if (c == QLatin1Char('{'))
            return true;
        if (c == QLatin1Char('}') || c == QLatin1Char('>'))
            return false;
        if (c == QLatin1Char('=')) {
            int line = scan.Line();
            int column = scan.Column() + 1;
            QString lineText = scan.CurrentLineText();
            // Skips blanks forward, across lines if needed, to the first character after "=";
            // running out of text gives false.
            for (;;) {
                while (column < lineText.size() && IsBlankOrControl(lineText.at(column)))
                    ++column;
                if (column < lineText.size())
                    break;
                if (++line >= text.LineCount())
                    return false;
                lineText = text.LineText(line);
                column = 0;
            }
            const QChar next = lineText.at(column);
            return next == QLatin1Char('"') || next == QLatin1Char('\'');
        }
    }
    return false;
}

TKeyUpDecision CompletionTriggerOnKeyUp(TTriggerKey key, TEditorLanguage language, const ITextAccess &text,
                                        bool completionShown)
{
    TKeyUpDecision decision;
    decision.CompletionShown = completionShown;
    // Tab, Enter or a blank starts the timer only when no list is shown and the caret is in an
    // HTML opening tag or a CSS property place. The flag is cleared in every case.
    if (key == TTriggerKey::TabEnterBlank) {
        if (!completionShown) {
            if ((language == elHtml && FindOpeningTag(text)) || (language == elCss && CssContextTest(text)))
                decision.Action = TTriggerAction::StartCompletionTimer;
        }
        decision.CompletionShown = false;
    } else if (key == TTriggerKey::Arrow && language == elPerl) {
        decision.Action = TTriggerAction::StartParameterTimer;
    }
    return decision;
}

TAfterCompletion AfterCodeCompletion(TEditorLanguage language, const QString &inserted)
{
    TAfterCompletion result;
    const qsizetype quotes = inserted.indexOf(QStringLiteral("\"\""));
    // Example: 'class=""' finds the quotes at 6, so the caret goes to 7, between them, and the
    // value list reopens.
    if (language == elHtml && quotes >= 0) {
        result.CaretIndex = int(quotes) + 1;
        result.RestartCompletionTimer = true;
        return result;
    }
    // CSS after a property name with ":" leaves the caret at the end and reopens the list for
    // values.
    if (language == elCss && inserted.contains(QLatin1Char(':'))) {
        result.RestartCompletionTimer = true;
        return result;
    }
    // Pairs are tried in this order, not by position: "a[0]()" puts the caret after "(" at index
    // 5, not inside "[]". HTML text without '""' also arrives here.
    for (const char *pair : {"()", "[]", "{}"}) {
        const qsizetype at = inserted.indexOf(QLatin1String(pair));
        if (at >= 0) {
            result.CaretIndex = int(at) + 1;
            break;
        }
    }
    return result;
}

bool HasColorPlaceholder(const QString &insertText)
{
    return insertText.contains(QStringLiteral("[color]"));
}

QString ApplyColorChoice(const QString &insertText, std::optional<TColor> chosen)
{
    if (!HasColorPlaceholder(insertText) || !chosen)
        return insertText;
    return TStringUtils::ColorToHtml(ColorToRGB(*chosen));
}
