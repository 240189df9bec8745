/*
 * Checks TCodePage, a value type for one named code page, and its process-wide settings: the
 * legacy page, the system page with an optional override, and the page for secrets. Named resolves
 * a name into a TResult. Encode takes UTF-8 bytes and refuses, reporting the byte offset of the
 * first character it cannot hold. EncodeLossy takes a QString and writes '?' for such characters.
 * Decode gives UTF-8 and ToUnicode gives a QString. cleanup restores the override and the legacy
 * page after each test, because namesAndSettings changes both and the other tests assume the
 * defaults.
 */
#include "text/TCodePage.h"

#include <QTest>

namespace {

QByteArray AllBytes()
{
    // Holds each byte value from 0 to 255 once, in order, so a round trip covers the whole byte
    // range.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

TCodePage Page(const char *name)
{
    TResult<TCodePage> page = TCodePage::Named(QString::fromLatin1(name));
    // qFatal ends the whole run with the error text rather than failing one row, since no check
    // can run without the page.
    if (!page)
        qFatal("%s", qPrintable(page.error()));
    return page.value();
}

} // namespace

class TestCodePage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // An empty name clears the override and must succeed, so System follows the locale again
        // for the next test.
        QVERIFY(TCodePage::SetSystemOverride(QString()));
        QVERIFY(TCodePage::SetLegacy(QStringLiteral("windows-1252")));
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "abc" << QByteArray("abc");
        QTest::newRow("euro") << QString::fromUtf8("€") << QByteArray("\x80");
        QTest::newRow("quotes and dashes") << QString::fromUtf8("„“–—") << QByteArray("\x84\x93\x96\x97");
        QTest::newRow("latin letters") << QString::fromUtf8("äöüßÿ") << QByteArray("\xE4\xF6\xFC\xDF\xFF");
        // The five bytes windows-1252 leaves undefined are the C1 controls of the same value.
        QTest::newRow("undefined bytes") << QString::fromUtf8("\u0081\u008D\u008F\u0090\u009D")
                                         << QByteArray("\x81\x8D\x8F\x90\x9D");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const TCodePage page = Page("windows-1252");
        QVERIFY(page.IsEightBit());
        // value_or gives a string that no row expects, so a refusal shows up as a readable
        // mismatch instead of an empty array.
        QCOMPARE(page.Encode(text.toUtf8()).value_or("<refused>"), bytes);
        QCOMPARE(page.ToUnicode(bytes), text);
    }

    // No byte is lost through an 8-bit code page, whichever bytes it leaves undefined.
    void everyByteComesBack_data()
    {
        QTest::addColumn<QString>("name");
        // Seven 8-bit pages for different scripts, each becoming its own row named after the page.
        for (const char *name : {"windows-1252", "windows-1251", "windows-1253", "windows-1255", "ISO-8859-15", "KOI8-R", "CP437"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyByteComesBack()
    {
        QFETCH(QString, name);
        const TCodePage page = Page(name.toLatin1());
        QVERIFY(page.IsEightBit());
        // Three copies of all 256 bytes make 768 bytes, which must decode to exactly 768
        // characters and encode back unchanged.
        const QByteArray bytes = AllBytes().repeated(3);
        const QByteArray text = page.Decode(bytes);
        // Counting UTF-16 units checks that no byte was dropped or merged: one byte must give one
        // unit.
        QCOMPARE(QString::fromUtf8(text).size(), bytes.size());
        QCOMPARE(page.Encode(text).value_or("<refused>"), bytes);
        // All 256 byte values count as exact text for these pages, unlike a cut SHIFT_JIS lead
        // byte further down.
        QVERIFY(page.IsExactText(bytes));
    }

    void unrepresentable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // failedAt is a byte offset into the UTF-8 input, not a character index. In "after
        // two-byte chars", each é takes 2 bytes, so U+4E2D starts at byte 4.
        QTest::addColumn<int>("failedAt");
        QTest::addColumn<QByteArray>("lossy");
        QTest::newRow("snowman") << "windows-1252" << QString::fromUtf8("a\u2603b") << 1 << QByteArray("a?b");
        QTest::newRow("cyrillic word") << "windows-1252" << QString::fromUtf8("жук!") << 0 << QByteArray("???" "!");
        QTest::newRow("outside the BMP") << "windows-1252" << QString::fromUtf8("x\U0001F600y") << 1 << QByteArray("x?y");
        QTest::newRow("after two-byte chars") << "windows-1252" << QString::fromUtf8("éé\u4E2D") << 4 << QByteArray("\xE9\xE9?");
        // U+0080 is not the byte 0x80 (that is the euro sign) and has no byte of its own.
        QTest::newRow("c1 the page uses") << "windows-1252" << QString::fromUtf8("\u0080") << 0 << QByteArray("?");
        // The 'a' is one byte, and é, which SHIFT_JIS does not hold according to this row, fails
        // at byte 1.
        QTest::newRow("multi-byte page") << "SHIFT_JIS" << QString::fromUtf8("a\u00E9") << 1 << QByteArray("a?");
    }

    void unrepresentable()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, failedAt);
        QFETCH(QByteArray, lossy);
        const TCodePage page = Page(name.toLatin1());
        // Starts at -1 so the comparison proves that Encode wrote the offset rather than leaving
        // it untouched.
        qsizetype at = -1;
        QVERIFY(!page.Encode(text.toUtf8(), &at));
        QCOMPARE(at, qsizetype(failedAt));
        QCOMPARE(page.EncodeLossy(text), lossy);
    }

    void multiByteCodePage()
    {
        const TCodePage sjis = Page("SHIFT_JIS");
        QVERIFY(!sjis.IsEightBit());
        const QByteArray nihongo("\x93\xFA\x96\x7B"); // 日本
        QVERIFY(sjis.IsExactText(nihongo));
        QCOMPARE(sjis.ToUnicode(nihongo), QString::fromUtf8("日本"));
        // Encode reads its input as UTF-8, so the narrow literal is taken as the UTF-8 bytes of
        // the two characters.
        QCOMPARE(sjis.Encode(QByteArray("日本")).value_or("<refused>"), nihongo);
        // A lead byte without its second byte is no text: not exact, and decoded with U+FFFD.
        QVERIFY(!sjis.IsExactText(QByteArray("a\x93")));
        QCOMPARE(sjis.ToUnicode(QByteArray("a\x93")), QString::fromUtf8("a\uFFFD"));
    }

    void utf8()
    {
        const TCodePage utf8 = TCodePage::Utf8();
        QVERIFY(utf8.IsUtf8());
        // Named turns the alias utf8 into the name UTF-8.
        QCOMPARE(Page("utf8").Name(), QStringLiteral("UTF-8"));
        QVERIFY(utf8.IsExactText(QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD")));
        // High bytes with no continuation bytes are not valid UTF-8. The literal is split because
        // a hex escape would otherwise take the following 'e' as another hex digit.
        QVERIFY(!utf8.IsExactText(QByteArray("Gr\xFC\xDF" "e")));
        // For the UTF-8 page, Encode passes valid input through unchanged.
        QCOMPARE(utf8.Encode(QByteArray("\xE4\xB8\xAD")).value_or("<refused>"), QByteArray("\xE4\xB8\xAD"));
        QCOMPARE(utf8.EncodeLossy(QString::fromUtf8("\u4E2D")), QByteArray("\xE4\xB8\xAD"));
    }

    void namesAndSettings()
    {
        // A failed TResult converts to false.
        QVERIFY(!TCodePage::Named(QStringLiteral("no-such-code-page")));
        QVERIFY(!TCodePage::SetSystemOverride(QStringLiteral("no-such-code-page")));
        // Only an 8-bit code page can be the legacy one: it must have a character for every byte.
        QVERIFY(!TCodePage::SetLegacy(QStringLiteral("SHIFT_JIS")));
        QVERIFY(!TCodePage::SetLegacy(QStringLiteral("UTF-8")));
        // The two refused SetLegacy calls left the page as cleanup had set it.
        QCOMPARE(TCodePage::Legacy().Name(), QStringLiteral("windows-1252"));
        QVERIFY(TCodePage::SetLegacy(QStringLiteral("windows-1251")));
        QCOMPARE(TCodePage::Legacy().ToUnicode(QByteArray("\xE6\xF3\xEA")), QString::fromUtf8("жук"));

        // The test runs in a UTF-8 locale (or the C locale, which counts as UTF-8).
        QVERIFY(TCodePage::System().IsUtf8());
        // Without an override, Secrets stays windows-1252 even though the legacy page was just set
        // to windows-1251.
        QCOMPARE(TCodePage::Secrets().Name(), QStringLiteral("windows-1252"));
        // The old behaviour on request: the override is the system code page and the secrets' one.
        QVERIFY(TCodePage::SetSystemOverride(QStringLiteral("ISO-8859-15")));
        QCOMPARE(TCodePage::System().Name(), QStringLiteral("ISO-8859-15"));
        QCOMPARE(TCodePage::Secrets().Name(), QStringLiteral("ISO-8859-15"));
        // Clearing the override brings System back to the locale's page.
        QVERIFY(TCodePage::SetSystemOverride(QString()));
        QVERIFY(TCodePage::System().IsUtf8());
    }

    void localeCodeSet_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QString>("page");
        // The C locale's ASCII name, an empty name and an unknown name all fall back to UTF-8.
        // Real legacy sets such as ISO-8859-15 or EUC-JP are kept.
        QTest::newRow("utf-8") << QByteArray("UTF-8") << "UTF-8";
        QTest::newRow("c-locale") << QByteArray("ANSI_X3.4-1968") << "UTF-8";
        QTest::newRow("empty") << QByteArray() << "UTF-8";
        QTest::newRow("unknown") << QByteArray("NO-SUCH-SET") << "UTF-8";
        QTest::newRow("latin-9") << QByteArray("ISO-8859-15") << "ISO-8859-15";
        QTest::newRow("euc-jp") << QByteArray("EUC-JP") << "EUC-JP";
    }

    void localeCodeSet()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(QString, page);
        QCOMPARE(TCodePage::ForLocaleCodeSet(codeSet).Name(), page);
    }

    void longText()
    {
        // Each repetition is 8 windows-1252 characters, so the lossy bytes must match the
        // character count and decode back unchanged.
        const QString text = QString::fromUtf8("Grüße € ").repeated(2000);
        const TCodePage page = Page("windows-1252");
        const QByteArray bytes = page.EncodeLossy(text);
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(page.ToUnicode(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_TCodePage.moc"
