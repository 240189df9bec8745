/*
 * Tests the binary key binding file and the conversion between a key with its shift state and one
 * shortcut number. The file holds a 32-bit count followed by 8-byte records; Encode builds the
 * bytes, Write stores them, and Read gives an error for a file it cannot use, an empty optional
 * for a missing file, or the bindings. statusOf folds these three outcomes into one enum so data
 * rows can compare them.
 */
#include "TestEnv.h"
#include "editor/tvKeystrokes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestKeystrokes : public QObject
{
    Q_OBJECT
private:
    // What a read gave: bindings, no file (the control's defaults), or a file it could not use.
    enum TStatus { Bindings, Missing, Malformed };
    static TStatus statusOf(const TResult<std::optional<QVector<TKeystroke>>> &read)
    {
        // Failure is checked before the optional, which is then dereferenced to tell bindings from
        // a missing file.
        return !read ? Malformed : read->has_value() ? Bindings : Missing;
    }

private slots:
    void recordLayout()
    {
        TKeystroke k;
        k.Key = 0x41;
        k.Shift = TKeystroke::ssCtrl;
        k.Key2 = 0x4B;
        k.Shift2 = TKeystroke::ssShift;
        k.Command = 2013; // select all
        // Little-endian: the count, then Key (2 bytes), Shift (1), Key2 (2), Shift2 (1) and
        // Command (2), so 2013 is written as DD 07.
        QCOMPARE(TKeystrokeFile::Encode({k}), QByteArray("\x01\x00\x00\x00" "\x41\x00" "\x04" "\x4B\x00" "\x01" "\xDD\x07", 12));
        // An empty list is only a zero count.
        QCOMPARE(TKeystrokeFile::Encode({}), QByteArray(4, '\0'));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keystrokes.dat"));
        QVector<TKeystroke> list;
        for (int i = 0; i < 40; ++i) {
            TKeystroke k;
            k.Key = uint16_t(0x20 + i);
            k.Shift = uint8_t(i % 8);
            // Every fifth entry gets a second key, so records with one and with two keys both go
            // through the round trip.
            k.Key2 = i % 5 == 0 ? uint16_t(0x4B) : 0;
            k.Shift2 = i % 5 == 0 ? TKeystroke::ssCtrl : 0;
            k.Command = uint16_t(2300 + i * 7);
            list.append(k);
        }
        QVERIFY(TKeystrokeFile::Write(path, list));
        // 4 header bytes plus 40 records of 8 bytes gives 324.
        QCOMPARE(QFile(path).size(), 4 + 40 * 8);
        const auto r = TKeystrokeFile::Read(path);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r->has_value());
        QCOMPARE(r->value(), list);
    }

    void readStatus_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::newRow("count 0") << QByteArray(4, '\0') << int(Bindings) << 0;
        // Bytes past the counted records are ignored.
        QTest::newRow("count 1 and trailing bytes") << QByteArray("\x01\x00\x00\x00" "12345678" "xx", 14) << int(Bindings) << 1;
        // A count of 2 with one record's bytes is damaged, as are a count with the sign bit set, a
        // header under 4 bytes and an empty file.
        QTest::newRow("count larger than data") << QByteArray("\x02\x00\x00\x00" "12345678", 12) << int(Malformed) << 0;
        QTest::newRow("negative count") << QByteArray("\xFF\xFF\xFF\xFF", 4) << int(Malformed) << 0;
        QTest::newRow("short header") << QByteArray("\x00\x00", 2) << int(Malformed) << 0;
        QTest::newRow("empty file") << QByteArray() << int(Malformed) << 0;
    }

    void readStatus()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keystrokes.dat"));
        QVERIFY(TestEnv::writeFile(path, bytes));
        const auto r = TKeystrokeFile::Read(path);
        QCOMPARE(int(statusOf(r)), status);
        QCOMPARE(r && r->has_value() ? r->value().size() : 0, count);
        if (status == Malformed)
            QCOMPARE(r.error(), QStringLiteral("The key binding file %1 is damaged").arg(path));
        // A file that does not exist is not an error; it means the control keeps its defaults.
        QCOMPARE(int(statusOf(TKeystrokeFile::Read(dir.filePath(QStringLiteral("none.dat"))))), int(Missing));
    }

    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("shortcut");
        // The shortcut adds 8192 for Shift, 16384 for Ctrl and 32768 for Alt to the key code;
        // shift state 7 sets all three, and FromShortcut reverses it.
        QTest::newRow("F9") << 0x78 << 0 << 120;
        QTest::newRow("Ctrl+S") << 0x53 << int(TKeystroke::ssCtrl) << 16384 + 0x53;
        QTest::newRow("Shift+Ctrl+Space") << 0x20 << int(TKeystroke::ssCtrl | TKeystroke::ssShift) << 16384 + 8192 + 0x20;
        QTest::newRow("Alt+Left") << 0x25 << int(TKeystroke::ssAlt) << 32768 + 0x25;
        QTest::newRow("all three") << 0x41 << 7 << 8192 + 16384 + 32768 + 0x41;
    }

    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, shift);
        QFETCH(int, shortcut);
        QCOMPARE(TKeystroke::ToShortcut(uint16_t(key), uint8_t(shift)), shortcut);
        uint16_t k = 0;
        uint8_t s = 0;
        TKeystroke::FromShortcut(shortcut, k, s);
        QCOMPARE(int(k), key);
        QCOMPARE(int(s), shift);
    }
};

QTEST_GUILESS_MAIN(TestKeystrokes)
#include "tst_tvKeystrokes.moc"
