/*
 * Tests the HTML builders behind the table and image inserters, and the loading of code library
 * files with their insert texts and caret offsets. BuildTableHtml and BuildImageHtml take plain
 * spec structs and return markup whose attribute order, letter case and escaping are pinned here
 * character by character. LoadLibrary reads a library XML file into a tree of nodes with a caption
 * and an insert text, and gives no result for a missing or malformed file. LibraryCaretBack tells
 * how far the caret moves back after an insert text is placed. The shipped library files are read
 * from the source tree's data folder through TestEnv.
 */
#include "editor/tvHtmlInserters.h"
#include "insight/tvCodeLibraryData.h"
#include "TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The HTML of the table and image inserters and the entries of the code library.
class TestHtmlInserters : public QObject
{
    Q_OBJECT

private slots:
    void defaultTableHasTenLines();
    void tableOpeningTag_data();
    void tableOpeningTag();
    void tableCellsFollowRowsAndColumns();
    void upperCaseTagsKeepCellTextAndValues();
    void imageTag_data();
    void imageTag();
    void imageAttributeValuesAreEscaped();
    void libraryEntriesFromShippedFiles_data();
    void libraryEntriesFromShippedFiles();
    void libraryFileMissingOrBroken();
    void caretBack_data();
    void caretBack();
};

void TestHtmlInserters::defaultTableHasTenLines()
{
    // A default TTableSpec gives a 2 x 2 table with spacing, padding and border 0, CRLF line
    // breaks and a tab before each cell, which makes ten lines.
    const QString html = BuildTableHtml(TTableSpec());
    QCOMPARE(html, QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">\r\n"
                                  "<tr>\r\n\t<td></td>\r\n\t<td></td>\r\n</tr>\r\n"
                                  "<tr>\r\n\t<td></td>\r\n\t<td></td>\r\n</tr>\r\n"
                                  "</table>\r\n"));
}

void TestHtmlInserters::tableOpeningTag_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    // field: 0 nothing set, 1 width %, 2 width+height px, 3 lists, 4 colours, 5 numbers, 6 all attributes
    QTest::newRow("defaults") << 0 << "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">";
    // Setting WidthType to "%" puts that unit straight after the number.
    QTest::newRow("width percent") << 1 << "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" width=\"100%\">";
    // Without a WidthType the unit written is px, for the height as well.
    QTest::newRow("width and height px")
        << 2 << "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" width=\"300px\" height=\"40px\">";
    // Attributes come in a fixed order: cellspacing, cellpadding, border, width, height, align,
    // frame, rules, bgcolor, bordercolor.
    QTest::newRow("align frame rules in order")
        << 3 << "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" align=\"center\" frame=\"hsides\" rules=\"cols\">";
    // 0x800000 holds 00 in its low (red) byte and 80 in its high (blue) byte, so it prints as
    // #000080; 0x0000FF prints as #FF0000.
    QTest::newRow("colours")
        << 4 << "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" bgcolor=\"#000080\" bordercolor=\"#FF0000\">";
    QTest::newRow("spacing padding border") << 5 << "<table cellspacing=\"3\" cellpadding=\"7\" border=\"1\">";
    // 0 is printed as black. The default spec prints no bgcolor, so its unset colour is not held
    // as 0.
    QTest::newRow("black background is a colour")
        << 6 << "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" bgcolor=\"#000000\">";
}

void TestHtmlInserters::tableOpeningTag()
{
    QFETCH(int, field);
    QFETCH(QString, expected);
    TTableSpec spec;
    switch (field) {
    case 1: spec.Width = 100; spec.WidthType = QStringLiteral("%"); break;
    case 2: spec.Width = 300; spec.Height = 40; break;
    case 3:
        spec.Alignment = QStringLiteral("center");
        spec.Frame = QStringLiteral("hsides");
        spec.Rules = QStringLiteral("cols");
        break;
    case 4: spec.BgColor = 0x800000u; spec.BorderColor = 0x0000FFu; break; // navy, red (red in the low byte)
    case 5: spec.CellSpacing = 3; spec.CellPadding = 7; spec.Border = 1; break;
    case 6: spec.BgColor = 0u; break;
    default: break;
    }
    const QString html = BuildTableHtml(spec);
    // Only the first line, up to the first CRLF, holds the opening tag.
    QCOMPARE(html.section(QStringLiteral("\r\n"), 0, 0), expected);
}

