/*
 * Runs the editor's typing rules through data-driven Qt tests: end-tag insertion when ">" is
 * typed, the language at the caret, CSS context, completion triggers on key release, caret
 * placement after a completion and color placeholders. Each case builds a TStringTextAccess from
 * one marked string whose "|" gives the caret, so text and caret position come from a single
 * value. initTestCase loads the HTML element table into m_html once, and the end-tag tests pass it
 * on, so that slot has to succeed before those rows mean anything. Rows with an empty expected
 * insertion stand for ">" being typed normally.
 */
#include "TestEnv.h"
#include "editor/tvEditorRules.h"
#include "insight/tvCodeInsightForHtml.h"

#include <QTest>

#include <memory>

// The enums become metatypes so QTest::addColumn and QFETCH can carry them in data rows.
Q_DECLARE_METATYPE(TEditorLanguage)
Q_DECLARE_METATYPE(THighlighterKind)
Q_DECLARE_METATYPE(TTriggerKey)
Q_DECLARE_METATYPE(TTriggerAction)

namespace {
TStringTextAccess at(const QString &marked) { return TStringTextAccess::FromMarkedText(marked); }
}

class TestEditorRules : public QObject
{
    Q_OBJECT
private:
    // Owned by the test object and built in initTestCase; tests pass the raw pointer, so it has to
    // live through every slot.
    std::unique_ptr<TCodeInsightForHtml> m_html;

private slots:
    void initTestCase()
    {
        const QString data = TestEnv::sourceDir() + QStringLiteral("/data/");
        // Both the element list and the entity file are read from the data folder of the source
        // tree.
        m_html = std::make_unique<TCodeInsightForHtml>(data + QStringLiteral("html.xml"), data + QStringLiteral("htmlentity.dat"));
        // An empty element list means the data was not read; failing here keeps later rows from
        // passing on missing knowledge.
        QVERIFY(!m_html->Elements().isEmpty());
    }

    void endTag_data()
    {
        QTest::addColumn<QString>("text"); // "|" marks the caret; ">" is being typed there
        QTest::addColumn<TEditorLanguage>("language");
        QTest::addColumn<QString>("insert"); // empty: ">" is typed normally
        // How far the caret moves back after the insertion: for "></div>" it is 6, the length of
        // "</div>", which leaves the caret between the two tags.
        QTest::addColumn<int>("caretBack");
        QTest::newRow("div") << "<div|" << elHtml << "></div>" << 6;
        QTest::newRow("div in upper case") << "<DIV|" << elHtml << "></DIV>" << 6;
        // Elements known to have no end tag get " />" and no caret move, whatever the case of
        // their name or the text before the tag.
        QTest::newRow("br has no end tag") << "<br|" << elHtml << " />" << 0;
        QTest::newRow("BR has no end tag") << "text <BR|" << elHtml << " />" << 0;
        QTest::newRow("img with attributes") << "<img src=\"a.png\" alt=\"\"|" << elHtml << " />" << 0;
        QTest::newRow("a with attribute") << "<a href=\"x.html\"|" << elHtml << "></a>" << 4;
        QTest::newRow("tag on earlier lines") << "<div\n  class=\"x\"\n  id=\"y\"|" << elHtml << "></div>" << 6;
        // An element missing from the table is treated as one with an end tag: "></gizmo>" and 8
        // back, the length of "</gizmo>".
        QTest::newRow("unknown element") << "<gizmo|" << elHtml << "></gizmo>" << 8;
        // From here each row leaves ">" alone: end tags, comments, processing instructions, script
        // blocks, a tag already closed, "<" followed by a blank, a bare "<", a caret in the first
        // column and text without any tag.
        QTest::newRow("end tag being typed") << "</|" << elHtml << "" << 0;
        QTest::newRow("end tag with name") << "</div|" << elHtml << "" << 0;
        QTest::newRow("comment start") << "<!|" << elHtml << "" << 0;
        QTest::newRow("comment") << "<!-- note --|" << elHtml << "" << 0;
        QTest::newRow("processing instruction") << "<?|" << elHtml << "" << 0;
        QTest::newRow("script block") << "<%|" << elHtml << "" << 0;
        QTest::newRow("tag already closed") << "<p>text|" << elHtml << "" << 0;
        QTest::newRow("less-than and blank") << "if a < b|" << elHtml << "" << 0;
        QTest::newRow("bare less-than") << "<|" << elHtml << "" << 0;
        QTest::newRow("caret in first column") << "<div\n|" << elHtml << "" << 0;
        QTest::newRow("no tag at all") << "plain|" << elHtml << "" << 0;
        // XML also gets end tags, while Perl, no language and CSS get none for the same text.
        QTest::newRow("xml element") << "<item|" << elXml << "></item>" << 7;
        QTest::newRow("perl document") << "<div|" << elPerl << "" << 0;
        QTest::newRow("sql document") << "<div|" << elNone << "" << 0;
        QTest::newRow("css section") << "<div|" << elCss << "" << 0;
    }

