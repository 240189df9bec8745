/*
 * Checks TFolderWalker::Walk and TFolderWalker::SplitFilter against one temporary tree, which
 * initTestCase builds once and every test shares. The tree holds plain files, a hidden file,
 * nested folders, a folder named like a mask, a link back to the root, a FIFO, a dangling link and
 * a link to a file. The walk helper runs Walk with a filter and collects each reported path,
 * relative to the root, in the order the callback sees it. The data rows then fix that order: one
 * pass per mask, names sorted within a pass, and subfolders before a folder's own files.
 */
#include "TestEnv.h"
#include "search/tvFolderWalker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestFolderWalker : public QObject
{
    Q_OBJECT
private:
    // Created once per test object and filled only in initTestCase, so every test sees the same
    // tree and the expected lists depend on all of its entries.
    QTemporaryDir m_dir;

    // A nested path such as "sub/inner/x.php" is written without making its folders first, and the
    // link made later inside "sub" needs that folder to exist.
    void touch(const QString &relative)
    {
        QVERIFY(TestEnv::writeFile(m_dir.filePath(relative), QByteArray()));
    }

    // The callback returns true to go on. With stopAfter at 2, the first call returns 1 < 2, which
    // is true, and the second returns 2 < 2, which is false, so the walk ends after two paths. The
    // default of -1 never stops it.
    QStringList walk(const QString &filter, bool recurse, int stopAfter = -1)
    {
        QStringList seen;
        TFolderWalker::Walk(m_dir.path(), filter, recurse, [&](const QString &path) {
            // Relative paths keep the expected lists independent of where the temporary folder
            // lies.
            seen << QDir(m_dir.path()).relativeFilePath(path);
            return stopAfter < 0 || seen.size() < stopAfter;
        });
        return seen;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        touch(QStringLiteral("b.pl"));
        touch(QStringLiteral("a.pl"));
        touch(QStringLiteral("index.php"));
        touch(QStringLiteral("notes.TXT"));
        touch(QStringLiteral("Makefile"));
        touch(QStringLiteral(".hidden.pl"));
        touch(QStringLiteral("sub/deep.pl"));
        touch(QStringLiteral("sub/inner/x.php"));
        // The folder must never be reported as a file for "*.pl", but recursion still enters it,
        // as the blank-mask row shows with "dir.pl/inside.txt".
        touch(QStringLiteral("dir.pl/inside.txt")); // a folder whose name matches a mask
        // A link back to the root would make a naive walk endless.
        QVERIFY(QFile::link(m_dir.path(), m_dir.filePath(QStringLiteral("sub/loop"))));
        // Entries that are no regular files: reading a FIFO would block, a dangling link cannot
        // be opened. A link to a file is searched like the file.
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.pl"))).constData(), 0600), 0);
        // The link target "gone.txt" is never created, so the link dangles.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("gone.txt")), m_dir.filePath(QStringLiteral("dangling.pl"))));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("a.pl")), m_dir.filePath(QStringLiteral("sub/alias.pl"))));
    }

    void walk_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QStringList>("expected");
        // Names starting with a dot are matched like any other, and ".hidden.pl" sorts before
        // "a.pl". The FIFO "pipe.pl" and the dangling "dangling.pl" are left out although their
        // names match.
        QTest::newRow("one mask, hidden files included") << "*.pl" << false
            << QStringList{".hidden.pl", "a.pl", "b.pl"};
        // Blanks after a separator are dropped, and "notes.TXT" matching "*.txt" shows that masks
        // ignore case.
        QTest::newRow("two masks, semicolon and space") << "*.php; *.txt" << false
            << QStringList{"index.php", "notes.TXT"};
        // Each mask makes its own pass over the folder, so a repeated mask repeats the whole
        // group.
        QTest::newRow("the same mask twice lists files twice") << "*.pl,*.pl" << false
            << QStringList{".hidden.pl", "a.pl", "b.pl", ".hidden.pl", "a.pl", "b.pl"};
        // The "a.*" pass yields "a.pl", and the "*.pl" pass yields all three, so "a.pl" comes
        // twice.
        QTest::newRow("a file matching two masks is listed twice") << "a.*;*.pl" << false
            << QStringList{"a.pl", ".hidden.pl", "a.pl", "b.pl"};
        // "Makefile" matches "*.*" although it has no dot, while the folder "dir.pl" and the
        // non-regular entries stay out.
        QTest::newRow("star dot star takes names without a dot") << "*.*" << false
            << QStringList{".hidden.pl", "Makefile", "a.pl", "b.pl", "index.php", "notes.TXT"};
        // "sub/loop" points back at the root, yet no path runs through it, so links to folders are
        // not followed and the walk ends.
        QTest::newRow("recursion lists subfolders first") << "*.php" << true
            << QStringList{"sub/inner/x.php", "index.php"};
        // "sub/alias.pl" is a link to a file and is listed like one, ahead of "sub/deep.pl" by
        // name.
        QTest::newRow("recursion, folders never taken for files") << "*.pl" << true
            << QStringList{"sub/alias.pl", "sub/deep.pl", ".hidden.pl", "a.pl", "b.pl"};
        // No match gives an empty list and no callback at all.
        QTest::newRow("mask matching nothing") << "*.cgi" << true << QStringList{};
        // The pieces " " and "" between the separators add no pass. "dir.pl/inside.txt" comes
        // before "notes.TXT" because subfolders are walked first.
        QTest::newRow("blank masks are skipped") << " ; ,*.txt" << true
            << QStringList{"dir.pl/inside.txt", "notes.TXT"};
    }
    void walk()
    {
        QFETCH(QString, filter);
        QFETCH(bool, recurse);
        QFETCH(QStringList, expected);
        // Compares order as well as content, so any change in sorting or in subfolder placement
        // shows up here.
        QCOMPARE(walk(filter, recurse), expected);
    }

    void stoppingEndsTheWholeWalk()
    {
        // Exactly two paths despite recursion means that a false return ends every level of the
        // walk, not only the current folder.
        QCOMPARE(walk(QStringLiteral("*.*"), true, 2).size(), 2);
        // A walk stopped by the callback makes Walk return false.
        QVERIFY(!TFolderWalker::Walk(m_dir.path(), QStringLiteral("*.*"), true, [](const QString &) { return false; }));
    }

    void missingFolderGivesNothing()
    {
        int calls = 0;
        // A missing root folder is no failure: Walk returns true. The callback would return true
        // on any call, so only the count proves that it is never called.
        QVERIFY(TFolderWalker::Walk(m_dir.filePath(QStringLiteral("nope")), QStringLiteral("*.*"), true,
                                    [&](const QString &) { return ++calls > 0; }));
        QCOMPARE(calls, 0);
    }

    void splitFilter()
    {
        // The filter is split at ';', ',' and line breaks, each mask is trimmed, and each is
        // upper-cased.
        QCOMPARE(TFolderWalker::SplitFilter(QStringLiteral(" *.pl ;*.Php,\n*.cgi ")),
                 (QStringList{"*.PL", "*.PHP", "*.CGI"}));
    }
};

QTEST_GUILESS_MAIN(TestFolderWalker)
#include "tst_tvFolderWalker.moc"
