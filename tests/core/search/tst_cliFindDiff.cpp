/*
 * Runs the ambrix-cli binary as a child process inside a temporary folder of fixture files and
 * checks each data row's standard output byte for byte, its exit code and its standard error.
 * initTestCase writes the fixtures once and makes sure the binary is executable. Each row of
 * run_data is one find or diff invocation, and run starts it with the temporary folder as working
 * directory so relative arguments and the paths in the expected output match. The rows expect exit
 * code 0 for matches found or equal files, 1 for no match or a difference, and 2 for any error.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The find and diff commands of ambrix-cli run as real processes on real files.
class TestCliFindDiff : public QObject
{
    Q_OBJECT
private:
    // Fixture folder shared by every row; all paths in the arguments are relative to it.
    QTemporaryDir m_dir;

    void write(const QString &relative, const QByteArray &content)
    {
        // A failing QVERIFY returns only from this helper, so the test is marked failed but
        // initTestCase goes on writing the remaining files.
        QVERIFY(TestEnv::writeFile(m_dir.filePath(relative), content));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFileInfo(TestEnv::binary(QStringLiteral("ambrix-cli"))).isExecutable());
        // Mixed "\n" and "\r\n" line ends; "$Foo" and "$food" match "foo" only without --case and
        // --words.
        write(QStringLiteral("tree/a.php"), "<?php\n$Foo = 1;\r\necho $food;\n");
        write(QStringLiteral("tree/sub/b.php"), "x\nfoo foo");
        write(QStringLiteral("tree/readme.txt"), "foo in text\n");
        write(QStringLiteral("bin/first.txt"), "foo\n");
        // 40000 bytes of 0x01 make this file binary, while first.txt beside it holds a plain
        // match.
        write(QStringLiteral("bin/second.txt"), QByteArray(40000, '\x01'));
        write(QStringLiteral("one.txt"), "A\nB\nC\nD\n");
        write(QStringLiteral("two.txt"), "A\nX\nD\nE\n");
        write(QStringLiteral("upper.txt"), "a\nb  b\nC\nd\r\n");
        write(QStringLiteral("lower.txt"), "A\nbb\nc\nD\n");
    }

    void run_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");
        // Columns are 1-based and inclusive: the "F" of "$Foo" is column 2, so the match spans
        // 2-4. readme.txt is left out by the default filter and sub/b.php because there is no
        // recursion.
        QTest::newRow("find, default filter and no recursion") << QStringList{"find", "foo", "tree"} << 0
            << QByteArray("tree/a.php:2:2-4:$Foo = 1;\ntree/a.php:3:7-9:echo $food;\n") << QString();
        // --case and --words drop both a.php lines, since "$Foo" has the wrong case and "food" is
        // not the whole word.
        QTest::newRow("find, recursion lists the subfolder first")
            << QStringList{"find", "--recurse", "--words", "--case", "foo", "tree"} << 0
            << QByteArray("tree/sub/b.php:2:1-3:foo foo\ntree/sub/b.php:2:5-7:foo foo\n") << QString();
        // The blank after ";" is allowed, "*.none" matches nothing, and "FOO" still finds "foo"
        // because case is ignored by default.
        QTest::newRow("find, filter of two masks") << QStringList{"find", "--filter", "*.txt; *.none", "FOO", "tree"} << 0
            << QByteArray("tree/readme.txt:1:1-3:foo in text\n") << QString();
        QTest::newRow("find, nothing found") << QStringList{"find", "--recurse", "absent", "tree"} << 1 << QByteArray() << QString();
        // 501 characters is one past the limit named in the message.
        QTest::newRow("find, pattern too long") << QStringList{"find", QString(501, QLatin1Char('x')), "tree"} << 2
            << QByteArray() << QStringLiteral("Pattern Too Long. (> 500 characters)");
        // Exit code 2 with the match from first.txt already printed: output written before the
        // binary file is hit is kept.
        QTest::newRow("find, binary file ends the run, earlier matches stay")
            << QStringList{"find", "--filter", "*.txt", "foo", "bin"} << 2
            << QByteArray("bin/first.txt:1:1-3:foo\n") << QStringLiteral("Unable to search in binary files");
        QTest::newRow("find, binary file ends the run, on one thread")
            << QStringList{"find", "--jobs", "1", "--filter", "*.txt", "foo", "bin"} << 2
            << QByteArray("bin/first.txt:1:1-3:foo\n") << QStringLiteral("Unable to search in binary files");
        QTest::newRow("find, binary file ends the run, on four threads")
            << QStringList{"find", "--jobs=4", "--filter", "*.txt", "foo", "bin"} << 2
            << QByteArray("bin/first.txt:1:1-3:foo\n") << QStringLiteral("Unable to search in binary files");
        // Same lines in the same order as one thread gives: the subfolder first, then a.php, then
        // readme.txt.
        QTest::newRow("find, four threads keep the walk order")
            << QStringList{"find", "--jobs", "4", "--recurse", "--filter", "*.php;*.txt", "foo", "tree"} << 0
            << QByteArray("tree/sub/b.php:2:1-3:foo foo\ntree/sub/b.php:2:5-7:foo foo\n"
                          "tree/a.php:2:2-4:$Foo = 1;\ntree/a.php:3:7-9:echo $food;\n"
                          "tree/readme.txt:1:1-3:foo in text\n") << QString();
        // err only has to appear somewhere in stderr, so naming the option is enough.
        QTest::newRow("find, jobs must be a count") << QStringList{"find", "--jobs", "0", "foo", "tree"} << 2
            << QByteArray() << QStringLiteral("--jobs");
        QTest::newRow("find, missing folder") << QStringList{"find", "foo", "nowhere"} << 2 << QByteArray()
            << QStringLiteral("nowhere");
        QTest::newRow("find, missing argument") << QStringList{"find", "foo"} << 2 << QByteArray() << QStringLiteral("usage");
        // One output line per changed block, and exit code 1 because the files differ.
        QTest::newRow("diff, files differ") << QStringList{"diff", "one.txt", "two.txt"} << 1
            << QByteArray("modify 1 1 1\ndelete 2 0 1\nadd 4 3 1\n") << QString();
        QTest::newRow("diff, same file") << QStringList{"diff", "one.txt", "one.txt"} << 0 << QByteArray() << QString();
        QTest::newRow("diff, case and blanks count by default") << QStringList{"diff", "upper.txt", "lower.txt"} << 1
            << QByteArray("modify 0 0 4\n") << QString();
        QTest::newRow("diff, ignoring case only") << QStringList{"diff", "--ignore-case", "upper.txt", "lower.txt"} << 1
            << QByteArray("modify 1 1 1\n") << QString();
        // Case folding plus blank folding makes all four lines equal, so there is no output and
        // exit code 0.
        QTest::newRow("diff, ignoring case and blanks") << QStringList{"diff", "--ignore-case", "--ignore-blanks", "upper.txt", "lower.txt"}
            << 0 << QByteArray() << QString();
        QTest::newRow("diff, missing file") << QStringList{"diff", "one.txt", "none.txt"} << 2 << QByteArray()
            << QStringLiteral("none.txt");
        QTest::newRow("diff, unknown option") << QStringList{"diff", "--fast", "one.txt", "two.txt"} << 2 << QByteArray()
            << QStringLiteral("--fast");
    }
    void run()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(TestEnv::binary(QStringLiteral("ambrix-cli")), args);
        // Thirty seconds per row; on timeout the row fails and the QProcess destructor kills the
        // child.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QByteArray stderrText = p.readAllStandardError();
        // Output is compared before the exit code, so a failing row shows what the tool printed.
        QCOMPARE(p.readAllStandardOutput(), out);
        QCOMPARE(p.exitCode(), status);
        // An empty expected error means stderr must be completely empty; otherwise a substring
        // match is enough, and the full stderr becomes the failure message.
        if (err.isEmpty())
            QCOMPARE(stderrText, QByteArray());
        else
            QVERIFY2(QString::fromUtf8(stderrText).contains(err), stderrText.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliFindDiff)
#include "tst_cliFindDiff.moc"
