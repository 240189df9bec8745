/*
 * Table-driven Qt tests pin down the text helpers in TStringUtils: line-break conversion, tag case
 * conversion, colour-to-HTML text, splitting a path into name and folder, semicolon mask lists and
 * collapsing slash runs. Each check is a _data method that fills rows and a method of the same
 * name that fetches one row and compares the helper's result. colorToHtml installs a system colour
 * resolver, and cleanup removes it after every test function so later tests never see it.
 */
#include "ini/TColor.h"
#include "util/TStringUtils.h"

#include <QTest>

class TestStringUtils : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so the resolver set in colorToHtml is cleared before the next
    // function runs.
    void cleanup() { SetSystemColorResolver(nullptr); }

    void adjustLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        // Style 0 asks for CR LF and style 1 for LF; CR LF, a lone CR and a lone LF each count as
        // one break.
        QTest::newRow("mixed to CR LF") << "a\r\nb\rc\nd" << 0 << "a\r\nb\r\nc\r\nd";
        QTest::newRow("mixed to LF") << "a\r\nb\rc\nd" << 1 << "a\nb\nc\nd";
        // LF followed by CR is not a pair: the LF is one break and the CR another, giving two LFs.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << 1 << "a\n\nb";
        // The first CR has no LF after it, so it is a break on its own; the following CR LF is a
        // second break.
        QTest::newRow("CR CR LF") << "a\r\r\nb" << 0 << "a\r\n\r\nb";
        QTest::newRow("trailing lone CR") << "end\r" << 1 << "end\n";
        QTest::newRow("no breaks") << "plain" << 0 << "plain";
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("ä\r€\n") << 0 << QString::fromUtf8("ä\r\n€\r\n");
    }

    void adjustLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QString, expected);
        // Every row is checked twice, once as QString and once as its UTF-8 bytes, with the same
        // expected text.
        QCOMPARE(TStringUtils::AdjustLineBreaks(text, style), expected);
        // Multi-byte characters of a byte text pass through untouched.
        QCOMPARE(TStringUtils::AdjustLineBreaks(text.toUtf8(), style), expected.toUtf8());
    }

    void convertTagCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("expected");
        // Only names outside quotes change case, so 'Page.HTML' and the text between tags keep
        // theirs.
        QTest::newRow("to lower, quoted value kept") << "<A HREF='Page.HTML'>Text</A>" << true << "<a href='Page.HTML'>Text</a>";
        QTest::newRow("to upper") << "<img src='x.png'>" << false << "<IMG SRC='x.png'>";
        QTest::newRow("doctype untouched") << "<!DOCTYPE html>" << true << "<!DOCTYPE html>";
        QTest::newRow("doctype untouched upper") << "<!DOCTYPE html>" << false << "<!DOCTYPE html>";
        QTest::newRow("php block untouched") << "<?php echo 1; ?>" << false << "<?php echo 1; ?>";
        QTest::newRow("server block untouched") << "<% Response %>" << true << "<% Response %>";
        QTest::newRow("text between tags untouched") << "<P>Hello World</P>" << true << "<p>Hello World</p>";
        QTest::newRow("double quotes") << "<Td Class=\"Big One\" ID=x>" << true << "<td class=\"Big One\" id=x>";
        // Either quote kind toggles one shared flag: the double quote opens, the single quote
        // after x closes, so C and D are outside quotes and upper-cased, and the last single quote
        // opens again.
        QTest::newRow("mixed quote kinds toggle one flag") << "<a b=\"x' c d'>" << false << "<A B=\"x' C D'>";
        QTest::newRow("quote outside tag ignored") << "It's <B>" << true << "It's <b>";
        QTest::newRow("lone < at end") << "a <" << false << "a <";
        // Only ASCII letters are converted; Ä passes through while B becomes b.
        QTest::newRow("non-ASCII letters unchanged") << QString::fromUtf8("<ÄB>") << true << QString::fromUtf8("<Äb>");
        QTest::newRow("empty") << "" << false << "";
    }

    void convertTagCase()
    {
        QFETCH(QString, text);
        QFETCH(bool, lower);
        QFETCH(QString, expected);
        QCOMPARE(TStringUtils::ConvertTagCase(text, lower), expected);
    }

    void colorToHtml_data()
    {
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pure red") << uint(RGBColor(255, 0, 0)) << "#FF0000";
        QTest::newRow("pure blue") << uint(RGBColor(0, 0, 255)) << "#0000FF";
        QTest::newRow("mixed") << uint(RGBColor(0x12, 0xAB, 0x0C)) << "#12AB0C";
        QTest::newRow("black") << 0u << "#000000";
        // The resolver installed in colorToHtml maps scWindow to 0x10, 0x20, 0x30, so this row
        // yields #102030.
        QTest::newRow("system colour") << uint(SystemColor(scWindow)) << "#102030";
    }

    void colorToHtml()
    {
        QFETCH(uint, color);
        QFETCH(QString, expected);
        // Any index other than scWindow resolves to 0, which is black.
        SetSystemColorResolver([](uint8_t index) { return index == scWindow ? RGBColor(0x10, 0x20, 0x30) : 0; });
        QCOMPARE(TStringUtils::ColorToHtml(color), expected);
    }

    void extractFileNameAndPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("remote path") << "/www/cgi/a.pl" << "a.pl" << "/www/cgi/";
        QTest::newRow("windows path") << "C:\\x\\y.pl" << "y.pl" << "C:\\x\\";
        // The colon after a drive letter ends the folder part just as a slash would.
        QTest::newRow("drive relative") << "C:y.pl" << "y.pl" << "C:";
        QTest::newRow("mixed delimiters") << "a\\b/c.txt" << "c.txt" << "a\\b/";
        QTest::newRow("no delimiter") << "file.txt" << "file.txt" << "";
        // When the path ends in a delimiter, the name is empty and the whole path is the folder.
        QTest::newRow("trailing delimiter") << "/dir/" << "" << "/dir/";
        QTest::newRow("empty") << "" << "" << "";
    }

    void extractFileNameAndPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(TStringUtils::ExtractFileNameEx(path), name);
        QCOMPARE(TStringUtils::ExtractFilePathEx(path), folder);
    }

    void matchesMaskList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("masks");
        QTest::addColumn<bool>("matches");
        // A mask must match the whole name, so *.htm fails on index.html, but the list succeeds if
        // any mask matches.
        QTest::newRow("second mask") << "index.html" << "*.htm;*.html" << true;
        QTest::newRow("prefix is not a match") << "index.html" << "*.htm" << false;
        QTest::newRow("case ignored") << "INDEX.HTML" << "*.html" << true;
        QTest::newRow("question mark") << "a1.pl" << "a?.pl" << true;
        QTest::newRow("question mark needs one char") << "a.pl" << "a?.pl" << false;
        QTest::newRow("set") << "b.pl" << "[abc].pl" << true;
        QTest::newRow("set miss") << "d.pl" << "[abc].pl" << false;
        QTest::newRow("range") << "x7.txt" << "x[0-9].txt" << true;
        QTest::newRow("star in middle") << "my.backup.pl" << "my*.pl" << true;
        QTest::newRow("star matches empty") << ".pl" << "*.pl" << true;
        // Blanks around each mask are trimmed before matching.
        QTest::newRow("blanks around masks") << "a.cgi" << "*.pl ; *.cgi" << true;
        QTest::newRow("empty list") << "a.pl" << "" << false;
        QTest::newRow("all") << "anything" << "*" << true;
        // Case is ignored for non-ASCII letters as well, so ä matches Ä.
        QTest::newRow("non-ASCII case") << QString::fromUtf8("ÄRGER.TXT") << QString::fromUtf8("ä*.txt") << true;
    }

    void matchesMaskList()
    {
        QFETCH(QString, name);
        QFETCH(QString, masks);
        QFETCH(bool, matches);
        QCOMPARE(TStringUtils::MatchesMaskList(name, masks), matches);
    }

    void removeDoubleSlashes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("runs") << "a//b///c" << "a/b/c";
        QTest::newRow("leading and trailing") << "//a//" << "/a/";
        QTest::newRow("single kept") << "/a/b" << "/a/b";
        // Only forward slashes are collapsed.
        QTest::newRow("backslashes untouched") << "a\\\\b" << "a\\\\b";
        QTest::newRow("empty") << "" << "";
    }

    void removeDoubleSlashes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TStringUtils::RemoveDoubleSlashes(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestStringUtils)
#include "tst_TStringUtils.moc"
