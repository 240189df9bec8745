/*
 * Tests the entity table behind the chooser and HTML completion. ParseLine splits one line at its
 * first and last Tab into character, insert text and description. Parse keeps one entry per line,
 * empty ones included, so entries keep their positions. Load reads a file as UTF-8, with or
 * without a byte-order mark, and returns an empty table for a missing file. The last slot checks
 * that the shipped table can fill the chooser.
 */
#include "TestEnv.h"
#include "insight/tvHtmlEntityTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The entity table behind the entity chooser and the HTML completion.
class TestHtmlEntityTable : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("insertText");
        QTest::addColumn<QString>("description");
        // Three fields: the character, the reference to insert, and the description.
        QTest::newRow("three fields") << QStringLiteral("\u00A9\t&copy;\tcopyright sign") << QStringLiteral("\u00A9")
                                      << QStringLiteral("&copy;") << QStringLiteral("copyright sign");
        // With one Tab, the text after it is the description and nothing is inserted.
        QTest::newRow("one Tab inserts nothing") << QStringLiteral("x\tonly a description") << QStringLiteral("x")
                                                 << QString() << QStringLiteral("only a description");
        // The split uses the first and last Tab, so inner Tabs stay in the insert text:
        // "a\tb\tc\td" gives "a", "b\tc" and "d".
        QTest::newRow("Tabs inside the insert text")
            << QStringLiteral("a\tb\tc\td") << QStringLiteral("a") << QStringLiteral("b\tc") << QStringLiteral("d");
        // With no Tab, the character is the first letter and the whole line is the description.
        QTest::newRow("no Tab") << QStringLiteral("xyz") << QStringLiteral("x") << QString() << QStringLiteral("xyz");
        // An empty line gives an all-empty entry.
        QTest::newRow("empty line") << QString() << QString() << QString() << QString();
        // The character is a whole code point, here a surrogate pair, not a single UTF-16 unit.
        QTest::newRow("character outside the basic plane")
            << QStringLiteral("\U0001D11E\t&#119070;\tmusical symbol g clef") << QStringLiteral("\U0001D11E")
            << QStringLiteral("&#119070;") << QStringLiteral("musical symbol g clef");
        // Two Tabs next to each other give an empty insert text.
        QTest::newRow("empty insert text between two Tabs")
            << QStringLiteral("q\t\tdesc") << QStringLiteral("q") << QString() << QStringLiteral("desc");
    }
    void parseLine()
    {
        QFETCH(QString, line);
        const THtmlEntity e = THtmlEntityTable::ParseLine(line);
        QTEST(e.Character, "character");
        QTEST(e.InsertText, "insertText");
        QTEST(e.Description, "description");
    }

    void linesKeepTheirNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // Each variant holds the lines "a", "" and "c"; the rows differ only in their line breaks.
        QTest::newRow("CR LF") << QStringLiteral("a\t&a;\tA\r\n\r\nc\t&c;\tC\r\n");
        QTest::newRow("LF") << QStringLiteral("a\t&a;\tA\n\nc\t&c;\tC\n");
        // A lone CR also ends a line.
        QTest::newRow("CR") << QStringLiteral("a\t&a;\tA\r\rc\t&c;\tC\r");
        // A missing final break neither drops the last line nor adds a fourth entry.
        QTest::newRow("no break at the end") << QStringLiteral("a\t&a;\tA\n\nc\t&c;\tC");
    }
    void linesKeepTheirNumbers()
    {
        // An empty line still takes a cell, so the entries after it stay where they belong.
        QFETCH(QString, text);
        const QVector<THtmlEntity> table = THtmlEntityTable::Parse(text);
        // Three entries: the empty middle line keeps its cell.
        QCOMPARE(table.size(), 3);
        QCOMPARE(table.at(0).InsertText, QStringLiteral("&a;"));
        QVERIFY(table.at(1).Character.isEmpty());
        QCOMPARE(table.at(2).Character, QStringLiteral("c"));
        QCOMPARE(table.at(2).Description, QStringLiteral("C"));
    }

    void readsUtf8WithOrWithoutMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QByteArray("\xE2\x82\xAC\t&euro;\teuro sign\r\n");
        // The same line preceded by a UTF-8 byte-order mark, which must not become part of the
        // first character.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC\t&euro;\teuro sign\r\n");
    }
    void readsUtf8WithOrWithoutMark()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("htmlentity.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const QVector<THtmlEntity> table = THtmlEntityTable::Load(f.fileName());
        // The trailing CR LF must not add a second entry.
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.at(0).Character, QStringLiteral("\u20AC"));
        QCOMPARE(table.at(0).InsertText, QStringLiteral("&euro;"));
    }

    void missingFileGivesEmptyTable()
    {
        QTemporaryDir dir;
        QVERIFY(THtmlEntityTable::Load(dir.filePath(QStringLiteral("none.dat"))).isEmpty());
    }

    void shippedTableFillsTheChooser()
    {
        // The chooser shows the first 18 x 6 entries; each needs a character and a reference.
        const QVector<THtmlEntity> table =
            THtmlEntityTable::Load(TestEnv::sourceDir() + QStringLiteral("/data/htmlentity.dat"));
        // 108 is the 18 x 6 cells of the chooser.
        QVERIFY(table.size() >= 108);
        for (int i = 0; i < 108; ++i) {
            const THtmlEntity &e = table.at(i);
            QVERIFY2(!e.Character.isEmpty() && e.InsertText.startsWith(QLatin1Char('&'))
                         && e.InsertText.endsWith(QLatin1Char(';')) && !e.Description.isEmpty(),
                     qPrintable(QStringLiteral("line %1").arg(i + 1)));
        }
        const auto copyright = std::find_if(table.begin(), table.end(),
                                            [](const THtmlEntity &e) { return e.InsertText == QLatin1String("&copy;"); });
        QVERIFY(copyright != table.end());
        QCOMPARE(copyright->Character, QStringLiteral("\u00A9")); // decoded as UTF-8, not as a code page
    }
};

QTEST_GUILESS_MAIN(TestHtmlEntityTable)
#include "tst_tvHtmlEntityTable.moc"