    void endTag()
    {
        QFETCH(QString, text);
        QFETCH(TEditorLanguage, language);
        QFETCH(QString, insert);
        QFETCH(int, caretBack);
        // Swallow says the typed ">" is replaced by Text, so it has to be set exactly when a text
        // is expected.
        const TEndTagInsertion r = EndTagForGreaterThan(at(text), language, m_html.get());
        QCOMPARE(r.Swallow, !insert.isEmpty());
        QCOMPARE(r.Text, insert);
        QCOMPARE(r.CaretBack, caretBack);
    }

    void emptyElementsLeftOpenWhenNotClosing()
    {
        // With the last argument false, empty elements such as br get nothing, while b still gets
        // its end tag and caret move.
        QVERIFY(!EndTagForGreaterThan(at(QStringLiteral("<br|")), elHtml, m_html.get(), false).Swallow);
        QCOMPARE(EndTagForGreaterThan(at(QStringLiteral("<b|")), elHtml, m_html.get(), false).Text, QStringLiteral("></b>"));
    }

    void languageAtCaret_data()
    {
        QTest::addColumn<THighlighterKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TEditorLanguage>("language");
        // Under the multi-language highlighter the language follows the schemes scanned before the
        // caret; every other highlighter fixes the language.
        const auto ml = THighlighterKind::MultiLanguage;
        QTest::newRow("markup") << ml << "<p>|" << elHtml;
        QTest::newRow("style element") << ml << "<style>\np { |" << elCss;
        QTest::newRow("style element with attributes") << ml << "<STYLE type=\"text/css\">|" << elCss;
        QTest::newRow("after style element") << ml << "<style>p{}</style>|" << elHtml;
        // A closing style tag that is not finished has not ended the style section yet, so CSS is
        // still expected.
        QTest::newRow("inside closing style tag") << ml << "<style>p{}</sty|" << elCss;
        QTest::newRow("style attribute") << ml << "<p style=\"color: |" << elCss;
        QTest::newRow("after style attribute") << ml << "<p style=\"color: red\" |" << elHtml;
        QTest::newRow("php block") << ml << "<?php echo |" << elPhp;
        QTest::newRow("short php block") << ml << "<? echo |" << elPhp;
        QTest::newRow("after php block") << ml << "<?php echo 1; ?>|" << elHtml;
        QTest::newRow("xml declaration") << ml << "<?xml version=\"1.0\" |" << elXml;
        // Script content yields no language, and "<style>" inside a script string does not open
        // CSS.
        QTest::newRow("script") << ml << "<script>var s = \"<style>\"; |" << elNone;
        // Text resembling a style attribute inside PHP code must not open CSS once the PHP block
        // closes.
        QTest::newRow("style text inside php") << ml << "<?php $s = 'style=\"'; ?><p |" << elHtml;
        // Schemes following one another on a line each close before the next opens; only the last,
        // a style element, is still open at the caret.
        QTest::newRow("schemes one after another") << ml << "<style>a{}</style><p style=\"x\"><?php ?><style>|" << elCss;
        QTest::newRow("two style attributes closed") << ml << "<p style=\"a\"><p style=\"b\"> |" << elHtml;
        QTest::newRow("second php block") << ml << "<?php ?>\n<?php |" << elPhp;
        QTest::newRow("script ends, style attribute follows") << ml << "<script>x</script><b style=\"|" << elCss;
        // Single-language highlighters ignore markup: Perl stays Perl and HTML stays HTML even
        // after "<style>".
        QTest::newRow("perl") << THighlighterKind::Perl << "<style>|" << elPerl;
        QTest::newRow("html alone") << THighlighterKind::HTML << "<style>|" << elHtml;
        QTest::newRow("css") << THighlighterKind::CSS << "p {|" << elCss;
        QTest::newRow("xml") << THighlighterKind::XML << "<a>|" << elXml;
        QTest::newRow("php alone") << THighlighterKind::PHP << "|" << elPhp;
        QTest::newRow("sql") << THighlighterKind::SQL << "|" << elNone;
        QTest::newRow("no highlighter") << THighlighterKind::None << "|" << elNone;
    }

