// Remote documents through the main window, against a real FTP server on 127.0.0.1: open from a
// downloaded copy, save, automatic save, a server that vanishes, and reloading from the server.
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "FtpTestServer.h"
#include "TestEnv.h"
#include "TestResult.h"
#include "Documents/tvEditorForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvMdiTabControl.h"
#include "Shell/tvRemoteTransferMonitor.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvProgressForm.h"
#include "ftp/TRemoteFileService.h"
#include "ftp/TFtpAccountManager.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <Qsci/qsciscintilla.h>

#include <memory>

namespace {

// Remote path of the test page. serverFile joins it to the server root, and documents' RemoteName,
// captions and expected messages must all match it.
const QString cRemotePath = QStringLiteral("/cgi/page.pl");
// ASCII text with LF breaks only. The page's starting bytes, compared again wherever a refused or
// failed transfer must leave the server's copy untouched.
const QByteArray cServerText = "print 1;\nprint 2;\n";

// An unreadable file yields a marker string rather than empty bytes, so a file that is gone never
// matches the empty QByteArray expected by the "emptied" row.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY returns only from this helper, so a failure marks the test failed while the caller keeps
// running. automaticSave uses it to backdate clean.pl.
void setModificationTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Every message box while it lives, with its kind; questions are answered by a rule.
struct TMessages : TTestPrompter
{
    // Question texts in the order they were asked. Tests compare against exact one-element lists,
    // so a second question fails them.
    QStringList questions;
    // Any kind other than Question lands here and is answered Ok.
    QStringList errors; // errors and warnings
    // By default every question is answered No. Tests that need a save or reload to go ahead set a
    // rule returning Yes.
    std::function<TMessageAnswer(const QString &)> rule = [](const QString &) { return TMessageAnswer::No; };
    TMessages()
    {
        // The handler captures this, so messages are recorded only while the TMessages object
        // lives. Tests create it right before the action they check, leaving earlier messages out.
        OnMessage = [this](TMessageKind kind, const QString &text, const QString &, bool) {
            if (kind == TMessageKind::Question) {
                questions << text;
                return rule(text);
            }
            errors << text;
            return TMessageAnswer::Ok;
        };
    }
};

} // namespace

