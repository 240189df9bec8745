/*
 * Tests the crash-recovery pieces on real files. A journal holds one open document: it must read
 * back byte for byte or be refused whole. A recovery folder uses other instances' lock files to
 * decide which leftover journals a new start may take over. A background writer must apply write
 * and remove jobs in order and report each write back, and session state must round-trip or fail
 * whole. Signal handling must turn termination signals into Qt signals and crashes into a report
 * that is read once. Each test works in its own temporary directory, so tests share no files.
 */
#include "errors/TCrashGuard.h"
#include "recovery/TJournalWriter.h"
#include "recovery/TRecoveryFolder.h"
#include "recovery/TRecoveryJournal.h"
#include "recovery/TSessionState.h"
#include "util/TTerminationSignals.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Lists only journal files, sorted by name, so the writer test can check that a queued removal
// left none behind.
QStringList journalsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
}

// Builds a minimal local document stamped now as Written; tests that need an order overwrite
// Written afterwards, since the folder test expects left journals ordered by it.
TJournalDocument localDocument(const QString &path, const QByteArray &text)
{
    TJournalDocument document;
    document.Kind = TJournalDocument::jkLocal;
    document.FileName = path;
    document.Text = text;
    document.Written = QDateTime::currentDateTime();
    return document;
}

// A process id that no process has: a child that has ended and been reaped.
qint64 deadProcessId()
{
    // Runs a process to completion and reaps it, so its id belongs to no running process; when
    // processId() yields 0 the fallback 999999 is returned.
    QProcess child;
    child.start(QStringLiteral("true"), {});
    child.waitForFinished();
    return child.processId() ? child.processId() : 999999;
}

} // namespace

