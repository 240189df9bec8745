/*
 * Tests the main window: product names in captions and the about box, the stored numeric form of
 * keyboard shortcuts and their round trip through keymapping.dat, where help, keyword search and
 * support send the user, and a second start of the real binary handing over to the first. Each
 * test builds its own TMainForm on services started in init and ended in cleanup. Cleanup also
 * deletes the key map and settings files, so a test that saved them does not pass its shortcuts or
 * settings to the next one. initTestCase isolates the user configuration and sets up the folders
 * once, before any test runs.
 */
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "Help/tvCreditsForm.h"
#include "Running/tvPerlToolCommands.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Host/tvActionTable.h"
#include "Shell/tvCommandHandlers.h"
#include "ini/TIniFileEx.h"
#include "settings/TShortcutCodes.h"
#include "settings/tvConfiguration.h"
#include "tvMainForm.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <Qsci/qsciscintilla.h>

class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    // Runs once for the whole class; every later path (UserFolder, the help pages) comes from the
    // folders set up here, and a failed QCOMPARE in initTestCase stops the whole run.
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    // Paired with cleanup: each test runs between one Get and one End of the test services.
    void init() { TestServices::Get(); }
    void cleanup()
    {
        TestServices::End();
        // keymapFileRoundTrip saves this file; left in place, its edited keys would be read by
        // every later form.
        QFile::remove(UserFolder() + QStringLiteral("keymapping.dat"));
        QFile::remove(UserFolder() + QStringLiteral("settings.dat"));
    }

    void productNames()
    {
        // No document is open, so the caption is the bare product name.
        TMainForm form(TestServices::Get());
        QCOMPARE(form.windowTitle(), QStringLiteral("Ambrix"));
        QCOMPARE(form.Action(QStringLiteral("acKeywordSearch"))->text(), QStringLiteral("Perl Documentation"));
        QCOMPARE(form.Action(QStringLiteral("acCredits"))->text(), QStringLiteral("&About Ambrix..."));
        QAction *codeExplorer = form.Action(QStringLiteral("acCodeExplorer"));
        QVERIFY(codeExplorer);
        // Only the button goes; the command stays (its key map entry too).
        form.setWindowState(Qt::WindowNoState);
        // Wide enough that no toolbar button is pushed into the overflow menu, so a missing widget
        // means the button was left out rather than hidden.
        form.resize(2400, 400); // room for every button
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Waiting for another button to be visible proves the toolbar is laid out before its
        // absence of Code Explorer is checked.
        QTRY_VERIFY(form.MainToolBar()->widgetForAction(form.Action(QStringLiteral("acCodeLibrary")))->isVisible());
        // widgetForAction gives null for an action that is not on the toolbar.
        QVERIFY(!form.MainToolBar()->widgetForAction(codeExplorer));
        QVERIFY(form.findChildren<QAction *>().contains(codeExplorer));
    }

    // The about box names the product, whatever the window's caption shows: a maximized
    // document puts its path there.
    void aboutBoxNamesTheProduct()
    {
        TTestPrompter prompter;
        QStringList shown;
        // The prompter answers the dialog instead of showing it modally, recording its title and
        // product label.
        prompter.OnDialogOf<TCreditsForm>([&](TCreditsForm &box) {
            shown << box.windowTitle() << box.ProductLabel()->text();
            return int(QDialog::Accepted);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shown.pl"));
        QVERIFY(TestEnv::writeFile(path, "1;\n"));
        TMainForm form(TestServices::Get());
        form.show();
        QVERIFY(form.OpenDocument(path, false, 0));
        // A box that copied the window's caption would now show the path and fail the comparison
        // below.
        form.setWindowTitle(path); // as a maximized document or a previewed page sets it
        form.Action(QStringLiteral("acCredits"))->trigger();
        QCOMPARE(shown, (QStringList{QStringLiteral("Ambrix"), QStringLiteral("Ambrix")}));
    }

    // Every default shortcut has a stored form that reads back as the same keys.
    void defaultShortcutCodes_data()
    {
        QTest::addColumn<QString>("keys");
        // One data row per action table entry that has a default key, named after the action;
        // entries with a null Shortcut are skipped.
        for (const TActionInfo &info : ActionTable())
            if (info.Shortcut)
                QTest::newRow(info.Name) << QString::fromLatin1(info.Shortcut);
    }
    void defaultShortcutCodes()
    {
        QFETCH(QString, keys);
        // PortableText reads the English key names used in the table, whatever the locale.
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        // A stored code holds a single key combination, so a multi-chord default could not be
        // saved.
        QCOMPARE(sequence.count(), 1);
        const int code = KeyCombinationToShortcut(sequence[0]);
        // 0 is stored for a command without a key (see acReload and acClose below), so a default
        // that converted to 0 would be lost on the next save.
        QVERIFY(code != 0);
        QCOMPARE(QKeySequence(ShortcutToKeyCombination(code)), sequence);
    }

    void keymapFileRoundTrip()
    {
        {
            TMainForm form(TestServices::Get());
            // The form is destroyed and the services ended before the file is read, so nothing
            // else writes it meanwhile.
            form.SaveKeymap();
        }
        TestServices::End();
        const QString file = UserFolder() + QStringLiteral("keymapping.dat");
        {
            TIniFileEx ini(file);
            // The stored numbers: virtual-key code plus 8192 Shift, 16384 Ctrl, 32768 Alt.
            QCOMPARE(ini.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acSave"), -1), 16384 + 'S');
            QCOMPARE(ini.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acCut"), -1), 8192 + 0x2E);
            QCOMPARE(ini.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acFindNext"), -1), 0x72);
            QCOMPARE(ini.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acPreviousBookmark"), -1), 32768 + 0x71);
            // A command without a default key is still written, with 0.
            QCOMPARE(ini.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acReload"), -1), 0);
            // One entry per action table row, keyed or not.
            QCOMPARE(ini.ReadSection(QStringLiteral("Keymap")).size(), qsizetype(ActionTable().size()));
            // A user's own choice: Save on Ctrl+Shift+F5, Close without a key.
            ini.WriteInteger(QStringLiteral("Keymap"), QStringLiteral("acSave"), 16384 + 8192 + 0x74);
            ini.WriteInteger(QStringLiteral("Keymap"), QStringLiteral("acClose"), 0);
        }
        // A new form reads the edited file: the two changed entries take effect and the untouched
        // ones keep their defaults.
        TMainForm form(TestServices::Get());
        QCOMPARE(form.Action(QStringLiteral("acSave"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F5")));
        QVERIFY(form.Action(QStringLiteral("acClose"))->shortcut().isEmpty());
        QCOMPARE(form.Action(QStringLiteral("acOpenFile"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(form.Action(QStringLiteral("acPaste"))->shortcut(), QKeySequence(QStringLiteral("Shift+Ins")));
    }

    void helpAndKeywordSearch()
    {
        TMainForm form(TestServices::Get());
        QList<QUrl> opened;
        // Records each URL instead of handing it to the desktop.
        form.SetUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        form.Action(QStringLiteral("acHelpTopics"))->trigger();
        QVERIFY(opened.isEmpty()); // the help opens inside the program (tst_help)

        // Without a document there is no word to look up.
        form.Action(QStringLiteral("acKeywordSearch"))->trigger(); // no document: the index page
        QVERIFY(opened.last().toString().endsWith(QLatin1String("/index.html")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("k.pl"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("my $x = sprintf('%d', 1);\nmy $y = zqxjwvunheardof($x);\n");
        f.close();
        TEditorForm *document = form.OpenDocument(path, false, 0);
        QVERIFY(document);
        // In a Perl document F1 asks perldoc first and shows its page inside the program.
        auto *tools = form.Part<TPerlToolCommands>();
        QVERIFY(tools);
        // Each emission carries the word and whether perldoc found it.
        QSignalSpy shown(tools, &TPerlToolCommands::DocumentationShown);
        const qsizetype before = opened.size();
        document->Editor->setCursorPosition(0, 10); // inside "sprintf"
        form.Action(QStringLiteral("acKeywordSearch"))->trigger();
        // perldoc runs outside the program, hence the long wait.
        QVERIFY(shown.wait(60000));
        QCOMPARE(shown.last().at(0).toString(), QStringLiteral("sprintf"));
        QVERIFY(shown.last().at(1).toBool());
        // The count is unchanged, so the page was not sent to the URL opener.
        QCOMPARE(opened.size(), before);
        // What perldoc does not know goes to the online search, as F1 did before.
        document->Editor->setCursorPosition(1, 12);
        form.Action(QStringLiteral("acKeywordSearch"))->trigger();
        QVERIFY(shown.wait(60000));
        QVERIFY(!shown.last().at(1).toBool());
        QCOMPARE(opened.last().path(), QStringLiteral("/search.html"));
        QCOMPARE(opened.last().query(), QStringLiteral("q=zqxjwvunheardof"));
        // An HTML page keeps the online search at once.
        const QString page = dir.filePath(QStringLiteral("k.html"));
        QVERIFY(TestEnv::writeFile(page, "<p>sprintf</p>\n"));
        TEditorForm *html = form.OpenDocument(page, false, 0);
        QVERIFY(html);
        // In "<p>sprintf" the word starts at column 3, so column 5 is inside it.
        html->Editor->setCursorPosition(0, 5);
        const qsizetype shownBefore = shown.size();
        form.Action(QStringLiteral("acKeywordSearch"))->trigger();
        // Compared at once, with no wait: the search URL is opened synchronously and the spy count
        // shows perldoc was not asked.
        QCOMPARE(opened.last().query(), QStringLiteral("q=sprintf"));
        QCOMPARE(shown.size(), shownBefore);

        form.Action(QStringLiteral("acCustomerSupport"))->trigger();
        QCOMPARE(opened.last().scheme(), QStringLiteral("mailto"));
        QCOMPARE(opened.last().query(), QStringLiteral("subject=Ambrix"));
    }

    // The program itself: a second start hands over and ends once the first has the files.
    void secondStartOfTheProgram()
    {
        // A directory of its own keeps another running instance's lock and socket out of this
        // test.
        QTemporaryDir tmp; // the instance lock and socket live in the temporary folder
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        // The started binaries get their own configuration folder too, apart from the user's.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString existing = tmp.filePath(QStringLiteral("there.pl"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(TestEnv::binary(QStringLiteral("ambrix")), {});
        QVERIFY(first.waitForStarted());
        // The lock file appears once the first instance has claimed the instance; a second start
        // before that would not meet a running first instance.
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(tmp.path()).entryList({QStringLiteral("ambrix-*.lock")}, QDir::Files).isEmpty(),
                                 20000);
        QProcess second;
        second.setProcessEnvironment(env);
        // One existing and one missing file: the second start must still hand over and exit with
        // code 0.
        second.start(TestEnv::binary(QStringLiteral("ambrix")), {existing, tmp.filePath(QStringLiteral("missing.pl"))});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The handover must leave the first instance running.
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        // Falls back to kill so a first instance that ignores SIGTERM cannot outlive the test.
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished();
        }
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainForm.moc"
