/*
 * Tests TAutoCorrection, which keeps a list of word and replacement pairs and applies it to text.
 * The list is loaded from and saved to a text file, and four switches are kept in an ini file.
 * Correct works on a whole word and returns no value when nothing applies. CorrectBeforeCaret
 * finds the word that ends at a column and returns its start, length and replacement. IsWordEnd
 * decides which characters close a word.
 */
#include "editor/tvAutoCorrection.h"
#include "ini/TIniFileEx.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAutoCorrection : public QObject
{
    Q_OBJECT
private:
    static TAutoCorrection sample()
    {
        // The sample covers a plain typo, a symbol entry, a second typo, and an entry whose key
        // holds a capital and a digit.
        TAutoCorrection ac;
        ac.Items = {{QStringLiteral("teh"), QStringLiteral("the")},
                    {QStringLiteral("(c)"), QStringLiteral("\u00A9")},
                    {QStringLiteral("adn"), QStringLiteral("and")},
                    {QStringLiteral("Perl5"), QStringLiteral("Perl 5")}};
        return ac;
    }

private slots:
    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("autocorrect.dat"));
        TAutoCorrection ac = sample();
        // This item checks that non-ASCII text and a tab inside the replacement survive. Because
        // it round-trips, only the first tab on a line splits the word from its replacement.
        ac.Items.append({QStringLiteral("\u00FCber"), QStringLiteral("over\tand above")});
        QVERIFY(ac.SaveToFile(path));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Saved files are UTF-16 little-endian with a byte order mark, use a tab between word and
        // replacement, and end each line with CRLF.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QVERIFY(bytes.startsWith(QByteArray("\xFF\xFEt\0e\0h\0\t\0t\0h\0e\0\r\0\n\0", 20)));
        QCOMPARE(bytes.size() % 2, 0);

        TAutoCorrection loaded;
        QVERIFY(loaded.LoadFromFile(path));
        QCOMPARE(loaded.Items, ac.Items);
    }

    void readingOtherForms()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("autocorrect.dat"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Loading also accepts UTF-8 without a byte order mark, LF breaks and no final break.
        // Lines without a tab, or with an empty word, are dropped.
        f.write("teh\tthe\nno tab here\n\tempty word\nrecieve\treceive"); // UTF-8, LF, no final break
        f.close();
        TAutoCorrection ac;
        QVERIFY(ac.LoadFromFile(path));
        QCOMPARE(ac.Items, (QVector<TAutoCorrectEntry>{{QStringLiteral("teh"), QStringLiteral("the")},
                                                       {QStringLiteral("recieve"), QStringLiteral("receive")}}));
        // A missing file counts as success and clears the list that was loaded before.
        QVERIFY(ac.LoadFromFile(dir.filePath(QStringLiteral("missing.dat"))));
        QVERIFY(ac.Items.isEmpty());
    }

    void correct_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("maintainCase");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("result"); // empty: not corrected
        QTest::newRow("listed word") << true << true << "teh" << "the";
        // With MaintainCase the replacement copies the typed pattern: a first capital gives "The",
        // and all capitals give "THE".
        QTest::newRow("capitalised") << true << true << "Teh" << "The";
        QTest::newRow("all capitals") << true << true << "TEH" << "THE";
        QTest::newRow("capitalised, case not kept") << true << false << "Teh" << "the";
        QTest::newRow("other case refused") << false << true << "Teh" << "";
        QTest::newRow("exact case accepted") << false << true << "teh" << "the";
        QTest::newRow("symbol entry") << true << true << "(c)" << "\u00A9";
        // The symbol replacement has no case, so it is returned unchanged.
        QTest::newRow("symbol entry, capital letter") << true << true << "(C)" << "\u00A9";
        // Typing a capitalised entry in lower case still yields the entry's own replacement, not a
        // lowered one.
        QTest::newRow("entry with capital, typed lower") << true << true << "perl5" << "Perl 5";
        QTest::newRow("not listed") << true << true << "the" << "";
        // Only whole words match; a listed word inside a longer word is left alone.
        QTest::newRow("part of a word") << true << true << "tehx" << "";
    }

    void correct()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(bool, maintainCase);
        QFETCH(QString, word);
        QFETCH(QString, result);
        TAutoCorrection ac = sample();
        ac.IgnoreCase = ignoreCase;
        ac.MaintainCase = maintainCase;
        const std::optional<QString> got = ac.Correct(word);
        QCOMPARE(got.has_value(), !result.isEmpty());
        if (got)
            QCOMPARE(*got, result);
    }

    void beforeCaret_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text"); // empty: nothing to replace
        // column is the caret position. start and length mark the word to replace, here "teh" at
        // columns 6 to 8.
        QTest::newRow("word at line end") << "I saw teh" << 9 << 6 << 3 << "the";
        QTest::newRow("word before caret in the middle") << "teh cat" << 3 << 0 << 3 << "the";
        // "(c)" is matched as one run even though '(' and ')' count as word ends.
        QTest::newRow("symbol run") << "Copyright (c)" << 13 << 10 << 3 << "\u00A9";
        // '(' is a word end, so the word starts after it, at 1.
        QTest::newRow("word after punctuation") << "(teh" << 4 << 1 << 3 << "the";
        // A word end directly before the caret leaves no word to correct.
        QTest::newRow("caret after a blank") << "teh " << 4 << 0 << 0 << "";
        QTest::newRow("unlisted word") << "cat" << 3 << 0 << 0 << "";
        QTest::newRow("empty line") << "" << 0 << 0 << 0 << "";
    }

    void beforeCaret()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, text);
        const auto r = sample().CorrectBeforeCaret(line, column);
        QCOMPARE(r.has_value(), !text.isEmpty());
        if (!r)
            return;
        QCOMPARE(r->Start, start);
        QCOMPARE(r->Length, length);
        QCOMPARE(r->Text, text);
    }

    void wordEnds()
    {
        for (const char c : {' ', '\t', '\r', '\n', '.', ',', ';', ':', '!', '?', ')', '(', '"', '\'', '-'})
            QVERIFY2(TAutoCorrection::IsWordEnd(QLatin1Char(c)), QByteArray(1, c).constData());
        for (const QChar c : {QChar(u'a'), QChar(u'Z'), QChar(u'7'), QChar(u'_'), QChar(0x00E9)})
            QVERIFY(!TAutoCorrection::IsWordEnd(c));
    }

    void disabledCorrectsNothing()
    {
        TAutoCorrection ac = sample();
        ac.Enabled = false;
        QVERIFY(!ac.Correct(QStringLiteral("teh")));
        QVERIFY(!ac.CorrectBeforeCaret(QStringLiteral("teh"), 3));
    }

    void settings()
    {
        QTemporaryDir dir;
        TIniFileEx ini(dir.filePath(QStringLiteral("settings.dat")));
        TAutoCorrection defaults;
        defaults.Enabled = false;
        defaults.MouseDown = true;
        defaults.LoadSettings(ini);
        // LoadSettings on an empty file resets every switch to its default, overriding values set
        // before the call.
        QVERIFY(defaults.Enabled);
        QVERIFY(defaults.IgnoreCase);
        QVERIFY(defaults.MaintainCase);
        QVERIFY(!defaults.MouseDown);

        TAutoCorrection changed;
        changed.Enabled = false;
        changed.IgnoreCase = false;
        changed.MaintainCase = false;
        changed.MouseDown = true;
        QVERIFY(changed.SaveSettings(ini));
        // A true switch is stored as the string "1" under the AutoCorrection section.
        QCOMPARE(ini.ReadString(QStringLiteral("AutoCorrection"), QStringLiteral("MouseDown"), QString()), QStringLiteral("1"));
        TAutoCorrection loaded;
        loaded.LoadSettings(ini);
        QVERIFY(!loaded.Enabled);
        QVERIFY(!loaded.IgnoreCase);
        QVERIFY(!loaded.MaintainCase);
        QVERIFY(loaded.MouseDown);
    }
};

QTEST_GUILESS_MAIN(TestAutoCorrection)
#include "tst_tvAutoCorrection.moc"