class tst_recoveryJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    // What a journal holds comes back from the file exactly: odd names, every byte of the text.
    void journalRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        // The literal is split so the hex escape ends before the following 'e', and the text has
        // no final line break, so a reader that adds one would fail.
        QTest::newRow("local, non-ASCII, no final break") << int(TJournalDocument::jkLocal)
                                                          << QStringLiteral("/tmp/dir with space/ü%20:x.pl")
                                                          << QByteArray("Gr\xc3\xbc\xc3\x9f" "e\nzweite Zeile");
        // The explicit length 8 keeps the NUL and the bytes after it, which the char-pointer
        // constructor alone would cut off at the NUL.
        QTest::newRow("untitled, a CR LF kept as typed, a NUL byte") << int(TJournalDocument::jkUntitled)
                                                                     << QStringLiteral("Untitled3.pl")
                                                                     << QByteArray("a\r\nb\0c\n\n", 8);
        // Body text that looks like header lines must come back as text, never be taken for header
        // fields.
        QTest::newRow("remote, header-like text") << int(TJournalDocument::jkRemote) << QStringLiteral("x.cgi")
                                                  << QByteArray("Length: 3\n\nAmbrix recovery journal 1\n");
        // A line break inside the name must not end a header line early; the empty text checks a
        // body of zero bytes.
        QTest::newRow("empty text, name with a line break") << int(TJournalDocument::jkLocal)
                                                            << QStringLiteral("/tmp/a\nb.pl") << QByteArray();
    }
    void journalRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        TJournalDocument document;
        // The kind goes through the table as int because the column is declared int, and is cast
        // back here.
        document.Kind = TJournalDocument::TKind(kind);
        document.FileName = name;
        // Remote fields are set only for the remote row; for the others the comparisons below
        // check that their defaults survive.
        if (document.Kind == TJournalDocument::jkRemote) {
            document.Account = QUuid::createUuid();
            document.RemotePath = QStringLiteral("/public_html/cgi-bin/") + name;
            document.Host = QStringLiteral("ftp.example.org");
        }
        // Every field gets a non-default value, so a reader that fell back to defaults would fail
        // one of the comparisons below.
        document.Encoding = teUtf16BE;
        document.WithBom = true;
        document.CodePage = QStringLiteral("windows-1252");
        document.LineFormat = lfMac;
        document.CaretLine = 12;
        document.CaretIndex = 7;
        document.FirstVisibleLine = 4;
        // DiskTime is a minute before Written, so the two values differ and a mix-up between them
        // would show.
        document.DiskTime = QDateTime::currentDateTime().addSecs(-60);
        document.Written = QDateTime::currentDateTime();
        document.Text = text;
        const QString path = dir.filePath(QStringLiteral("t-1.journal"));
        QVERIFY(TRecoveryJournal::Write(path, document));
        // Journals hold document text, so the file must not be readable by group or others;
        // masking to those two bits and comparing with empty requires both to be clear.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        const TResult<TJournalDocument> read = TRecoveryJournal::Read(path);
        // The message argument is evaluated even when the check passes, so the ternary avoids
        // asking a successful result for its error.
        QVERIFY2(read, qPrintable(read ? QString() : read.error()));
        const TJournalDocument &back = read.value();
        QCOMPARE(back.Text, text);
        QCOMPARE(back.Kind, document.Kind);
        QCOMPARE(back.FileName, name);
        QCOMPARE(back.Account, document.Account);
        QCOMPARE(back.RemotePath, document.RemotePath);
        QCOMPARE(back.Host, document.Host);
        QCOMPARE(back.Encoding, int(teUtf16BE));
        QVERIFY(back.WithBom);
        QCOMPARE(back.CodePage, document.CodePage);
        QCOMPARE(back.LineFormat, int(lfMac));
        QCOMPARE(back.CaretLine, 12);
        QCOMPARE(back.CaretIndex, 7);
        QCOMPARE(back.FirstVisibleLine, 4);
        QCOMPARE(back.DiskTime, document.DiskTime);
        QVERIFY(back.SameDocument(document));
        // The header alone, for the list at start.
        const TResult<TJournalDocument> header = TRecoveryJournal::Read(path, false);
        QVERIFY(header);
        // For the empty-text row this check alone proves nothing; the other rows show the body was
        // not loaded while the name still was.
        QVERIFY(header.value().Text.isEmpty());
        QCOMPARE(header.value().FileName, name);
    }

    // A damaged journal is refused, never read as a shorter text.
    void damagedJournalIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A valid journal: the encoded header followed by the five text bytes; each row below
        // damages a copy of it.
        const QByteArray good = TRecoveryJournal::EncodeHeader(localDocument(QStringLiteral("/a.pl"), "hello")) + "hello";
        // The untouched bytes must decode, so that each refusal below comes from its own damage
        // alone.
        QVERIFY(TRecoveryJournal::Decode(good));
        // chopped(2) drops two body bytes, leaving three where five were written.
        QTest::newRow("cut in the text") << good.chopped(2);
        // One extra byte after the body: six where five were written.
        QTest::newRow("longer than said") << good + "!";
        // Everything before the Length field, so the header itself is incomplete.
        QTest::newRow("cut in the header") << good.left(good.indexOf("Length"));
        QTest::newRow("another file") << QByteArray("#!/usr/bin/perl\n\nprint 1;\n");
        QTest::newRow("empty") << QByteArray();
        // Only the Kind value changes; replace works in place, so it runs on a copy of the const
        // array.
        QTest::newRow("unknown kind") << QByteArray(good).replace("Kind: local", "Kind: other");
    }
    void damagedJournalIsRefused()
    {
        QFETCH(QByteArray, bytes);
        // The in-memory decoder and the file reader must both refuse the same bytes.
        QVERIFY(!TRecoveryJournal::Decode(bytes));
        QTemporaryDir dir;
        QVERIFY(TestEnv::writeFile(dir.filePath(QStringLiteral("x-1.journal")), bytes));
        QVERIFY(!TRecoveryJournal::Read(dir.filePath(QStringLiteral("x-1.journal"))));
    }

    // Journals of a live instance are not offered; those of an ended one are, with the state of
    // their file on disk; a start that offers them holds them until it lets them go.
    void leftJournalsByOwner()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Recovery"));
        // The live instance is on the heap so it can be destroyed partway through, which removes
        // its lock and makes it an ended instance.
        auto live = std::make_unique<TRecoveryFolder>(folder);
        QVERIFY(live->Claim());
        // The folder exists once Claim returns; masking out every owner and user bit and comparing
        // with empty requires that no group or other bits are set.
        QCOMPARE(QFileInfo(folder).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
                                                     | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                 QFileDevice::Permissions());
        QVERIFY(TRecoveryJournal::Write(live->JournalPath(1), localDocument(QStringLiteral("/live.pl"), "x")));

        // An instance that died: its lock names a process that is gone.
        const QString unchanged = dir.filePath(QStringLiteral("unchanged.pl"));
        const QString changed = dir.filePath(QStringLiteral("changed.pl"));
        QVERIFY(TestEnv::writeFile(unchanged, "u"));
        QVERIFY(TestEnv::writeFile(changed, "c"));
        // A tag is a process id, a hyphen and a suffix; that instance's journals are named
        // tag-N.journal and its lock tag.lock.
        const QString deadTag = QStringLiteral("%1-0badc0de").arg(deadProcessId());
        // The lock gives a process id, a fixed word and this machine's host name, one per line;
        // the id is that of a reaped process.
        QVERIFY(TestEnv::writeFile(folder + QStringLiteral("/") + deadTag + QStringLiteral(".lock"),
                                   QByteArray::number(deadProcessId()) + "\nambrix\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        TJournalDocument a = localDocument(unchanged, "kept a");
        // DiskTime equal to the file's modification time means the file was not touched after the
        // document read it, so DiskChanged must be false.
        a.DiskTime = QFileInfo(unchanged).lastModified();
        a.Written = QDateTime::currentDateTime().addSecs(-20);
        TJournalDocument b = localDocument(changed, "kept b");
        b.DiskTime = QFileInfo(changed).lastModified().addSecs(-30); // the file was written after the document read it
        b.Written = QDateTime::currentDateTime().addSecs(-30);
        // c names a file that is never created, so it must come back as DiskMissing.
        TJournalDocument c = localDocument(dir.filePath(QStringLiteral("gone.pl")), "kept c");
        c.Written = QDateTime::currentDateTime().addSecs(-10);
        QVERIFY(TRecoveryJournal::Write(folder + QStringLiteral("/") + deadTag + QStringLiteral("-1.journal"), a));
        QVERIFY(TRecoveryJournal::Write(folder + QStringLiteral("/") + deadTag + QStringLiteral("-2.journal"), b));
        // An instance that ended without a lock file at all (removed by hand).
        QVERIFY(TRecoveryJournal::Write(folder + QStringLiteral("/12-00000001-7.journal"), c));
        // A journal file whose bytes do not decode goes to the unreadable list, not to the offered
        // ones.
        QVERIFY(TestEnv::writeFile(folder + QStringLiteral("/12-00000001-8.journal"), "garbage"));

        TRecoveryFolder next(folder);
        QVERIFY(next.Claim());
        // Each claim gets its own tag, so next's journals cannot be confused with live's.
        QVERIFY(next.Tag() != live->Tag());
        QStringList unreadable;
        const QList<TRecoveryFolder::TLeftJournal> left = next.TakeOverLeftJournals(&unreadable);
        QCOMPARE(left.size(), 3); // not the live instance's
        QCOMPARE(unreadable.size(), 1);
        // b was written 30 s ago, a 20 s ago and c 10 s ago, so the expected order is b, a, c.
        QCOMPARE(left[0].Header.FileName, changed); // oldest first
        QVERIFY(left[0].DiskChanged);
        QCOMPARE(left[1].Header.FileName, unchanged);
        QVERIFY(!left[1].DiskChanged);
        QVERIFY(!left[1].DiskMissing);
        QVERIFY(left[2].DiskMissing);
        QVERIFY(left[2].Size > 0);

        // While `next` holds them, a third start does not offer them again.
        TRecoveryFolder third(folder);
        QVERIFY(third.Claim());
        QVERIFY(third.TakeOverLeftJournals().isEmpty());
        // Releasing hands the three back; third then takes them over and releases them in turn, so
        // next can take them again below.
        next.ReleaseTakenOver();
        QCOMPARE(third.TakeOverLeftJournals().size(), 3);
        third.ReleaseTakenOver();

        // Once the live instance ends (its lock goes), its journal is offered too.
        QVERIFY(TRecoveryFolder::Discard(left[0].Path));
        // The path is taken before reset, since live cannot be asked once it is destroyed.
        const QString livePath = live->JournalPath(1);
        live.reset();
        const QList<TRecoveryFolder::TLeftJournal> after = next.TakeOverLeftJournals();
        QCOMPARE(after.size(), 3);
        QVERIFY(std::any_of(after.cbegin(), after.cend(), [&](const auto &j) { return j.Path == livePath; }));
    }

    // Jobs for one file run in the order given: a removal queued after a write leaves no file,
    // and a write reports back on the owner's thread.
    void writerKeepsOrder()
    {
        QTemporaryDir dir;
        TJournalWriter writer;
        // Each recorded emission holds the job number at index 1, success at index 2 and an error
        // text at index 3, as the checks below read them.
        QSignalSpy written(&writer, &TJournalWriter::written);
        const QString path = dir.filePath(QStringLiteral("t-1.journal"));
        // Five writes of 1 MiB each, filled with distinct letters and numbered 1 to 5, so the
        // removal queued after them waits behind real work.
        for (int i = 0; i < 5; ++i)
            writer.Write(path, localDocument(QStringLiteral("/a.pl"), QByteArray(1 << 20, char('a' + i))), quint64(i + 1));
        // Queued last, the removal must run after every write, so no file may remain once all jobs
        // are done.
        writer.Remove(path);
        writer.WaitForDone();
        QVERIFY(!QFileInfo::exists(path));
        // written reaches this thread through its event loop, so it is awaited with QTRY rather
        // than counted right after WaitForDone.
        QTRY_COMPARE(written.size(), 5);
        // The last report is for job 5, and it succeeded.
        QCOMPARE(written.last().at(1).toULongLong(), 5ULL);
        QVERIFY(written.last().at(2).toBool());
        QVERIFY(journalsIn(dir.path()).isEmpty());

        writer.Write(path, localDocument(QStringLiteral("/a.pl"), "last"), 9);
        writer.WaitForDone();
        QCOMPARE(TRecoveryJournal::Read(path).value().Text, QByteArray("last"));
        // A folder that cannot be written: the failure is reported, not thrown away.
        writer.Write(dir.filePath(QStringLiteral("missing/t-2.journal")), localDocument(QStringLiteral("/b.pl"), "x"), 10);
        // There is no WaitForDone here; QTRY spins the loop until the report for job 10 arrives.
        QTRY_VERIFY(!written.isEmpty() && written.last().at(1).toULongLong() == 10ULL);
        QVERIFY(!written.last().at(2).toBool());
        QVERIFY(!written.last().at(3).toString().isEmpty());
    }

    void sessionRoundTrip()
    {
        QTemporaryDir dir;
        TSessionState session;
        // A local path with non-ASCII letters and a three-number list, a remote entry with a fresh
        // account id and a host, and a second local entry with other numbers, so no field keeps
        // only its default.
        session.Documents << TSessionDocument{QStringLiteral("/p/ä b.pl"), QUuid(), QString(), QString(), 3, 5, 1, {0, 3, 9}};
        session.Documents << TSessionDocument{QString(), QUuid::createUuid(), QStringLiteral("/www/x.cgi"),
                                              QStringLiteral("ftp.example.org"), 0, 0, 0, {}};
        session.Documents << TSessionDocument{QStringLiteral("/p/c.html"), QUuid(), QString(), QString(), 40, 2, 30, {}};
        session.Active = 2;
        session.Project = QUuid::createUuid();
        const QString path = dir.filePath(QStringLiteral("session.dat"));
        QVERIFY(session.Write(path));
        const TResult<TSessionState> read = TSessionState::Read(path);
        QVERIFY(read);
        // QCOMPARE compares the whole state with TSessionState's operator==, so every field must
        // survive.
        QCOMPARE(read.value(), session);
        // No file yet: an empty session; a broken one: a failure, not a half session.
        QVERIFY(TSessionState::Read(dir.filePath(QStringLiteral("none.dat"))).value().Documents.isEmpty());
        // A JSON text cut off mid-object must make Read fail rather than yield the entries read so
        // far.
        QVERIFY(TestEnv::writeFile(path, "{\"documents\": [ {\"file\": "));
        QVERIFY(!TSessionState::Read(path));
    }

    // A termination signal reaches the event loop as a Qt signal; the process goes on.
    void terminationSignalsReachTheLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void terminationSignalsReachTheLoop()
    {
        QFETCH(int, signalNumber);
        // The trailing underscore is needed because signals is a Qt keyword macro.
        TTerminationSignals signals_;
        QVERIFY(signals_.Installed());
        QSignalSpy received(&signals_, &TTerminationSignals::received);
        ::raise(signalNumber);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signalNumber);
    }

    // A crash writes its report from the handler; the next start reads it once.
    void crashLeavesAReport_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("expectedSignal");
        QTest::addColumn<QString>("expectedWhat");
        QTest::addColumn<QString>("expectedText");
        // how selects the crash made in the child: 0 raises SIGSEGV, 1 calls abort, and 2 lets an
        // exception reach terminate, which is expected to end with SIGABRT as well.
        QTest::newRow("segmentation fault") << 0 << SIGSEGV << QStringLiteral("SIGSEGV") << QStringLiteral("segmentation fault");
        QTest::newRow("abort") << 1 << SIGABRT << QStringLiteral("SIGABRT") << QStringLiteral("abort");
        QTest::newRow("error nobody handled") << 2 << SIGABRT << QStringLiteral("std::runtime_error")
                                              << QStringLiteral("Message: the disk is on fire");
    }
    void crashLeavesAReport()
    {
        QFETCH(int, how);
        QFETCH(int, expectedSignal);
        QFETCH(QString, expectedWhat);
        QFETCH(QString, expectedText);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("1234-abcd.crash"));
        // The crash happens in a forked child so the test process survives; the child writes the
        // report and the parent reads it after the child has ended.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Install runs only in the child, so the test process's own handlers stay untouched.
            TCrashGuard::Install(file, QStringLiteral("Ambrix 9.9"));
            if (how == 0)
                ::raise(SIGSEGV);
            else if (how == 1)
                std::abort();
            else
                try {
                    throw std::runtime_error("the disk is on fire");
                } catch (...) {
                    std::terminate(); // as when an error leaves a function that may not throw
                }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status)); // the process still ends as the signal says
        QCOMPARE(WTERMSIG(status), expectedSignal);

        // TakeReports reads the reports in the folder and deletes their files, as the last two
        // checks require.
        const QList<TCrashGuard::TCrashReport> reports = TCrashGuard::TakeReports(dir.path());
        QCOMPARE(reports.size(), 1);
        const TCrashGuard::TCrashReport &report = reports.first();
        QVERIFY2(report.Summary.startsWith(QStringLiteral("Ambrix 9.9 ended unexpectedly")), qPrintable(report.Summary));
        QCOMPARE(report.What, expectedWhat);
        const QString all = report.Summary + QLatin1Char('\n') + report.Lines.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(expectedText), qPrintable(all));
        QVERIFY(report.Lines.contains(QStringLiteral("Stack:")));
        QVERIFY(report.Lines.size() > 2); // stack lines follow
        // The report's time must lie within a minute of now, which rules out a missing or unparsed
        // time.
        QVERIFY(qAbs(report.When.secsTo(QDateTime::currentDateTime())) < 60);
        QVERIFY(!QFileInfo::exists(file)); // shown once
        QVERIFY(TCrashGuard::TakeReports(dir.path()).isEmpty());
    }
};

// Runs the tests without a GUI application object; the moc include supplies the Q_OBJECT code for
// the class defined in this source file.
QTEST_GUILESS_MAIN(tst_recoveryJournal)
#include "tst_recoveryJournal.moc"