    void languageAtCaret()
    {
        QFETCH(THighlighterKind, kind);
        QFETCH(QString, text);
        QFETCH(TEditorLanguage, language);
        QCOMPARE(LanguageAtCaret(kind, at(text)), language);
    }

    void longPageWithManyStyleAttributes()
    {
        QStringList lines;
        // Each of the 20000 rows opens and closes a style attribute and a PHP block, so the scan
        // has to carry its state correctly down a long page.
        for (int i = 0; i < 20000; ++i)
            lines.append(QStringLiteral("<td style=\"width: %1px\"><?php echo $v[%1]; ?></td>").arg(i));
        lines.append(QStringLiteral("<p style=\"color: "));
        // The caret sits after the last character of the last line, inside the open style
        // attribute.
        const TStringTextAccess text(lines, int(lines.size()) - 1, int(lines.last().size()));
        QCOMPARE(LanguageAtCaret(THighlighterKind::MultiLanguage, text), elCss);
        const TStringTextAccess inPhp(lines, 500, 30);
        QCOMPARE(LanguageAtCaret(THighlighterKind::MultiLanguage, inPhp), elPhp);
    }

    // With the control's styling: its language wins except for plain markup, which is CSS inside
    // style elements and attributes.
    void languageWithStyling()
    {
        // The accessor reports the control's own language at a line and column; answering PHP
        // everywhere overrides the scanned CSS.
        const TStyleLanguageAccessor php = [](int, int) { return elPhp; };
        const TStyleLanguageAccessor markup = [](int, int) { return elHtml; };
        const auto ml = THighlighterKind::MultiLanguage;
        QCOMPARE(LanguageAtCaret(ml, at(QStringLiteral("<p style=\"|")), php), elPhp);
        // Plain markup from the control is refined to CSS by the scan of style attributes and
        // elements.
        QCOMPARE(LanguageAtCaret(ml, at(QStringLiteral("<p style=\"|")), markup), elCss);
        QCOMPARE(LanguageAtCaret(ml, at(QStringLiteral("<style>|")), markup), elCss);
        // The control's HTML wins over the scanned PHP block, since only the CSS refinement is
        // applied to markup.
        QCOMPARE(LanguageAtCaret(ml, at(QStringLiteral("<?php |")), markup), elHtml);
        int askedLine = -1, askedColumn = -1;
        // Records the position asked for, to check the accessor receives the caret's line and
        // column.
        const TStyleLanguageAccessor probe = [&](int line, int column) {
            askedLine = line;
            askedColumn = column;
            return elHtml;
        };
        LanguageAtCaret(ml, at(QStringLiteral("a\nbc|d")), probe);
        QCOMPARE(askedLine, 1);
        QCOMPARE(askedColumn, 2);
    }