void TestHtmlInserters::tableCellsFollowRowsAndColumns()
{
    TTableSpec spec;
    spec.Rows = 3;
    spec.Cols = 1;
    // Cells is indexed by row, then by column. The empty second row gives an empty cell, and the
    // second entry of row three lies beyond Cols and is left out.
    spec.Cells = {{QStringLiteral("a")}, {}, {QStringLiteral("c"), QStringLiteral("ignored")}};
    const QStringList lines = BuildTableHtml(spec).split(QStringLiteral("\r\n"));
    // The output ends with CRLF, so splitting it leaves a trailing empty string.
    QCOMPARE(lines, (QStringList{QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">"),
                                 QStringLiteral("<tr>"), QStringLiteral("\t<td>a</td>"), QStringLiteral("</tr>"),
                                 QStringLiteral("<tr>"), QStringLiteral("\t<td></td>"), QStringLiteral("</tr>"),
                                 QStringLiteral("<tr>"), QStringLiteral("\t<td>c</td>"), QStringLiteral("</tr>"),
                                 QStringLiteral("</table>"), QString()}));
}

void TestHtmlInserters::upperCaseTagsKeepCellTextAndValues()
{
    TTableSpec spec;
    spec.Rows = 1;
    spec.Cols = 1;
    spec.Width = 50;
    spec.WidthType = QStringLiteral("px");
    spec.Alignment = QStringLiteral("left");
    spec.Cells = {{QStringLiteral("Mixed text")}};
    // Only tag and attribute names are upper-cased; values and cell text keep their case.
    spec.LowerCaseTags = false;
    QCOMPARE(BuildTableHtml(spec),
             QStringLiteral("<TABLE CELLSPACING=\"0\" CELLPADDING=\"0\" BORDER=\"0\" WIDTH=\"50px\" ALIGN=\"left\">\r\n"
                            "<TR>\r\n\t<TD>Mixed text</TD>\r\n</TR>\r\n</TABLE>\r\n"));
}

void TestHtmlInserters::imageTag_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("hspace");
    QTest::addColumn<int>("vspace");
    QTest::addColumn<QString>("align");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<QString>("expected");
    // Backslashes in the source path become forward slashes.
    QTest::newRow("plain") << "pics\\sub\\logo.png" << 0 << 0 << "" << true
                           << "<img src=\"pics/sub/logo.png\" width=\"120\" height=\"80\" border=\"2\" alt=\"Logo\">";
    // HSpace, VSpace and Alignment are written only when non-zero or non-empty, after alt. Width,
    // height and border are written even when 0, as the escaping test shows.
    QTest::newRow("hspace 5") << "a.gif" << 5 << 0 << "" << true
                              << "<img src=\"a.gif\" width=\"120\" height=\"80\" border=\"2\" alt=\"Logo\" hspace=\"5\">";
    QTest::newRow("all optional") << "a.gif" << 1 << 2 << "middle" << true
                                  << "<img src=\"a.gif\" width=\"120\" height=\"80\" border=\"2\" alt=\"Logo\""
                                     " hspace=\"1\" vspace=\"2\" align=\"middle\">";
    // The src value keeps its case in upper-case mode.
    QTest::newRow("upper case") << "Pic.GIF" << 0 << 3 << "top" << false
                                << "<IMG SRC=\"Pic.GIF\" WIDTH=\"120\" HEIGHT=\"80\" BORDER=\"2\" ALT=\"Logo\""
                                   " VSPACE=\"3\" ALIGN=\"top\">";
}

void TestHtmlInserters::imageTag()
{
    QFETCH(QString, source);
    QFETCH(int, hspace);
    QFETCH(int, vspace);
    QFETCH(QString, align);
    QFETCH(bool, lower);
    QFETCH(QString, expected);
    TImageSpec spec;
    spec.Source = source;
    spec.AltText = QStringLiteral("Logo");
    spec.Width = 120;
    spec.Height = 80;
    spec.Border = 2;
    spec.HSpace = hspace;
    spec.VSpace = vspace;
    spec.Alignment = align;
    spec.LowerCaseTags = lower;
    QCOMPARE(BuildImageHtml(spec), expected);
}

void TestHtmlInserters::imageAttributeValuesAreEscaped()
{
    TImageSpec spec;
    // Expected: & becomes &amp;, a double quote becomes &quot;, the apostrophe becomes &#39;, and
    // angle brackets become &lt; and &gt;.
    spec.Source = QStringLiteral("a&b \"x\".png");
    spec.AltText = QStringLiteral("Tom's <pic>");
    spec.HSpace = 4;
    spec.LowerCaseTags = false;
    // The apostrophe must not make the rest of the tag look quoted to the case conversion.
    QCOMPARE(BuildImageHtml(spec),
             QStringLiteral("<IMG SRC=\"a&amp;b &quot;x&quot;.png\" WIDTH=\"0\" HEIGHT=\"0\" BORDER=\"0\""
                            " ALT=\"Tom&#39;s &lt;pic&gt;\" HSPACE=\"4\">"));
}

