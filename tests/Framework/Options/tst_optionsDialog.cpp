/*
 * Tests the options dialog end to end against real settings and key map files in a temporary user
 * folder and a real main window. The test prompter stands in for every message box and modal
 * dialog: messages are recorded in m_asked and questions are answered with m_reply. Each options
 * form that would be executed is handed to m_drive, and its return value becomes the dialog's
 * result. Some tests build a TOptionsForm directly to inspect its widgets without running it;
 * others go through ShowOptions or a menu action. init puts two known shortcuts in place and saves
 * the key map before every test, so each test starts from the same key map file.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Documents/tvEditorForm.h"
#include "Editing/tvEditorModule.h"
#include "Options/tvApplicationSettingsPage.h"
#include "Options/tvAssociationsPage.h"
#include "Options/tvBackupOptionsPage.h"
#include "Options/tvCodeInsightPage.h"
#include "Options/tvKeyMappingsPage.h"
#include "Options/tvOptionsForm.h"
#include "Options/tvWebBrowsersPage.h"
#include "PlatformFileTypes.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "editor/tvEditorConfiguration.h"
#include "settings/TConstNames.h"
#include "ini/TIniFileEx.h"
#include "settings/TShortcutCodes.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>

namespace {

// One message the prompter was asked to show, kept so tests can check its kind, wording and title
// afterwards.
struct TAskedQuestion
{
    TMessageKind Kind;
    QString Text;
    QString Title;
};

// A missing or unreadable file reads as the fixed marker text, so a before/after comparison also
// holds when the file is absent both times.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The tree as indented lines ("Parent", "  Child").
QStringList treeLines(const QTreeWidget *tree)
{
    // Walks depth-first, putting each item before its children and indenting two spaces per level;
    // for example, a child of "Editor Options" becomes "  Syntax Highlighting".
    QStringList lines;
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

QTreeWidgetItem *findNode(const QTreeWidget *tree, const QString &caption)
{
    // Searches all levels for an exact caption and takes the first match; null when no node has
    // that caption.
    const QList<QTreeWidgetItem *> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

template <typename TPage>
TPage *page(const TOptionsForm &form, int index)
{
    // Null when the form did not make a page at that index, or when the page there is of another
    // type.
    return dynamic_cast<TPage *>(form.Page(index));
}

// The shortcuts init gives Save All and Close All before each test; later checks compare against
// these values to see that a cancelled or unedited dialog restored them.
const QKeySequence cSaveAllKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_F9);
const QKeySequence cCloseAllKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_F10);

} // namespace

// The options dialog driven through its dialog seam, against the real settings files of a
// temporary user folder and a real main window.
class tst_optionsDialog : public QObject
{
    Q_OBJECT

private:
    // Holds the fake browser programs, scripts and backup folder that tests create.
    QTemporaryDir m_dir;
    // Used as XDG_DATA_HOME, so the desktop entry and MIME list that the associations page writes
    // go into a temporary folder.
    QTemporaryDir m_dataHome;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::unique_ptr<TCustomMainForm> m_main;
    QList<TAskedQuestion> m_asked;
    // Answer given to every question message; init resets it to Yes.
    TMessageAnswer m_reply = TMessageAnswer::Yes;
    // Plays the user inside a shown options form and returns the dialog result; when empty, the
    // form is rejected untouched.
    std::function<int(TOptionsForm &)> m_drive;
    // Mode of the last options form the prompter saw; -1 means none was shown since init.
    int m_shownMode = -1;

    QString settingsPath() const { return UserFolder() + QStringLiteral("settings.dat"); }
    QString keymapPath() const { return UserFolder() + QStringLiteral("keymapping.dat"); }

    // Writes a tiny shell script and makes it owner-executable, so it counts as an existing
    // program on the browsers page; returns an empty string if the write fails.
    QString makeProgram(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, "#!/bin/sh\n"))
            return QString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QAction *action(const char *name) const { return m_main->Action(QLatin1String(name)); }

    // Runs the dialog through ShowOptions, so execution passes through the prompter's OnDialog and
    // m_drive; the return value is the dialog result.
    int show(int mode) { return TOptionsForm::ShowOptions(mode, m_main.get()); }

private slots:
    void initTestCase()
    {
        // The user configuration is isolated and XDG_DATA_HOME is redirected before SetUpFolders
        // and the main window are created, so nothing they touch reaches the real user folders.
        TestEnv::isolateUserConfig();
        QVERIFY(m_dir.isValid() && m_dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Only questions get m_reply; every other kind of message is answered Ok.
        m_prompter.OnMessage = [this](TMessageKind kind, const QString &text, const QString &title, bool) {
            m_asked.append({kind, text, title});
            return kind == TMessageKind::Question ? m_reply : TMessageAnswer::Ok;
        };
        m_prompter.OnDialog = [this](QDialog &dialog) {
            // Dialogs other than the options form are rejected without being driven.
            auto *form = qobject_cast<TOptionsForm *>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            m_shownMode = form->Mode();
            return m_drive ? m_drive(*form) : int(QDialog::Rejected);
        };
        // Built once for all tests, so the shortcuts and settings it holds carry from one test to
        // the next unless a test restores them.
        m_main = std::make_unique<TCustomMainForm>(TestServices::Get());
    }

    void init()
    {
        TestServices::Get();
        m_asked.clear();
        m_reply = TMessageAnswer::Yes;
        m_drive = {};
        m_shownMode = -1;
        // Both shortcuts are set and then saved to the key map file, so each test starts with a
        // file that matches cSaveAllKeys and cCloseAllKeys.
        action("acSaveAll")->setShortcut(cSaveAllKeys);
        action("acCloseAll")->setShortcut(cCloseAllKeys);
        m_main->SaveKeymap();
    }

    void cleanupTestCase()
    {
        // The main window was built on the test services, so it is destroyed before they end.
        m_main.reset();
        TestServices::End();
    }

    // The tree follows the fixed order and parent rules; nodes whose page this build does not
    // make are left out, a parent with children stays.
    void treeForEveryPage()
    {
        // Constructed without running it, so its tree and pages can be inspected directly.
        TOptionsForm form(omAll, m_main.get());
        for (int index = 0; index < cOptionsPageCount; ++index)
            QVERIFY2(index == 4 ? !form.Page(index) : form.Page(index) != nullptr, qPrintable(QString::number(index)));

        struct Node
        {
            int Page;
            QString Line;
        };
        // Page is the index the line stands for; only Line takes part in the comparison.
        const QList<Node> full = {
            {8, "Application Settings"}, {11, "  Key Mappings"},      {-1, "Editor Options"},
            {12, "  Syntax Highlighting"}, {2, "  Saving / Backup"},  {7, "  Key Bindings"},
            {1, "  Automatic Corrections"}, {6, "  Appearance"},      {3, "Code Insight"},
            {0, "Integration"},          {0, "  Associations"},       {13, "  Web Browsers"},
            {-2, "Print Options"},       {10, "  Headers / Footers"},
        };
        QStringList expected;
        for (const Node &node : full)
            expected << node.Line;
        QCOMPARE(treeLines(form.SectionTree), expected);

        // The first node is selected and the tree is open.
        QCOMPARE(form.SectionTree->currentItem()->text(0), QStringLiteral("Application Settings"));
        QCOMPARE(form.HeaderCaption(), QStringLiteral("Application Settings"));
        // Index 8 is the page behind "Application Settings", the first node.
        QCOMPARE(form.CurrentPage(), form.Page(8));
        QVERIFY(findNode(form.SectionTree, QStringLiteral("Integration"))->isExpanded());

        // Both integration nodes show the associations page; each node puts its caption on top.
        const std::pair<QString, int> nodes[] = {{QStringLiteral("Integration"), 0},
                                                 {QStringLiteral("Associations"), 0},
                                                 {QStringLiteral("Web Browsers"), 13},
                                                 {QStringLiteral("Key Mappings"), 11},
                                                 {QStringLiteral("Saving / Backup"), 2}};
        // "Integration" and "Associations" both map to index 0, so selecting either shows the same
        // page, while the header follows the chosen caption.
        for (const auto &[caption, index] : nodes) {
            form.SectionTree->setCurrentItem(findNode(form.SectionTree, caption));
            QCOMPARE(form.HeaderCaption(), caption);
            QCOMPARE(form.CurrentPage(), form.Page(index));
        }
        // "Editor Options" has no single index in the list above, so only that some page is shown
        // is checked.
        form.SectionTree->setCurrentItem(findNode(form.SectionTree, QStringLiteral("Editor Options")));
        QCOMPARE(form.HeaderCaption(), QStringLiteral("Editor Options"));
        QVERIFY(form.CurrentPage());
    }

    void treeForSingleModes()
    {
        // The browser command: one page, nothing else made.
        TOptionsForm browsers(omBrowsers, m_main.get());
        // In browser mode the tree holds a single node, and every page index except 13 stays
        // unmade.
        QCOMPARE(treeLines(browsers.SectionTree), QStringList{QStringLiteral("Web Browsers")});
        QCOMPARE(browsers.HeaderCaption(), QStringLiteral("Web Browsers"));
        QVERIFY(browsers.CurrentPage() && browsers.CurrentPage() == browsers.Page(13));
        for (int index = 0; index < cOptionsPageCount; ++index)
            QVERIFY2(index == 13 || !browsers.Page(index), qPrintable(QString::number(index)));

        // Page setup: only the print pages; Apply touches nothing else.
        TOptionsForm print(omPrint, m_main.get());
        QCOMPARE(treeLines(print.SectionTree),
                 (QStringList{QStringLiteral("Print Options"), QStringLiteral("  Headers / Footers")}));
        QCOMPARE(print.HeaderCaption(), QStringLiteral("Print Options"));
        // The "Print Options" node shows page 9, and "Headers / Footers" shows page 10.
        QVERIFY(print.CurrentPage() && print.CurrentPage() == print.Page(9));
        for (int index = 0; index < cOptionsPageCount; ++index)
            QVERIFY2(index == 9 || index == 10 || !print.Page(index), qPrintable(QString::number(index)));
        // Apply in print mode must leave the key map file byte for byte as it was.
        const QByteArray keymapBefore = fileBytes(keymapPath());
        print.btnApply->click();
        QCOMPARE(print.result(), int(QDialog::Accepted));
        QCOMPARE(fileBytes(keymapPath()), keymapBefore);
    }

    void commandsOpenTheirMode_data()
    {
        // Each row pairs a main window action with the dialog mode it must open.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("mode");
        QTest::newRow("application options") << QStringLiteral("acApplicationOptions") << int(omAll);
        QTest::newRow("configure browsers") << QStringLiteral("acConfigureBrowsers") << int(omBrowsers);
        QTest::newRow("page setup") << QStringLiteral("acPageSetup") << int(omPrint);
    }

    // Page setup stores the margins typed on the print page, and only on Apply.
    void pageSetupStoresMargins()
    {
        // The new top margin is the stored one plus 7, so it always differs from what is already
        // stored.
        TPrintSettings before;
        GetConfiguration().LoadPrintSettings(before);
        const double top = before.MarginTop + 7.0;
        // The Cancel pass runs first and must leave the stored margin unchanged; the Apply pass
        // then must store the new value.
        for (const bool apply : {false, true}) {
            m_drive = [&](TOptionsForm &f) {
                // The margin box is found by its object name "Top" on page 9; if it is missing,
                // the form is rejected.
                auto *topBox = f.Page(9) ? f.Page(9)->findChild<QDoubleSpinBox *>(QStringLiteral("Top")) : nullptr;
                if (!topBox)
                    return int(QDialog::Rejected);
                topBox->setValue(top);
                (apply ? f.btnApply : f.btnCancel)->click();
                return f.result();
            };
            action("acPageSetup")->trigger();
            QCOMPARE(m_shownMode, int(omPrint));
            TPrintSettings stored;
            GetConfiguration().LoadPrintSettings(stored);
            QCOMPARE(stored.MarginTop, apply ? top : before.MarginTop);
        }
    }

    void commandsOpenTheirMode()
    {
        QFETCH(QString, command);
        QFETCH(int, mode);
        QAction *act = m_main->Action(command);
        QVERIFY(act && act->isEnabled());
        act->trigger();
        // m_drive is empty here, so the form is rejected at once; only the mode it was opened in
        // is checked.
        QCOMPARE(m_shownMode, mode);
    }

    void applyStoresEveryPage()
    {
        const QString safari = makeProgram(QStringLiteral("safari-like"));
        const QString backupFolder = m_dir.filePath(QStringLiteral("backups"));
        // One registered type, ".old", so that removing row 0 below removes it and the final list
        // holds only the two extensions added.
        GetConfiguration().RegisterFileTypes({QStringLiteral(".old")});
        // The Safari preview command stays hidden until browser slot 4 is set on the browsers
        // page.
        QVERIFY(!action("acPreviewSafari")->isVisible());

        m_drive = [&](TOptionsForm &f) {
            auto *app = page<TApplicationSettingsPage>(f, 8);
            app->CmbxReloadType->setCurrentIndex(2);
            app->CmbxLineEnding->setCurrentIndex(2);
            app->CmbxEncoding->setCurrentIndex(4);
            app->CmbxSQLDialect->setCurrentIndex(8);
            app->CmbxTagCase->setCurrentIndex(1);
            app->edDateTime->setText(QStringLiteral("yyyy-mm-dd"));

            auto *backup = page<TBackupOptionsPage>(f, 2);
            backup->cbBackupLocalFiles->setChecked(true);
            backup->cbAutoSave->setChecked(true);
            backup->cbDoNotAutoSaveFtpFiles->setChecked(false);
            backup->edLocalBackupPath->setText(backupFolder);
            backup->spedAutomaticSaveInterval->setValue(7);

            auto *insight = page<TCodeInsightPage>(f, 3);
            // Turning off descriptions and CSS completion must leave exactly the other three
            // options in the stored set checked below.
            insight->Switches[cioDescriptions]->setChecked(false);
            insight->Switches[cioCssCompletion]->setChecked(false);
            insight->tbCompletionDelay->setValue(12);

            auto *types = page<TAssociationsPage>(f, 0);
            // Removes ".old"; then "pl" and "cgi" are added, which gives the sorted list {".cgi",
            // ".pl"} read back below.
            types->RegisteredFileList->setCurrentRow(0);
            types->btnRemove->click();
            for (const char *ext : {"pl", "cgi"}) {
                types->RegExtEdit->setText(QLatin1String(ext));
                types->btnAdd->click();
            }

            auto *keys = page<TKeyMappingsPage>(f, 11);
            // Close All is cleared and Save All gets Ctrl+Alt+F7; the key map file must then hold
            // 0 for the first and the new code for the second.
            keys->SelectCategory(QStringLiteral("File"));
            keys->SelectCommand(QStringLiteral("acCloseAll"));
            keys->btnClear->click();
            keys->SelectCommand(QStringLiteral("acSaveAll"));
            keys->NewHotKey->setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F7));
            keys->btnAssign->click();

            page<TWebBrowsersPage>(f, 13)->Edits[4]->setText(safari);
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(show(omAll), int(QDialog::Accepted));
        // Apply must finish without any message; on failure, the first message text is shown.
        QVERIFY2(m_asked.isEmpty(), m_asked.isEmpty() ? "" : qPrintable(m_asked.first().Text));

        // A fresh settings object reads everything back from the files.
        auto fresh = std::make_unique<TConfiguration>();
        QCOMPARE(fresh->ReloadType, 2);
        QCOMPARE(fresh->LineEndings, 2);
        QCOMPARE(fresh->Encoding, 4);
        QCOMPARE(fresh->SqlDialect, 8);
        QCOMPARE(fresh->TagCase, 1);
        QCOMPARE(fresh->DateTimeFormat, QStringLiteral("yyyy-mm-dd"));
        // The FTP flag was unchecked on the page, so it is absent from the set read back.
        QCOMPARE(fresh->BackupOptions, (TBackupOptions{boBackupLocalFiles, boAutoSave, boDoNotAutoSaveUntitled}));
        QCOMPARE(fresh->SettingsFile().ReadString(QStringLiteral("Backup"), QStringLiteral("LocalBackupPath"), QString()),
                 backupFolder);
        QCOMPARE(fresh->SettingsFile().ReadInteger(QStringLiteral("Backup"), QStringLiteral("SaveInterval"), 0), 7);
        QCOMPARE(fresh->CodeInsightOptions,
                 (TCodeInsightOptions{cioCodeInsightEnabled, cioParameterHints, cioHtmlCompletion}));
        // The slider value is stored scaled: 12 on the slider becomes 1200 in the file and in the
        // editor module.
        QCOMPARE(fresh->SettingsFile().ReadInteger(QStringLiteral("CodeInsight"), QStringLiteral("Delay"), 0), 1200);
        QCOMPARE(fresh->GetFileTypes(), (QStringList{QStringLiteral(".cgi"), QStringLiteral(".pl")}));
        QCOMPARE(fresh->WebBrowser(4), safari);
        fresh.reset();

        const TIniFileEx keymap(keymapPath());
        QCOMPARE(keymap.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acSaveAll"), -1),
                 cShortcutCtrl + cShortcutAlt + 0x76); // F7
        QCOMPARE(keymap.ReadInteger(QStringLiteral("Keymap"), QStringLiteral("acCloseAll"), -1), 0);

        // What the program runs with changed too.
        QCOMPARE(GetEditorModule().CompletionDelay(), 1200);
        QVERIFY(m_main->AutoSaveTimer().isActive());
        // The interval of 7 on the backup page becomes 7 × 60000 = 420000 ms on the auto-save
        // timer.
        QCOMPARE(m_main->AutoSaveTimer().interval(), 7 * 60000);
        QVERIFY(action("acPreviewSafari")->isVisible());
        QCOMPARE(action("acSaveAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F7));
        // Applying associations writes a desktop entry and names it in the freedesktop MIME apps
        // list under the redirected data home.
        QVERIFY(QFile::exists(Platform::desktopEntryPath()));
        QVERIFY(fileBytes(Platform::mimeAppsListPath()).contains("ambrix.desktop"));

        // Opened again, the dialog shows what was stored.
        QString shownFormat;
        int shownDelay = 0;
        m_drive = [&](TOptionsForm &f) {
            shownFormat = page<TApplicationSettingsPage>(f, 8)->edDateTime->text();
            // Delay() reports the scaled value, so the page shows 1200 and not the slider's 12.
            shownDelay = page<TCodeInsightPage>(f, 3)->Delay();
            return int(QDialog::Rejected);
        };
        show(omAll);
        QCOMPARE(shownFormat, QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(shownDelay, 1200);
        // Hides the preview command again and switches off auto-save, so the timer is stopped for
        // the tests that follow.
        m_main->Action(QStringLiteral("acPreviewSafari"))->setVisible(false);
        GetConfiguration().SetBackupOption(boAutoSave, false);
        m_main->ApplyAutoSaveOptions();
    }

    // What the editor pages leave in the editor settings reaches the open documents and, after
    // every page was stored, section "Editor"; the open and save dialogs get their filters again.
    void applyReachesDocumentsAndEditorSection()
    {
        const QString script = m_dir.filePath(QStringLiteral("shown.pl"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("print 1;\n");
        }
        TEditorForm *document = m_main->OpenDocument(script, false, 0);
        QVERIFY(document);
        TEditorConfiguration &editor = m_main->EditorConfiguration();
        // Picks a width that differs from the current one: 5 if the option is 7, otherwise 7.
        const int tabWidth = editor.Option(eoTabWidth) == 7 ? 5 : 7;
        QVERIFY(document->Editor->tabWidth() != tabWidth);
        // Counts file filter updates from the editor module; one Apply must produce exactly one.
        QSignalSpy filters(&GetEditorModule(), &TEditorModule::FileFiltersChanged);

        m_drive = [&](TOptionsForm &f) {
            // Changes the editor settings directly, the way an open editor page would, before
            // Apply.
            editor.SetOption(eoTabWidth, tabWidth); // as an editor page does while open
            f.btnApply->click();
            return f.result();
        };
        // Browser mode makes no editor page, yet Apply still pushes the editor settings to open
        // documents and writes section "Editor".
        QCOMPARE(show(omBrowsers), int(QDialog::Accepted));
        QCOMPARE(document->Editor->tabWidth(), tabWidth);
        QCOMPARE(TIniFileEx(settingsPath())
                     .ReadInteger(QStringLiteral("Editor"), TEditorConfiguration::OptionName(eoTabWidth), 0),
                 tabWidth);
        QCOMPARE(filters.count(), 1);
        // Closes the document so that later tests start with none open.
        m_main->CloseAll();
        QCOMPARE(m_main->DocumentCount(), 0);
    }

    // Associations and key mappings are stored only after they were edited: an untouched Apply
    // neither registers file types nor writes the key map.
    void applyLeavesUneditedPagesAlone()
    {
        // The desktop entry may not exist yet, so its removal is not checked; the key map file was
        // saved by init and must exist.
        QFile::remove(Platform::desktopEntryPath());
        QVERIFY(QFile::remove(keymapPath()));
        const QString formatBefore = GetConfiguration().DateTimeFormat;
        const QString application = ConstName(cApplication), format = ConstName(cDateTimeFormat);
        // Only the file gets "stale", while the value in memory is unchanged; after Apply the file
        // must again hold the in-memory format.
        GetConfiguration().SettingsFile().WriteString(application, format, QStringLiteral("stale"));
        m_drive = [](TOptionsForm &f) {
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(show(omAll), int(QDialog::Accepted));
        QVERIFY(!QFile::exists(Platform::desktopEntryPath()));
        QVERIFY(!QFile::exists(keymapPath()));
        QCOMPARE(action("acSaveAll")->shortcut(), cSaveAllKeys);
        // Pages stored on every Apply were stored all the same.
        QCOMPARE(TIniFileEx(settingsPath()).ReadString(application, format, QString()), formatBefore);
    }

    // A settings file that cannot be written: Apply puts the options in force all the same and
    // tells the user, once, what could not be saved and why.
    void applyReportsWhatCouldNotBeSaved()
    {
        // Saving first makes the file match memory, so its bytes can be compared after the failed
        // Apply.
        GetConfiguration().SaveSettings();
        const QByteArray settingsBefore = fileBytes(settingsPath());
        const QString formatBefore = GetConfiguration().DateTimeFormat;
        m_drive = [](TOptionsForm &f) {
            page<TApplicationSettingsPage>(f, 8)->edDateTime->setText(QStringLiteral("hh:nn"));
            page<TCodeInsightPage>(f, 3)->tbCompletionDelay->setValue(9);
            f.btnApply->click();
            return f.result();
        };
        {
            // The file cannot be written only inside this scope and can be written again after it.
            TestEnv::UnwritableFile blocked(settingsPath());
            QVERIFY(blocked.IsInPlace());
            QCOMPARE(show(omAll), int(QDialog::Accepted));
        }
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().Kind, TMessageKind::Error);
        QVERIFY2(m_asked.first().Text.contains(QStringLiteral("could not be saved")), qPrintable(m_asked.first().Text));
        QVERIFY2(m_asked.first().Text.contains(settingsPath()), qPrintable(m_asked.first().Text));
        QCOMPARE(GetConfiguration().DateTimeFormat, QStringLiteral("hh:nn"));
        // The slider value 9 is in force as 900, even though the file could not be written.
        QCOMPARE(GetEditorModule().CompletionDelay(), 900);
        QCOMPARE(fileBytes(settingsPath()), settingsBefore);

        // Once the file can be written again, the next Apply saves without a word.
        m_asked.clear();
        // Nothing is edited this time; Apply still writes the in-memory format "hh:nn" that the
        // failed Apply could not save.
        m_drive = [](TOptionsForm &f) {
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(show(omAll), int(QDialog::Accepted));
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(TIniFileEx(settingsPath()).ReadString(ConstName(cApplication), ConstName(cDateTimeFormat), QString()),
                 QStringLiteral("hh:nn"));
        // Restores only the in-memory format; the file keeps "hh:nn" until a later save.
        GetConfiguration().DateTimeFormat = formatBefore;
    }

    void cancelRevertsEverything_data()
    {
        // How the dialog is closed: the Cancel button, the Escape key, or close() as the window
        // system would.
        QTest::addColumn<QString>("closing");
        QTest::addColumn<bool>("keymapFile");
        QTest::newRow("cancel button") << QStringLiteral("button") << true;
        QTest::newRow("escape key") << QStringLiteral("escape") << true;
        QTest::newRow("closed by the window system") << QStringLiteral("close") << true;
        // Without a key map file the shortcuts go back to what they were when the dialog opened.
        QTest::newRow("no key map file") << QStringLiteral("button") << false;
    }

    void cancelRevertsEverything()
    {
        QFETCH(QString, closing);
        QFETCH(bool, keymapFile);
        if (!keymapFile)
            QVERIFY(QFile::remove(keymapPath()));
        GetConfiguration().SaveSettings();
        const QByteArray settingsBefore = fileBytes(settingsPath());
        const QByteArray keymapBefore = fileBytes(keymapPath());
        const QString formatBefore = GetConfiguration().DateTimeFormat;
        const QString browserBefore = GetConfiguration().WebBrowser(1);
        const int tagCaseBefore = GetConfiguration().TagCase;
        const QString program = makeProgram(QStringLiteral("firefox-like"));

        m_drive = [&](TOptionsForm &f) {
            // A QDialog rejects on close only while it is visible, so the form is shown before any
            // of the close paths is taken.
            f.show();
            page<TApplicationSettingsPage>(f, 8)->edDateTime->setText(QStringLiteral("hh"));
            // Flips the tag case between 0 and 1, e.g. 0 becomes 1, so the value always changes.
            page<TApplicationSettingsPage>(f, 8)->CmbxTagCase->setCurrentIndex(1 - tagCaseBefore);
            page<TBackupOptionsPage>(f, 2)->cbAutoSave->setChecked(true);
            page<TCodeInsightPage>(f, 3)->Switches[cioCodeInsightEnabled]->setChecked(false);
            auto *types = page<TAssociationsPage>(f, 0);
            types->RegExtEdit->setText(QStringLiteral("php"));
            types->btnAdd->click();
            page<TWebBrowsersPage>(f, 13)->Edits[1]->setText(program);

            auto *keys = page<TKeyMappingsPage>(f, 11);
            keys->SelectCategory(QStringLiteral("File"));
            keys->SelectCommand(QStringLiteral("acSaveAll"));
            keys->NewHotKey->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_F12));
            keys->btnAssign->click();
            keys->SelectCommand(QStringLiteral("acCloseAll"));
            keys->btnClear->click();
            // The commands change at once.
            if (action("acSaveAll")->shortcut() != QKeySequence(Qt::CTRL | Qt::Key_F12) ||
                !action("acCloseAll")->shortcut().isEmpty())
                return -1;

            if (closing == QLatin1String("button"))
                f.btnCancel->click();
            else if (closing == QLatin1String("escape"))
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                f.close();
            // Returning -1 above, when the shortcuts did not change at once, makes the Rejected
            // comparison below fail.
            return f.result();
        };
        QCOMPARE(show(omAll), int(QDialog::Rejected));

        // Every kind of cancel must leave both files byte for byte, and the shortcuts, settings
        // and browser slot in memory, as they were when the dialog opened.
        QCOMPARE(fileBytes(settingsPath()), settingsBefore);
        QCOMPARE(fileBytes(keymapPath()), keymapBefore);
        QCOMPARE(action("acSaveAll")->shortcut(), cSaveAllKeys);
        QCOMPARE(action("acCloseAll")->shortcut(), cCloseAllKeys);
        QCOMPARE(GetConfiguration().DateTimeFormat, formatBefore);
        QCOMPARE(GetConfiguration().TagCase, tagCaseBefore);
        QCOMPARE(GetConfiguration().WebBrowser(1), browserBefore);
        QVERIFY(GetConfiguration().HasCodeInsightOption(cioCodeInsightEnabled));
    }

    // A dialog that ends without Apply or Cancel (the runner returns) reverts as well.
    void unappliedDialogReverts()
    {
        // Returns Rejected without touching any button, so only ShowOptions itself can restore the
        // cleared shortcut.
        m_drive = [](TOptionsForm &f) {
            auto *keys = page<TKeyMappingsPage>(f, 11);
            keys->SelectCategory(QStringLiteral("File"));
            keys->SelectCommand(QStringLiteral("acSaveAll"));
            keys->btnClear->click();
            return int(QDialog::Rejected);
        };
        show(omAll);
        QCOMPARE(action("acSaveAll")->shortcut(), cSaveAllKeys);
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes moves the shortcut") << true;
        QTest::newRow("no changes nothing") << false;
    }

    void overwriteQuestion()
    {
        QFETCH(bool, yes);
        // The answer given to the overwrite question that the Assign click raises.
        m_reply = yes ? TMessageAnswer::Yes : TMessageAnswer::No;
        QKeySequence saveAllDuring, closeAllDuring;
        QString closeAllRow, saveAllRow, oldKeyText;
        m_drive = [&](TOptionsForm &f) {
            auto *keys = page<TKeyMappingsPage>(f, 11);
            keys->SelectCategory(QStringLiteral("File"));
            keys->SelectCommand(QStringLiteral("acCloseAll"));
            // Gives Close All the keys Save All already has, which raises the overwrite question.
            keys->NewHotKey->setKeySequence(cSaveAllKeys);
            keys->btnAssign->click();
            saveAllDuring = action("acSaveAll")->shortcut();
            closeAllDuring = action("acCloseAll")->shortcut();
            // Reads the shortcut column of the one row with that caption; anything other than one
            // match gives "<no row>".
            const auto row = [keys](const QString &caption) {
                const auto items = keys->ShortCutList->findItems(caption, Qt::MatchExactly, 0);
                return items.size() == 1 ? items.first()->text(1) : QStringLiteral("<no row>");
            };
            saveAllRow = row(QStringLiteral("Save All"));
            closeAllRow = row(QStringLiteral("Close All"));
            oldKeyText = keys->OldHotKey->text();
            f.btnCancel->click();
            return f.result();
        };
        show(omAll);

        // Exactly one question, worded with Save All's current keys.
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].Kind, TMessageKind::Question);
        QCOMPARE(m_asked[0].Title, QStringLiteral("Confirmation"));
        QCOMPARE(m_asked[0].Text, QStringLiteral("Selected shortcut [Ctrl+Shift+F9] is assigned to \"Save All\". "
                                                 "Would you like to overwrite it ?"));
        if (yes) {
            // Yes moves the keys from Save All to Close All at once, in both the actions and the
            // list.
            QCOMPARE(closeAllDuring, cSaveAllKeys);
            QVERIFY(saveAllDuring.isEmpty());
            QCOMPARE(closeAllRow, QStringLiteral("Ctrl+Shift+F9"));
            QCOMPARE(saveAllRow, QString());
            QCOMPARE(oldKeyText, QStringLiteral("Ctrl+Shift+F9"));
        } else {
            // No leaves both actions and both rows as they were.
            QCOMPARE(closeAllDuring, cCloseAllKeys);
            QCOMPARE(saveAllDuring, cSaveAllKeys);
            QCOMPARE(closeAllRow, QStringLiteral("Ctrl+Shift+F10"));
            QCOMPARE(saveAllRow, QStringLiteral("Ctrl+Shift+F9"));
        }
        // Cancelled: both as the key map file has them.
        QCOMPARE(action("acSaveAll")->shortcut(), cSaveAllKeys);
        QCOMPARE(action("acCloseAll")->shortcut(), cCloseAllKeys);
    }

    void commandListShowsCaptionsAndShortcuts()
    {
        TOptionsForm form(omAll, m_main.get());
        auto *keys = page<TKeyMappingsPage>(form, 11);
        QVERIFY(keys);
        QStringList categories;
        for (int i = 0; i < keys->CategoryList->count(); ++i)
            categories << keys->CategoryList->item(i)->text();
        // "File" must come first and be listed only once.
        QCOMPARE(categories.first(), QStringLiteral("File"));
        QCOMPARE(categories.count(QStringLiteral("File")), 1);
        QVERIFY(categories.contains(QStringLiteral("Tools")));

        QVERIFY(keys->SelectCategory(QStringLiteral("Tools")));
        const auto rows = keys->ShortCutList->findItems(QStringLiteral("Application Options..."), Qt::MatchExactly, 0);
        QCOMPARE(rows.size(), 1); // "&Application Options..." without its marker
        QVERIFY(keys->SelectCategory(QStringLiteral("File")));
        // Selecting Save All fills its row and the current key field, and leaves the new key field
        // empty.
        QVERIFY(keys->SelectCommand(QStringLiteral("acSaveAll")));
        const QTreeWidgetItem *row = keys->ShortCutList->currentItem();
        QCOMPARE(row->text(0), QStringLiteral("Save All"));
        QCOMPARE(row->text(1), QStringLiteral("Ctrl+Shift+F9"));
        QVERIFY(!row->icon(0).isNull());
        QCOMPARE(keys->OldHotKey->text(), QStringLiteral("Ctrl+Shift+F9"));
        QVERIFY(keys->NewHotKey->keySequence().isEmpty());
    }

    void extensionsTyped_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("added twice, listed once") << QStringList{"pl", "pl"} << QStringList{".pl"};
        QTest::newRow("only letters and digits") << QStringList{"p.l-1 x/"} << QStringList{".pl1x"};
        QTest::newRow("lower case") << QStringList{"HTM", "htm"} << QStringList{".htm"};
        QTest::newRow("nothing typed adds nothing") << QStringList{""} << QStringList{};
        QTest::newRow("at most 32 characters") << QStringList{QString(40, QLatin1Char('a'))}
                                                << QStringList{QLatin1Char('.') + QString(32, QLatin1Char('a'))};
        QTest::newRow("listed sorted") << QStringList{"pm", "cgi"} << QStringList{".cgi", ".pm"};
    }

    void extensionsTyped()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, listed);
        // Empties the registered types, so each row starts from an empty list.
        GetConfiguration().RegisterFileTypes({});
        TOptionsForm form(omAll, m_main.get());
        auto *types = page<TAssociationsPage>(form, 0);
        QVERIFY(types);
        for (const QString &text : typed) {
            // Typed keystroke by keystroke, so the edit's input filtering applies; e.g. "p.l-1 x/"
            // keeps only "pl1x".
            QTest::keyClicks(types->RegExtEdit, text);
            types->btnAdd->click();
            // Each Add clears the edit, including when it adds nothing.
            QCOMPARE(types->RegExtEdit->text(), QString());
        }
        QCOMPARE(types->Extensions(), listed);
        // Expected after any Add click, the empty one included.
        QVERIFY(types->IsModified());
    }

    void dateTimeSample_data()
    {
        QTest::addColumn<QString>("pattern");
        // In the dialog's pattern "mm" stands for the month and "nn" for minutes; this column
        // gives QDate's "MM" for the same date part.
        QTest::addColumn<QString>("dateFormat"); // QDate's form of the same date part
        QTest::newRow("iso date") << QStringLiteral("yyyy-mm-dd") << QStringLiteral("yyyy-MM-dd");
        QTest::newRow("default pattern") << QStringLiteral("dd/mm/yyyy [hh:nn:ss]") << QStringLiteral("dd/MM/yyyy");
    }

    void dateTimeSample()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, dateFormat);
        TOptionsForm form(omAll, m_main.get());
        auto *app = page<TApplicationSettingsPage>(form, 8);
        QVERIFY(app);
        app->edDateTime->clear();
        // Reads the date before and after typing, so a change of day during the test matches
        // either date.
        const QDate before = QDate::currentDate();
        QTest::keyClicks(app->edDateTime, pattern);
        const QString sample = app->edSampleDateTime->text();
        const QDate after = QDate::currentDate();
        QVERIFY2(sample.startsWith(before.toString(dateFormat)) || sample.startsWith(after.toString(dateFormat)),
                 qPrintable(sample));
        if (pattern.contains(QLatin1String("hh")))
            QVERIFY2(QRegularExpression(QStringLiteral(" \\[\\d\\d:\\d\\d:\\d\\d\\]$")).match(sample).hasMatch(),
                     qPrintable(sample));
        else
            QCOMPARE(sample.size(), 10);
    }

    void browserPathTaken_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("taken");
        // "taken" means Apply stores the entered path; "marked" means the page flags the field as
        // invalid.
        QTest::addColumn<bool>("marked");
        QTest::newRow("existing program") << QStringLiteral("chrome-new") << true << false;
        QTest::newRow("missing file") << QStringLiteral("no-such-browser") << false << true;
        QTest::newRow("a folder") << QStringLiteral(".") << false << true;
    }

    void browserPathTaken()
    {
        QFETCH(QString, entered);
        QFETCH(bool, taken);
        QFETCH(bool, marked);
        const QString old = makeProgram(QStringLiteral("chrome-old"));
        // Slot 2 starts with an existing program, so a rejected entry can be seen to leave it in
        // place.
        GetConfiguration().SetWebBrowser(2, old);
        QCOMPARE(GetConfiguration().WebBrowser(2), old);
        // Only the "chrome-new" row creates a program; the other rows point at a missing file or
        // at the temporary folder itself.
        const QString path = entered == QLatin1String("chrome-new") ? makeProgram(entered) : m_dir.filePath(entered);

        // Starts as the opposite of the expected mark, so the check fails if the driver never
        // runs.
        bool markedShown = !marked;
        m_drive = [&](TOptionsForm &f) {
            QLineEdit *edit = page<TWebBrowsersPage>(f, 13)->Edits[2];
            // Returns -1 unless the page shows the stored program, which fails the Accepted
            // comparison.
            if (edit->text() != old)
                return -1;
            edit->setText(path);
            markedShown = TWebBrowsersPage::IsMarkedInvalid(edit);
            f.btnApply->click();
            return f.result();
        };
        QCOMPARE(show(omBrowsers), int(QDialog::Accepted));
        QCOMPARE(markedShown, marked);
        const QString expected = taken ? path : old;
        QCOMPARE(GetConfiguration().WebBrowser(2), expected);
        // A new TConfiguration reads the file, so the stored value must match the one in memory.
        QCOMPARE(TConfiguration().WebBrowser(2), expected);
    }
};

// Creates the Qt application and runs the private slots in their declared order, each row of a
// data function as its own run.
QTEST_MAIN(tst_optionsDialog)
#include "tst_optionsDialog.moc"
