/*
 * Exercises the editor module against live QScintilla controls: choosing a highlighter from a file
 * name, its built-in colours and fonts, the page overlay's indicator marks for CSS and markers
 * inside pages, the language at the caret, end tags inserted while typing, the completion list,
 * parameter hints and auto-correction. A fixture builds an editor, gives it a highlighter and
 * text, attaches it to the shared module and detaches it when destroyed, so each test works on the
 * one editor the module serves. init sets the completion delay to a minute before every test, so
 * lists appear only where a test shortens the delay or calls ExecuteCompletion. Several tests that
 * change shared settings put them back before they end.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Editing/tvCompletionPopup.h"
#include "Editing/tvEditorModule.h"
#include "Editing/tvHighlighters.h"
#include "Editing/tvPageOverlay.h"
#include "editor/tvSchemeScanner.h"
#include "insight/tvTextAccess.h"
#include "ini/TIniFileEx.h"
#include "settings/tvConfiguration.h"

#include <QListWidget>
#include <QScrollBar>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>
#include <QScrollBar>
#include <QTest>
#include <QApplication>
#include <cmath>
#include <QScopeGuard>

#include <memory>

namespace {

// An editor as a document window holds it, with the module attached.
struct TEditorFixture
{
    // Owned by the fixture, so the control lives exactly as long as the fixture and is destroyed
    // after the destructor body has detached it from the module.
    std::unique_ptr<QsciScintilla> editor = std::make_unique<QsciScintilla>();

    // The highlighter is attached before the text arrives, and the caret is moved to the end of
    // the document so keys a test types are appended to the given text, e.g. "<body>\n" followed
    // by "<di".
    explicit TEditorFixture(THighlighterKind kind, const QString &text = QString())
    {
        // UTF-8 mode makes Scintilla positions byte offsets, which is what positionOf and the
        // GOTOPOS conversions below compute.
        editor->setUtf8(true);
        editor->resize(600, 400);
        GetEditorModule().SetHighlighter(editor.get(), kind);
        editor->setText(text);
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor->show();
        // Attached only after the control is shown and holds its text and highlighter; from here
        // on keystrokes to the editor reach the module.
        GetEditorModule().SetEditor(editor.get());
        editor->setFocus();
    }
    // The destructor body runs before the editor member is destroyed, so the module is detached
    // while the control still exists and never keeps a pointer to a destroyed one.
    ~TEditorFixture() { GetEditorModule().SetEditor(nullptr); }

    // Only the column within the caret's line is returned; multi-line rows such as "tag begun on
    // an earlier line" expect the column on the last line (3 there).
    int caretColumn() const
    {
        int line = 0, index = 0;
        editor->getCursorPosition(&line, &index);
        return index;
    }
    // Byte offset of the first occurrence in the UTF-8 text, matching Scintilla positions; -1 when
    // the needle is absent.
    long positionOf(const QString &needle) const
    {
        return long(editor->text().toUtf8().indexOf(needle.toUtf8()));
    }
    // Yields the indicator's value reduced to 24 bits of colour, or 0xFFFFFFFF when the indicator
    // is not set at pos. The second check is needed because a set indicator whose value is 0
    // (black) would otherwise look unset; the all-on bitmask tells the two apart. The sentinel
    // cannot collide with a masked colour, whose top byte is always zero.
    uint32_t indicatorColour(int indicator, long pos) const
    {
        if (!editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos)
            && !(editor->SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, pos) & (1L << indicator)))
            return 0xFFFFFFFFu;
        return uint32_t(editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos)) & 0x00FFFFFFu;
    }
};

// Packs a colour in the byte order Scintilla uses, red lowest: QColor(200, 0, 0) gives 0x0000C8,
// QColor(0, 0, 255) gives 0xFF0000.
uint32_t bgr(const QColor &c) { return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16); }

} // namespace

// Registers the enum with the meta-type system so QTest::addColumn and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(THighlighterKind)

class tst_editorModule : public QObject
{
    Q_OBJECT
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives

private slots:
    // The user configuration is isolated before the services are first started, so they start on
    // the isolated configuration.
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        TestServices::Get();
    }
    void cleanupTestCase() { TestServices::End(); }
    // Runs before every test function and every data row, so each row starts with the long delay
    // and no colour handler left over from an earlier row.
    void init()
    {
        TestServices::Get();
        GetEditorModule().SetCompletionDelay(60000); // lists open only where a test asks for them
        m_prompter.OnColor = {};
    }

    void findHighlighter_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("lexerClass");
        QTest::addColumn<QString>("scintillaLexer");
        QTest::addColumn<QString>("component");
        // Rows check that extensions match regardless of case ("a.HTML", "part.TPL") and with
        // directories in the path; JavaScript and Java both run on Scintilla's "cpp" lexer.
        QTest::newRow("php page") << "index.php" << "QsciLexerHTML" << "hypertext" << "PHP_HTML_XML_CSS_JS";
        QTest::newRow("template") << "/srv/x/part.TPL" << "QsciLexerHTML" << "hypertext" << "PHP_HTML_XML_CSS_JS";
        QTest::newRow("html") << "a.HTML" << "QsciLexerHTML" << "hypertext" << "HTML";
        QTest::newRow("perl module") << "lib/A.pm" << "QsciLexerPerl" << "perl" << "Perl";
        QTest::newRow("yaml") << "conf.yml" << "QsciLexerYAML" << "yaml" << "YAML";
        QTest::newRow("xml schema") << "s.xsd" << "QsciLexerXML" << "xml" << "XML";
        QTest::newRow("sql") << "q.sql" << "QsciLexerSQL" << "sql" << "SQL";
        QTest::newRow("javascript") << "app.js" << "QsciLexerJavaScript" << "cpp" << "JavaScript";
        QTest::newRow("css") << "site.css" << "QsciLexerCSS" << "css" << "CSS";
        QTest::newRow("ruby") << "x.rbw" << "QsciLexerRuby" << "ruby" << "Ruby";
        QTest::newRow("java") << "Main.java" << "QsciLexerJava" << "cpp" << "Java";
        QTest::newRow("python") << "x.py" << "QsciLexerPython" << "python" << "Python";
        // An empty lexer class marks a file type that gets no highlighter at all.
        QTest::newRow("text") << "notes.txt" << "" << "" << "";
    }
    // Checks the lexer's class, the name of the Scintilla lexer behind it, its objectName and that
    // the given owner became its parent, so the lexer is freed with the local owner.
    void findHighlighter()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, lexerClass);
        QFETCH(QString, scintillaLexer);
        QFETCH(QString, component);
        QObject owner;
        QsciLexer *lexer = GetEditorModule().CreateHighlighterFor(fileName, &owner);
        if (lexerClass.isEmpty()) {
            QVERIFY(!lexer);
            return;
        }
        QVERIFY(lexer);
        // inherits rather than an exact class-name match, so a subclass of the listed lexer also
        // passes; the actual class name becomes the failure message.
        QVERIFY2(lexer->inherits(lexerClass.toLatin1()), lexer->metaObject()->className());
        QCOMPARE(QString::fromLatin1(lexer->lexer()), scintillaLexer);
        QCOMPARE(lexer->objectName(), component);
        QCOMPARE(lexer->parent(), &owner);
    }

    // PHP on its own is the hypertext lexer started in script mode: no "<?php" needed.
    void phpHighlighterStartsInScript()
    {
        // The text has no opening PHP tag, yet the number must still be styled as PHP.
        TEditorFixture f(THighlighterKind::PHP, QStringLiteral("$count = 12;\n"));
        // Styles the whole document at once (end -1), so GETSTYLEAT reads final styles without
        // waiting for the control to draw.
        f.editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        const int style = int(f.editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, f.positionOf("12")));
        QCOMPARE(style, int(QsciLexerHTML::PHPNumber));
        QCOMPARE(f.editor->lexer()->color(QsciLexerHTML::PHPNumber), ToQColor(6723891));
    }

    // Each row gives a style number, the expected colour by its name as ColorFromName resolves it,
    // and whether the style's font is italic. Raw numbers 5 and 3 are QsciLexerPerl::Keyword and
    // QsciLexerPython::DoubleQuotedString.
    void builtInColours_data()
    {
        QTest::addColumn<THighlighterKind>("kind");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("italic");
        QTest::newRow("html comment") << THighlighterKind::HTML << int(QsciLexerHTML::HTMLComment) << "clSilver" << true;
        QTest::newRow("html entity") << THighlighterKind::HTML << int(QsciLexerHTML::Entity) << "clGreen" << false;
        QTest::newRow("perl keyword") << THighlighterKind::Perl << 5 << "clNavy" << false;
        QTest::newRow("perl comment") << THighlighterKind::Perl << int(QsciLexerPerl::Comment) << "clGreen" << true;
        QTest::newRow("python string") << THighlighterKind::Python << 3 << "clMaroon" << false;
        // MultiLanguage rows check styles of embedded languages within the hypertext lexer that
        // serves PHP pages.
        QTest::newRow("page script keyword")
            << THighlighterKind::MultiLanguage << int(QsciLexerHTML::JavaScriptKeyword) << "clNavy" << false;
        QTest::newRow("page php variable")
            << THighlighterKind::MultiLanguage << int(QsciLexerHTML::PHPVariable) << "clBlack" << false;
    }
    // The lexer is created on its own, not attached to any editor, so the values compared are the
    // module's defaults and not anything an editor added.
    void builtInColours()
    {
        QFETCH(THighlighterKind, kind);
        QFETCH(int, style);
        QFETCH(QString, colour);
        QFETCH(bool, italic);
        QObject owner;
        QsciLexer *lexer = GetEditorModule().CreateHighlighter(kind, &owner);
        QCOMPARE(lexer->color(style), ToQColor(*ColorFromName(colour)));
        QCOMPARE(lexer->font(style).italic(), italic);
    }

    // Perl keywords stand out (bold) and comments keep a readable contrast, measured on what the
    // control draws, under a light and under a dark system palette.
    void perlDefaultsReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    // Runs once under the current palette and once under a dark one, comparing colours the control
    // reports, not only the lexer's.
    void perlDefaultsReadable()
    {
        QFETCH(bool, dark);
        // The palette is saved before any change; the scope guard puts it back even when a QVERIFY
        // returns early.
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette palette;
            palette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
            palette.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
            palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
            palette.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
            palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
            palette.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
            QApplication::setPalette(palette);
        }
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        TEditorFixture f(THighlighterKind::Perl, QStringLiteral("#!/usr/bin/perl\n# say hello\nmy $name = 'x';\n"
                                                                 "foreach my $i (1 .. 3) { print \"$name $i\\n\"; }\n"));
        f.editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        // Reads a style colour from the control, which answers in the packed form bgr() produces,
        // and unpacks it: red from the low byte, blue from the high one.
        auto colour = [&](unsigned message, int style) {
            const long bgr = f.editor->SendScintilla(message, style);
            return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        };
        // Relative luminance as WCAG defines it: each channel is linearised, then weighted; white
        // gives 1.0, black 0.0.
        auto luminance = [](const QColor &c) {
            auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
        };
        // WCAG contrast ratio, independent of argument order through max and min: white on black
        // gives 1.05 / 0.05 = 21; 4.5 is WCAG's minimum for normal text.
        auto contrast = [&](const QColor &a, const QColor &b) {
            const double la = luminance(a), lb = luminance(b);
            return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
        };
        // Styles are read at the offsets of known tokens; the following two compares make sure the
        // lexer really styled them as comment and keyword, so the contrast checks measure the
        // intended styles.
        const int comment = int(f.editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, f.positionOf("say hello")));
        const int keyword = int(f.editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, f.positionOf("foreach")));
        QCOMPARE(comment, int(QsciLexerPerl::Comment));
        QCOMPARE(keyword, int(QsciLexerPerl::Keyword));
        const double commentContrast = contrast(colour(QsciScintillaBase::SCI_STYLEGETFORE, comment),
                                                colour(QsciScintillaBase::SCI_STYLEGETBACK, comment));
        QVERIFY2(commentContrast >= 4.5, qPrintable(QString::number(commentContrast)));
        // The first "$name" is the one in "my $name", a variable, standing for ordinary text.
        const int variable = int(f.editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, f.positionOf("$name")));
        const double textContrast = contrast(colour(QsciScintillaBase::SCI_STYLEGETFORE, variable),
                                             colour(QsciScintillaBase::SCI_STYLEGETBACK, variable));
        QVERIFY2(textContrast >= 4.5, qPrintable(QString::number(textContrast)));
        // One paper under every token: the blanks between them are not of the desktop's colour.
        QCOMPARE(colour(QsciScintillaBase::SCI_STYLEGETBACK, QsciLexerPerl::Default),
                 colour(QsciScintillaBase::SCI_STYLEGETBACK, comment));
        QCOMPARE(colour(QsciScintillaBase::SCI_STYLEGETBACK, QsciLexerPerl::Default),
                 colour(QsciScintillaBase::SCI_STYLEGETBACK, keyword));
        // (The control keeps the lexer's font weight in a form of its own; the lexer tells.)
        QVERIFY(f.editor->lexer()->font(keyword).bold());
        QVERIFY(!f.editor->lexer()->font(comment).bold());
        // Screenshots are kept only when that environment variable names a directory; the wait for
        // exposure makes grab capture the drawn contents, one file per palette.
        if (!qEnvironmentVariableIsEmpty("AMBRIX_KEEP_SHOTS")) {
            QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
            f.editor->grab().save(qEnvironmentVariable("AMBRIX_KEEP_SHOTS")
                                  + (dark ? QStringLiteral("/perl-dark.png") : QStringLiteral("/perl-light.png")));
        }
    }

    // The module's font must replace family and size in every style while the comment style keeps
    // its italic and Default stays upright.
    void highlighterFontKeepsEmphasis()
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPointSize(13);
        GetEditorModule().SetHighlighterFont(font);
        QObject owner;
        QsciLexer *html = GetEditorModule().CreateHighlighter(THighlighterKind::HTML, &owner);
        for (int style : {int(QsciLexerHTML::Default), int(QsciLexerHTML::HTMLComment)}) {
            QCOMPARE(html->font(style).family(), font.family());
            QCOMPARE(html->font(style).pointSize(), 13);
        }
        QVERIFY(html->font(QsciLexerHTML::HTMLComment).italic());
        QVERIFY(!html->font(QsciLexerHTML::Default).italic());
    }

    // Drawing the marks must not make the control ask for another round of drawing.
    void pageOverlaySettles()
    {
        // The marks come from drawing, so the window must be exposed first; the CSS property mark
        // then has up to 15 seconds to appear.
        TEditorFixture f(THighlighterKind::MultiLanguage, QStringLiteral("<style>p { color: red; }</style>\n"));
        QVERIFY(QTest::qWaitForWindowExposed(f.editor.get()));
        const uint32_t propertyColour = bgr(GetEditorModule().CssTokenColor(ctProperty));
        QTRY_COMPARE_WITH_TIMEOUT(f.indicatorColour(TPageOverlay::cTextColorIndicator, f.positionOf("color")),
                                  propertyColour, 15000);
        // Once the marks are drawn, a round of drawing that asks for the next one comes back at
        // every turn of the event loop: count turns, not time, so a slow machine sees as many.
        QSignalSpy updates(f.editor.get(), &QsciScintillaBase::SCN_UPDATEUI);
        for (int turn = 0; turn < 20; ++turn)
            QVERIFY(TestEnv::runEventsPast());
        QVERIFY2(updates.count() < 3, qPrintable(QString::number(updates.count())));
        // The mark is still in place after the turns, so settling did not come from dropping it.
        QCOMPARE(f.indicatorColour(TPageOverlay::cTextColorIndicator, f.positionOf("color")), propertyColour);
    }

    void languageAtCaretInPage_data()
    {
        QTest::addColumn<QString>("text"); // "|" marks the caret
        QTest::addColumn<int>("language");
        // Thirty short paragraphs put the block or the caret far from the start of the document,
        // checking detection holds at a distance.
        const QString filler = QStringLiteral("<p>filler</p>\n").repeated(30);
        QTest::newRow("markup") << "<p>x|</p>" << int(elHtml);
        QTest::newRow("style block") << "<style>\np {|\n</style>" << int(elCss);
        QTest::newRow("style block far down") << filler + "<style>\n" + filler + "p {|\n</style>" << int(elCss);
        QTest::newRow("after a closed style block") << "<style>a{}</style>\n" + filler + "<p>|" << int(elHtml);
        QTest::newRow("style attribute") << filler + "<b style=\"col|\">" << int(elCss);
        QTest::newRow("php block") << "<?php\n" + filler + "$a = |\n?>" << int(elPhp);
    }
    void languageAtCaretInPage()
    {
        QFETCH(QString, text);
        QFETCH(int, language);
        // The marker's index is taken before it is removed; the text before it, measured in UTF-8
        // bytes, is the Scintilla position for the caret.
        const qsizetype caret = text.indexOf(QLatin1Char('|'));
        TEditorFixture f(THighlighterKind::MultiLanguage, QString(text).remove(caret, 1));
        f.editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(text.left(caret).toUtf8().size()));
        QCOMPARE(int(TEditorModule::LanguageAtCaret(f.editor.get())), language);
    }

    void endTagWhileTyping_data()
    {
        QTest::addColumn<THighlighterKind>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // The caret column is on the last line: after "<div>" it is 5, between the tags; "<br>"
        // becomes "<br />" with the caret after it at 6.
        QTest::newRow("div") << THighlighterKind::HTML << "" << "<div>" << "<div></div>" << 5;
        QTest::newRow("br closes itself") << THighlighterKind::HTML << "" << "<br>" << "<br />" << 6;
        QTest::newRow("end tag typed") << THighlighterKind::HTML << "<p>x" << "</p>" << "<p>x</p>" << 8;
        QTest::newRow("comment start") << THighlighterKind::HTML << "" << "<!-- a>" << "<!-- a>" << 7;
        QTest::newRow("attribute ends the name")
            << THighlighterKind::HTML << "" << "<a href=\"x\">" << "<a href=\"x\"></a>" << 12;
        QTest::newRow("tag begun on an earlier line")
            << THighlighterKind::HTML << "<table\n  border=\"1\"\n" << "  >" << "<table\n  border=\"1\"\n  ></table>" << 3;
        QTest::newRow("php page markup") << THighlighterKind::MultiLanguage << "<?php $a; ?>" << "<span>"
                                         << "<?php $a; ?><span></span>" << 18;
        // Perl and SQL editors leave typed tags alone, caret after what was typed.
        QTest::newRow("perl never") << THighlighterKind::Perl << "" << "<div>" << "<div>" << 5;
        QTest::newRow("sql never") << THighlighterKind::SQL << "" << "<div>" << "<div>" << 5;
    }
    void endTagWhileTyping()
    {
        QFETCH(THighlighterKind, kind);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        TEditorFixture f(kind, before);
        // Keys are sent one by one, so the module reacts to each character as a user's typing
        // would make it.
        QTest::keyClicks(f.editor.get(), typed);
        QCOMPARE(f.editor->text(), expected);
        QCOMPARE(f.caretColumn(), caret);
    }

    void completionListOpensAfterDelay()
    {
        TEditorFixture f(THighlighterKind::HTML, QStringLiteral("<body>\n"));
        // Shortened after the fixture is built, so only this test's typing sees the 30 ms delay.
        GetEditorModule().SetCompletionDelay(30);
        QTest::keyClicks(f.editor.get(), QStringLiteral("<di"));
        // Checked right after typing, before the event loop has run the timer; QTRY then waits for
        // the list.
        QVERIFY(!GetEditorModule().IsCompletionVisible()); // not before the delay
        QTRY_VERIFY(GetEditorModule().IsCompletionVisible());
        TCompletionPopup *popup = GetEditorModule().CompletionPopup();
        const QStringList inserts = popup->VisibleInsertTexts();
        QVERIFY(inserts.contains(QStringLiteral("<div")));
        for (const QString &insert : inserts)
            QVERIFY2(insert.startsWith(QStringLiteral("<di"), Qt::CaseInsensitive), qPrintable(insert));
        // the list shows formatted texts: a picture, then the name in bold
        const QVector<TFormattedSegment> look = ParseFormattedItem(popup->VisibleDisplayTexts().first());
        QVERIFY(!look.isEmpty());
        QCOMPARE(look.first().Image, 2);
        QVERIFY(std::any_of(look.begin(), look.end(), [](const TFormattedSegment &s) { return s.Bold; }));
        // typing narrows the list; Enter inserts the selected item in place of the typed text
        QTest::keyClicks(f.editor.get(), QStringLiteral("v"));
        QCOMPARE(GetEditorModule().CompletionPopup()->VisibleInsertTexts(), QStringList{QStringLiteral("<div")});
        // The typed "<div" is replaced by the item's "<div", so the text ends as if the item had
        // been typed whole.
        QTest::keyClick(f.editor.get(), Qt::Key_Return);
        QVERIFY(!GetEditorModule().IsCompletionVisible());
        QCOMPARE(f.editor->text(), QStringLiteral("<body>\n<div"));
    }

    // A long entry (a function with its parameter list) fits the list without a horizontal
    // scroll bar; a short list keeps the usual width.
    void completionListIsWideEnoughForItsEntries()
    {
        // A popup on its own, not attached to any editor; items come as formatted display texts
        // and the matching insert texts.
        TCompletionPopup popup;
        const QString longEntry = QStringLiteral("\\image{0} \\color{clBlue}\\style{+B} substr\\style{-B}\\color{0} "
                                                 "(EXPR, OFFSET, LENGTH, REPLACEMENT, AND A GOOD DEAL MORE)");
        popup.SetItems({longEntry, QStringLiteral("\\style{+B} sort")}, {QStringLiteral("substr"), QStringLiteral("sort")},
                       false);
        // Filter returns the number of items still visible: "s" matches both, "so" only "sort".
        QCOMPARE(popup.Filter(QStringLiteral("s")), 2);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QCOMPARE(popup.List()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(popup.width() <= 640);

        QCOMPARE(popup.Filter(QStringLiteral("so")), 1);
        // With only the short entry left the popup is back to 300 pixels wide.
        QCOMPARE(popup.width(), 300);
    }

    void attributeCompletionPutsCaretBetweenQuotes()
    {
        TEditorFixture f(THighlighterKind::HTML, QStringLiteral("<a"));
        GetEditorModule().SetCompletionDelay(20);
        // A blank after an element name asks for its attributes, opened once the 20 ms delay
        // passes.
        QTest::keyClick(f.editor.get(), Qt::Key_Space);
        QTRY_VERIFY(GetEditorModule().IsCompletionVisible());
        QTest::keyClicks(f.editor.get(), QStringLiteral("hre"));
        QTRY_COMPARE(GetEditorModule().CompletionPopup()->CurrentInsertText(), QStringLiteral("href=\"\""));
        QTest::keyClick(f.editor.get(), Qt::Key_Tab);
        QCOMPARE(f.editor->text(), QStringLiteral("<a href=\"\""));
        // Column 9 is between the two quotes: "<a href=\"" has 9 characters.
        QCOMPARE(f.caretColumn(), 9);
    }

    void cssPropertyThenValues_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("expected");
        // Choosing a colour puts "#FF8000" in place of the whole placeholder "[color];";
        // cancelling leaves the placeholder as inserted.
        QTest::newRow("colour chosen replaces the whole text") << true << "a { color: #FF8000";
        QTest::newRow("colour dialog cancelled") << false << "a { color: [color];";
    }
    void cssPropertyThenValues()
    {
        QFETCH(bool, choose);
        QFETCH(QString, expected);
        TEditorFixture f(THighlighterKind::CSS, QStringLiteral("a {"));
        GetEditorModule().SetCompletionDelay(20);
        bool asked = false;
        // Stands in for the colour dialog: records that it was asked and answers with the colour,
        // or with nothing as a cancel would; init clears it before the next row.
        m_prompter.OnColor = [&](const QColor &) -> std::optional<QColor> {
            asked = true;
            return choose ? std::optional<QColor>(QColor(0xFF, 0x80, 0x00)) : std::nullopt;
        };
        QTest::keyClick(f.editor.get(), Qt::Key_Space);
        QTRY_VERIFY(GetEditorModule().IsCompletionVisible());
        QTest::keyClicks(f.editor.get(), QStringLiteral("colo"));
        QTRY_COMPARE(GetEditorModule().CompletionPopup()->CurrentInsertText(), QStringLiteral("color: "));
        QTest::keyClick(f.editor.get(), Qt::Key_Return);
        // the values of the property follow by themselves
        QTRY_VERIFY(GetEditorModule().IsCompletionVisible());
        QCOMPARE(GetEditorModule().CompletionPopup()->CurrentInsertText(), QStringLiteral("[color];"));
        QTest::keyClick(f.editor.get(), Qt::Key_Return);
        QVERIFY(asked);
        QCOMPARE(f.editor->text(), expected);
    }

    void endCharacterCompletesOnlyWhenItAgrees_data()
    {
        QTest::addColumn<THighlighterKind>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Typing ";" accepts "inherit" and keeps the semicolon; "=" accepts href and yields
        // href="" with no extra equals sign; a blank after a partial element only closes the list.
        QTest::newRow("css value and its semicolon") << THighlighterKind::CSS << "a { color: " << "inherit;"
                                                     << "a { color: inherit;";
        QTest::newRow("attribute and its equals sign") << THighlighterKind::HTML << "<a " << "href="
                                                       << "<a href=\"\"";
        QTest::newRow("partial element and a blank") << THighlighterKind::HTML << "<body><di" << " "
                                                     << "<body><di ";
    }
    void endCharacterCompletesOnlyWhenItAgrees()
    {
        QFETCH(THighlighterKind, kind);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TEditorFixture f(kind, before);
        // Opens the list at once, whatever the delay.
        GetEditorModule().ExecuteCompletion();
        QVERIFY(GetEditorModule().IsCompletionVisible());
        QTest::keyClicks(f.editor.get(), typed);
        QCOMPARE(f.editor->text(), expected);
        QVERIFY(!GetEditorModule().IsCompletionVisible());
    }

    void parameterHintEmphasisesCurrentParameter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("emphasised");
        QTest::newRow("first") << "substr(" << "(EXPR";
        QTest::newRow("second") << "substr($s, " << "OFFSET";
        // Commas inside the nested lc(...) do not move the count, so the caret is in the third
        // parameter, LENGTH.
        QTest::newRow("nested call does not count") << "substr(lc($a, $b), 1, " << "LENGTH";
    }
    void parameterHintEmphasisesCurrentParameter()
    {
        QFETCH(QString, text);
        QFETCH(QString, emphasised);
        // The hint is computed from text alone, without any editor, through the module's providers
        // and the configured code-insight options.
        const TStringTextAccess access = TStringTextAccess::FromMarkedText(text);
        const TParameterHint hint = GetEditorModule().Providers().ParameterHint(GetConfiguration().CodeInsightOptions, access);
        QVERIFY(hint.MayOpen);
        QString plain;
        int start = 0, end = 0;
        // ParameterHintText strips formatting into plain and returns the span of the parameter at
        // ParameterIndex as start and end.
        ParameterHintText(hint.Item, hint.ParameterIndex, plain, start, end);
        QVERIFY2(plain.contains(QStringLiteral("substr (EXPR,")), qPrintable(plain));
        QVERIFY(!plain.contains(QLatin1Char('\\')));
        QVERIFY(start >= 0 && end > start);
        QCOMPARE(plain.mid(start, end - start).trimmed(), emphasised);
    }

    void perlParameterHintFollowsTyping()
    {
        TEditorFixture f(THighlighterKind::Perl, QStringLiteral("my $s = "));
        GetEditorModule().SetCompletionDelay(20);
        QTest::keyClicks(f.editor.get(), QStringLiteral("substr("));
        QTRY_VERIFY(GetEditorModule().IsParameterHintVisible());
        QTest::keyClicks(f.editor.get(), QStringLiteral("$x); "));
        // The hint is closed directly, so the visibility checks below see only what the later
        // caret moves ask for.
        f.editor->SendScintilla(QsciScintillaBase::SCI_CALLTIPCANCEL);
        QTest::keyClick(f.editor.get(), Qt::Key_Left); // the caret after ";": no call, no hint
        // A hint the move asked for would come from the module's timer, which falls due first.
        QVERIFY(TestEnv::runEventsPast(GetEditorModule().CompletionDelay() + 50));
        QVERIFY(!GetEditorModule().IsParameterHintVisible());
        // Two more steps left put the caret before ")", inside substr's parentheses again.
        QTest::keyClick(f.editor.get(), Qt::Key_Left);
        QTest::keyClick(f.editor.get(), Qt::Key_Left); // back inside the parentheses
        QTRY_VERIFY(GetEditorModule().IsParameterHintVisible());
    }

    // The keys that move the list's selection leave the text alone, and typing more keeps the
    // selected item while it still matches.
    void completionListKeys()
    {
        TEditorFixture f(THighlighterKind::HTML, QStringLiteral("<body>\n<"));
        GetEditorModule().ExecuteCompletion();
        QVERIFY(GetEditorModule().IsCompletionVisible());
        TCompletionPopup *popup = GetEditorModule().CompletionPopup();
        const QStringList items = popup->VisibleInsertTexts();
        // The list must hold over two pages plus three items, so that PageDown from the third item
        // stays in range and End differs from it.
        QVERIFY(items.size() > 2 * popup->PageRows() + 3);
        // Text and caret are recorded so the checks below show the navigation keys changed
        // neither.
        const QString text = f.editor->text();
        const int caret = f.caretColumn();
        auto press = [&](Qt::Key key) { QTest::keyClick(f.editor.get(), key); };

        QCOMPARE(popup->CurrentInsertText(), items.at(0));
        for (int i = 1; i <= 3; ++i) {
            press(Qt::Key_Down);
            QCOMPARE(popup->CurrentInsertText(), items.at(i));
        }
        press(Qt::Key_Up);
        QCOMPARE(popup->CurrentInsertText(), items.at(2));
        press(Qt::Key_PageDown);
        QCOMPARE(popup->CurrentInsertText(), items.at(2 + popup->PageRows()));
        press(Qt::Key_PageUp);
        QCOMPARE(popup->CurrentInsertText(), items.at(2));
        press(Qt::Key_End);
        QCOMPARE(popup->CurrentInsertText(), items.last());
        press(Qt::Key_Down); // the last item stays
        QCOMPARE(popup->CurrentInsertText(), items.last());
        press(Qt::Key_Home);
        QCOMPARE(popup->CurrentInsertText(), items.at(0));
        QCOMPARE(f.editor->text(), text);
        QCOMPARE(f.caretColumn(), caret);
        QVERIFY(GetEditorModule().IsCompletionVisible());

        // "<d" lists dd, del, dfn, dir, div, ...; "<di" keeps div selected
        QTest::keyClicks(f.editor.get(), QStringLiteral("d"));
        const QStringList d = popup->VisibleInsertTexts();
        const int div = int(d.indexOf(QStringLiteral("<div")));
        QVERIFY(div > 1);
        for (int i = 0; i < div; ++i)
            press(Qt::Key_Down);
        QCOMPARE(popup->CurrentInsertText(), QStringLiteral("<div"));
        QTest::keyClicks(f.editor.get(), QStringLiteral("i"));
        // Typing "i" puts "<dir" first, yet the selection stays on "<div" because it still
        // matches.
        QCOMPARE(popup->VisibleInsertTexts().first(), QStringLiteral("<dir"));
        QCOMPARE(popup->CurrentInsertText(), QStringLiteral("<div"));
        press(Qt::Key_Return);
        QCOMPARE(f.editor->text(), QStringLiteral("<body>\n<div"));
    }

    // The hint emphasises the parameter the caret is in as it is typed: after each comma, back
    // in the outer call after a nested one, and it goes when the call is closed.
    void parameterHintFollowsParameters()
    {
        TEditorFixture f(THighlighterKind::Perl, QStringLiteral("my $s = "));
        GetEditorModule().SetCompletionDelay(20);
        QTest::keyClicks(f.editor.get(), QStringLiteral("substr("));
        QTRY_VERIFY(GetEditorModule().IsParameterHintVisible());
        QCOMPARE(GetEditorModule().ParameterHintEmphasis(), QStringLiteral("(EXPR"));
        // With a one-minute delay no timer can fire during the steps below, so every emphasis
        // change must come from the keystrokes themselves.
        GetEditorModule().SetCompletionDelay(60000); // from here on no timer helps: the keys do it
        const QList<std::pair<QString, QString>> steps = {
            {QStringLiteral("$text,"), QStringLiteral("OFFSET")},
            {QStringLiteral(" lc($a"), QStringLiteral("(EXPR)")}, // lc's own hint
            {QStringLiteral(")"), QStringLiteral("OFFSET")},
            {QStringLiteral(", 2,"), QStringLiteral("REPLACEMENT)")},
        };
        // The typed steps build "substr($text, lc($a), 2,": EXPR, OFFSET, lc's own EXPR, OFFSET
        // again after lc closes, then REPLACEMENT after the third comma.
        for (const auto &[typed, emphasis] : steps) {
            QTest::keyClicks(f.editor.get(), typed);
            QVERIFY2(GetEditorModule().IsParameterHintVisible(), qPrintable(typed));
            QCOMPARE(GetEditorModule().ParameterHintEmphasis().trimmed(), emphasis);
        }
        // Backspace removes the comma after "2", putting the caret back in the third parameter.
        QTest::keyClick(f.editor.get(), Qt::Key_Backspace); // back to LENGTH
        QCOMPARE(GetEditorModule().ParameterHintEmphasis().trimmed(), QStringLiteral("LENGTH"));
        QTest::keyClicks(f.editor.get(), QStringLiteral(");"));
        QVERIFY(!GetEditorModule().IsParameterHintVisible());
    }

    void autoCorrectionReplacesWord()
    {
        // The module's settings are copied and changed in place for this test only.
        TAutoCorrection &ac = GetEditorModule().AutoCorrection();
        const TAutoCorrection saved = ac;
        ac.Enabled = true;
        ac.Items = {{QStringLiteral("teh"), QStringLiteral("the")}};
        TEditorFixture f(THighlighterKind::None);
        QTest::keyClicks(f.editor.get(), QStringLiteral("Teh cat"));
        // Settings are put back before the compare, because a failing QCOMPARE returns at once and
        // would leave auto-correction enabled for later tests.
        ac = saved;
        // "Teh" matched "teh" regardless of case and was replaced by "The" with its capital kept.
        QCOMPARE(f.editor->text(), QStringLiteral("The cat"));
    }

    // PHP pages and plain HTML pages alike; only the PHP page marks its sections.
    void cssInsidePageGetsCssColours_data()
    {
        QTest::addColumn<THighlighterKind>("kind");
        QTest::newRow("PHP page") << THighlighterKind::MultiLanguage;
        QTest::newRow("HTML page") << THighlighterKind::HTML;
    }
    void cssInsidePageGetsCssColours()
    {
        QFETCH(THighlighterKind, kind);
        TEditorFixture f(kind, QStringLiteral("<html>\n<style>\np { color: red; }\n</style>\n<b style=\"margin: 0\">x</b>\n"));
        // Refresh computes the marks at once, so this test need not wait for the control to draw.
        TPageOverlay *overlay = TPageOverlay::Of(f.editor->lexer());
        QVERIFY(overlay);
        overlay->Refresh();
        const uint32_t property = bgr(GetEditorModule().CssTokenColor(ctProperty));
        QCOMPARE(property, bgr(ToQColor(*ColorFromName(QStringLiteral("clNavy")))));
        // Two bytes into "color" checks a position inside the word; the text inside the style
        // attribute gets the property colour too.
        QCOMPARE(f.indicatorColour(TPageOverlay::cTextColorIndicator, f.positionOf("color") + 2), property);
        QCOMPARE(f.indicatorColour(TPageOverlay::cTextColorIndicator, f.positionOf("margin")), property);
        // markers take the marker colours; plain markup is left to the lexer
        QCOMPARE(f.indicatorColour(TPageOverlay::cMarkerBackIndicator, f.positionOf("<style>") + 1),
                 kind == THighlighterKind::MultiLanguage ? bgr(ToQColor(*ColorFromName(QStringLiteral("clFuchsia"))))
                                                         : 0xFFFFFFFFu);
        QCOMPARE(f.indicatorColour(TPageOverlay::cTextColorIndicator, f.positionOf("html")), 0xFFFFFFFFu);

        // an edit above the block rescans from its line: the block is gone once its start is
        f.editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, f.positionOf("<style>"));
        f.editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, f.positionOf("<style>") + 7);
        f.editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 3UL, "<p>");
        overlay->Refresh();
        QCOMPARE(f.indicatorColour(TPageOverlay::cTextColorIndicator, f.positionOf("color") + 2), 0xFFFFFFFFu);
    }

    // Writes highlighter settings to the settings file and checks that one reload reaches editors
    // already open, the file masks and the file filter.
    void highlighterSettingsReachOpenEditors()
    {
        TEditorFixture page(THighlighterKind::MultiLanguage, QStringLiteral("<style>p { color: red; }</style>"));
        TEditorFixture perl(THighlighterKind::Perl, QStringLiteral("print 1;"));
        THighlighterAttributeValue red;
        red.Background = RGBColor(255, 255, 255);
        red.Foreground = RGBColor(200, 0, 0);
        red.Bold = true;
        TIniFileEx &ini = GetConfiguration().SettingsFile();
        ini.WriteString(QStringLiteral("CSS"), QStringLiteral("Key"), EncodeHighlighterAttribute(red));
        ini.WriteString(QStringLiteral("Perl"), QStringLiteral("Key"), EncodeHighlighterAttribute(red));
        ini.WriteString(QStringLiteral("Perl"), QStringLiteral("Filter"), QStringLiteral("*.pl;*.cgi"));
        // A malformed entry must be ignored: style 4, QsciLexerPerl's Number, keeps its built-in
        // clPurple below.
        ini.WriteString(QStringLiteral("Perl"), QStringLiteral("Number"), QStringLiteral("malformed"));
        GetEditorModule().LoadHighlighterSettings();
        TPageOverlay::Of(page.editor->lexer())->Refresh();
        QCOMPARE(page.indicatorColour(TPageOverlay::cTextColorIndicator, page.positionOf("color")),
                 bgr(QColor(200, 0, 0)));
        // Style 5 is QsciLexerPerl's Keyword, the style the written "Key" entry sets.
        QCOMPARE(perl.editor->lexer()->color(5), QColor(200, 0, 0));
        QVERIFY(perl.editor->lexer()->font(5).bold());
        QCOMPARE(perl.editor->lexer()->color(4), ToQColor(*ColorFromName(QStringLiteral("clPurple"))));
        QCOMPARE(GetEditorModule().FindHighlighter(QStringLiteral("x.cgi")), THighlighterKind::Perl);
        QCOMPARE(GetConfiguration().PerlFileMasks(), QStringLiteral("*.pl;*.cgi"));
        // The spy is set up before UpdateFileFilters so exactly one FileFiltersChanged is counted.
        QSignalSpy filters(&GetEditorModule(), &TEditorModule::FileFiltersChanged);
        GetEditorModule().UpdateFileFilters();
        QCOMPARE(filters.count(), 1);
        QVERIFY(GetEditorModule().FileFilter().contains(QStringLiteral("Perl Formats|*.pl;*.cgi|")));
        // Erasing both sections and reloading puts the built-in settings back for the tests that
        // follow.
        for (const char *section : {"CSS", "Perl"})
            ini.EraseSection(QString::fromLatin1(section));
        GetEditorModule().LoadHighlighterSettings();
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots; the moc
// include is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_editorModule)
#include "tst_editorModule.moc"
