/*
 * Tests two codecs for INI values with Qt Test data tables: comma-separated string lists and the
 * 20-character highlighter attribute string. Each _data method builds rows that its matching slot
 * reads by column name, so column names and types must match the QFETCH calls. The read table
 * holds input forms the writer never produces, so those rows are only parsed.
 */
#include "settings/THighlighterAttributeValue.h"
#include "ini/TIniValues.h"

#include <QTest>

class TestIniValues : public QObject
{
    Q_OBJECT
private slots:
    // Items holding a blank, comma or quote are quoted, with inner quotes doubled. A lone empty
    // item is written as two quotes so it stays distinct from the empty list, but an empty item
    // between others is written bare.
    void commaTextWrite_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("index files") << QStringList{"index.html", "index.htm"} << "index.html,index.htm";
        QTest::newRow("blank quoted") << QStringList{"my page.html", "a"} << "\"my page.html\",a";
        QTest::newRow("comma quoted") << QStringList{"a,b"} << "\"a,b\"";
        QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
        QTest::newRow("empty list") << QStringList{} << "";
        QTest::newRow("one empty item") << QStringList{""} << "\"\"";
        QTest::newRow("empty item between") << QStringList{"a", "", "b"} << "a,,b";
    }

    void commaTextWrite()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        // Each row must survive a round trip: writing gives the text, and reading that text gives
        // back the same list.
        QCOMPARE(IniValues::ToCommaText(items), text);
        QCOMPARE(IniValues::FromCommaText(text), items);
    }

    void commaTextRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        // Outside quotes a blank splits items just as a comma does, blanks next to commas are
        // dropped, and text made only of blanks yields no items.
        QTest::newRow("unquoted blank splits") << "a b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("blanks around commas") << " a , b " << QStringList{"a", "b"};
        QTest::newRow("trailing comma adds empty") << "a," << QStringList{"a", ""};
        QTest::newRow("unclosed quote runs to end") << "\"a b" << QStringList{"a b"};
        QTest::newRow("only blanks") << "   " << QStringList{};
    }

    void commaTextRead()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(IniValues::FromCommaText(text), items);
    }

    void attributeValue_data()
    {
        // The value is 8 hex digits of background, 8 of foreground, then one character each for
        // bold, italic, underline and strikeout; any other length is refused.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<QString>("styles");
        QTest::newRow("plain") << "00FFFFFF000000FF1010" << true << 0x00FFFFFFu << 0x000000FFu << "1010";
        QTest::newRow("system and none") << "1FFFFFFFFF0000081111" << true << 0x1FFFFFFFu << 0xFF000008u << "1111";
        QTest::newRow("lower-case hex") << "00abcdef00fedcba0000" << true << 0x00ABCDEFu << 0x00FEDCBAu << "0000";
        // An unreadable colour field does not refuse the value: it falls back to a fixed colour,
        // here the one attributeEncode writes as FF000005, while the other fields still decode.
        QTest::newRow("bad background") << "ZZZZZZZZ000000FF0100" << true << 0xFF000005u << 0x000000FFu << "0100";
        QTest::newRow("bad foreground") << "00FFFFFF-00000FF0001" << true << 0x00FFFFFFu << 0xFF000008u << "0001";
        // Only the character '1' turns a style on; '2', 'x' and a blank all read as off, giving
        // 0010.
        QTest::newRow("only 1 sets") << "00000000000000002x1 " << true << 0u << 0u << "0010";
        QTest::newRow("19 characters") << "00FFFFFF000000FF101" << false << 0u << 0u << "";
        QTest::newRow("21 characters") << "00FFFFFF000000FF10101" << false << 0u << 0u << "";
        QTest::newRow("empty") << "" << false << 0u << 0u << "";
    }

    void attributeValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, taken);
        // Non-default starting fields let a refused value be seen to leave the target untouched.
        THighlighterAttributeValue before;
        before.Background = 0x00111111;
        before.Foreground = 0x00222222;
        before.Italic = true;
        THighlighterAttributeValue a = before;
        QCOMPARE(DecodeHighlighterAttribute(value, a), taken);
        if (!taken) {
            QCOMPARE(a, before);
            return;
        }
        QFETCH(uint, background);
        QFETCH(uint, foreground);
        QFETCH(QString, styles);
        QCOMPARE(uint(a.Background), background);
        QCOMPARE(uint(a.Foreground), foreground);
        QCOMPARE(a.Bold, styles[0] == QLatin1Char('1'));
        QCOMPARE(a.Italic, styles[1] == QLatin1Char('1'));
        QCOMPARE(a.Underline, styles[2] == QLatin1Char('1'));
        QCOMPARE(a.StrikeOut, styles[3] == QLatin1Char('1'));
    }

    void attributeEncode()
    {
        THighlighterAttributeValue a;
        a.Background = SystemColor(scWindow);
        a.Foreground = 0x00ABCDEF;
        a.Bold = true;
        a.StrikeOut = true;
        // Colours are written as 8 upper-case hex digits and styles as 1 or 0, and decoding that
        // text must give back every field.
        const QString text = EncodeHighlighterAttribute(a);
        QCOMPARE(text, QStringLiteral("FF00000500ABCDEF1001"));
        THighlighterAttributeValue back;
        QVERIFY(DecodeHighlighterAttribute(text, back));
        QCOMPARE(back, a);
    }
};

QTEST_GUILESS_MAIN(TestIniValues)
#include "tst_TIniValues.moc"
