// The program itself killed, terminated and started again: what was typed comes back.
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Recovery/tvRecoveryController.h"
#include "Recovery/tvRecoveryForm.h"
#include "ini/TIniFileEx.h"
#include "projects/tvProjectManager.h"
#include "recovery/TRecoveryFolder.h"
#include "recovery/TRecoveryJournal.h"
#include "recovery/TSessionState.h"
#include "settings/TSettingKeys.h"
#include "tvMainForm.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include <csignal>
#include <sys/types.h>

namespace {

// CR LF endings, so the restore and the save can be checked for keeping the file's line format.
const QByteArray cFileOnDisk = "first line\r\nsecond line\r\n";
// Non-ASCII text and no final line break, to check that encoding and the last line survive the
// journal.
const QString cTypedIntoFile = QStringLiteral("\u00fcn\u00efc\u00f6d\u00e9 \u20ac added\nlast line");
const QString cTypedIntoNew = QStringLiteral("#!/usr/bin/perl\nprint \"Gr\u00fc\u00dfe\";");

QString recoveryFolder() { return UserFolder() + QStringLiteral("Recovery/"); }

// Only *.journal files count; anything else in the folder is ignored.
QStringList journalFiles() { return QDir(recoveryFolder()).entryList({QStringLiteral("*.journal")}, QDir::Files); }

// The texts of the journals in the folder, sorted.
QStringList journalTexts()
{
    // A journal that cannot be read is left out rather than failing the comparison.
    QStringList texts;
    for (const QString &name : journalFiles())
        if (const TResult<TJournalDocument> journal = TRecoveryJournal::Read(recoveryFolder() + name))
            texts << QString::fromUtf8(journal.value().Text);
    // Sorted, so the result does not depend on directory order or on which document wrote first.
    texts.sort();
    return texts;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads /proc/<pid>/stat; an empty read means no such process.
bool processAlive(qint64 pid)
{
    // A zombie still has its folder; its state says it is gone.
    const QByteArray status = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (status.isEmpty())
        return false;
    // The state letter follows ") " after the command name; searching from the last ")" copes with
    // parentheses inside the name.
    const qsizetype close = status.lastIndexOf(')');
    return close < 0 || status.mid(close + 2, 1) != "Z";
}

// Port 0 lets the system pick an unused port; it is released when the server is destroyed on
// return, leaving the number for the program to listen on.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

class tst_recoveryRun : public QObject
{
    Q_OBJECT

private:
    // Holds the test file, the typing script, the www folder and the pid file; it is also the
    // started program's TMPDIR.
    QTemporaryDir m_work;
    QString m_file;

    // Recovery after a journal write every second; the files and the program's folders fresh.
    void freshUserFolder()
    {
        TestServices::End();
        QDir(recoveryFolder()).removeRecursively();
        for (const char *name : {"settings.dat", "session.dat", "projects.dat"})
            QFile::remove(UserFolder() + QLatin1String(name));
        TIniFileEx ini(UserFolder() + QStringLiteral("settings.dat"));
        // The delay of 1 matches the per-second journal writes that startProgram waits for.
        QVERIFY(Settings::RecoveryDelay.Write(ini, 1));
        // Each test starts from the same bytes on disk, whatever an earlier test saved.
        QVERIFY(TestEnv::writeFile(m_file, cFileOnDisk));
    }

    // The real program, offscreen, with the file open and text typed into it and into a new
    // untitled document.
    void startProgram(QProcess &program)
    {
        const QString script = m_work.filePath(QStringLiteral("typing.json"));
        QJsonArray typing;
        // One entry types into the open file, the other into a new document given the .pl
        // extension; the program reads the list from the path in AMBRIX_TEST_TYPING.
        typing << QJsonObject{{QStringLiteral("file"), m_file}, {QStringLiteral("text"), cTypedIntoFile}};
        typing << QJsonObject{{QStringLiteral("extension"), QStringLiteral(".pl")}, {QStringLiteral("text"), cTypedIntoNew}};
        QVERIFY(TestEnv::writeFile(script, QJsonDocument(typing).toJson()));
        // Inherits the isolated user folder, so this test can read the program's journals,
        // settings and session.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the same user folder
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), m_work.path()); // an instance key of its own
        env.insert(QStringLiteral("AMBRIX_TEST_TYPING"), script);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(TestEnv::binary(QStringLiteral("ambrix")), {m_file});
        QVERIFY(program.waitForStarted());
        // The journal holds the file's text with LF line breaks and the typing appended at the
        // end, e.g. "first line\nsecond line\n" followed by cTypedIntoFile.
        const QStringList expected = QStringList{QString::fromUtf8("first line\nsecond line\n") + cTypedIntoFile, cTypedIntoNew};
        QStringList sorted = expected;
        sorted.sort();
        // Only when both journals hold the full texts is a kill meaningful; until then an empty
        // result could pass for a lost journal.
        QTRY_COMPARE_WITH_TIMEOUT(journalTexts(), sorted, 60000);
    }

