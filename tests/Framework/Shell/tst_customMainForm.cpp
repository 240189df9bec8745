/*
 * Qt Test cases that drive a TCustomMainForm end to end. Each test gets a fresh, shown form built
 * on the shared TestServices, writes its files into a temporary folder, opens them through
 * OpenDocument, and checks actions, tabs, status panels and the files on disk. Questions the form
 * asks are answered by a TAnswers object, which records each text and answers by a rule while it
 * is in scope. cleanup destroys the form before ending the services, then deletes the settings,
 * key map and docking files so that no test sees another's state. initTestCase runs first so that
 * UserFolder and DataFolder point into an isolated user configuration.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Host/tvActionTable.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvMdiTabControl.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvDockableForm.h"
#include "Shell/tvStatusPanels.h"
#include "Widgets/tvToolWindows.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUuid>

#include <Qsci/qsciscintilla.h>

#include <memory>

namespace {

// Returns the whole content, or the marker "<missing>" when the file cannot be opened, so a
// comparison with expected text fails visibly instead of matching an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Moves a file's modification time forward as another program's save would.
void touchLater(const QString &path, int seconds)
{
    // The new time is the current modification time plus seconds, so a negative value such as
    // -3600 in saveAllSkipsUnmodified moves it back. A failing QVERIFY here returns only from this
    // helper, not from the calling test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
}

// Records the questions asked and answers them by a rule, while it lives.
struct TAnswers : TTestPrompter
{
    // Every message text in the order shown, questions and other kinds alike.
    QStringList asked;
    // The default answers No to every question, so a test that sets no rule closes modified
    // documents without saving them.
    std::function<TMessageAnswer(const QString &)> rule = [](const QString &) { return TMessageAnswer::No; };
    TAnswers()
    {
        // Only TMessageKind::Question goes to rule; any other kind, such as the not-found warning,
        // is recorded and answered Ok.
        OnMessage = [this](TMessageKind kind, const QString &text, const QString &, bool) {
            asked << text;
            return kind == TMessageKind::Question ? rule(text) : TMessageAnswer::Ok;
        };
    }
};

} // namespace

class TestCustomMainForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Recreated in init and destroyed in cleanup, so each test starts with no documents open.
    std::unique_ptr<TCustomMainForm> m_form;

    // Writes text under the temporary folder and returns the full path. A failed write aborts the
    // whole run with qFatal, because later checks would fail for an unrelated reason.
    QString file(const QString &name, const QByteArray &text = "line one\nline two\n")
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, text))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Passing false opens the file itself rather than an untitled copy made from it (see
    // untitledNumbering). The result may be null, which callers check where it matters.
    TEditorForm *open(const QString &path)
    {
        TEditorForm *document = m_form->OpenDocument(path, false, 0);
        return document;
    }
    // Replaces the whole text so the document counts as modified. The default "changed\n" is what
    // closeQuery and exitWithSaveAsGivenUp expect on disk after a save.
    static void modify(TEditorForm *document, const QString &text = QStringLiteral("changed\n"))
    {
        document->Editor->selectAll();
        document->Editor->replaceSelectedText(text);
        QVERIFY(document->IsModified());
    }
    // Looks the action up by its object name, such as "acSave".
    bool enabled(const char *name) const { return m_form->Action(QLatin1String(name))->isEnabled(); }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        // Must succeed before any test, because the later tests read and delete files under
        // UserFolder and DataFolder.
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    void init()
    {
        TestServices::Get();
        // The form is built on the same services that cleanup ends, and shown so that visibility
        // checks on menus, tabs and tool windows mean something.
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        // The form goes first, while the services it was built on still exist.
        m_form.reset();
        // Every test starts from the default settings.
        TestServices::End();
        for (const char *name : {"settings.dat", "keymapping.dat", "docking.dat"})
            QFile::remove(UserFolder() + QLatin1String(name));
    }

    void captionAndWiredCommands()
    {
        // The caption and two action texts come from the form's own setup, with no document open.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Corvenna"));
        QCOMPARE(m_form->Action(QStringLiteral("acKeywordSearch"))->text(), QStringLiteral("Keyword Search"));
        QCOMPARE(m_form->Action(QStringLiteral("acCredits"))->text(), QStringLiteral("&About Corvenna..."));
        // Every command the table calls wired has a handler, and nothing else has one.
        QSet<QString> wired;
        for (const TActionInfo &info : ActionTable())
            if (info.Availability == TActionAvailability::aaWired)
                wired.insert(QLatin1String(info.Name));
        // Both sides are sets, so order does not matter, but a missing or an extra command makes
        // them differ.
        QCOMPARE(m_form->WiredCommands(), wired);
        // The remote open and save commands are visible even with no remote account in use.
        QVERIFY(m_form->Action(QStringLiteral("acOpenRemote"))->isVisible());
        QVERIFY(m_form->Action(QStringLiteral("acSaveAsRemote"))->isVisible());
    }

    void commandsFollowTheDocumentCount()
    {
        // These commands need at least one open document; the alwaysOn commands stay enabled at
        // any count.
        const QStringList documentCommands{"acClose", "acCloseAll", "acSaveAll", "acSaveAs", "acSelectAll",
                                           "acWndCascade", "acWndTileVert", "acToggleBookmark", "acWordWrap",
                                           "acFind", "acReplace", "acGoto"};
        const QStringList alwaysOn{"acOpenFile", "acProjectExplorer", "acHelpTopics", "acFullScreen"};
        // With on false the check expects no document commands, no enabled FileFormat menu, no
        // status panels and no tab strip, nor its parent widget, to be active or visible.
        auto check = [&](bool on) {
            for (const QString &name : documentCommands)
                QVERIFY2(m_form->Action(name)->isEnabled() == on, qPrintable(name));
            for (const QString &name : alwaysOn)
                QVERIFY2(m_form->Action(name)->isEnabled(), qPrintable(name));
            QCOMPARE(m_form->Menu(QStringLiteral("FileFormat"))->isEnabled(), on);
            QCOMPARE(m_form->StatusPanels()->IsVisible(), on);
            QCOMPARE(m_form->TabControl()->IsShown(), on);
            QCOMPARE(m_form->TabControl()->parentWidget()->isVisible(), on);
            // Commands of features still to come never switch on.
            QVERIFY(!enabled("acCodeExplorer"));
        };
        check(false);
        // State commands that follow the active document are off as well while no document exists.
        QVERIFY(!enabled("acSave") && !enabled("acUndo") && !enabled("acCopy"));

        TEditorForm *first = open(file(QStringLiteral("a.pl")));
        QVERIFY(first);
        check(true);
        // Opening the first document switches every document command on at once.
        QCOMPARE(m_form->DocumentCount(), 1);

        // Opening a second document does not recompute: a state set meanwhile stays as it is.
        m_form->Action(QStringLiteral("acWndCascade"))->setEnabled(false);
        TEditorForm *second = open(file(QStringLiteral("b.pl")));
        QVERIFY(second);
        QVERIFY(!enabled("acWndCascade"));
        // Switched back on so that the next check(true), after a close, sees the recomputed state.
        m_form->Action(QStringLiteral("acWndCascade"))->setEnabled(true);

        // Closing a sub-window removes its document. One document left keeps everything on; none
        // switches everything off again.
        m_form->SubWindowOf(second)->close();
        QCOMPARE(m_form->DocumentCount(), 1);
        check(true);
        m_form->SubWindowOf(first)->close();
        QCOMPARE(m_form->DocumentCount(), 0);
        check(false);
        // After the last close the state commands go off rather than keeping the values of the
        // closed document.
        for (const char *name : {"acSave", "acUndo", "acRedo", "acCut", "acCopy", "acIndent", "acOutdent"})
            QVERIFY2(!enabled(name), name);
    }

    void activeDocumentDrivesStateCommands()
    {
        TEditorForm *document = open(file(QStringLiteral("state.pl")));
        // A freshly opened file is unmodified, so Save and Undo start off.
        QVERIFY(!enabled("acSave"));
        QVERIFY(!enabled("acUndo"));
        document->Editor->insert(QStringLiteral("x"));
        // QTRY_VERIFY lets the event loop run until the action catches up with the edit, up to its
        // default timeout.
        QTRY_VERIFY(enabled("acSave"));
        QVERIFY(enabled("acUndo"));
        // The tab caption carries a trailing asterisk while the document is modified.
        QVERIFY(m_form->TabControl()->tabText(0).endsWith(QLatin1Char('*')));
        document->Editor->selectAll();
        QTRY_VERIFY(enabled("acCopy"));
        // The status panel shows the word Modified for the same state.
        QCOMPARE(m_form->StatusPanels()->Modified()->text(), QStringLiteral("Modified"));
    }

    // One row per answer to the save question. onDisk is the file's content afterwards: only Yes
    // writes modify's "changed\n"; No and Cancel leave "old\n".
    void closeQuery_data()
    {
        QTest::addColumn<TMessageAnswer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("yes saves and closes") << TMessageAnswer::Yes << true << QByteArray("changed\n");
        QTest::newRow("no closes without saving") << TMessageAnswer::No << true << QByteArray("old\n");
        QTest::newRow("cancel keeps it open") << TMessageAnswer::Cancel << false << QByteArray("old\n");
    }
    void closeQuery()
    {
        QFETCH(TMessageAnswer, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);
        const QString path = file(QStringLiteral("query.pl"), "old\n");
        TEditorForm *document = open(path);
        modify(document);
        TAnswers answers;
        // Captures the fetched answer by reference, so the rule returns this row's answer.
        answers.rule = [&](const QString &) { return answer; };
        m_form->Action(QStringLiteral("acClose"))->trigger();
        // Exactly one question, naming the full path of the document.
        QCOMPARE(answers.asked, QStringList{QStringLiteral("Save changes to %1 ?").arg(path)});
        // Cancel keeps the document and its tab; Yes and No both close it.
        QCOMPARE(m_form->Documents().size(), closed ? 0 : 1);
        QCOMPARE(readFile(path), onDisk);
        QCOMPARE(m_form->DocumentCount(), closed ? 0 : 1);
        // A closed existing file goes on top of the recent files.
        QCOMPARE(GetConfiguration().RecentFiles().value(0) == path, closed);
    }

    // Three modified files. The rule cancels only two.pl and answers No to the rest, so one.pl and
    // three.pl close without being saved.
    void closeAllWithOneCancel()
    {
        QStringList paths;
        for (const char *name : {"one.pl", "two.pl", "three.pl"}) {
            paths << file(QLatin1String(name), "old\n");
            modify(open(paths.last()));
        }
        TAnswers answers;
        answers.rule = [](const QString &text) {
            return text.contains(QLatin1String("two.pl")) ? TMessageAnswer::Cancel : TMessageAnswer::No;
        };
        m_form->Action(QStringLiteral("acCloseAll"))->trigger();
        // Asked last to first; the Cancel keeps only its own document.
        QCOMPARE(answers.asked.size(), 3);
        QVERIFY(answers.asked.at(0).contains(QLatin1String("three.pl")));
        QVERIFY(answers.asked.at(2).contains(QLatin1String("one.pl")));
        QCOMPARE(m_form->Documents().size(), 1);
        // The remaining document is the second path, two.pl.
        QCOMPARE(m_form->Documents().first()->FileName(), paths.at(1));
        QCOMPARE(m_form->TabControl()->count(), 1);
    }

    void saveAllSkipsUnmodified()
    {
        const QString changed = file(QStringLiteral("changed.pl"), "old\n");
        const QString untouched = file(QStringLiteral("untouched.pl"), "keep\n");
        // Moved an hour back so that any rewrite during Save All would show as a changed
        // modification time.
        touchLater(untouched, -3600);
        const QDateTime untouchedTime = QFileInfo(untouched).lastModified();
        const QString templ = file(QStringLiteral("template.pl"), "#!/usr/bin/perl\n");
        modify(open(changed), QStringLiteral("new\n"));
        open(untouched);
        // An untitled document made from the template. It has no file of its own, so Save All must
        // ask for a name.
        TEditorForm *untitled = m_form->OpenDocument(templ, true, 0);
        modify(untitled, QStringLiteral("fresh\n"));

        QStringList askedFor;
        const QString target = m_dir.filePath(QStringLiteral("saved-untitled.pl"));
        TTestPrompter prompter;
        // Records the proposed file name and always saves to target.
        prompter.OnSaveFileName = [&](const TFileQuestion &question) {
            askedFor << QFileInfo(question.Path).fileName();
            return target;
        };
        m_form->Action(QStringLiteral("acSaveAll"))->trigger();
        QCOMPARE(readFile(changed), QByteArray("new\n"));
        QCOMPARE(QFileInfo(untouched).lastModified(), untouchedTime);
        // Asked once, proposing the untitled name Untitled0.pl; the named files are saved without
        // a question.
        QCOMPARE(askedFor, QStringList{QStringLiteral("Untitled0.pl")});
        QCOMPARE(readFile(target), QByteArray("fresh\n"));
        // After Save All no document, saved or skipped, remains modified.
        for (TEditorForm *document : m_form->Documents())
            QVERIFY(!document->IsModified());
    }

    // Untitled names number from 0 within one form and keep only the template's last suffix:
    // page.tar.html gives Untitled0.html.
    void untitledNumbering_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("with extension") << "x.pl" << QStringList{"Untitled0.pl", "Untitled1.pl"};
        QTest::newRow("without extension") << "plain" << QStringList{"Untitled0", "Untitled1"};
        QTest::newRow("last dot counts") << "page.tar.html" << QStringList{"Untitled0.html", "Untitled1.html"};
    }
    void untitledNumbering()
    {
        QFETCH(QString, templateName);
        QFETCH(QStringList, names);
        const QString templ = file(templateName, "body\n");
        QStringList seen;
        // Each pass opens one more untitled copy, so two rows of names mean two copies.
        for (int i = 0; i < names.size(); ++i) {
            TEditorForm *document = m_form->OpenDocument(templ, true, 0);
            QVERIFY(document);
            seen << document->FileName();
            // An untitled copy has no file time, and its text is the template's body.
            QVERIFY(!document->FileTime().isValid());
            QCOMPARE(document->Editor->text(), QStringLiteral("body\n"));
        }
        QCOMPARE(seen, names);
        // The counter equals the number of untitled copies made, here 2.
        QCOMPARE(m_form->UntitledCounter(), names.size());
        // The template itself is opened as the file it is: no new number.
        QVERIFY(m_form->OpenDocument(templ, false, 0));
        QCOMPARE(m_form->UntitledCounter(), names.size());
    }

    void missingFileWarns()
    {
        // TAnswers records the not-found warning; it is not a question, so it gets Ok.
        TAnswers answers;
        const QString missing = m_dir.filePath(QStringLiteral("gone.pl"));
        // OpenDocument returns null for a missing file and adds no document.
        QVERIFY(!m_form->OpenDocument(missing, false, 0));
        QCOMPARE(answers.asked, QStringList{QStringLiteral("Document %1 not found").arg(missing)});
        QCOMPARE(m_form->DocumentCount(), 0);
    }

    // Reopening an open path. An unmodified document is brought to the front with no question; a
    // modified one asks whether to reload, where Yes replaces the edit with the disk text and No
    // keeps "edited\n".
    void duplicateDetection_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<TMessageAnswer>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("text");
        QTest::newRow("unmodified: to the front") << false << TMessageAnswer::No << 0 << "disk\n";
        QTest::newRow("modified, reload yes") << true << TMessageAnswer::Yes << 1 << "disk\n";
        QTest::newRow("modified, reload no") << true << TMessageAnswer::No << 1 << "edited\n";
    }
    void duplicateDetection()
    {
        QFETCH(bool, modified);
        QFETCH(TMessageAnswer, answer);
        QFETCH(int, questions);
        QFETCH(QString, text);
        const QString path = file(QStringLiteral("dup.pl"), "disk\n");
        TEditorForm *document = open(path);
        if (modified)
            modify(document, QStringLiteral("edited\n"));
        // A second document becomes active, so the reopen must switch back to the first.
        TEditorForm *other = open(file(QStringLiteral("other.pl")));
        QCOMPARE(m_form->ActiveDocument(), other);
        TAnswers answers;
        answers.rule = [&](const QString &) { return answer; };
        // The same object is returned rather than a third document, and its tab, index 0, becomes
        // current.
        QCOMPARE(open(path), document);
        QCOMPARE(answers.asked.size(), questions);
        QCOMPARE(m_form->Documents().size(), 2);
        QCOMPARE(m_form->ActiveDocument(), document);
        QCOMPARE(document->Editor->text(), text);
        QCOMPARE(m_form->TabControl()->count(), 2);
        QCOMPARE(m_form->TabControl()->currentIndex(), 0);
    }

    // On Linux a.pl and A.pl are two files; another spelling of the same path, or a link to the
    // file, finds the open document.
    void identityIsExactForLocalFiles()
    {
        const QString lower = file(QStringLiteral("a.pl"), "lower\n");
        const QString upper = file(QStringLiteral("A.pl"), "upper\n");
        // A symbolic link to a.pl, and a sub folder so that sub/../a.pl names an existing path.
        QVERIFY(QFile::link(lower, m_dir.filePath(QStringLiteral("link.pl"))));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        TEditorForm *first = open(lower);
        TEditorForm *second = open(upper);
        QVERIFY(second && second != first);
        QCOMPARE(second->Editor->text(), QStringLiteral("upper\n"));
        QCOMPARE(m_form->Documents().size(), 2);
        // Both other spellings resolve to the first document, which becomes active; no third
        // document opens.
        QCOMPARE(open(m_dir.filePath(QStringLiteral("sub/../a.pl"))), first);
        QCOMPARE(open(m_dir.filePath(QStringLiteral("./link.pl"))), first);
        QCOMPARE(m_form->ActiveDocument(), first);
        QCOMPARE(m_form->Documents().size(), 2);
    }

    // mode is the ReloadType setting: 0 asks, 1 reloads without asking, 2 never checks, as the row
    // names say. text is the editor's content after one check.
    void changedOnDisk_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<TMessageAnswer>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("text");
        QTest::newRow("ask, yes") << 0 << TMessageAnswer::Yes << 1 << "outside\n";
        QTest::newRow("ask, no") << 0 << TMessageAnswer::No << 1 << "inside\n";
        QTest::newRow("reload silently") << 1 << TMessageAnswer::No << 0 << "outside\n";
        QTest::newRow("never check") << 2 << TMessageAnswer::Yes << 0 << "inside\n";
    }
    void changedOnDisk()
    {
        QFETCH(int, mode);
        QFETCH(TMessageAnswer, answer);
        QFETCH(int, questions);
        QFETCH(QString, text);
        GetConfiguration().ReloadType = mode;
        const QString path = file(QStringLiteral("watched.pl"), "inside\n");
        const QString quiet = file(QStringLiteral("quiet.pl"), "same\n");
        TEditorForm *document = open(path);
        // quiet.pl stays unchanged on disk, so it must cause no question.
        open(quiet);
        QVERIFY(TestEnv::writeFile(path, "outside\n"));
        // Also moves the time 5 seconds forward, so the change is seen even if the rewrite fell
        // within the same second as the first write.
        touchLater(path, 5);

        TAnswers answers;
        answers.rule = [&](const QString &) { return answer; };
        // Runs the check directly instead of waiting for whatever would trigger it in use.
        m_form->CheckFilesChangedOnDisk();
        QCOMPARE(answers.asked.size(), questions);
        if (questions)
            QCOMPARE(answers.asked.first(), QStringLiteral("%1 has been modified by another application.\r\n"
                                                           "Do you want to reload this file ?").arg(path));
        QCOMPARE(document->Editor->text(), text);
        // Answering No asks again next time; a reload or "never" does not.
        m_form->CheckFilesChangedOnDisk();
        // Worked example: mode 0 answered No gives 1 question and then 2 after the second check;
        // Yes, mode 1 and mode 2 keep the first count (1, 0 and 0).
        QCOMPARE(answers.asked.size(), questions * (answer == TMessageAnswer::No && mode == 0 ? 2 : 1));
    }

    void automaticSave_data()
    {
        QTest::addColumn<bool>("skipUntitled");
        QTest::newRow("untitled skipped") << true;
        QTest::newRow("untitled saved as") << false;
    }
    void automaticSave()
    {
        QFETCH(bool, skipUntitled);
        GetConfiguration().SetBackupOption(boAutoSave, true);
        // The interval is written to the settings file directly; ApplyAutoSaveOptions reads it,
        // and 3 becomes 3 * 60000 ms, so the unit is minutes.
        GetConfiguration().SettingsFile().WriteInteger(QStringLiteral("Backup"), QStringLiteral("SaveInterval"), 3);
        GetConfiguration().SetBackupOption(boDoNotAutoSaveUntitled, skipUntitled);
        m_form->ApplyAutoSaveOptions();
        QVERIFY(m_form->AutoSaveTimer().isActive());
        QCOMPARE(m_form->AutoSaveTimer().interval(), 3 * 60000);

        const QString local = file(QStringLiteral("auto.pl"), "before\n");
        const QString clean = file(QStringLiteral("clean.pl"), "clean\n");
        modify(open(local), QStringLiteral("after\n"));
        open(clean);
        // An untitled copy of an empty template, then modified, so it needs a name before it can
        // be saved.
        modify(m_form->OpenDocument(file(QStringLiteral("t.pl"), ""), true, 0), QStringLiteral("new text\n"));
        int asked = 0;
        const QString target = m_dir.filePath(QStringLiteral("auto-untitled.pl"));
        TTestPrompter prompter;
        prompter.OnSaveFileName = [&](const TFileQuestion &) {
            ++asked;
            return target;
        };
        // Runs one scheduled backup directly rather than waiting three minutes for the timer.
        m_form->DoScheduledBackup();
        QCOMPARE(readFile(local), QByteArray("after\n"));
        // The automatic save always backs up the disk version first.
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("auto.~pl"))), QByteArray("before\n"));
        // The backup name replaces the .pl suffix with .~pl. The unmodified clean.pl is neither
        // saved nor backed up.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("clean.~pl"))));
        // The untitled document asks for a name only when boDoNotAutoSaveUntitled is off.
        QCOMPARE(asked, skipUntitled ? 0 : 1);
        QCOMPARE(QFile::exists(target), !skipUntitled);

        // An interval of 0 stops the timer.
        GetConfiguration().SettingsFile().WriteInteger(QStringLiteral("Backup"), QStringLiteral("SaveInterval"), 0);
        m_form->ApplyAutoSaveOptions();
        QVERIFY(!m_form->AutoSaveTimer().isActive());
    }

    // Closing while a preview is shown closes the preview and goes on closing.
    void closingInPreviewClosesThePreviewAndGoesOn()
    {
        TEditorForm *document = open(file(QStringLiteral("shown.pl"), "old\n"));
        modify(document);
        m_form->SetPreviewMode(true);
        // Preview mode hides the menu bar.
        QVERIFY(m_form->menuBar()->isHidden());
        int requests = 0;
        // Counts emissions of previewCloseRequested; exactly one is expected.
        connect(m_form.get(), &TCustomMainForm::previewCloseRequested, this, [&] { ++requests; });
        TAnswers answers; // No: close without saving
        // close still returns true: the preview is left, the modified document's question is
        // answered No, and the form hides.
        QVERIFY(m_form->close());
        QCOMPARE(requests, 1);
        QVERIFY(!m_form->PreviewMode());
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY(!m_form->isVisible());
    }

    // Exit with a Save As given up: the window stays open, says why, and the answers given to
    // the other documents are asked again at the next try.
    void exitWithSaveAsGivenUp()
    {
        TEditorForm *saved = open(file(QStringLiteral("kept.pl"), "old\n"));
        modify(saved);
        TEditorForm *untitled = m_form->OpenDocument(file(QStringLiteral("template.pl"), "t\n"), true, 0);
        modify(untitled);
        TAnswers answers;
        // Yes for the untitled document's question, so Save As opens; No for kept.pl.
        answers.rule = [](const QString &text) {
            return text.contains(QLatin1String("Untitled")) ? TMessageAnswer::Yes : TMessageAnswer::No;
        };
        int saveAsked = 0;
        answers.OnSaveFileName = [&](const TFileQuestion &) {
            ++saveAsked;
            return QString(); // cancelled
        };
        // One question per document and one cancelled Save As make close return false.
        QVERIFY(!m_form->close());
        QVERIFY(m_form->isVisible());
        QCOMPARE(saveAsked, 1);
        QCOMPARE(answers.asked.size(), 2);
        // The status bar names the untitled document that stopped the close.
        QCOMPARE(m_form->statusBar()->currentMessage(),
                 QStringLiteral("Not closed: %1 was not saved.").arg(untitled->FileName()));
        QCOMPARE(m_form->Documents().size(), 2);
        // Neither document was saved, and the No answer given for kept.pl was not acted on.
        QVERIFY(saved->IsModified() && untitled->IsModified());
        // The next close asks every document again.
        QVERIFY(!m_form->close());
        // The second try asks both documents again: 2 + 2 = 4 questions in all.
        QCOMPARE(answers.asked.size(), 4);
        // Saving under a name lets the window close.
        const QString chosen = m_dir.filePath(QStringLiteral("named.pl"));
        answers.OnSaveFileName = [&](const TFileQuestion &) { return chosen; };
        QVERIFY(m_form->close());
        // The untitled text goes to the chosen name; kept.pl, answered No, keeps its old content.
        QCOMPARE(readFile(chosen), QByteArray("changed\n"));
        QCOMPARE(readFile(saved->FileName()), QByteArray("old\n"));
    }

    void remoteDocuments()
    {
        const QUuid account = QUuid::createUuid();
        const QString copy = file(QStringLiteral("download-1.tmp"), "remote text\n");
        // Opens a local downloaded copy as the document for a server path under one account.
        TEditorForm *document = m_form->OpenRemoteDocument(copy, QStringLiteral("/www/cgi/a.pl"), account);
        QVERIFY(document);
        // The document is not local, although its text came from a local file.
        QVERIFY(!document->IsLocal());
        QCOMPARE(document->Caption(), QStringLiteral("{ftp}/www/cgi/a.pl")); // an account without a host
        // The tab shows only the file name of the server path.
        QCOMPARE(m_form->TabControl()->tabText(0), QStringLiteral("a.pl"));
        // The same server path is the same document; the server tells names apart by case, and
        // another account is another server.
        const QString copy2 = file(QStringLiteral("download-2.tmp"), "again\n");
        // The "./" is folded away, so the same path and account return the first document.
        QCOMPARE(m_form->OpenRemoteDocument(copy2, QStringLiteral("/www/cgi/./a.pl"), account), document);
        QVERIFY(m_form->OpenRemoteDocument(copy2, QStringLiteral("/WWW/cgi/A.pl"), account) != document);
        QVERIFY(m_form->OpenRemoteDocument(copy2, QStringLiteral("/www/cgi/a.pl"), QUuid::createUuid()) != document);
        // One for the first path, one for the other case and one for the other account.
        QCOMPARE(m_form->DocumentCount(), 3);
        // Remote documents are never compared with a file on disk.
        touchLater(copy, 30);
        TAnswers answers;
        m_form->CheckFilesChangedOnDisk();
        QVERIFY(answers.asked.isEmpty());
        // The form has a remote store after remote documents were opened.
        QVERIFY(m_form->RemoteStore());
    }

    void dockingLayoutSavedAndRestored()
    {
        const QString userFile = UserFolder() + QStringLiteral("docking.dat");
        // cleanup deleted any user layout, so the shipped default under DataFolder is the one
        // loaded.
        QVERIFY(!QFile::exists(userFile));
        QCOMPARE(TToolWindows::LayoutFileToLoad(), DataFolder() + QStringLiteral("docking.dat"));
        QVERIFY(QFile::exists(TToolWindows::LayoutFileToLoad())); // the shipped default
        TDockableForm *output = m_form->ToolWindows()->Find(QStringLiteral("Output"));
        QVERIFY(output);
        QVERIFY(output->isHidden());
        // Output starts hidden in the shipped layout, and its view command shows it.
        m_form->Action(QStringLiteral("acViewOutput"))->trigger();
        QVERIFY(output->isVisible());
        QVERIFY(m_form->close()); // saves the layout, never into the shipped folder
        QVERIFY(QFile::exists(userFile));
        // From now on the user's file is the one to load.
        QCOMPARE(TToolWindows::LayoutFileToLoad(), userFile);

        // Replacing the pointer destroys the closed form; the new one loads the user's layout,
        // with Output shown and ServerLogs hidden.
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
        QVERIFY(m_form->ToolWindows()->Find(QStringLiteral("Output"))->isVisible());
        QVERIFY(!m_form->ToolWindows()->Find(QStringLiteral("ServerLogs"))->isVisible());
        // One tool window exists for each registered entry.
        QCOMPARE(m_form->ToolWindows()->All().size(), TToolWindows::Entries().size());
    }

    void tabStrip()
    {
        TMdiTabControl *tabs = m_form->TabControl();
        TEditorForm *a = open(file(QStringLiteral("first.pl"), "a\n"));
        TEditorForm *b = open(file(QStringLiteral("second.pl"), "b\n"));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("second.pl"));
        tabs->AddTab(b); // already there
        QCOMPARE(tabs->count(), 2);
        // Changing the current tab activates that document.
        tabs->setCurrentIndex(0); // as a click does
        QCOMPARE(m_form->ActiveDocument(), a);
        modify(a);
        TAnswers answers;
        answers.rule = [](const QString &) { return TMessageAnswer::Cancel; };
        // A middle click on a tab closes that tab's document.
        QTest::mouseClick(tabs, Qt::MiddleButton, {}, tabs->tabRect(1).center());
        QCOMPARE(tabs->count(), 1); // the unmodified one closes without a question
        QVERIFY(answers.asked.isEmpty());
        QTest::mouseClick(tabs, Qt::MiddleButton, {}, tabs->tabRect(0).center());
        QCOMPARE(answers.asked.size(), 1); // the modified one asks; Cancel keeps it
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(m_form->ActiveDocument(), a);
        QCOMPARE(tabs->currentIndex(), 0);
        // The kept document is still marked modified in its tab caption.
        QVERIFY(tabs->tabText(0).endsWith(QLatin1Char('*')));
    }
};

// Generates main, which creates the application object and runs each private slot as a test.
QTEST_MAIN(TestCustomMainForm)
#include "tst_customMainForm.moc"
