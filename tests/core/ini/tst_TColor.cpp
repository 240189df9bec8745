/*
 * Checks the colour helpers: converting between names, text forms and 32-bit values, lightening
 * and darkening, and resolving system colours through a replaceable resolver. Values keep red in
 * the low byte. Values whose top byte is 0xFF stand for system colours and print under their own
 * names. The resolver is shared state that stays set after a test ends, so cleanup clears it after
 * every test.
 */
#include "ini/TColor.h"

#include <QTest>

class TestColor : public QObject
{
    Q_OBJECT
private slots:
    // A resolver installed by one test would otherwise stay in effect and change the results of
    // later tests.
    void cleanup() { SetSystemColorResolver(nullptr); }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("value");
        QTest::newRow("black") << "clBlack" << 0x000000u;
        // RGBColor and the named values put red in the lowest byte and blue in the third, so clRed
        // is 0x0000FF and clBlue is 0xFF0000.
        QTest::newRow("red is low byte") << "clRed" << 0x0000FFu;
        QTest::newRow("blue is third byte") << "clBlue" << 0xFF0000u;
        QTest::newRow("navy") << "clNavy" << 0x800000u;
        QTest::newRow("white") << "clWhite" << 0xFFFFFFu;
        QTest::newRow("money green") << "clMoneyGreen" << 0xC0DCC0u;
        QTest::newRow("sky blue") << "clSkyBlue" << 0xF0CAA6u;
        QTest::newRow("cream") << "clCream" << 0xF0FBFFu;
        QTest::newRow("med gray") << "clMedGray" << 0xA4A0A0u;
        QTest::newRow("scroll bar") << "clScrollBar" << 0xFF000000u;
        QTest::newRow("window") << "clWindow" << 0xFF000005u;
        QTest::newRow("window text") << "clWindowText" << 0xFF000008u;
        QTest::newRow("button face") << "clBtnFace" << 0xFF00000Fu;
        // clHotLight is 0xFF00001A although the index before it, 0x19, has no name;
        // unnamedColourIsHex checks that this gap prints as hex.
        QTest::newRow("hot light skips 25") << "clHotLight" << 0xFF00001Au;
        QTest::newRow("menu bar") << "clMenuBar" << 0xFF00001Eu;
        QTest::newRow("none") << "clNone" << 0x1FFFFFFFu;
        QTest::newRow("default") << "clDefault" << 0x20000000u;
    }

    // A name must map to its value in either case, print back in exactly its listed spelling, and
    // also be accepted by the general StringToColor parser.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(uint, value);
        QCOMPARE(ColorFromName(name), std::optional<TColor>(value));
        QCOMPARE(ColorFromName(name.toUpper()), std::optional<TColor>(value));
        QCOMPARE(ColorToString(value), name);
        QCOMPARE(StringToColor(name), std::optional<TColor>(value));
    }

    void textForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("value");
        QTest::newRow("dollar hex") << "$00ABCDEF" << true << 0x00ABCDEFu;
        QTest::newRow("0x hex") << "0x10" << true << 0x10u;
        QTest::newRow("decimal") << "65280" << true << 0xFF00u;
        // Read as 32 bits, -16777211 becomes 2^32 - 16777211 = 0xFF000005, the clWindow value, so
        // negative decimals can reach system colours.
        QTest::newRow("negative decimal") << "-16777211" << true << 0xFF000005u;
        QTest::newRow("unknown name") << "clPink" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("bad hex") << "$GG" << false << 0u;
    }

    void textForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, value);
        const std::optional<TColor> c = StringToColor(text);
        QCOMPARE(c.has_value(), valid);
        if (valid)
            QCOMPARE(uint(*c), value);
    }

    // A value with no name prints as $ followed by eight upper-case hex digits, and that text
    // parses back to the same value.
    void unnamedColourIsHex()
    {
        QCOMPARE(ColorToString(0x00ABCDEF), QStringLiteral("$00ABCDEF"));
        QCOMPARE(ColorToString(0xFF000019), QStringLiteral("$FF000019")); // index 25 has no name
        QCOMPARE(StringToColor(ColorToString(0x00010203)), std::optional<TColor>(0x00010203));
    }

    // Lightening multiplies each component by 1 + percent/100 and caps it at 255; darkening
    // divides by the same factor. For example, 200 / 1.3 = 153.8 -> 154 and 255 / 1.3 = 196.2 ->
    // 196.
    void lightenDarken_data()
    {
        QTest::addColumn<uint>("color");
        QTest::addColumn<int>("percent");
        QTest::addColumn<uint>("lighter");
        QTest::addColumn<uint>("darker");
        // components as r, g, b
        QTest::newRow("zero percent keeps the colour") << uint(RGBColor(10, 128, 255)) << 0 << uint(RGBColor(10, 128, 255)) << uint(RGBColor(10, 128, 255));
        QTest::newRow("capped at 255") << uint(RGBColor(200, 250, 255)) << 30 << uint(RGBColor(255, 255, 255)) << uint(RGBColor(154, 192, 196));
        // 5 * 1.3 = 6.5 -> 6 (even); 15 * 1.3 = 19.5 -> 20 (even); 25 * 1.3 = 32.5 -> 32
        QTest::newRow("halves to even when lightening") << uint(RGBColor(5, 15, 25)) << 30 << uint(RGBColor(6, 20, 32)) << uint(RGBColor(4, 12, 19));
        // 1 / 2 = 0.5 -> 0; 3 / 2 = 1.5 -> 2; 5 / 2 = 2.5 -> 2
        QTest::newRow("halves to even when darkening") << uint(RGBColor(1, 3, 5)) << 100 << uint(RGBColor(2, 6, 10)) << uint(RGBColor(0, 2, 2));
        // When lightening, 110 * 1.1 = 121 and 121 * 1.1 = 133.1 -> 133; when darkening, 121 / 1.1
        // = 110.
        QTest::newRow("darken by 10") << uint(RGBColor(100, 110, 121)) << 10 << uint(RGBColor(110, 121, 133)) << uint(RGBColor(91, 100, 110));
        QTest::newRow("black stays black") << 0u << 50 << 0u << 0u;
    }

    void lightenDarken()
    {
        QFETCH(uint, color);
        QFETCH(int, percent);
        QFETCH(uint, lighter);
        QFETCH(uint, darker);
        QCOMPARE(uint(LightenColor(color, percent)), lighter);
        QCOMPARE(uint(DarkenColor(color, percent)), darker);
    }

    // A system colour is turned into RGB through the resolver before any arithmetic: 200 * 1.3 =
    // 260 caps at 255 and 50 * 1.3 = 65. Plain RGB values pass through ColorToRGB unchanged.
    void systemColoursAreResolvedFirst()
    {
        SetSystemColorResolver([](uint8_t index) { return index == scBtnFace ? RGBColor(100, 200, 50) : RGBColor(1, 1, 1); });
        QCOMPARE(ColorToRGB(SystemColor(scBtnFace)), RGBColor(100, 200, 50));
        QCOMPARE(LightenColor(SystemColor(scBtnFace), 30), RGBColor(130, 255, 65));
        QCOMPARE(DarkenColor(SystemColor(scBtnFace), 0), RGBColor(100, 200, 50));
        QCOMPARE(ColorToRGB(RGBColor(9, 8, 7)), RGBColor(9, 8, 7));
        // With no resolver, system colours still resolve to plain RGB values (white for the window
        // colour), so the result is no longer a system colour.
        SetSystemColorResolver(nullptr);
        QCOMPARE(ColorToRGB(SystemColor(scWindow)), RGBColor(255, 255, 255));
        QVERIFY(!IsSystemColor(ColorToRGB(SystemColor(scHighlight))));
    }
};

QTEST_GUILESS_MAIN(TestColor)
#include "tst_TColor.moc"