void TestHtmlInserters::libraryEntriesFromShippedFiles_data()
{
    QTest::addColumn<int>("library");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("groupInsert");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("itemInsert");
    QTest::newRow("perl") << 0 << "Functions for SCALARs or strings" << "" << "chomp" << "chomp()";
    // Only the HTML element group carries an insert text, its start and end tag pair; the other
    // groups insert nothing themselves.
    QTest::newRow("html with end tag") << 1 << "a" << "<a></a>" << "href" << "href";
    // Items may insert more than their caption: brackets for a Perl function, a colon and space
    // for a CSS property, the group name as a prefix in JavaScript.
    QTest::newRow("css") << 2 << "Box model" << "" << "margin-top" << "margin-top: ";
    QTest::newRow("javascript") << 3 << "Object" << "" << "create" << "Object.create";
}

void TestHtmlInserters::libraryEntriesFromShippedFiles()
{
    QFETCH(int, library);
    QFETCH(QString, group);
    QFETCH(QString, groupInsert);
    QFETCH(QString, item);
    QFETCH(QString, itemInsert);
    // LibraryInfos is indexed in the order perl, html, css, javascript, matching the library
    // column.
    const TLibraryInfo &info = LibraryInfos().at(size_t(library));
    // The shipped library files are read from the data folder of the source tree.
    const auto nodes = LoadLibrary(info.Kind, TestEnv::sourceDir() + QStringLiteral("/data/") + info.FileName);
    QVERIFY(nodes);
    QVERIFY(nodes->size() > 1);
    // Top-level nodes are groups, and their children are the items offered under them.
    const auto g = std::find_if(nodes->begin(), nodes->end(), [&](const TLibraryNode &n) { return n.Caption == group; });
    QVERIFY(g != nodes->end());
    QCOMPARE(g->InsertText, groupInsert);
    const auto i = std::find_if(g->Children.begin(), g->Children.end(),
                                [&](const TLibraryNode &n) { return n.Caption == item; });
    QVERIFY(i != g->Children.end());
    QCOMPARE(i->InsertText, itemInsert);
    QVERIFY(i->Children.empty()); // values below the second level are not offered
}

void TestHtmlInserters::libraryFileMissingOrBroken()
{
    QTemporaryDir dir;
    // A missing file gives no result, not an empty list.
    QVERIFY(!LoadLibrary(TLibraryKind::lkPerl, dir.filePath(QStringLiteral("none.xml"))));
    QFile broken(dir.filePath(QStringLiteral("broken.xml")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<html><element name=\"br\" endtag=\"no\"/><element name=\"p\"");
    broken.close();
    // A truncated file gives no result at all, rather than the elements read before the break.
    QVERIFY(!LoadLibrary(TLibraryKind::lkHtml, broken.fileName()));

    QFile small(dir.filePath(QStringLiteral("small.xml")));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write("<html><element name=\"br\" endtag=\"no\"/><element name=\"p\" endtag=\"yes\"/></html>");
    small.close();
    const auto nodes = LoadLibrary(TLibraryKind::lkHtml, small.fileName());
    QVERIFY(nodes);
    QCOMPARE(nodes->size(), size_t(2));
    // endtag="no" inserts only the start tag, while endtag="yes" inserts the start and end tag
    // pair.
    QCOMPARE(nodes->at(0).InsertText, QStringLiteral("<br>"));
    QCOMPARE(nodes->at(1).InsertText, QStringLiteral("<p></p>"));
}

void TestHtmlInserters::caretBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("back");
    // back counts characters from the end of the inserted text to where the caret should stand;
    // inside the parentheses of "print()" that is 1.
    QTest::newRow("function") << "print()" << 1;
    QTest::newRow("brackets") << "a[]" << 1;
    // The caret lands between the tags: 8 is the length of "</table>".
    QTest::newRow("element pair") << "<table></table>" << 8;
    // Text without a closing part leaves the caret at its end.
    QTest::newRow("start tag only") << "<br>" << 0;
    QTest::newRow("css property") << "color: " << 0;
    QTest::newRow("member") << "Math.abs" << 0;
}

void TestHtmlInserters::caretBack()
{
    QFETCH(QString, text);
    QFETCH(int, back);
    QCOMPARE(LibraryCaretBack(text), back);
}

QTEST_GUILESS_MAIN(TestHtmlInserters)
#include "tst_htmlInserters.moc"