// init gives each test a fresh account id, server and main form, and cleanup destroys them again,
// so no test sees another's documents or transfers.
class TestRemoteDocuments : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // startServer may run a second time inside a test; assigning the new server destroys the one
    // init started.
    std::unique_ptr<FtpTestServer> m_server;
    std::unique_ptr<TCustomMainForm> m_form;
    // Created anew in init and kept for the whole test, so a second startServer rewrites the same
    // account with the new server's port.
    QUuid m_account;

    // Remote paths begin with "/", so plain concatenation places them under the server's root
    // directory.
    QString serverFile(const QString &remotePath) const { return m_server->Root() + remotePath; }

    // Downloads the file into a local copy as the FTP explorer does, opens the copy as the remote
    // document and deletes the copy: from then on the document has only the server behind it.
    TEditorForm *openRemote(const QString &remotePath)
    {
        // The copy takes the remote file's name, e.g. "/cgi/page.pl" becomes page.pl in the
        // temporary folder.
        const QString copy = m_dir.filePath(QFileInfo(remotePath).fileName());
        bool done = false, ok = false;
        QString error;
        // The callback records completion, success and the error text. The comma operator runs the
        // three assignments in order.
        m_form->RemoteFileService().DownloadRemoteFileTo(m_account, remotePath, copy, false,
                                                         [&](const TResult<void> &r) { done = true, ok = r.ok(), error = r.error(); });
        // Waits for the transfer to end completely too (its QUIT), so later checks of the
        // service's activity see only what the test itself starts.
        if (!QTest::qWaitFor([&] { return done && !m_form->RemoteFileService().IsBusy(); }, 10000) || !ok) {
            qWarning("download of %s failed: %s", qPrintable(remotePath), qPrintable(error));
            return nullptr;
        }
        // Returns null if the form cannot open it; callers check this with QVERIFY(document).
        TEditorForm *document = m_form->OpenRemoteDocument(copy, remotePath, m_account);
        QFile::remove(copy);
        return document;
    }
    // Replacing a select-all swaps the whole text, so an empty string empties the document.
    static void modify(TEditorForm *document, const QString &text)
    {
        document->Editor->selectAll();
        document->Editor->replaceSelectedText(text);
        QVERIFY(document->IsModified());
    }
    // Reads the named action's enabled flag. Callers wrap it in QTRY wherever the flag may update
    // only after events run.
    bool enabled(const char *name) const { return m_form->Action(QLatin1String(name))->isEnabled(); }
    QString tabText(TEditorForm *document) const
    {
        // Relies on the tab order matching the order of Documents().
        return m_form->TabControl()->tabText(int(m_form->Documents().indexOf(document)));
    }
    // Emits the automatic-save timer's tick as the timer itself would.
    void tick()
    {
        // AutoSaveTimer is reached only as const, hence the cast. Emitting timeout directly runs
        // the automatic save at once and synchronously, without waiting out the interval.
        auto *timer = const_cast<QTimer *>(&m_form->AutoSaveTimer());
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }

    // A fresh server with the page on it, and the test's account pointing at it.
    void startServer(int throttleBytesPerSecond)
    {
        // The throttle is in bytes per second, as the parameter name says.
        m_server = std::make_unique<FtpTestServer>();
        QVERIFY2(m_server->Start(throttleBytesPerSecond), qPrintable(m_server->Error()));
        // The cgi folder must exist before the page can be written at /cgi/page.pl.
        QVERIFY(QDir(m_server->Root()).mkpath(QStringLiteral("cgi")));
        QVERIFY(TestEnv::writeFile(serverFile(cRemotePath), cServerText));

        // The account goes into the program's own accounts.dat, in the isolated user folder.
        TFtpAccount account;
        account.Guid = m_account;
        account.Name = QStringLiteral("local test server");
        account.Host = QStringLiteral("127.0.0.1");
        account.Port = m_server->Port();
        account.User = FtpTestServer::User();
        account.Pass = FtpTestServer::Password();
        // Writing with the same Guid again updates the account, so a later server's port replaces
        // the earlier one.
        VERIFY_RESULT(GetFtpAccountManager().WriteAccount(account));
        // Proves the accounts file lies in the isolated user folder rather than the real one.
        QCOMPARE(QFileInfo(GetFtpAccountManager().IniFile().FileName()).absolutePath(),
                 QFileInfo(UserFolder() + QStringLiteral("accounts.dat")).absolutePath());
    }

