/*
 * Drives TFileSearch directly on real folders and records what its callbacks report. The run
 * helper turns each reported group into a "|" marker followed by one "name:line" entry per match,
 * and folderJob builds a job through TFindInFilesCriteria so the rows exercise that type's
 * conversion of filter, recursion and options. The shared fixture folder serves the filter and
 * ordering rows. Tests that change permissions, need binary files or need thousands of files build
 * their own QTemporaryDir. Further slots cover editor texts, skipped files, refused patterns,
 * empty folders, ordering across threads, abort, how a match line is split for display, and the
 * threaded TFileSearchRunner.
 */
#include "TestEnv.h"
#include "search/tvFileSearch.h"
#include "search/tvFileSearchRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Find-in-files runs over real folders: which files are searched in which order, what is listed
// for each, what is skipped, and how a run stops.
class TestFileSearch : public QObject
{
    Q_OBJECT
private:
    // Written once in initTestCase and never changed afterwards, so every row of folders sees the
    // same five files.
    QTemporaryDir m_dir;

    void write(const QString &relative, const QByteArray &content)
    {
        QVERIFY(TestEnv::writeFile(m_dir.filePath(relative), content));
    }

    // "relative:line" for every match, in the order reported; a new group starts with "|".
    QStringList run(TFileSearchJob job, TFileSearchSummary *summary = nullptr)
    {
        // Filled by the group callback during Run, which calls it synchronously before returning.
        QStringList seen;
        TFileSearch search(std::move(job));
        search.SetOnGroup([&](TSearchResults &&group) {
            // A non-negative Source is the index of the group's entry in job.Texts; other groups
            // come from the walk and are named relative to the fixture folder.
            const QString name = group.Source >= 0 ? QStringLiteral("text%1").arg(group.Source)
                                                    : QDir(m_dir.path()).relativeFilePath(group.FileName);
            // The marker is pushed before the items, so a group with no items would still show as
            // a bare "|".
            seen << QStringLiteral("|");
            for (const TSearchResult &r : group.Items)
                seen << QStringLiteral("%1:%2").arg(name).arg(r.LineNo);
        });
        const TFileSearchSummary s = search.Run();
        if (summary)
            *summary = s;
        return seen;
    }

    // Pattern and folder are set directly, while options, filter and recursion come from the
    // criteria, so blank filters are turned into masks by WalkFilter, not by the test.
    TFileSearchJob folderJob(const QString &pattern, const TFindInFilesCriteria &criteria)
    {
        TFileSearchJob job;
        job.Pattern = pattern;
        job.Options = criteria.Options();
        job.Folder = m_dir.path();
        job.Filter = criteria.WalkFilter();
        job.Recurse = criteria.Recurse;
        return job;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        write(QStringLiteral("a.pl"), "my $Needle = 1;\nprint needle;\n");
        write(QStringLiteral("b.php"), "<?php echo 'needle'; ?>\n");
        // "needles" matches the plain pattern but not as a whole word.
        write(QStringLiteral("c.txt"), "needles and pins\n");
        write(QStringLiteral("sub/d.pl"), "no match\nNEEDLE\n");
        // Two matches on one line, which the recursive rows list as two "e.php:1" entries.
        write(QStringLiteral("sub/deeper/e.php"), "x_needle1 and needle_\n");
    }

    void folders_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QStringList>("expected");

