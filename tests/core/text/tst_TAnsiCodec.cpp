/*
 * Checks the static TAnsiCodec conversions between Unicode text and the bytes of one process-wide
 * code page, which SetCodePage selects and CodePage reports. Before each test, init resets that
 * page to windows-1252, so a test that changes it, like otherCodePage, does not affect the next
 * one. Rows that pair text with bytes are checked in both directions. Text the page cannot hold is
 * checked one way only, because it becomes one '?' per code point and the '?' does not decode back
 * to the original text.
 */
#include "text/TAnsiCodec.h"

#include <QTest>

class TestAnsiCodec : public QObject
{
    Q_OBJECT
private slots:
    // init runs before every test function, not once, and a failed reset fails that test.
    void init() { QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1252"))); }

    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "abc" << QByteArray("abc");
        QTest::newRow("euro") << QString::fromUtf8("€") << QByteArray("\x80");
        QTest::newRow("quotes and dashes") << QString::fromUtf8("„“–—") << QByteArray("\x84\x93\x96\x97");
        QTest::newRow("latin letters") << QString::fromUtf8("äöüßÿ") << QByteArray("\xE4\xF6\xFC\xDF\xFF");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TAnsiCodec::FromUnicode(text), bytes);
        QCOMPARE(TAnsiCodec::ToUnicode(bytes), text);
    }

    void unrepresentable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("snowman") << QString::fromUtf8("a\u2603b") << QByteArray("a?b");
        QTest::newRow("cyrillic word") << QString::fromUtf8("жук!") << QByteArray("???" "!");
        // The emoji is two UTF-16 units in the QString, yet it becomes a single '?'.
        QTest::newRow("outside the BMP") << QString::fromUtf8("x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("at the end") << QString::fromUtf8("ok\u4E2D") << QByteArray("ok?");
    }

    void unrepresentable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TAnsiCodec::FromUnicode(text), bytes);
    }

    void undefinedBytesDecodeToReplacement()
    {
        // 0x81 has no character in this codec's windows-1252, so decoding gives U+FFFD there while
        // the bytes around it pass through.
        QCOMPARE(TAnsiCodec::ToUnicode(QByteArray("a\x81z")), QString::fromUtf8("a\uFFFDz"));
    }

    void otherCodePage()
    {
        // A failed SetCodePage keeps the page already set, as the next check shows.
        QVERIFY(!TAnsiCodec::SetCodePage(QStringLiteral("no-such-code-page")));
        QCOMPARE(TAnsiCodec::CodePage(), QStringLiteral("windows-1252"));
        QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1251")));
        QCOMPARE(TAnsiCodec::FromUnicode(QString::fromUtf8("жук")), QByteArray("\xE6\xF3\xEA"));
        QCOMPARE(TAnsiCodec::ToUnicode(QByteArray("\xE6\xF3\xEA")), QString::fromUtf8("жук"));
    }

    void longText()
    {
        // Each repetition is 8 characters that windows-1252 holds, so 16000 characters must give
        // exactly 16000 bytes and decode back.
        const QString text = QString::fromUtf8("Grüße € ").repeated(2000);
        const QByteArray bytes = TAnsiCodec::FromUnicode(text);
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(TAnsiCodec::ToUnicode(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodec)
#include "tst_TAnsiCodec.moc"