    static void endProgram(QProcess &program, int signal)
    {
        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(30000));
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Set once; freshUserFolder rewrites its content before each test.
        m_file = m_work.filePath(QStringLiteral("a.pl"));
    }
    void cleanup() { TestServices::End(); }

    // Killed without warning: the next start offers both journals and restores the texts exactly,
    // with encoding, line format and caret; a later kill's journals are discarded on request.
    void killedRunIsRestored()
    {
        freshUserFolder();
        QProcess program;
        startProgram(program);
        // A failed QVERIFY inside startProgram only returns from the helper, so the test has to
        // stop here itself.
        if (QTest::currentTestFailed())
            return;
        endProgram(program, SIGKILL);
        // SIGKILL ends the process abnormally, which QProcess reports as CrashExit.
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        TTestPrompter prompter;
        QStringList offered;
        // Records the names of the journals checked in the dialog and answers Restore.
        prompter.OnDialogOf<TRecoveryForm>([&](TRecoveryForm &form) {
            for (const TRecoveryFolder::TLeftJournal &journal : form.Checked())
                offered << journal.Header.DisplayName();
            return int(TRecoveryForm::rcRestore);
        });
        {
            TMainForm window(TestServices::Get());
            window.show();
            window.RestoreAtStart();
            QCOMPARE(offered.size(), 2);
            // The file's journal is shown under its path; the untitled one under another name.
            QVERIFY(offered.contains(m_file));
            QCOMPARE(window.Documents().size(), 2);
            TEditorForm *file = nullptr;
            TEditorForm *untitled = nullptr;
            for (TEditorForm *document : window.Documents())
                (document->FileName() == m_file ? file : untitled) = document;
            QVERIFY(file && untitled);
            QVERIFY(file->IsModified());
            QVERIFY(untitled->IsModified());
            QVERIFY(untitled->FileName().startsWith(QStringLiteral("Untitled")));
            QVERIFY(untitled->FileName().endsWith(QStringLiteral(".pl")));
            QCOMPARE(untitled->SyntaxName(), QStringLiteral("Perl"));
            int line = -1;
            int index = -1;
            file->Editor->getCursorPosition(&line, &index);
            QCOMPARE(line, 3); // where typing ended
            QCOMPARE(index, 9);
            // The bytes a save writes: the file's CR LF on every line, UTF-8, no final break.
            QCOMPARE(file->FileBytes().value(),
                     QByteArray("first line\r\nsecond line\r\n") + QString(cTypedIntoFile).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8());
            // A new document is also written with CR LF.
            QCOMPARE(untitled->FileBytes().value(), QString(cTypedIntoNew).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8());
            QVERIFY(file->Save(false));
            QCOMPARE(readFile(m_file), file->FileBytes().value());
            // The killed run's journals are gone; the new run keeps the unsaved one.
            QTRY_COMPARE(journalTexts(), QStringList{cTypedIntoNew});
            // A clean exit: the question answered No, and no journal is left.
            prompter.OnMessage = [](TMessageKind, const QString &, const QString &, bool) { return TMessageAnswer::No; };
            QVERIFY(window.close());
            QVERIFY(journalFiles().isEmpty());
        }
        // Ends the services before the next real program starts on the same user folder.
        TestServices::End();

        // Killed again; this time the journals are discarded.
        QVERIFY(TestEnv::writeFile(m_file, cFileOnDisk));
        QProcess second;
        startProgram(second);
        if (QTest::currentTestFailed())
            return;
        endProgram(second, SIGKILL);
        prompter.OnDialogOf<TRecoveryForm>([](TRecoveryForm &form) {
            // Discard asks for confirmation through the prompter, answered Yes below; the form's
            // result then goes back to RestoreAtStart.
            form.Discard(); // asks first
            return form.result();
        });
        QStringList asked;
        prompter.OnMessage = [&asked](TMessageKind, const QString &text, const QString &, bool) {
            asked << text;
            return TMessageAnswer::Yes;
        };
        TMainForm window(TestServices::Get());
        window.RestoreAtStart();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().startsWith(QStringLiteral("Discard the unsaved changes of the 2 checked documents")));
        QVERIFY(journalFiles().isEmpty());
        for (TEditorForm *document : window.Documents())
            QVERIFY(!document->IsModified()); // the session's file, as on disk
        QCOMPARE(readFile(m_file), cFileOnDisk);
    }

    // SIGTERM: no question, exit status 0, settings and session written, the journals kept, the
    // internal server and the script it was running gone.
    void terminatedRunEndsCleanly()
    {
        freshUserFolder();
        // The internal server runs the CGI script with perl; without it there would be no script
        // process to check.
        if (TestEnv::findProgram(QStringLiteral("perl")).isEmpty())
            QSKIP("perl is needed for the CGI script");
        const QString www = m_work.filePath(QStringLiteral("www"));
        const QString pidFile = m_work.filePath(QStringLiteral("script.pid"));
        // The pid is written to a .part file and renamed, so the test never reads a half-written
        // number; the sleep keeps the script running when the program is terminated.
        QVERIFY(TestEnv::writeFile(www + QStringLiteral("/slow.pl"),
                                   QStringLiteral("#!/usr/bin/perl\nopen my $f, '>', '%1.part' or die;\nprint $f $$;\nclose $f;\n"
                                                  "rename '%1.part', '%1';\nsleep 120;\nprint \"Content-Type: text/plain\\r\\n\\r\\ndone\";\n")
                                       .arg(pidFile)
                                       .toUtf8()));
        const QUuid project = QUuid::createUuid();
        {
            // Stores a project that uses the internal HTTP server on the www folder, so the
            // program serves slow.pl.
            TProjectManager store(UserFolder() + QStringLiteral("projects.dat"));
            store.SelectProject(project);
            QVERIFY(store.WriteHttpServer(pskInternal));
            QVERIFY(store.WriteLocalPath(www));
            QVERIFY(store.FlushProjects());
        }
        const int port = freePort();
        {
            TIniFileEx ini(UserFolder() + QStringLiteral("settings.dat"));
            // Settings select that project and the free port for the server.
            QVERIFY(Settings::Project.Write(ini, project));
            QVERIFY(Settings::Port.Write(ini, port));
        }
        // Kept to show afterwards that the program wrote its full settings back.
        const QByteArray settingsBefore = readFile(UserFolder() + QStringLiteral("settings.dat"));

        QProcess program;
        startProgram(program);
        if (QTest::currentTestFailed())
            return;
        QTcpSocket request;
        request.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(request.waitForConnected(10000));
        // Starts the slow script; the connection stays open while it sleeps.
        request.write("GET /slow.pl HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 30000);
        const qint64 script = readFile(pidFile).toLongLong();
        QVERIFY(script > 0);
        QVERIFY(processAlive(script));

        endProgram(program, SIGTERM);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // Both journals are kept: the file's and the untitled document's, as neither was saved.
        QCOMPARE(journalFiles().size(), 2);
        // The settings were written back (the whole set, not only the few keys written above).
        const QByteArray settingsAfter = readFile(UserFolder() + QStringLiteral("settings.dat"));
        QVERIFY(settingsAfter.size() > settingsBefore.size());
        const TResult<TSessionState> session = TSessionState::Read(UserFolder() + QStringLiteral("session.dat"));
        QVERIFY(session);
        QCOMPARE(session.value().Documents.size(), 1); // the untitled one lives only in its journal
        QCOMPARE(session.value().Documents.first().FileName, m_file);
        QCOMPARE(session.value().Project, project);
        // The script should end with the program; polled, as this may take a moment after the
        // program has exited.
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(script), 10000);
        QTcpSocket after;
        after.connectToHost(QHostAddress::LocalHost, quint16(port));
        // Nothing listens on the port any more.
        QVERIFY(!after.waitForConnected(3000));

        // The next start opens the session's file and puts the kept text into it.
        TTestPrompter prompter;
        // Restores without checking the offered names: the session file comes first, with the kept
        // text applied.
        prompter.OnDialogOf<TRecoveryForm>([](TRecoveryForm &) { return int(TRecoveryForm::rcRestore); });
        TMainForm window(TestServices::Get());
        window.RestoreAtStart();
        QCOMPARE(window.Documents().size(), 2);
        QCOMPARE(window.Documents().first()->FileName(), m_file);
        QVERIFY(window.Documents().first()->IsModified());
        prompter.OnMessage = [](TMessageKind, const QString &, const QString &, bool) { return TMessageAnswer::No; };
        QVERIFY(window.close());
    }

    // A clean exit keeps the open documents, their order, the active one, carets, first visible
    // lines and bookmarks; a file removed meanwhile is named in the status bar.
    void sessionComesBackAfterACleanExit()
    {
        freshUserFolder();
        QStringList files;
        for (const char *name : {"one.pl", "two.html", "three.pl", "gone.pl"}) {
            QByteArray text;
            for (int line = 0; line < 200; ++line)
                text += "line " + QByteArray::number(line) + " of " + name + "\n";
            files << m_work.filePath(QLatin1String(name));
            QVERIFY(TestEnv::writeFile(files.last(), text));
        }
        {
            TMainForm window(TestServices::Get());
            window.resize(800, 600);
            window.show();
            for (const QString &file : files)
                QVERIFY(window.OpenDocument(file, false, 0));
            const QList<TEditorForm *> documents = window.Documents();
            documents[0]->Editor->setCursorPosition(150, 4);
            documents[0]->Editor->setFirstVisibleLine(140);
            documents[0]->SetBookmarks({3, 150});
            documents[1]->Editor->setCursorPosition(20, 2);
            documents[2]->SetBookmarks({0});
            // The second document is made active so the restore has to bring back a document other
            // than the last opened.
            window.ActivateDocument(documents[1]);
            // The clean exit writes the session.
            QVERIFY(window.close());
        }
        TestServices::End();
        // gone.pl, the last file, is removed between runs.
        QVERIFY(QFile::remove(files.last()));

        {
        TMainForm window(TestServices::Get());
        window.resize(800, 600);
        window.show();
        window.RestoreAtStart();
        const QList<TEditorForm *> documents = window.Documents();
        // The removed file is left out, so three of four documents come back, in their original
        // order.
        QCOMPARE(documents.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(documents[i]->FileName(), files[i]);
        QCOMPARE(window.ActiveDocument(), documents[1]);
        int line = -1;
        int index = -1;
        documents[0]->Editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 150);
        QCOMPARE(index, 4);
        QCOMPARE(documents[0]->Editor->firstVisibleLine(), 140);
        QCOMPARE(documents[0]->BookmarkLines(), (QList<int>{3, 150}));
        documents[1]->Editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 20);
        QCOMPARE(index, 2);
        QCOMPARE(documents[2]->BookmarkLines(), QList<int>{0});
        // The removed file is reported in the status bar instead of being opened.
        QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("gone.pl")));

        QVERIFY(window.close());
        }
        // Switched off, nothing comes back.
        TestServices::End();
        {
            TIniFileEx ini(UserFolder() + QStringLiteral("settings.dat"));
            // RestoreSession off: the next start opens no documents even though a session was
            // written.
            QVERIFY(Settings::RestoreSession.Write(ini, false));
        }
        TMainForm off(TestServices::Get());
        off.RestoreAtStart();
        QVERIFY(off.Documents().isEmpty());
    }
};

QTEST_MAIN(tst_recoveryRun)
#include "tst_recoveryRun.moc"
