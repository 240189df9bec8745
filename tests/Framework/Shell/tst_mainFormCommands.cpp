/*
 * Qt Test cases that drive TCustomMainForm's commands as a user would: by triggering actions,
 * sending key, mouse and drag-and-drop events, and answering dialogs through a TTestPrompter
 * member that lives as long as the test object. init clears the recorded messages, makes every
 * message answer No while recording its text, and builds and shows a fresh form. cleanup destroys
 * the form, clears the open-files handler a test may have set with its own locals, ends the
 * services and deletes the settings and projects files. Tests that change the form's editor
 * configuration set it back before they end.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Editing/tvEditorModule.h"
#include "Editing/tvEditorSettingsApply.h"
#include "editor/tvEditorConfiguration.h"
#include "FindInFiles/tvExFindForm.h"
#include "Projects/tvProjectOptionsForm.h"
#include "run/tvActiveProject.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <Qsci/qsciscintilla.h>

#include <memory>

// Commands of the main window driven the way a user drives them: through their actions.
class TestMainFormCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // Recreated in init and destroyed first in cleanup, before the services end.
    std::unique_ptr<TCustomMainForm> m_form;
    // Texts of every message shown during one test, in order.
    QStringList m_messages;

    // Writes text under the temporary folder, creating sub folders as paths such as proj/main.pl
    // need. A failed write is only reported, so the test goes on and fails at its own checks.
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, text))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }
    // Triggers the form's action with that object name, as a menu click would.
    void trigger(const char *name) { m_form->Action(QLatin1String(name))->trigger(); }
    bool checked(const char *name) const { return m_form->Action(QLatin1String(name))->isChecked(); }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    void init()
    {
        TestServices::Get();
        m_messages.clear();
        // Every message, question or not, is recorded and answered No, so a test can assert that
        // nothing was shown.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_messages << text;
            return TMessageAnswer::No;
        };
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        m_form.reset();
        m_prompter.OnOpenFileNames = {}; // set by a test, with its locals
        TestServices::End();
        // The next test starts without the active project and settings a test left.
        for (const char *name : {"settings.dat", "projects.dat"})
            QFile::remove(UserFolder() + QLatin1String(name));
    }

    void formatAndEncodingCommands()
    {
        // The CRLF line ends make the Windows format the one detected.
        TEditorForm *document = m_form->OpenDocument(file(QStringLiteral("f.pl"), "a\r\nb\r\n"), false, 0);
        QVERIFY(document);
        // Refreshes the checked states from the active document.
        m_form->RefreshFormatChecks();
        QVERIFY(checked("acFormatWin"));
        // Either encoding is accepted for this ASCII-only content.
        QVERIFY(checked("acEncodeUtf8") || checked("acEncodeAnsi"));

        trigger("acFormatUnix");
        QCOMPARE(document->LineFormat(), 1);
        QVERIFY(checked("acFormatUnix"));
        QVERIFY(!checked("acFormatWin"));
        // Changing the line format marks the document modified.
        QVERIFY(document->IsModified());

        trigger("acEncodeUtf16be");
        QCOMPARE(document->Encoding(), 2);
        QVERIFY(checked("acEncodeUtf16be"));
        // The byte-order-mark command is enabled for this encoding.
        QVERIFY(m_form->Action(QStringLiteral("acEncodeWithBOM"))->isEnabled());
        trigger("acEncodeWithBOM"); // toggles the document's byte-order mark
        QCOMPARE(document->WithBom(), checked("acEncodeWithBOM"));

        trigger("acEncodeAnsi");
        QCOMPARE(document->Encoding(), 3);
        QVERIFY(!m_form->Action(QStringLiteral("acEncodeWithBOM"))->isEnabled()); // no mark for ANSI
    }

    // The panel shows the encoding's caption; its tool tip names the code page, and a legacy
    // file's ANSI stays its own code page across switches.
    void encodingPanelNamesTheCodePage()
    {
        auto *panel = m_form->findChild<QToolButton *>(QStringLiteral("sbEncoding"));
        QVERIFY(panel);
        // The lone high byte is not valid UTF-8, so the file loads as ANSI with the legacy code
        // page.
        TEditorForm *legacy = m_form->OpenDocument(file(QStringLiteral("legacy.pl"), "print \"caf\xE9\";\n"), false, 0);
        QVERIFY(legacy);
        QCOMPARE(panel->text(), QStringLiteral("ANSI"));
        QCOMPARE(panel->toolTip(), QStringLiteral("windows-1252"));
        trigger("acEncodeUtf8");
        QCOMPARE(panel->text(), QStringLiteral("UTF8"));
        QCOMPARE(panel->toolTip(), QStringLiteral("UTF-8"));
        trigger("acEncodeAnsi");
        // Switching back to ANSI restores the same code page in the tool tip.
        QCOMPARE(panel->toolTip(), QStringLiteral("windows-1252"));

        TEditorForm *ascii = m_form->OpenDocument(file(QStringLiteral("ascii.pl"), "print 1;\n"), false, 0);
        QVERIFY(ascii);
        QCOMPARE(panel->text(), QStringLiteral("ANSI"));
        // A pure ASCII file also shows ANSI, but its tool tip names UTF-8, so its ANSI is not the
        // legacy code page.
        QCOMPARE(panel->toolTip(), QStringLiteral("UTF-8"));
        m_form->ActivateDocument(legacy);
        // Activating the legacy document brings its own code page back to the panel.
        QCOMPARE(panel->toolTip(), QStringLiteral("windows-1252"));
    }

    // Columns in "require lib/util.pl;": 7 is the blank after require, and 12 is the u inside
    // lib/util.pl, which starts at column 8.
    void openFileAtCursor_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("opens");
        QTest::newRow("inside the name") << 12 << true;
        QTest::newRow("on a blank") << 7 << false;
    }
    void openFileAtCursor()
    {
        QFETCH(int, column);
        QFETCH(bool, opens);
        const QString target = file(QStringLiteral("proj/lib/util.pl"), "1;\n");
        TEditorForm *document =
            m_form->OpenDocument(file(QStringLiteral("proj/main.pl"), "require lib/util.pl;\n"), false, 0);
        document->Editor->setCursorPosition(0, column);
        trigger("acOpenFileAtCursor");
        QCOMPARE(m_form->Documents().size(), opens ? 2 : 1);
        if (opens)
            QCOMPARE(m_form->ActiveDocument()->FileName(), target);
        // On the blank nothing opens, and no warning is shown either.
        QVERIFY(m_messages.isEmpty());
    }

    void droppedFilesOpenInOrder()
    {
        const QString a = file(QStringLiteral("drop-a.pl"), "a\n");
        const QString b = file(QStringLiteral("drop-b.pl"), "b\n");
        const QString missing = m_dir.filePath(QStringLiteral("drop-missing.pl"));
        QMimeData data;
        // Dropped in the order b, missing, a: the found files open in that order and the missing
        // one only warns.
        data.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(missing), QUrl::fromLocalFile(a)});
        const QPoint at = m_form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &enter);
        // The form accepts the drag on entry; without that the drop would not be delivered as a
        // drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &drop);
        QCOMPARE(m_form->Documents().size(), 2);
        QCOMPARE(m_form->Documents().at(0)->FileName(), b);
        QCOMPARE(m_form->Documents().at(1)->FileName(), a);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Document %1 not found").arg(missing)});
    }

    // Files dropped on a document's text open as documents (eoDropFiles, on by default); with the
    // switch off the text refuses them. Either way the file's name is not typed into the text.
    void filesDroppedOnTheText_data()
    {
        QTest::addColumn<bool>("switchOff");
        QTest::addColumn<int>("documents");
        QTest::newRow("default: opened") << false << 2;
        QTest::newRow("off: refused") << true << 1;
    }
    void filesDroppedOnTheText()
    {
        QFETCH(bool, switchOff);
        QFETCH(int, documents);
        TEditorForm *target = m_form->OpenDocument(file(QStringLiteral("target.pl"), "x\n"), false, 0);
        QVERIFY(target);
        if (switchOff) {
            m_form->EditorConfiguration().SetState(eoDropFiles, false);
            // The change reaches the already open editor only through ApplyToEditor.
            ApplyToEditor(m_form->EditorConfiguration(), target->Editor);
        }
        const QString dropped = file(QStringLiteral("dropped.pl"), "d\n");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        data.setText(dropped); // file managers send the path as text too
        QWidget *text = target->Editor->viewport();
        const QPoint at = text->rect().center();
        // Enter, move and drop go to the viewport in the order a real drag delivers them.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(text, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(text, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(text, &drop);
        QCOMPARE(m_form->Documents().size(), documents);
        if (documents == 2)
            QCOMPARE(m_form->Documents().at(1)->FileName(), dropped);
        QCOMPARE(target->Editor->text(), QStringLiteral("x\n"));
        if (switchOff)
            m_form->EditorConfiguration().SetState(eoDropFiles, true);
    }

    // The Undo command goes out once the maximum number of steps has been undone, and stays
    // out although the control still holds older steps.
    void undoCommandStopsAtTheMaximum()
    {
        TEditorForm *document = m_form->OpenDocument(file(QStringLiteral("undo.pl"), ""), false, 0);
        QVERIFY(document);
        TEditorConfiguration &config = m_form->EditorConfiguration();
        // A maximum of 2 and no grouping make each typed key its own step: after "abcd", two undos
        // leave "ab".
        config.SetOption(eoMaximumUndo, 2);
        config.SetState(eoGroupUndo, false);
        ApplyToEditor(config, document->Editor);
        QTest::keyClicks(document->Editor, QStringLiteral("abcd"));
        QAction *undo = m_form->Action(QStringLiteral("acUndo"));
        QTRY_VERIFY(undo->isEnabled());
        int undone = 0;
        // Bounded at 10, so a command that never goes off cannot loop forever.
        while (undo->isEnabled() && undone < 10) {
            undo->trigger();
            ++undone;
        }
        QCOMPARE(undone, 2);
        QCOMPARE(document->Editor->text(), QStringLiteral("ab"));
        QVERIFY(document->Editor->isUndoAvailable()); // the older steps are there, out of reach
        // The Ctrl+Z key follows the same maximum and changes nothing.
        QTest::keyClick(document->Editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document->Editor->text(), QStringLiteral("ab"));
        // Restores the default maximum and grouping for the tests that follow.
        config.SetOption(eoMaximumUndo, TEditorConfiguration::DefaultOption(eoMaximumUndo));
        config.SetState(eoGroupUndo, true);
    }

    void doubleClickOnEmptyClientAreaOpens()
    {
        const QString chosen = file(QStringLiteral("chosen.pl"), "x\n");
        int asked = 0;
        // Counts the questions and picks chosen.pl as the only file.
        m_prompter.OnOpenFileNames = [&](const TFileQuestion &) {
            ++asked;
            return QStringList{chosen};
        };
        // A double click on the empty window area asks once for files and opens the one chosen.
        QTest::mouseDClick(m_form->MdiArea()->viewport(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QCOMPARE(m_form->Documents().size(), 1);
        QCOMPARE(m_form->Documents().first()->FileName(), chosen);
    }

    void recentFileChosenFromTheMenu()
    {
        const QString path = file(QStringLiteral("recent.pl"), "r\n");
        const QString gone = m_dir.filePath(QStringLiteral("gone.pl"));
        // Added gone first and path second, so path heads the list.
        GetConfiguration().UpdateRecentFile(gone, false);
        GetConfiguration().UpdateRecentFile(path, false);
        QMenu *menu = m_form->RecentFilesMenu();
        // The menu is filled when it is about to show, one action per recent file.
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 2);
        menu->actions().at(0)->trigger(); // the most recent: opened and taken off until it closes
        QCOMPARE(m_form->Documents().size(), 1);
        QCOMPARE(GetConfiguration().RecentFiles(), QStringList{gone});
        emit menu->aboutToShow();
        menu->actions().at(0)->trigger(); // a missing file warns and stays off the list
        QCOMPARE(m_messages, QStringList{QStringLiteral("Document %1 not found").arg(gone)});
        QVERIFY(GetConfiguration().RecentFiles().isEmpty());
        trigger("acClose");
        // Closing the document puts it back as the only entry.
        QCOMPARE(GetConfiguration().RecentFiles(), QStringList{path});
    }

    void wordWrapReachesEveryEditor()
    {
        TEditorForm *first = m_form->OpenDocument(file(QStringLiteral("w1.pl"), "1\n"), false, 0);
        trigger("acWordWrap");
        // The command is checkable, and checked after one trigger.
        QVERIFY(checked("acWordWrap"));
        QCOMPARE(first->Editor->wrapMode(), QsciScintilla::WrapWord);
        TEditorForm *second = m_form->OpenDocument(file(QStringLiteral("w2.pl"), "2\n"), false, 0);
        QCOMPARE(second->Editor->wrapMode(), QsciScintilla::WrapWord); // new documents follow
        trigger("acWordWrap");
        QCOMPARE(first->Editor->wrapMode(), QsciScintilla::WrapNone);
        // A second trigger turns wrapping off in every open editor.
        QCOMPARE(second->Editor->wrapMode(), QsciScintilla::WrapNone);
    }

    void runFileOfTheActiveDocument()
    {
        QVERIFY(m_form->PrepareRunFile().isEmpty()); // no document
        const QString script = file(QStringLiteral("run/script.pl"), "print 1;\n");
        TEditorForm *document = m_form->OpenDocument(script, false, 0);
        // An unmodified file is run from its own path with no copy.
        QCOMPARE(m_form->PrepareRunFile(), script); // saved and unchanged: the file itself
        document->Editor->insert(QStringLiteral("# "));
        // A modified document is copied beside it with ~tmp~ before the suffix.
        const QString copy = m_dir.filePath(QStringLiteral("run/script~tmp~.pl"));
        QCOMPARE(m_form->PrepareRunFile(), copy);
        QVERIFY(QFile::exists(copy));
        QVERIFY(GetConfiguration().TemporaryFiles().contains(copy)); // deleted at exit
        // An untitled document's copy goes to the document root.
        QTemporaryDir root;
        // The provider returns the root with a trailing slash appended.
        m_form->SetDocumentRootProvider([&] { return root.path() + QLatin1Char('/'); });
        m_form->OpenDocument(file(QStringLiteral("t.pl"), "x\n"), true, 0);
        // Untitled0 gives Untitled0~tmp~.pl under the root.
        QCOMPARE(m_form->PrepareRunFile(), root.filePath(QStringLiteral("Untitled0~tmp~.pl")));
    }

    void closeKeyClosesTheActiveDocument()
    {
        TEditorForm *first = m_form->OpenDocument(file(QStringLiteral("k1.pl"), "1\n"), false, 0);
        TEditorForm *second = m_form->OpenDocument(file(QStringLiteral("k2.pl"), "2\n"), false, 0);
        m_form->activateWindow();
        // Waits for activation so that the key reaches the editor through the window's shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        second->Editor->setFocus();
        QTest::keyClick(second->Editor, Qt::Key_W, Qt::ControlModifier);
        // QTRY_COMPARE lets the event loop run until the close has taken effect.
        QTRY_COMPARE(m_form->Documents(), QList<TEditorForm *>{first});
        // Closing the second document makes the first one active.
        QCOMPARE(m_form->ActiveDocument(), first);
        QTest::keyClick(first->Editor, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(m_form->Documents().isEmpty());
    }

    // A key that two actions of one window hold does nothing: no command may share its key with
    // the document windows' own actions (their system menus) or the window area's.
    void commandKeysAreTheirOwn()
    {
        m_form->OpenDocument(file(QStringLiteral("c1.pl"), "1\n"), false, 0);
        m_form->OpenDocument(file(QStringLiteral("c2.pl"), "2\n"), false, 0);
        const QList<QAction *> commands = m_form->Actions();
        QStringList clashes;
        // Checks every other action the form owns against the commands, skipping widget-scoped
        // ones, which fire only while their own widget has focus.
        for (QAction *other : m_form->findChildren<QAction *>()) {
            if (commands.contains(other) || other->shortcutContext() == Qt::WidgetShortcut)
                continue;
            for (const QKeySequence &keys : other->shortcuts())
                for (QAction *command : commands)
                    if (command->shortcuts().contains(keys))
                        clashes << QStringLiteral("%1 / %2: %3")
                                       .arg(command->objectName(), other->text(), keys.toString());
        }
        // Any QShortcut that has a key is checked the same way.
        for (QShortcut *other : m_form->findChildren<QShortcut *>())
            for (QAction *command : commands)
                if (!other->key().isEmpty() && command->shortcuts().contains(other->key()))
                    clashes << QStringLiteral("%1 / shortcut: %2").arg(command->objectName(), other->key().toString());
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
        // Changing the key map keeps the rule for windows already open.
        m_form->ApplyShortcuts({{QStringLiteral("acClose"), QKeySequence(QStringLiteral("Ctrl+F4"))}});
        for (QMdiSubWindow *window : m_form->MdiArea()->subWindowList())
            for (QAction *item : window->systemMenu()->actions())
                QVERIFY(!item->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+F4"))));
    }

    // Open, Save As, Find in Files and a new project start in the active project's folder, else
    // the folder last used, else the home folder; never in the program's own folder.
    void dialogsStartInTheRightFolder_data()
    {
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<bool>("withLast");
        QTest::addColumn<QString>("expected");
        QTest::newRow("neither") << false << false << "home";
        QTest::newRow("last only") << false << true << "last";
        QTest::newRow("project and last") << true << true << "project";
    }
    void dialogsStartInTheRightFolder()
    {
        QFETCH(bool, withProject);
        QFETCH(bool, withLast);
        QFETCH(QString, expected);
        // Absolute paths, so they compare equal to what the dialogs report.
        const QString project = QDir(m_dir.filePath(QStringLiteral("site"))).absolutePath();
        const QString last = QDir(m_dir.filePath(QStringLiteral("last"))).absolutePath();
        QVERIFY(QDir().mkpath(project) && QDir().mkpath(last));
        if (withProject)
            TestServices::Get().ActiveProject().SetLocalPath(project);
        if (withLast) {
            // Makes last the folder last used, for the file dialogs and for Find in Files.
            m_form->UseDialogFolder(last);
            GetConfiguration().Write(Settings::FindPath, last);
        }
        // want maps the expected row name to its folder, home when neither exists.
        const QString want = expected == QLatin1String("project") ? project
                             : expected == QLatin1String("last")  ? last
                                                                  : QDir::homePath();
        QStringList started; // Open, Save As, Find in Files, New Project
        // Each handler records the folder its dialog started in and then cancels it, so nothing is
        // opened or saved.
        m_prompter.OnOpenFileNames = [&](const TFileQuestion &q) {
            started << QDir(q.Path).absolutePath();
            return QStringList();
        };
        m_prompter.OnSaveFileName = [&](const TFileQuestion &q) {
            started << QFileInfo(q.Path).absolutePath();
            return QString();
        };
        m_prompter.OnDialogOf<TExFindForm>([&](TExFindForm &dialog) {
            started << QDir(dialog.Path()->text()).absolutePath();
            return int(QDialog::Rejected);
        });
        m_prompter.OnDialogOf<TProjectOptionsForm>([&](TProjectOptionsForm &dialog) {
            started << QDir(dialog.edLocalPath->text()).absolutePath();
            return int(QDialog::Rejected);
        });
        trigger("acOpenFile");
        // An untitled document has no folder of its own, so Save As must fall back to the same
        // rule.
        m_form->OpenDocument(file(QStringLiteral("template.pl"), "t\n"), true, 0); // untitled: no folder of its own
        trigger("acSaveAs");
        trigger("acExFind");
        trigger("acNewProject");
        // All four dialogs start in the same folder.
        QCOMPARE(started, QStringList(4, want));
        // The program's project folder is never the starting folder.
        QVERIFY(!started.contains(QDir(ProjectFolder()).absolutePath()));
        // Clears the handlers that capture this test's locals.
        m_prompter.OnDialogOf<TExFindForm>({});
        m_prompter.OnDialogOf<TProjectOptionsForm>({});
        m_prompter.OnSaveFileName = {};
    }

    // With line numbers off no gutter comes back, neither as lines are added nor on a reload.
    void noGutterWithoutLineNumbers()
    {
        // Switched off before opening, so the new editor starts with a zero-width number margin.
        m_form->EditorConfiguration().SetState(eoLineNumbers, false);
        const QString path = file(QStringLiteral("g.pl"), "one\n");
        TEditorForm *document = m_form->OpenDocument(path, false, 0);
        QCOMPARE(document->Editor->marginWidth(0), 0);
        m_form->activateWindow();
        document->Editor->setFocus();
        document->Editor->setCursorPosition(1, 0);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(document->Editor, QStringLiteral("line"));
            QTest::keyClick(document->Editor, Qt::Key_Return);
        }
        QCOMPARE(document->Editor->lines(), 5);
        QCOMPARE(document->Editor->marginWidth(0), 0);
        QVERIFY(TestEnv::writeFile(path, QByteArray("a\nb\nc\nd\ne\nf\n")));
        // A reload with six lines keeps the margin at zero as well.
        QVERIFY(document->Reload());
        QCOMPARE(document->Editor->marginWidth(0), 0);
        // With line numbers on, the gutter follows the number of lines.
        m_form->EditorConfiguration().SetState(eoLineNumbers, true);
        TEditorForm *numbered = m_form->OpenDocument(file(QStringLiteral("n.pl"), "x\n"), false, 0);
        const int narrow = numbered->Editor->marginWidth(0);
        QVERIFY(narrow > 0);
        // 120000 newlines need more digits, so the margin widens.
        numbered->Editor->setText(QString(120000, QLatin1Char('\n')));
        QVERIFY(numbered->Editor->marginWidth(0) > narrow);
    }

    // Brackets are matched only where a highlighter tells brackets apart.
    void bracketsMatchedOnlyWithAHighlighter()
    {
        TEditorForm *perl = m_form->OpenDocument(file(QStringLiteral("b.pl"), "f(1);\n"), false, 0);
        TEditorForm *plain = m_form->OpenDocument(file(QStringLiteral("b.txt"), "f(1);\n"), false, 0);
        // The .pl file gets a lexer and the .txt file none.
        QVERIFY(perl->Editor->lexer());
        QVERIFY(!plain->Editor->lexer());
        QVERIFY(perl->Editor->braceMatching() != QsciScintilla::NoBraceMatch);
        QCOMPARE(plain->Editor->braceMatching(), QsciScintilla::NoBraceMatch);
        // Choosing no highlighter for the Perl file, and Perl for the plain one, swaps them.
        TestServices::Get().EditorModule().SetHighlighter(perl->Editor, THighlighterKind::None);
        TestServices::Get().EditorModule().SetHighlighter(plain->Editor, THighlighterKind::Perl);
        QCOMPARE(perl->Editor->braceMatching(), QsciScintilla::NoBraceMatch);
        QVERIFY(plain->Editor->braceMatching() != QsciScintilla::NoBraceMatch);
        // The switch off: no matching even with a highlighter.
        m_form->EditorConfiguration().SetState(eoMatchBrackets, false);
        TEditorForm *off = m_form->OpenDocument(file(QStringLiteral("c.pl"), "g(2);\n"), false, 0);
        QCOMPARE(off->Editor->braceMatching(), QsciScintilla::NoBraceMatch);
        // Switched back on for later tests.
        m_form->EditorConfiguration().SetState(eoMatchBrackets, true);
    }

    void fullScreenToggles()
    {
        QVERIFY(!m_form->isFullScreen());
        // One trigger checks the command and sets the full screen state.
        trigger("acFullScreen");
        QVERIFY(checked("acFullScreen"));
        QVERIFY(m_form->windowState() & Qt::WindowFullScreen);
        trigger("acFullScreen");
        QVERIFY(!(m_form->windowState() & Qt::WindowFullScreen));
        QVERIFY(m_form->windowState() & Qt::WindowMaximized); // back as it started
    }
};

// Generates main, which creates the application object and runs each private slot as a test.
QTEST_MAIN(TestMainFormCommands)
#include "tst_mainFormCommands.moc"