        // The rows show that in fwDirectories a blank filter searches only .php files, while in
        // fwActiveProject it searches all three top-level files.
        QTest::newRow("blank filter in directories means php") << int(fwDirectories) << QStringLiteral("  ") << false
                                                               << false << false << QStringList{"|", "b.php:1"};
        QTest::newRow("blank filter in project means every file")
            << int(fwActiveProject) << QString() << false << false << false
            << QStringList{"|", "a.pl:1", "a.pl:2", "|", "b.php:1", "|", "c.txt:1"};
        // c.txt comes before a.pl, so each mask is a separate pass over the folder, taken in the
        // order written.
        QTest::newRow("two masks, semicolon and blank") << int(fwDirectories) << QStringLiteral("*.txt; *.pl") << false
                                                        << false << false
                                                        << QStringList{"|", "c.txt:1", "|", "a.pl:1", "a.pl:2"};
        // A repeated mask is not merged, so each pass reports the file again.
        QTest::newRow("the same mask twice lists the file twice")
            << int(fwDirectories) << QStringLiteral("*.pl,*.pl") << false << false << false
            << QStringList{"|", "a.pl:1", "a.pl:2", "|", "a.pl:1", "a.pl:2"};
        // The deepest folder is searched first, then sub, then the top folder, and within each
        // folder the *.pl mask comes before *.php.
        QTest::newRow("subfolders before the folder's own files")
            << int(fwDirectories) << QStringLiteral("*.pl;*.php") << true << false << false
            << QStringList{"|", "sub/deeper/e.php:1", "sub/deeper/e.php:1", "|", "sub/d.pl:2",
                           "|", "a.pl:1", "a.pl:2", "|", "b.php:1"};
        QTest::newRow("case sensitive") << int(fwDirectories) << QStringLiteral("*.pl") << true << true << false
                                        << QStringList{"|", "a.pl:2"};
        // Digits and "_" are word boundaries; "needles" is not the word.
        QTest::newRow("whole words") << int(fwDirectories) << QStringLiteral("*.*") << true << false << true
                                     << QStringList{"|", "sub/deeper/e.php:1", "sub/deeper/e.php:1", "|", "sub/d.pl:2",
                                                    "|", "a.pl:1", "a.pl:2", "|", "b.php:1"};
    }

    void folders()
    {
        QFETCH(int, where);
        QFETCH(QString, filter);
        QFETCH(bool, recurse);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        QFETCH(QStringList, expected);
        TFindInFilesCriteria criteria;
        criteria.Where = TFindWhere(where);
        criteria.Filter = filter;
        criteria.Recurse = recurse;
        criteria.CaseSensitive = caseSensitive;
        criteria.WholeWords = wholeWords;
        QCOMPARE(run(folderJob(QStringLiteral("needle"), criteria)), expected);
    }

    // Editor texts are searched as given, not as the file on disk holds them, and come first.
    void textsBeforeTheWalk()
    {
        TFileSearchJob job;
        job.Pattern = QStringLiteral("needle");
        job.Texts = {TSearchText{m_dir.filePath(QStringLiteral("a.pl")), "first\r\nsecond\rthird needle"},
                     TSearchText{QStringLiteral("Untitled0.pl"), "nothing here\n"},
                     TSearchText{QStringLiteral("Untitled1.pl"), "needle\n"}};
        job.Folder = m_dir.path();
        job.Filter = QStringLiteral("*.php");
        TFileSearchSummary summary;
        // Untitled0.pl has no match and gets no group, but it is still counted in FilesSearched:
        // three texts plus b.php make 4.
        QCOMPARE(run(job, &summary), (QStringList{"|", "text0:3", "|", "text2:1", "|", "b.php:1"}));
        QCOMPARE(summary.FilesSearched, 4);
        QCOMPARE(summary.FilesWithMatches, 3);
        QCOMPARE(summary.Matches, 3);
    }

    // A binary or unreadable file is passed over and named; the files after it are still searched.
    void skippedFilesDoNotEndTheRun()
    {
        QTemporaryDir dir;
        // More than one read buffer long, so the binary bytes reach past the first chunk.
        QByteArray binary(TFileSearch::cBufSize + 100, '\x01');
        binary.prepend("needle\n"); // a match before the binary chunk does not make the file listed
        // The NUL lands inside the first buffer, 10 bytes later in the file because of the "x"
        // prefix.
        binary[TFileSearch::cBufSize / 2] = '\0';
        QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral("a.bin")), QByteArray("x").repeated(10) + binary));
        QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral("b.txt")), "needle\n"));
        QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral("c.txt")), "needle\n"));
        // Mode 0 removes all permissions, but a privileged user can still read the file, so
        // access() decides which outcome is expected.
        QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("b.txt"))).constData(), 0) == 0);
        const bool rootReads = ::access(QFile::encodeName(dir.filePath(QStringLiteral("b.txt"))).constData(), R_OK) == 0;

        TFileSearchJob job;
        job.Pattern = QStringLiteral("needle");
        job.Folder = dir.path();
        job.Filter = QStringLiteral("*.*");
        QStringList groups;
        TFileSearch search(job);
        search.SetOnGroup([&](TSearchResults &&g) { groups << QFileInfo(g.FileName).fileName(); });
        const TFileSearchSummary summary = search.Run();
        QCOMPARE(summary.BinaryFiles, QStringList{dir.filePath(QStringLiteral("a.bin"))});
        if (rootReads) {
            QCOMPARE(groups, (QStringList{"b.txt", "c.txt"}));
        } else {
            QCOMPARE(groups, QStringList{"c.txt"});
            QCOMPARE(summary.UnreadableFiles.size(), 1);
            QVERIFY2(summary.UnreadableFiles.first().contains(QLatin1String("b.txt")), qPrintable(summary.UnreadableFiles.first()));
        }
        // Binary and unreadable files count as searched, so the total is 3 in both cases.
        QCOMPARE(summary.FilesSearched, 3);
        QVERIFY(!summary.Aborted);
    }

    void refusedPatternSearchesNothing()
    {
        TFileSearchJob job;
        // 300 ASCII characters are 300 bytes.
        job.Pattern = QString(300, QLatin1Char('x')); // a literal of more than 255 bytes does not compile
        job.Folder = m_dir.path();
        job.Filter = QStringLiteral("*.*");
        TFileSearchSummary summary;
        QCOMPARE(run(job, &summary), QStringList());
        // The refusal is reported through the summary's PatternError, not through a callback, and
        // no file is opened.
        QCOMPARE(summary.PatternError, QStringLiteral("Buffer overrun!"));
        QCOMPARE(summary.FilesSearched, 0);
    }

    // No folder (a project without a local path) must not turn into a walk of "/".
    void emptyFolderIsNotWalked()
    {
        TFileSearchJob job;
        job.Pattern = QStringLiteral("needle");
        job.Filter = QStringLiteral("*.*");
        // Folder is left empty while recursion is on, the case most likely to start a walk from
        // the root.
        job.Recurse = true;
        TFileSearchSummary summary;
        QCOMPARE(run(job, &summary), QStringList());
        QCOMPARE(summary.FilesSearched, 0);
    }

    // Files searched on several threads are reported as one thread reports them: the same groups,
    // skipped files and counts, in walk order.
    void jobsKeepTheWalkOrder_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
        QTest::newRow("more than files") << 64;
    }
    void jobsKeepTheWalkOrder()
    {
        QFETCH(int, jobs);
        QTemporaryDir dir;
        QByteArray binary(TFileSearch::cBufSize + 100, '\x01');
        binary.prepend("needle\n");
        // 40 files, spread over four folders f0 to f3 by i % 4.
        for (int i = 0; i < 40; ++i) {
            const QString folder = QStringLiteral("f%1/").arg(i % 4);
            QByteArray text;
            // (i * 7) % 23 lines, and every (1 + i % 5)-th line holds a match: i = 5 gives 12
            // lines, all matching; i = 0 gives an empty file.
            for (int line = 0; line < (i * 7) % 23; ++line)
                text += line % (1 + i % 5) == 0 ? "a needle here\n" : "nothing\n";
            // i % 9 == 4 gives binary files for i = 4, 13, 22 and 31.
            QVERIFY(TestEnv::writeFile(dir.filePath(folder + QStringLiteral("t%1.txt").arg(i)),
                                       i % 9 == 4 ? binary : text));
        }
        TFileSearchJob job;
        // Upper case against lower case text, so the default case-insensitive search is what
        // matches.
        job.Pattern = QStringLiteral("NEEDLE");
        job.Folder = dir.path();
        // "t1*" picks up t1 and t10 to t19 again after "*.txt", so those eleven files are searched
        // twice, and FilesSearched exceeds 40.
        job.Filter = QStringLiteral("*.txt;t1*");
        job.Recurse = true;
        auto runWith = [&](int n, TFileSearchSummary &summary) {
            TFileSearchJob j = job;
            j.Jobs = n;
            QStringList seen;
            TFileSearch search(j);
            search.SetOnGroup([&](TSearchResults &&group) {
                seen << QDir(dir.path()).relativeFilePath(group.FileName);
                for (const TSearchResult &r : group.Items)
                    seen << QStringLiteral("%1:%2-%3").arg(r.LineNo).arg(r.SPos).arg(r.EPos);
            });
            // Progress callbacks go into the same list, so their order and "done" counts must also
            // match the single-thread run.
            search.SetOnFile([&](const QString &name, int done) { seen << QStringLiteral("@%1 %2").arg(done).arg(name); });
            summary = search.Run();
            return seen;
        };
        TFileSearchSummary one, many;
        const QStringList expected = runWith(1, one);
        // The single-thread run is the reference; 64 jobs is more threads than files in any
        // folder.
        QCOMPARE(runWith(jobs, many), expected);
        QCOMPARE(many.FilesSearched, one.FilesSearched);
        QCOMPARE(many.FilesWithMatches, one.FilesWithMatches);
        QCOMPARE(many.Matches, one.Matches);
        QCOMPARE(many.BinaryFiles, one.BinaryFiles);
        QCOMPARE(one.BinaryFiles.size(), 5); // t4, t13, t22, t31, and t13 again through the second mask
        QVERIFY(one.FilesSearched > 40);
    }

    void abortStopsBeforeTheNextFile()
    {
        TFileSearchJob job;
        job.Pattern = QStringLiteral("needle");
        job.Folder = m_dir.path();
        job.Filter = QStringLiteral("*.*");
        job.Recurse = true;
        TFileSearch search(job);
        QStringList visited;
        // The callback fires before each file is searched; Abort on the second call still lets
        // that file be searched and stops before the third.
        search.SetOnFile([&](const QString &name, int) {
            visited << name;
            if (visited.size() == 2)
                search.Abort();
        });
        const TFileSearchSummary summary = search.Run();
        QVERIFY(summary.Aborted);
        QCOMPARE(visited.size(), 2);
        // Counted as 2 because the file whose callback called Abort was still searched.
        QCOMPARE(summary.FilesSearched, 2);
    }

    void display_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("sPos");
        QTest::addColumn<int>("ePos");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("after");
        // sPos and ePos are 1-based byte columns: "a" is column 4 after two blanks and a tab, and
        // the dropped blanks leave Before empty.
        QTest::newRow("leading blanks dropped") << QByteArray("  \tabc = 1") << 4 << 6 << QString() << QStringLiteral("abc")
                                                << QStringLiteral(" = 1");
        QTest::newRow("match inside the line") << QByteArray("x = abc;") << 5 << 7 << QStringLiteral("x = ")
                                               << QStringLiteral("abc") << QStringLiteral(";");
        // The match starts at column 2, among the blanks, but the blanks are dropped from the
        // match too, leaving "ab".
        QTest::newRow("match begins among the blanks") << QByteArray("   ab") << 2 << 5 << QString() << QStringLiteral("ab")
                                                       << QString();
        // ePos 4 is one past the last column of "abc" and is accepted.
        QTest::newRow("end of line accepted") << QByteArray("abc") << 3 << 4 << QStringLiteral("ab") << QStringLiteral("c")
                                              << QString();
        // Byte columns around a two-byte character map to whole characters.
        QTest::newRow("utf-8") << QByteArray("\xc3\xa4 \xc3\xb6l \xc3\xbc") << 4 << 6 << QStringLiteral("\u00e4 ")
                               << QStringLiteral("\u00f6l") << QStringLiteral(" \u00fc");
        // 0xE9 alone is not valid UTF-8, so the line is read as Latin-1 and column 6 is still "b".
        QTest::newRow("latin-1 kept byte for byte") << QByteArray("caf\xe9 bar") << 6 << 8 << QStringLiteral("caf\u00e9 ")
                                                    << QStringLiteral("bar") << QString();
    }

    void display()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, sPos);
        QFETCH(int, ePos);
        // The arguments are the line, line number 1, then the start and end columns.
        const TSearchResult::TDisplay d = TSearchResult{line, 1, sPos, ePos}.Display();
        QTEST(d.Before, "before");
        QTEST(d.Match, "match");
        QTEST(d.After, "after");
    }

    // The worker thread reports every group before Finished, and abort ends a big walk quickly.
    void runnerReportsAndAborts()
    {
        QTemporaryDir dir;
        for (int folder = 0; folder < 40; ++folder) {
            for (int file = 0; file < 100; ++file) {
                // 40 folders of 100 files, each with one match after 200 lines of filler: 4000
                // groups expected.
                QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral("%1/f%2.txt").arg(folder).arg(file)),
                                           QByteArray("some text\n").repeated(200) + "needle\n"));
            }
        }
        TFileSearchJob job;
        job.Pattern = QStringLiteral("needle");
        job.Folder = dir.path();
        job.Filter = QStringLiteral("*.txt");
        job.Recurse = true;

        TFileSearchRunner runner;
        QSignalSpy groups(&runner, &TFileSearchRunner::GroupFound);
        QSignalSpy finished(&runner, &TFileSearchRunner::Finished);
        QVERIFY(runner.Start(job));
        // Start returns false while a run is active and leaves that run going.
        QVERIFY(!runner.Start(job)); // one run at a time
        QVERIFY(finished.wait(20000));
        // Finished carries the summary as its first argument.
        auto summary = finished.first().first().value<TFileSearchSummary>();
        QCOMPARE(summary.FilesWithMatches, 4000);
        // The count is read when Finished arrives, so it shows that every GroupFound came before
        // Finished.
        QCOMPARE(groups.size(), 4000);
        QVERIFY(!runner.IsRunning());

        finished.clear();
        groups.clear();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(runner.Start(job));
        // Abort right after Start; the wait allows five seconds, but the run must end within one.
        runner.Abort();
        QVERIFY(finished.wait(5000));
        QVERIFY(clock.elapsed() < 1000);
        summary = finished.first().first().value<TFileSearchSummary>();
        QVERIFY(summary.Aborted);
        // Fewer than all 4000 files were searched, so the abort cut the walk short.
        QVERIFY(summary.FilesSearched < 4000);
    }
};

QTEST_GUILESS_MAIN(TestFileSearch)
#include "tst_tvFileSearch.moc"
