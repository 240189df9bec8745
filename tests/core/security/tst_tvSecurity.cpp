#include "security/tvSecurity.h"
#include "text/TCodePage.h"

#include <QCryptographicHash>
#include <QTest>

#include <nettle/cfb.h>
#include <nettle/serpent.h>

namespace {

// The expected cipher text built from the library's own Serpent and 8-bit CFB mode, with the key
// digest taken from Qt's MD5: an independent path to the same bytes.
QByteArray referenceCipherText(const QByteArray &plain, const QByteArray &applicationKey)
{
    const QByteArray key = QCryptographicHash::hash(applicationKey, QCryptographicHash::Md5);
    serpent_ctx ctx;
    serpent_set_key(&ctx, size_t(key.size()), reinterpret_cast<const uint8_t *>(key.constData()));
    uint8_t iv[SERPENT_BLOCK_SIZE] = {};
    serpent_encrypt(&ctx, SERPENT_BLOCK_SIZE, iv, iv);
    QByteArray out(plain.size(), '\0');
    cfb8_encrypt(&ctx, reinterpret_cast<nettle_cipher_func *>(serpent_encrypt), SERPENT_BLOCK_SIZE, iv,
                 size_t(plain.size()), reinterpret_cast<uint8_t *>(out.data()),
                 reinterpret_cast<const uint8_t *>(plain.constData()));
    return out;
}

} // namespace

class TestSecurity : public QObject
{
    Q_OBJECT
private slots:
    void init() { SetApplicationKey(QByteArray()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("one byte") << "x";
        QTest::newRow("three bytes") << "abc";
        QTest::newRow("password") << "s3cr3t Pa$$word!";
        QTest::newRow("blanks kept") << "  two  blanks  ";
        QTest::newRow("windows-1252 letters") << QString::fromUtf8("Grüße, Ça va? ñ ø Ä");
        QTest::newRow("windows-1252 specials") << QString::fromUtf8("€ „quoted“ – — ™ œ Ÿ");
        QTest::newRow("longer than a block") << QString(100, QLatin1Char('z'));
        QTest::newRow("every printable ASCII")
            << QString::fromLatin1(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
    }

    void roundTrip()
    {
        QFETCH(QString, plain);
        const QString stored = EncryptText(plain);
        QVERIFY(stored != plain);
        QCOMPARE(DecryptText(stored), plain);
        QCOMPARE(EncryptText(plain), stored); // no salt: the same text always gives the same value
        const int n = int(plain.size()); // one byte per character in windows-1252
        QCOMPARE(int(stored.size()), 4 * ((n + 2) / 3));
    }

    // The plain text is enciphered as windows-1252 bytes, whatever the system code page (UTF-8
    // here), so that the values stored by earlier versions decipher to the same text.
    void knownAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("one byte") << "A" << QByteArray("A");
        QTest::newRow("block minus one") << "0123456789abcde" << QByteArray("0123456789abcde");
        QTest::newRow("two blocks and a bit") << "The quick brown fox jumps over the lazy dog"
                                              << QByteArray("The quick brown fox jumps over the lazy dog");
        QTest::newRow("high bytes") << QString::fromUtf8("€äüÿ") << QByteArray("\x80\xE4\xFC\xFF\x01", 5);
        QTest::newRow("bytes 1252 leaves undefined") << QString::fromUtf8("p") << QByteArray("p\x81\x9D");
    }

    void knownAnswer()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, plain);
        QVERIFY(TCodePage::System().IsUtf8());
        const QString stored = QString::fromLatin1(referenceCipherText(plain, DefaultApplicationKey()).toBase64());
        QCOMPARE(EncryptText(text), stored);
        QCOMPARE(DecryptText(stored), text);
    }

    void storedLength_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("padding");
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("1") << 1 << 4 << 2;
        QTest::newRow("2") << 2 << 4 << 1;
        QTest::newRow("3") << 3 << 4 << 0;
        QTest::newRow("4") << 4 << 8 << 2;
        QTest::newRow("16") << 16 << 24 << 2;
        QTest::newRow("17") << 17 << 24 << 1;
        QTest::newRow("18") << 18 << 24 << 0;
    }

    void storedLength()
    {
        QFETCH(int, bytes);
        QFETCH(int, chars);
        QFETCH(int, padding);
        const QString stored = EncryptText(QString(bytes, QLatin1Char('p')));
        QCOMPARE(int(stored.size()), chars);
        QCOMPARE(int(stored.count(QLatin1Char('='))), padding);
        if (padding)
            QVERIFY(stored.endsWith(QString(padding, QLatin1Char('='))));
        for (const QChar c : stored)
            QVERIFY(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('='));
    }

    void sameStartSameValuePrefix()
    {
        // Every value starts from the same register, so a shared beginning enciphers alike,
        // and the first differing byte changes everything after it.
        const QByteArray a = QByteArray::fromBase64(EncryptText(QStringLiteral("abcdefX123")).toLatin1());
        const QByteArray b = QByteArray::fromBase64(EncryptText(QStringLiteral("abcdefY123")).toLatin1());
        QCOMPARE(a.left(6), b.left(6));
        QVERIFY(a[6] != b[6]);
        QVERIFY(a.mid(7) != b.mid(7));
    }

    void unrepresentableCharactersAreLost()
    {
        QCOMPARE(DecryptText(EncryptText(QString::fromUtf8("a\u2603b"))), QStringLiteral("a?b"));
    }

    void applicationKeySetting()
    {
        const QString plain = QStringLiteral("password");
        const QString underDefault = EncryptText(plain);
        QByteArray other(32, '\x42');
        SetApplicationKey(other);
        QCOMPARE(ApplicationKey(), other);
        const QString underOther = EncryptText(plain);
        QVERIFY(underOther != underDefault);
        QCOMPARE(DecryptText(underOther), plain);
        QVERIFY(DecryptText(underDefault) != plain);
        QCOMPARE(EncryptText(QStringLiteral("xyz")),
                 QString::fromLatin1(referenceCipherText("xyz", other).toBase64()));
        SetApplicationKey(QByteArray(31, '\x01')); // not 32 bytes: back to the built-in key
        QCOMPARE(ApplicationKey(), DefaultApplicationKey());
        QCOMPARE(EncryptText(plain), underDefault);
        QCOMPARE(DefaultApplicationKey().size(), 32);
    }

    void malformedStoredTextDoesNotFail_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << "!!!***";
        QTest::newRow("missing padding") << "QUJD";
        QTest::newRow("single char") << "Q";
        QTest::newRow("only padding") << "====";
    }

    void malformedStoredTextDoesNotFail()
    {
        QFETCH(QString, stored);
        const QString plain = DecryptText(stored);
        QVERIFY(plain.size() <= stored.size());
    }

    void emptyStaysEmpty()
    {
        QCOMPARE(EncryptText(QString()), QString());
        QCOMPARE(DecryptText(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TestSecurity)
#include "tst_tvSecurity.moc"