    // Maps HTML lexer style numbers to languages: XML declaration styles give XML, PHP marker and
    // PHP styles give PHP, markup gives HTML, and script styles give none.
    void htmlLexerStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<TEditorLanguage>("language");
        QTest::newRow("default text") << 0 << elHtml;
        QTest::newRow("tag") << 1 << elHtml;
        QTest::newRow("double-quoted value") << 6 << elHtml;
        QTest::newRow("comment") << 9 << elHtml;
        QTest::newRow("xml declaration start") << 12 << elXml;
        QTest::newRow("xml declaration end") << 13 << elXml;
        QTest::newRow("asp marker") << 15 << elNone;
        QTest::newRow("php marker") << 18 << elPhp;
        QTest::newRow("sgml") << 21 << elHtml;
        QTest::newRow("javascript keyword") << 47 << elNone;
        QTest::newRow("vbscript") << 74 << elNone;
        QTest::newRow("python") << 96 << elNone;
        QTest::newRow("php default") << 118 << elPhp;
        QTest::newRow("php operator") << 127 << elPhp;
        // A style number past those the lexer defines gives elNone rather than a guess.
        QTest::newRow("beyond the lexer") << 128 << elNone;
    }

    void htmlLexerStyles()
    {
        QFETCH(int, style);
        QFETCH(TEditorLanguage, language);
        QCOMPARE(LanguageOfHtmlLexerStyle(style), language);
    }

    void cssContext_data()
    {
        // CSS context means the caret is inside a rule's braces or a style attribute's quotes; a
        // closed rule, a tag end, "=" without a quote and bare text are not.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yes");
        QTest::newRow("after brace") << "p {|" << true;
        QTest::newRow("after declaration") << "p {\n  color: red; |" << true;
        QTest::newRow("after closing brace") << "a { }\n|" << false;
        QTest::newRow("after tag end") << "<style>|" << false;
        QTest::newRow("style attribute") << "<p style=\"|" << true;
        // Blanks around "=" and a single quote still count as a style attribute.
        QTest::newRow("style attribute, single quote, blanks") << "<p style = 'margin: 0; |" << true;
        QTest::newRow("equals without quote") << "x = 1 |" << false;
        QTest::newRow("start of text") << "color |" << false;
    }

    void cssContext()
    {
        QFETCH(QString, text);
        QFETCH(bool, yes);
        QCOMPARE(CssContextTest(at(text)), yes);
    }

    void keyUp_data()
    {
        QTest::addColumn<TTriggerKey>("key");
        QTest::addColumn<TEditorLanguage>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<TTriggerAction>("action");
        QTest::addColumn<bool>("shownAfter");
        const auto blank = TTriggerKey::TabEnterBlank;
        // A blank inside a tag starts the completion timer only while the list is hidden; if it
        // was shown, nothing starts and it counts as closed.
        QTest::newRow("blank in tag") << blank << elHtml << "<a |" << false << TTriggerAction::StartCompletionTimer << false;
        QTest::newRow("blank in tag, list was shown") << blank << elHtml << "<a |" << true << TTriggerAction::None << false;
        QTest::newRow("blank in text") << blank << elHtml << "<p>x |" << false << TTriggerAction::None << false;
        QTest::newRow("blank in rule") << blank << elCss << "p { |" << false << TTriggerAction::StartCompletionTimer << false;
        QTest::newRow("blank after rule") << blank << elCss << "p { }\n|" << false << TTriggerAction::None << false;
        // Perl gets no trigger from a blank; the arrow key starts the parameter timer instead and
        // keeps the list state.
        QTest::newRow("blank in perl") << blank << elPerl << "foo(|" << false << TTriggerAction::None << false;
        QTest::newRow("arrow in perl") << TTriggerKey::Arrow << elPerl << "foo(|" << true << TTriggerAction::StartParameterTimer << true;
        QTest::newRow("arrow in html") << TTriggerKey::Arrow << elHtml << "<a |" << false << TTriggerAction::None << false;
        // Keys of no interest change nothing, the list state included.
        QTest::newRow("other key") << TTriggerKey::Other << elHtml << "<a |" << true << TTriggerAction::None << true;
    }

    void keyUp()
    {
        QFETCH(TTriggerKey, key);
        QFETCH(TEditorLanguage, language);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(TTriggerAction, action);
        QFETCH(bool, shownAfter);
        // CompletionShown is the list state after the key: false in every blank-key row, and equal
        // to the input in the others.
        const TKeyUpDecision d = CompletionTriggerOnKeyUp(key, language, at(text), shown);
        QCOMPARE(d.Action, action);
        QCOMPARE(d.CompletionShown, shownAfter);
    }

    void afterCompletion_data()
    {
        // CaretIndex is where the caret goes inside the inserted text, -1 for its end: 6 puts it
        // between the quotes of "href=\"\"", 7 inside the parentheses of "substr()".
        QTest::addColumn<TEditorLanguage>("language");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("caretIndex");
        QTest::addColumn<bool>("restart");
        QTest::newRow("html attribute") << elHtml << "href=\"\"" << 6 << true;
        QTest::newRow("html element") << elHtml << "<div" << -1 << false;
        // A CSS property ending in ": " restarts completion for its value; a finished value or a
        // pair of quotes does not.
        QTest::newRow("css property") << elCss << "color: " << -1 << true;
        QTest::newRow("css value") << elCss << "bold;" << -1 << false;
        QTest::newRow("css quotes do not count") << elCss << "x \"\"" << -1 << false;
        QTest::newRow("perl call") << elPerl << "substr()" << 7 << false;
        QTest::newRow("perl name only") << elPerl << "substr" << -1 << false;
        // Pairs are searched parentheses first, then brackets, then braces, taking the first
        // occurrence: "a[]{}()" gives 6, "a{}[]" gives 4, "f() g()" gives 2.
        QTest::newRow("parentheses first") << elNone << "a[]{}()" << 6 << false;
        QTest::newRow("brackets before braces") << elNone << "a{}[]" << 4 << false;
        QTest::newRow("first occurrence") << elNone << "f() g()" << 2 << false;
    }

    void afterCompletion()
    {
        QFETCH(TEditorLanguage, language);
        QFETCH(QString, inserted);
        QFETCH(int, caretIndex);
        QFETCH(bool, restart);
        const TAfterCompletion r = AfterCodeCompletion(language, inserted);
        QCOMPARE(r.CaretIndex, caretIndex);
        QCOMPARE(r.RestartCompletionTimer, restart);
    }

    void colorPlaceholder()
    {
        QVERIFY(HasColorPlaceholder(QStringLiteral("[color];")));
        QVERIFY(!HasColorPlaceholder(QStringLiteral("red;")));
        // Without a chosen color the placeholder text stays as it was.
        QCOMPARE(ApplyColorChoice(QStringLiteral("[color];"), std::nullopt), QStringLiteral("[color];"));
        // A chosen color replaces the whole text with upper-case hex, so "[color];" becomes
        // "#12ABCD" without the ";"; text without the placeholder is left alone.
        QCOMPARE(ApplyColorChoice(QStringLiteral("[color];"), RGBColor(0x12, 0xAB, 0xCD)), QStringLiteral("#12ABCD"));
        QCOMPARE(ApplyColorChoice(QStringLiteral("red;"), RGBColor(0x12, 0xAB, 0xCD)), QStringLiteral("red;"));
        // System colors resolve through a settable function; here scWindow maps to 1, 2, 3, which
        // gives "#010203".
        SetSystemColorResolver([](uint8_t index) { return index == scWindow ? RGBColor(1, 2, 3) : RGBColor(0, 0, 0); });
        QCOMPARE(ApplyColorChoice(QStringLiteral("[color];"), SystemColor(scWindow)), QStringLiteral("#010203"));
        // The resolver is reset so no later code sees this test's function.
        SetSystemColorResolver({});
    }
};

// Runs without creating a GUI application object.
QTEST_GUILESS_MAIN(TestEditorRules)
#include "tst_tvEditorRules.moc"