private slots:
    void initTestCase()
    {
        // Runs before SetUpFolders, so the folders set up and the UserFolder compared later belong
        // to the isolated configuration.
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // The same TestServices instance is handed to the form below and ended in cleanup.
        TestServices::Get();
        m_account = QUuid::createUuid();
        startServer(0);
        // A QVERIFY failure inside startServer only leaves that helper, so init checks the failure
        // itself and skips building the form. cleanup then finds m_form null.
        if (QTest::currentTestFailed())
            return;
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        // Null when init stopped before creating the form.
        if (m_form) {
            // Let transfers still running report before their documents go.
            QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 15000);
            for (TEditorForm *document : m_form->Documents())
                document->Editor->setModified(false); // no close questions
            // The form goes first, while the server still runs, and TestServices ends last.
            m_form.reset();
        }
        m_server.reset();
        TestServices::End();
        // Removes the settings the form wrote, so options such as automatic save set by one test
        // do not carry into the next.
        for (const char *name : {"settings.dat", "keymapping.dat", "docking.dat"})
            QFile::remove(UserFolder() + QLatin1String(name));
    }

    // Each row gives the text typed and the exact bytes expected on the server. CR LF and a lone
    // CR both arrive as LF, and the emptied row expects zero bytes.
    void openEditAndSave_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("onServer");
        QTest::newRow("LF breaks") << "print 3;\nprint 4;\n" << QByteArray("print 3;\nprint 4;\n");
        QTest::newRow("CR LF breaks become LF") << "a\r\nb\r\n" << QByteArray("a\nb\n");
        QTest::newRow("lone CR becomes LF") << "a\rb" << QByteArray("a\nb");
        QTest::newRow("emptied") << "" << QByteArray();
    }
    void openEditAndSave()
    {
        QFETCH(QString, edited);
        QFETCH(QByteArray, onServer);
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        QVERIFY(!document->IsLocal());
        QCOMPARE(document->AccountGuid(), m_account);
        QCOMPARE(document->RemoteName(), cRemotePath);
        // The caption shows "{host}" followed by the remote path, while the tab shows only the
        // file name.
        QCOMPARE(document->Caption(), QStringLiteral("{127.0.0.1}/cgi/page.pl"));
        QCOMPARE(tabText(document), QStringLiteral("page.pl"));
        QCOMPARE(document->Editor->text(), QString::fromLatin1(cServerText));
        QVERIFY(!document->IsModified());
        // Save stays off right after opening, since the text equals what was downloaded.
        QVERIFY(!enabled("acSave"));

        modify(document, edited);
        QTRY_VERIFY(enabled("acSave"));
        QVERIFY(tabText(document).endsWith(QLatin1Char('*')));
        // Created after the edit, so only messages raised by saving are counted.
        TMessages messages;
        m_form->Action(QStringLiteral("acSave"))->trigger();
        // The modified flag clears only once the upload completes, so this waits for the whole
        // transfer.
        QTRY_VERIFY_WITH_TIMEOUT(!document->IsModified(), 10000);
        QCOMPARE(readFile(serverFile(cRemotePath)), onServer);
        QCOMPARE(messages.errors, QStringList());
        // No temporary upload file is left beside the page.
        QCOMPARE(QDir(m_server->Root() + QStringLiteral("/cgi")).entryList(QDir::Files), QStringList{"page.pl"});
        // The window follows: no "*", Save off, the text as edited.
        QCOMPARE(document->Caption(), QStringLiteral("{127.0.0.1}/cgi/page.pl"));
        QCOMPARE(tabText(document), QStringLiteral("page.pl"));
        QTRY_VERIFY(!enabled("acSave"));
        // The editor keeps the line breaks as typed; only the uploaded bytes are normalized.
        QCOMPARE(document->Editor->text(), edited);
        QVERIFY(!document->IsLocal());
    }

    void editsDuringTheUploadStayModified()
    {
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        modify(document, QStringLiteral("first\n"));
        m_form->Action(QStringLiteral("acSave"))->trigger();
        // Typed before the upload could finish: the server gets the text of the moment of saving.
        document->Editor->append(QStringLiteral("second\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 10000);
        QCOMPARE(readFile(serverFile(cRemotePath)), QByteArray("first\n"));
        // Still modified, because the text now differs from what reached the server.
        QVERIFY(document->IsModified());
        QVERIFY(enabled("acSave"));
        QCOMPARE(document->Editor->text(), QStringLiteral("first\nsecond\n"));
    }

    void anOlderUploadNeverOverwritesANewerOne()
    {
        // A slow server: the first, large upload is still running when the second, small one starts.
        startServer(64 * 1024);
        if (QTest::currentTestFailed())
            return;
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        QString large;
        // arg(i, 5) right-aligns the number in five characters, e.g. 7 becomes "    7".
        for (int i = 0; i < 4000; ++i)
            large += QStringLiteral("# line %1 of a large first version\n").arg(i, 5);
        modify(document, large);
        m_form->Action(QStringLiteral("acSave"))->trigger();
        modify(document, QStringLiteral("small second version\n"));
        m_form->Action(QStringLiteral("acSave"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 20000);
        // The small version must be what remains, even though the large upload started first and
        // finishes later.
        QCOMPARE(readFile(serverFile(cRemotePath)), QByteArray("small second version\n"));
        // Not modified, since the last upload matches the editor's text.
        QVERIFY(!document->IsModified());
    }

    void closeQueryUploadsBeforeClosing()
    {
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        modify(document, QStringLiteral("closing text\n"));
        TMessages messages;
        // Yes to the save question, so closing the window uploads first.
        messages.rule = [](const QString &) { return TMessageAnswer::Yes; };
        // A QPointer turns null once the subwindow is deleted, letting the wait below detect the
        // close.
        QPointer<QMdiSubWindow> window = m_form->SubWindowOf(document);
        window->close();
        // The question is asked synchronously inside close(), before the upload starts.
        QCOMPARE(messages.questions, QStringList{QStringLiteral("Save changes to /cgi/page.pl ?")});
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        QCOMPARE(readFile(serverFile(cRemotePath)), QByteArray("closing text\n"));
        QCOMPARE(m_form->DocumentCount(), 0);
        QCOMPARE(messages.errors, QStringList());
    }

    // Exit with a Yes for a modified remote document: the window waits for the upload, showing
    // its progress, and then goes on closing; when the upload fails it stays open and says so.
    void exitWaitsForTheUpload_data()
    {
        QTest::addColumn<bool>("serverGone");
        QTest::newRow("uploaded, then closed") << false;
        QTest::newRow("server gone, stays open") << true;
    }
    void exitWaitsForTheUpload()
    {
        QFETCH(bool, serverGone);
        // Each line below is 28 bytes, and 3000 lines make 84000 bytes, about 1.4 s at 60000 bytes
        // per second.
        startServer(60000); // slow enough to see the upload's progress
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        QByteArray text;
        for (int i = 0; i < 3000; ++i)
            text += "print \"a line of the page\";\n";
        modify(document, QString::fromLatin1(text));
        QStringList status;
        // Records every status message, since the upload's message may already be replaced by the
        // time the form closes.
        connect(m_form->statusBar(), &QStatusBar::messageChanged, this, [&](const QString &m) { status << m; });
        if (serverGone)
            m_server->Kill();
        TMessages messages;
        messages.rule = [](const QString &) { return TMessageAnswer::Yes; };
        // close() refuses while the upload runs; the form finishes closing on its own once the
        // upload succeeds.
        QVERIFY(!m_form->close()); // not yet: the upload runs
        QCOMPARE(messages.questions, QStringList{QStringLiteral("Save changes to /cgi/page.pl ?")});
        QVERIFY(m_form->isVisible());
        if (!serverGone) {
            // The form turning invisible shows the deferred close went through.
            QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), 20000);
            QCOMPARE(readFile(serverFile(cRemotePath)), text);
            QCOMPARE(messages.errors, QStringList());
            // The progress message starts with the step and an opening parenthesis.
            QVERIFY2(!status.filter(QStringLiteral("Uploading /cgi/page.pl (")).isEmpty(), qPrintable(status.join(QLatin1Char('|'))));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!messages.errors.isEmpty(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 15000);
            // Lets everything the failed transfer posted run, so a close that should not happen
            // would already have hidden the form.
            QVERIFY(TestEnv::runEventsPast());
            QVERIFY(m_form->isVisible());
            QVERIFY(m_form->Documents().contains(document));
            QCOMPARE(m_form->statusBar()->currentMessage(),
                     QStringLiteral("Not closed: %1 was not uploaded.").arg(document->RemoteName()));
        }
    }

    // Whatever the document's encoding can hold is uploaded; a legacy file keeps its code page,
    // and what that cannot hold is refused by name and line instead of reaching the server as "?".
    void charactersOfTheCodePage_data()
    {
        // Rows give the server's starting bytes, the text typed, the expected server bytes (empty
        // for a refusal) and the refusal text.
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("onServer"); // empty: refused, the server keeps its bytes
        QTest::addColumn<QString>("refusal");
        // An ASCII-only page uploads as UTF-8: é becomes C3 A9 and € becomes E2 82 AC.
        QTest::newRow("ascii file, Latin text: UTF-8") << cServerText << QStringLiteral("caf\u00E9 \u20AC\n")
                                                       << QByteArray("caf\xC3\xA9 \xE2\x82\xAC\n") << QString();
        QTest::newRow("ascii file, Cyrillic: UTF-8") << cServerText << QStringLiteral("\u043F\u0440\u0438\n")
                                                     << QByteArray("\xD0\xBF\xD1\x80\xD0\xB8\n") << QString();
        // In windows-1252, é is E9 and € is the single byte 80.
        QTest::newRow("windows-1252 file stays windows-1252") << QByteArray("caf\xE9\n") << QStringLiteral("caf\u00E9 \u20AC\n")
                                                              << QByteArray("caf\xE9 \x80\n") << QString();
        QTest::newRow("windows-1252 file, snowman refused")
            << QByteArray("caf\xE9\n") << QStringLiteral("caf\u00E9\n\u2603\n") << QByteArray()
            << QStringLiteral("/cgi/page.pl was not uploaded. The code page windows-1252 cannot hold the character "
                              "\"\u2603\" (U+2603) on line 2. Choose UTF8 under File Encoding to keep it.");
    }
    void charactersOfTheCodePage()
    {
        QFETCH(QByteArray, server);
        QFETCH(QString, edited);
        QFETCH(QByteArray, onServer);
        QFETCH(QString, refusal);
        QVERIFY(TestEnv::writeFile(serverFile(cRemotePath), server));
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        modify(document, edited);
        TMessages messages;
        m_form->Action(QStringLiteral("acSave"))->trigger();
        if (!onServer.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!document->IsModified(), 10000);
            QCOMPARE(messages.errors, QStringList());
        } else {
            // Waits until exactly one error box has appeared.
            QTRY_COMPARE_WITH_TIMEOUT(messages.errors.size(), 1, 10000);
            QCOMPARE(messages.errors.first(), refusal);
            QVERIFY(document->IsModified());
        }
        // Even after a refusal the service must go idle before the server's bytes are compared.
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 10000);
        QCOMPARE(readFile(serverFile(cRemotePath)), onServer.isEmpty() ? server : onServer);
        QCOMPARE(document->Editor->text(), edited);
    }

    void automaticSave_data()
    {
        QTest::addColumn<bool>("skipFtpFiles");
        QTest::newRow("remote files skipped") << true;
        QTest::newRow("remote files uploaded") << false;
    }
    void automaticSave()
    {
        QFETCH(bool, skipFtpFiles);
        // A second page at the server root, opened and left unmodified.
        const QString cleanPath = QStringLiteral("/clean.pl");
        QVERIFY(TestEnv::writeFile(serverFile(cleanPath), "clean\n"));
        TEditorForm *changed = openRemote(cRemotePath);
        TEditorForm *clean = openRemote(cleanPath);
        QVERIFY(changed && clean);
        modify(changed, QStringLiteral("edited remotely\n"));
        // Backdated by an hour, so any upload during the tick leaves a timestamp more than 60 s
        // newer, as checked below.
        const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
        setModificationTime(serverFile(cleanPath), longAgo);
        const QDateTime cleanTime = QFileInfo(serverFile(cleanPath)).lastModified();

        GetConfiguration().SetBackupOption(boAutoSave, true);
        GetConfiguration().SetBackupOption(boDoNotAutoSaveFtpFiles, skipFtpFiles);
        // The interval is given in minutes: 1 gives the 60000 ms checked below.
        GetConfiguration().SettingsFile().WriteInteger(QStringLiteral("Backup"), QStringLiteral("SaveInterval"), 1);
        // Must run after the options are written so the timer picks them up.
        m_form->ApplyAutoSaveOptions();
        QVERIFY(m_form->AutoSaveTimer().isActive());
        QCOMPARE(m_form->AutoSaveTimer().interval(), 60000);

        TMessages messages;
        tick();
        if (skipFtpFiles) {
            QVERIFY(!m_form->RemoteFileService().IsBusy()); // nothing was even started
            // Nor queued for later: whatever the tick posted has run, and still nothing is busy.
            QVERIFY(TestEnv::runEventsPast());
            QVERIFY(!m_form->RemoteFileService().IsBusy());
            QCOMPARE(readFile(serverFile(cRemotePath)), cServerText);
            QVERIFY(changed->IsModified());
            // An unchanged timestamp shows clean.pl was not uploaded either.
            QCOMPARE(QFileInfo(serverFile(cleanPath)).lastModified(), cleanTime);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!changed->IsModified(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 10000);
            QCOMPARE(readFile(serverFile(cRemotePath)), QByteArray("edited remotely\n"));
            // Remote documents go up at every tick, changed or not.
            QVERIFY(QFileInfo(serverFile(cleanPath)).lastModified() > cleanTime.addSecs(60));
            // The content is unchanged, because the unmodified document uploads the same text.
            QCOMPARE(readFile(serverFile(cleanPath)), QByteArray("clean\n"));
            QVERIFY(!clean->IsModified());
        }
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(changed->Editor->text(), QStringLiteral("edited remotely\n"));
    }

    void serverGone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("errorStart");
        // Each row names how the transfer starts and the expected prefix of the error: uploads
        // fail with "Cannot upload" and the reload with "Cannot download".
        QTest::newRow("save command") << "save" << "Cannot upload /cgi/page.pl";
        QTest::newRow("close query, yes") << "close" << "Cannot upload /cgi/page.pl";
        QTest::newRow("automatic save") << "tick" << "Cannot upload /cgi/page.pl";
        QTest::newRow("reload command, yes") << "reload" << "Cannot download /cgi/page.pl";
    }
    void serverGone()
    {
        QFETCH(QString, how);
        QFETCH(QString, errorStart);
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        const QString local = QStringLiteral("kept locally\nsecond line\n");
        modify(document, local);
        // The server's files stay on disk after Kill, so readFile can still check them at the end.
        m_server->Kill();

        TMessages messages;
        messages.rule = [](const QString &) { return TMessageAnswer::Yes; };
        if (how == QLatin1String("save")) {
            m_form->Action(QStringLiteral("acSave"))->trigger();
        } else if (how == QLatin1String("close")) {
            m_form->SubWindowOf(document)->close();
        } else if (how == QLatin1String("tick")) {
            GetConfiguration().SetBackupOption(boAutoSave, true);
            GetConfiguration().SetBackupOption(boDoNotAutoSaveFtpFiles, false);
            // Any interval serves here, since tick() emits timeout directly.
            GetConfiguration().SettingsFile().WriteInteger(QStringLiteral("Backup"), QStringLiteral("SaveInterval"), 5);
            m_form->ApplyAutoSaveOptions();
            tick();
        } else {
            m_form->Action(QStringLiteral("acReload"))->trigger();
            // Asked because the document is modified; the rule answers Yes, so the download is
            // attempted.
            QCOMPARE(messages.questions, QStringList{QStringLiteral("Reload the file and lose changes ?")});
        }
        QTRY_VERIFY_WITH_TIMEOUT(!messages.errors.isEmpty(), 15000);
        // Exactly one error box for one failed transfer.
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY2(messages.errors.first().startsWith(errorStart), qPrintable(messages.errors.first()));
        // A close that should not happen would be queued by the failed transfer's end: let the
        // service finish and everything it posted run.
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 15000);
        QVERIFY(TestEnv::runEventsPast());
        QVERIFY(m_form->Documents().contains(document));
        QVERIFY(document->IsModified());
        QCOMPARE(document->Editor->text(), local);
        QVERIFY(document->Caption().endsWith(QLatin1Char('*')));
        QVERIFY(tabText(document).endsWith(QLatin1Char('*')));
        QVERIFY(enabled("acSave"));
        QCOMPARE(readFile(serverFile(cRemotePath)), cServerText);
    }

    void reloadFromServer_data()
    {
        // Rows give whether the document is edited first, the answer to the reload question, the
        // new server bytes and the text expected afterwards.
        QTest::addColumn<bool>("modified");
        QTest::addColumn<TMessageAnswer>("answer");
        QTest::addColumn<QByteArray>("serverBytes");
        QTest::addColumn<QString>("text");
        const QByteArray changed = "print 'changed on the server';\n";
        // An unmodified document is reloaded through ReloadRemote directly, bypassing the action.
        QTest::newRow("unmodified") << false << TMessageAnswer::Yes << changed << QString::fromLatin1(changed);
        QTest::newRow("modified, yes") << true << TMessageAnswer::Yes << changed << QString::fromLatin1(changed);
        // Answering No keeps the local edit, and the server's change is not fetched.
        QTest::newRow("modified, no") << true << TMessageAnswer::No << changed << QStringLiteral("mine\n");
        // The byte-order mark EF BB BF does not reach the editor; C3 BC is ü and C3 9F is ß.
        QTest::newRow("UTF-8 byte-order mark") << false << TMessageAnswer::Yes << QByteArray("\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\n")
                                               << QStringLiteral("gr\u00FC\u00DF\n");
    }
    void reloadFromServer()
    {
        QFETCH(bool, modified);
        QFETCH(TMessageAnswer, answer);
        QFETCH(QByteArray, serverBytes);
        QFETCH(QString, text);
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        if (modified)
            modify(document, QStringLiteral("mine\n"));
        // The server's copy changes after opening, so a real reload shows different text.
        QVERIFY(TestEnv::writeFile(serverFile(cRemotePath), serverBytes));

        TMessages messages;
        messages.rule = [&](const QString &) { return answer; };
        if (modified) {
            QVERIFY(enabled("acReload"));
            m_form->Action(QStringLiteral("acReload"))->trigger();
            QCOMPARE(messages.questions, QStringList{QStringLiteral("Reload the file and lose changes ?")});
        } else {
            document->ReloadRemote();
        }
        const bool reloads = answer == TMessageAnswer::Yes;
        if (!reloads)
            QVERIFY(!m_form->RemoteFileService().IsBusy());
        QTRY_COMPARE_WITH_TIMEOUT(document->Editor->text(), text, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 10000);
        QCOMPARE(messages.errors, QStringList());
        // A reload clears the modified flag; a refusal keeps it along with the "*" and Save.
        QCOMPARE(document->IsModified(), !reloads);
        QCOMPARE(tabText(document).endsWith(QLatin1Char('*')), !reloads);
        QTRY_COMPARE(enabled("acSave"), !reloads);
        QCOMPARE(document->RemoteName(), cRemotePath);
        QCOMPARE(readFile(serverFile(cRemotePath)), serverBytes); // reloading never writes
    }

    // A save or reload that takes a while shows its step in the status bar at once and the
    // progress window with Cancel after a second. Cancel leaves the document as it was (a save:
    // still modified) and the server's file untouched, without an error box.
    void slowTransfersShowProgressAndCancel_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("reload") << false;
    }
    void slowTransfersShowProgressAndCancel()
    {
        QFETCH(bool, save);
        // Each line below is 7 + 6 + 18 + 1 = 32 bytes. 25000 lines make 800000 bytes, about 49 s
        // at 16384 bytes per second, far longer than the wait for the progress window.
        startServer(16 * 1024); // 1 MB takes about a minute
        if (QTest::currentTestFailed())
            return;
        TEditorForm *document = openRemote(cRemotePath);
        QVERIFY(document);
        QString large;
        for (int i = 0; i < 25000; ++i)
            large += QStringLiteral("# line %1 of a long version\n").arg(i, 6);
        // For a save the server keeps the short text and the editor gets the long one; for a
        // reload the server gets the long text and the editor keeps the short one.
        const QByteArray serverBytes = save ? cServerText : large.toLatin1();
        QVERIFY(TestEnv::writeFile(serverFile(cRemotePath), serverBytes));
        const QString text = save ? large : QString::fromLatin1(cServerText);
        if (save)
            modify(document, large);

        TMessages messages;
        if (save)
            m_form->Action(QStringLiteral("acSave"))->trigger();
        else
            document->ReloadRemote();
        const QString step = save ? QStringLiteral("Uploading /cgi/page.pl") : QStringLiteral("Downloading /cgi/page.pl");
        QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith(step), 10000);
        TRemoteTransferMonitor *monitor = m_form->RemoteTransfers();
        // Checked just as the status message appears, before a second can have passed.
        QVERIFY(!monitor->ProgressForm()); // not before a second has passed
        QTRY_VERIFY_WITH_TIMEOUT(monitor->ProgressForm() && monitor->ProgressForm()->isVisible(), 10000);
        // The progress form may be deleted after Cancel, which a QPointer detects.
        QPointer<TProgressForm> progress = monitor->ProgressForm();
        QCOMPARE(progress->textLine()->text(), step);
        QVERIFY(progress->cancelButton()->isVisible());
        progress->cancelButton()->click();

        QTRY_VERIFY_WITH_TIMEOUT(!m_form->RemoteFileService().IsBusy(), 10000);
        QVERIFY(progress.isNull() || !progress->isVisible());
        QCOMPARE(messages.errors, QStringList());
        QCOMPARE(document->Editor->text(), text);
        // A cancelled save stays modified; a cancelled reload leaves the unmodified original text.
        QCOMPARE(document->IsModified(), save);
        QCOMPARE(readFile(serverFile(cRemotePath)), serverBytes);
        // Cancelling clears the status bar's step message.
        QCOMPARE(m_form->statusBar()->currentMessage(), QString());
    }
};

// The test class is declared in this .cpp, so its moc output is included at the end of the file.
QTEST_MAIN(TestRemoteDocuments)
#include "tst_remoteDocuments.moc"
