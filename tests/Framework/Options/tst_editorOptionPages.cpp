/*
 * Drives the editor pages of the options dialog through their named controls, then checks three
 * places: the settings files in the user folder, the live editor configuration and modules, and
 * the editors of documents opened in a real main window. Pages are made into a host widget and
 * kept in an array indexed by page number, where a null entry means the page was not made. The
 * usual order is `LoadPage`, then changes to the controls, then `StorePage` and, for editor
 * options, `applyToOpenEditors`. The prompter answers colour, font and message requests from
 * fields the tests set beforehand. `cleanup` destroys the pages before the window, ends the
 * services and deletes the settings files, so every test starts from the defaults.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Documents/tvEditorForm.h"
#include "Editing/tvEditorModule.h"
#include "Editing/tvEditorSettingsApply.h"
#include "Editing/tvHighlighters.h"
#include "Options/tvOptionColorButton.h"
#include "Options/tvEditorOptionPages.h"
#include "Options/tvEditorOptionsPage.h"
#include "Options/tvAutoCorrectPage.h"
#include "Options/tvKeyBindingsPage.h"
#include "Options/tvPrintOptionsPage.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "editor/tvEditorConfiguration.h"
#include "editor/tvKeystrokes.h"
#include "export/THeaderFooter.h"
#include "ini/TIniFileEx.h"
#include "settings/TShortcutCodes.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QScopeGuard>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <optional>

// Registering the type lets lists of header and footer items be used as data columns.
Q_DECLARE_METATYPE(THeaderFooterItem)

// The editor pages of the options dialog, made as the dialog makes them and driven through their
// controls, against a real main window with open documents and the real settings files.
class tst_editorOptionPages : public QObject
{
    Q_OBJECT

private:
    // Documents are written into this folder, which is removed with the test object.
    QTemporaryDir m_dir;
    // The main window is recreated in every `init`, and the pages are handed a pointer to it.
    std::unique_ptr<TCustomMainForm> m_form;
    // The pages are children of this widget, so replacing or resetting it deletes them.
    std::unique_ptr<QWidget> m_host;
    // Indexed by page number up to `cOptionsPageCount`; a null entry is a page that was not made.
    TOptionsPages m_pages{};
    // Each message the prompter receives is recorded as "title: text" and answered with Ok.
    QStringList m_warnings;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // The colour dialog's answer; when empty, the dialog counts as cancelled.
    std::optional<QColor> m_nextColor;
    // The font dialog's answer; when empty, the dialog counts as cancelled.
    std::optional<QFont> m_nextFont;

    // The `wanted` predicate selects page numbers; left empty, every page the context allows is
    // made. Without the main window, only the pages that need no window are made.
    void makePages(bool withMainForm = true, std::function<bool(int)> wanted = {})
    {
        // The pointers are cleared before the old host is replaced, because replacing it deletes
        // the pages they point to.
        m_pages.fill(nullptr);
        m_host = std::make_unique<QWidget>();
        CreateEditorOptionPages(m_pages, {withMainForm ? m_form.get() : nullptr, m_host.get(), std::move(wanted)});
    }

    template <typename T> T *control(int page, const QString &name)
    {
        // A missing page gives null instead of a crash; the warning names the control, and callers
        // check the pointer.
        T *widget = m_pages[page] ? m_pages[page]->findChild<T *>(name) : nullptr;
        if (!widget)
            qWarning("no control %s on page %d", qPrintable(name), page);
        return widget;
    }

    TEditorForm *openDocument(const QString &name, const QByteArray &text)
    {
        // The file is written first, so the window opens real content from disk.
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, text))
            return nullptr;
        return m_form->OpenDocument(path, false, 0);
    }

    // What the dialog does on Apply after storing its pages.
    void applyToOpenEditors()
    {
        for (TEditorForm *document : m_form->Documents())
            ApplyToEditor(m_form->EditorConfiguration(), document->Editor);
        // Saving fails the test if the editor settings cannot be written.
        QVERIFY(m_form->EditorConfiguration().SaveEditorSettings());
    }

    static QString stored(const QString &section, const QString &key)
    {
        // The file is read fresh on each call, so the check sees what was actually written and not
        // the cached configuration.
        const TIniFileEx ini(UserFolder() + QStringLiteral("settings.dat"));
        // Absent keys come back as "<missing>", which tests compare against to prove that nothing
        // was written.
        return ini.ReadString(section, key, QStringLiteral("<missing>"));
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        QVERIFY(m_dir.isValid());
        // Warnings are collected rather than shown; the key-binding test counts them.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &title, bool) {
            m_warnings << title + QStringLiteral(": ") + text;
            return TMessageAnswer::Ok;
        };
        // Colour and font requests return whatever the test set last, so a click on a colour or
        // font button completes synchronously.
        m_prompter.OnColor = [this](const QColor &) { return m_nextColor; };
        m_prompter.OnFont = [this](const QFont &, const QString &) { return m_nextFont; };
    }

    void init()
    {
        // The services are obtained before the window is built so that the window receives them.
        TestServices::Get();
        m_warnings.clear();
        m_nextColor.reset();
        m_nextFont.reset();
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
    }

    void cleanup()
    {
        // Pages go first, since they may hold the window; the window goes before the services it
        // uses.
        m_host.reset();
        m_pages.fill(nullptr);
        m_form.reset();
        // Every test starts from the default settings and a fresh editor services module.
        TestServices::End();
        // Removing every store means keys, corrections and layout also start from the defaults.
        for (const char *name : {"settings.dat", "keymapping.dat", "keystrokes.dat", "autocorrect.dat", "docking.dat"})
            QFile::remove(UserFolder() + QLatin1String(name));
    }

    void pagesForTheContext_data()
    {
        QTest::addColumn<bool>("withMainForm");
        QTest::addColumn<QList<int>>("wanted"); // empty: every page
        QTest::addColumn<QList<int>>("expected");
        // With every page wanted and a window present, pages 1, 5, 6, 7, 9, 10 and 12 are made.
        QTest::newRow("all pages") << true << QList<int>{} << QList<int>{1, 5, 6, 7, 9, 10, 12};
        QTest::newRow("page setup mode") << true << QList<int>{9, 10} << QList<int>{9, 10};
        // Wanting only 13 makes no page, because this function does not make 13.
        QTest::newRow("browser mode") << true << QList<int>{13} << QList<int>{};
        // Without a window, the editor options (5), colours (6) and key bindings (7) are left out.
        QTest::newRow("no main window") << false << QList<int>{} << QList<int>{1, 9, 10, 12};
    }
    void pagesForTheContext()
    {
        QFETCH(bool, withMainForm);
        QFETCH(QList<int>, wanted);
        QFETCH(QList<int>, expected);
        // An empty list becomes an empty predicate, which means every page.
        makePages(withMainForm, wanted.isEmpty() ? std::function<bool(int)>() : [wanted](int i) {
            return wanted.contains(i);
        });
        QList<int> made;
        for (int i = 0; i < cOptionsPageCount; ++i) {
            if (m_pages[i]) {
                made << i;
                // Each page that is made must be parented to the host, which is what makes
                // `cleanup` delete it.
                QCOMPARE(m_pages[i]->parentWidget(), m_host.get());
            }
        }
        QCOMPARE(made, expected);
    }

    // A switch and a number go into the settings file and into an open editor.
    void editorOptionsStoredAndApplied()
    {
        TEditorForm *document = openDocument(QStringLiteral("a.pl"), "print 1;\n");
        QVERIFY(document);
        QVERIFY(document->Editor->autoIndent());
        makePages();
        // Loading fills the controls from the configuration; the default-value checks below depend
        // on this.
        m_pages[5]->LoadPage();
        auto *autoIndent = control<QCheckBox>(5, QStringLiteral("eoAutoIndent"));
        auto *specialChars = control<QCheckBox>(5, QStringLiteral("eoShowSpecialChars"));
        auto *tabWidth = control<QSpinBox>(5, QStringLiteral("eoTabWidth"));
        auto *rightEdge = control<QSpinBox>(5, QStringLiteral("eoRightEdge"));
        QVERIFY(autoIndent && specialChars && tabWidth && rightEdge);
        QVERIFY(autoIndent->isChecked());
        QVERIFY(!specialChars->isChecked());
        QCOMPARE(tabWidth->value(), 4);
        autoIndent->setChecked(false);
        specialChars->setChecked(true);
        tabWidth->setValue(7);
        rightEdge->setValue(100);
        QVERIFY(m_pages[5]->IsModified()); // the page is stored on every apply
        m_pages[5]->StorePage();
        // Storing writes only the configuration; the open editor changes only once the settings
        // are applied to it.
        applyToOpenEditors();

        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("eoAutoIndent")), QStringLiteral("0"));
        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("eoShowSpecialChars")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("eoTabWidth")), QStringLiteral("7"));
        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("eoRightEdge")), QStringLiteral("100"));
        QVERIFY(!document->Editor->autoIndent());
        // Checking "show special chars" is expected to make whitespace visible in the editor.
        QCOMPARE(document->Editor->whitespaceVisibility(), QsciScintilla::WsVisible);
        QCOMPARE(document->Editor->tabWidth(), 7);
        QCOMPARE(document->Editor->edgeColumn(), 100);
    }

    // The font is taken at once; Cancel takes it back, Apply keeps and writes it.
    void editorFontChosen_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::newRow("apply") << true;
        QTest::newRow("cancel") << false;
    }
    void editorFontChosen()
    {
        QFETCH(bool, apply);
        TEditorConfiguration &config = m_form->EditorConfiguration();
        const TFontInfo before = config.EditorFont();
        makePages();
        m_pages[5]->LoadPage();
        auto *button = control<QPushButton>(5, QStringLiteral("TextFont"));
        QVERIFY(button);
        // The button shows name and size, for example "Courier 10pt".
        QCOMPARE(button->text(), QStringLiteral("%1 %2pt").arg(before.Name).arg(before.Size));

        QFont chosen(QStringLiteral("Monospace Test"));
        chosen.setPointSize(before.Size + 3);
        // The prompter returns this font, so the click does not wait for a dialog.
        m_nextFont = chosen;
        button->click();
        // The configuration changes as soon as the font is chosen, before anything is stored.
        QCOMPARE(config.EditorFont().Name, QStringLiteral("Monospace Test"));
        QCOMPARE(button->text(), QStringLiteral("Monospace Test %1pt").arg(before.Size + 3));
        // The button is drawn in the chosen size.
        QCOMPARE(button->font().pointSize(), before.Size + 3);

        if (apply) {
            m_pages[5]->StorePage();
            applyToOpenEditors();
            QVERIFY(stored(QStringLiteral("Editor"), QStringLiteral("TFont")).startsWith(QStringLiteral("Monospace Test,")));
            m_pages[5]->RevertPage(); // a later cancel does not undo an applied font
            QCOMPARE(config.EditorFont().Name, QStringLiteral("Monospace Test"));
        } else {
            m_pages[5]->RevertPage();
            // Reverting without storing restores the exact font info held before.
            QCOMPARE(config.EditorFont(), before);
            // Nothing was saved, so the font key is absent from the file.
            QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("TFont")), QStringLiteral("<missing>"));
        }
    }

    // The font dialog opens on the font the editor draws with, so that choosing only a new size
    // keeps the family and the style (the family of the settings may not be installed; the
    // dialog lists the installed ones by their style names).
    void editorFontSizeOnlyKeepsStyle_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("regular") << false << false;
        QTest::newRow("bold") << true << false;
        QTest::newRow("italic") << false << true;
        QTest::newRow("bold italic") << true << true;
    }
    void editorFontSizeOnlyKeepsStyle()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        TEditorConfiguration &config = m_form->EditorConfiguration();
        TFontInfo start = config.EditorFont();
        start.Bold = bold;
        start.Italic = italic;
        config.SetEditorFont(start);
        // `QFontInfo` reports the family actually resolved, which may differ from the settings
        // name; the chosen name is expected to be this resolved family.
        const QFontInfo drawn(FontFromInfo(start));
        TEditorForm *document = openDocument(QStringLiteral("font.txt"), "plain text\n");
        QVERIFY(document);
        makePages();
        m_pages[5]->LoadPage();
        // The user changes only the size in the real dialog.
        const auto restore = qScopeGuard([this, previous = m_prompter.OnFont] { m_prompter.OnFont = previous; });
        // This stands in for the real dialog: it opens on the initial font, reads back what the
        // dialog selected, and changes only the size by 3 points.
        m_prompter.OnFont = [](const QFont &initial, const QString &) -> std::optional<QFont> {
            QFontDialog dialog;
            dialog.setOption(QFontDialog::MonospacedFonts);
            dialog.setCurrentFont(initial);
            QFont chosen = dialog.currentFont();
            chosen.setPointSize(initial.pointSize() + 3);
            return chosen;
        };
        // The dialog is expected to open on the drawn font, so family, bold and italic survive the
        // round trip.
        control<QPushButton>(5, QStringLiteral("TextFont"))->click();
        const TFontInfo chosen = config.EditorFont();
        QCOMPARE(chosen.Name, drawn.family());
        QCOMPARE(chosen.Size, start.Size + 3);
        QCOMPARE(chosen.Bold, bold);
        QCOMPARE(chosen.Italic, italic);
        m_pages[5]->StorePage();
        applyToOpenEditors();
        const QFontInfo used(document->Editor->font());
        QCOMPARE(used.family(), drawn.family());
        // Starting from 10 pt, for example, the editor must draw at 13 pt after applying.
        QCOMPARE(used.pointSize(), start.Size + 3);
        QCOMPARE(used.italic(), italic);
        QCOMPARE(used.bold(), bold);
    }

    void activeLineColour_data()
    {
        QTest::addColumn<bool>("startColoured");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("expectedStored");
        QTest::addColumn<bool>("caretLineVisible");
        // Unchecking stores "clNone", and the caret line is no longer highlighted.
        QTest::newRow("unchecked stores clNone") << true << false << QStringLiteral("clNone") << false;
        QTest::newRow("checked keeps the colour") << true << true << QStringLiteral("clRed") << true;
        // Checking with no colour set falls back to "clInfoBk".
        QTest::newRow("checked from none") << false << true << QStringLiteral("clInfoBk") << true;
    }
    void activeLineColour()
    {
        QFETCH(bool, startColoured);
        QFETCH(bool, check);
        QFETCH(QString, expectedStored);
        QFETCH(bool, caretLineVisible);
        TEditorConfiguration &config = m_form->EditorConfiguration();
        // Red stands for a coloured start; `cNoColor` for none.
        config.SetColor(ecActiveLineBG, startColoured ? RGBColor(255, 0, 0) : cNoColor);
        TEditorForm *document = openDocument(QStringLiteral("b.txt"), "text\n");
        QVERIFY(document);
        // The editor highlights the caret line only while a colour is set.
        QCOMPARE(document->Editor->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) != 0, startColoured);

        makePages();
        m_pages[6]->LoadPage();
        auto *box = control<QCheckBox>(6, QStringLiteral("ActiveLine"));
        QVERIFY(box);
        QCOMPARE(box->isChecked(), startColoured);
        box->setChecked(check);
        m_pages[6]->StorePage();
        applyToOpenEditors();
        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("ecActiveLineBG")), expectedStored);
        QCOMPARE(document->Editor->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) != 0, caretLineVisible);
    }

    void colourButtonsStoreTheirColours()
    {
        makePages();
        m_pages[6]->LoadPage();
        auto *selection = control<TOptionColorButton>(6, QStringLiteral("ecSelectionBG"));
        auto *bookmark = control<TOptionColorButton>(6, QStringLiteral("ecBookmarkFG"));
        QVERIFY(selection && bookmark);
        // Before any change, the selection background is the system highlight colour.
        QCOMPARE(selection->Color(), SystemColor(scHighlight));
        // Red 0x12, green 0x34, blue 0x56 is expected to be stored as "$00563412", with blue in
        // the high byte and red in the low byte.
        m_nextColor = QColor(0x12, 0x34, 0x56);
        selection->click();
        m_nextColor.reset(); // a cancelled dialog keeps the colour
        // The empty answer cancels the dialog, so the bookmark keeps its stored "clWindow".
        bookmark->click();
        m_pages[6]->StorePage();
        applyToOpenEditors();
        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("ecSelectionBG")), QStringLiteral("$00563412"));
        QCOMPARE(stored(QStringLiteral("Editor"), QStringLiteral("ecBookmarkFG")), QStringLiteral("clWindow"));
    }

    // A shortcut another binding holds is refused with a warning; emptying two bindings in turn
    // never warns; storing writes "keystrokes.dat".
    void keyBindings()
    {
        makePages();
        auto *page = qobject_cast<TKeyBindingsPage *>(m_pages[7]);
        QVERIFY(page);
        page->LoadPage();
        QVERIFY(!page->IsModified());
        auto *list = control<QTreeWidget>(7, QStringLiteral("KeyList"));
        auto *hotKey = control<QKeySequenceEdit>(7, QStringLiteral("ShortCut"));
        auto *command = control<QLineEdit>(7, QStringLiteral("CommandEdit"));
        QVERIFY(list && hotKey && command);
        // The key field has a fixed size of 150 by 21.
        QCOMPARE(hotKey->size(), QSize(150, 21));
        // Each binding has one row in the list.
        QCOMPARE(list->topLevelItemCount(), page->Bindings().size());

        const QVector<TKeystroke> initial = page->Bindings();
        // A row is matched by both its command name and its key text, because one command can have
        // several bindings; null comes back when no row matches.
        auto rowOf = [&](const TKeystroke &k) -> QTreeWidgetItem * {
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem *item = list->topLevelItem(i);
                if (item->text(0) == TKeyBindingsPage::CommandName(k.Command)
                    && item->text(1) == TKeyBindingsPage::KeystrokeText(k))
                    return item;
            }
            return nullptr;
        };
        // Two bindings of different commands, each with a key.
        const TKeystroke first = initial.at(0);
        TKeystroke second;
        for (const TKeystroke &k : initial) {
            // The second binding must belong to another command and have a key, so assigning its
            // key to the first is a real conflict.
            if (k.Command != first.Command && k.Key) {
                second = k;
                break;
            }
        }
        // Both keys must be set; otherwise the conflict check below would test nothing.
        QVERIFY(first.Key && second.Key);

        list->setCurrentItem(rowOf(first));
        QCOMPARE(command->text(), TKeyBindingsPage::CommandName(first.Command));
        QVERIFY(!hotKey->keySequence().isEmpty());
        // The control holds one key chord.
        hotKey->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_L));
        // The control keeps only one chord, so Ctrl+K, Ctrl+L becomes Ctrl+L.
        QCOMPARE(hotKey->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_L));

        // Conflict: the second binding's key on the first one.
        hotKey->setKeySequence(QKeySequence(ShortcutToKeyCombination(TKeystroke::ToShortcut(second.Key, second.Shift))));
        page->AssignKeystroke();
        QCOMPARE(m_warnings.size(), 1);
        QCOMPARE(m_warnings.first(), QStringLiteral("Ambrix: The shortcut \"%1\" has already been assigned to the command \"%2\" !")
                                         .arg(TKeyBindingsPage::KeystrokeText(second),
                                              TKeyBindingsPage::CommandName(second.Command)));
        // A refused assignment leaves every binding, and the page's modified state, unchanged.
        QCOMPARE(page->Bindings(), initial);
        QVERIFY(!page->IsModified());

        // Emptying two bindings in turn.
        page->ClearKeystroke();
        list->setCurrentItem(rowOf(second));
        page->ClearKeystroke();
        // An empty key conflicts with nothing, so no further warning is added.
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY(page->IsModified());
        // Index 0 is the first binding, which was taken from `initial.at(0)`.
        QCOMPARE(page->Bindings().at(0).Key, uint16_t(0));
        QCOMPARE(list->currentItem()->text(1), QString());

        page->StorePage();
        QFile file(UserFolder() + QStringLiteral("keystrokes.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Decoding fails, and so does the test, if the file does not parse as keystrokes.
        const std::optional<QVector<TKeystroke>> written = TKeystrokeFile::Decode(file.readAll());
        QVERIFY(written);
        QCOMPARE(*written, page->Bindings());
        // Storing also hands the bindings to the live configuration.
        QCOMPARE(m_form->EditorConfiguration().Keystrokes(), std::optional<QVector<TKeystroke>>(page->Bindings()));

        // Resetting replaces both the bindings and the list rows with the defaults.
        page->ResetToDefaults();
        QCOMPARE(page->Bindings(), DefaultKeystrokes());
        QCOMPARE(list->topLevelItemCount(), DefaultKeystrokes().size());
    }

    // A key that no binding holds is taken at once and shown in the row.
    void keyBindingTakesAFreeKey()
    {
        makePages();
        auto *page = qobject_cast<TKeyBindingsPage *>(m_pages[7]);
        page->LoadPage();
        auto *list = control<QTreeWidget>(7, QStringLiteral("KeyList"));
        auto *hotKey = control<QKeySequenceEdit>(7, QStringLiteral("ShortCut"));
        QTreeWidgetItem *item = list->topLevelItem(0);
        list->setCurrentItem(item);
        // A chord that no default binding uses, so the assignment is taken without a warning.
        hotKey->setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F11));
        page->AssignKeystroke();
        QVERIFY(m_warnings.isEmpty());
        QVERIFY(page->IsModified());
        // The row shows the key in the platform's native notation.
        QCOMPARE(item->text(1), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F11)
                                                     .toString(QKeySequence::NativeText));
    }

    void highlighterColourCancelled_data()
    {
        QTest::addColumn<QString>("storedValue"); // Perl "Comment" in the settings file; empty: none
        QTest::newRow("stored colour") << QStringLiteral("00FFFFFF000000FF0000");
        QTest::newRow("built-in colour") << QString();
    }
    void highlighterColourCancelled()
    {
        QFETCH(QString, storedValue);
        if (!storedValue.isEmpty()) {
            // The value is written under the Perl section and then reloaded into the module, so
            // documents opened afterwards use it.
            GetConfiguration().SettingsFile().WriteString(QStringLiteral("Perl"), QStringLiteral("Comment"), storedValue);
            GetEditorModule().LoadHighlighterSettings();
        }
        TEditorForm *document = openDocument(QStringLiteral("c.pl"), "# note\nprint 1;\n");
        QVERIFY(document);
        QsciLexer *lexer = document->Editor->lexer();
        QVERIFY(lexer);
        const QColor before = lexer->color(QsciLexerPerl::Comment);
        // The built-in comment colour is green (0, 0x80, 0); the stored value is expected to give
        // red.
        QCOMPARE(before, storedValue.isEmpty() ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0));

        makePages();
        m_pages[12]->LoadPage();
        auto *schemes = control<QComboBox>(12, QStringLiteral("SchemeBox"));
        auto *elements = control<QListWidget>(12, QStringLiteral("ElementList"));
        auto *foreground = control<TOptionColorButton>(12, QStringLiteral("ForegroundColor"));
        auto *bold = control<QCheckBox>(12, QStringLiteral("Bold"));
        QVERIFY(schemes && elements && foreground && bold);
        // Changing the scheme refills the element list and selects row 0, "Comment".
        schemes->setCurrentText(QStringLiteral("Perl"));
        QCOMPARE(elements->item(0)->text(), QStringLiteral("Comment"));
        QCOMPARE(elements->currentRow(), 0);
        // The colour button shows the same colour as the lexer: green by default, red from the
        // file.
        QCOMPARE(foreground->Color(), storedValue.isEmpty() ? ColorFromName(QStringLiteral("clGreen")).value()
                                                            : RGBColor(255, 0, 0));
        QVERIFY(!m_pages[12]->IsModified());

        m_nextColor = QColor(0x80, 0, 0x80);
        // The chosen colour and the bold switch reach the open document's lexer at once, before
        // anything is stored.
        foreground->click();
        bold->setChecked(true);
        QVERIFY(m_pages[12]->IsModified());
        QCOMPARE(lexer->color(QsciLexerPerl::Comment), QColor(0x80, 0, 0x80));
        QVERIFY(lexer->font(QsciLexerPerl::Comment).bold());

        // Reverting puts back the lexer's colour and weight and leaves the settings file as it
        // was.
        m_pages[12]->RevertPage();
        QCOMPARE(lexer->color(QsciLexerPerl::Comment), before);
        QVERIFY(!lexer->font(QsciLexerPerl::Comment).bold());
        QCOMPARE(stored(QStringLiteral("Perl"), QStringLiteral("Comment")),
                 storedValue.isEmpty() ? QStringLiteral("<missing>") : storedValue);
    }

    // Storing writes each highlighter's masks and attributes and the page markers; the preview
    // selects the element under the caret.
    void highlighterSettingsStored()
    {
        makePages();
        m_pages[12]->LoadPage();
        auto *schemes = control<QComboBox>(12, QStringLiteral("SchemeBox"));
        auto *elements = control<QListWidget>(12, QStringLiteral("ElementList"));
        auto *masks = control<QLineEdit>(12, QStringLiteral("ExtensionEdit"));
        auto *background = control<TOptionColorButton>(12, QStringLiteral("BackgroundColor"));
        auto *preview = control<QsciScintilla>(12, QStringLiteral("Editor"));
        QVERIFY(schemes && elements && masks && background && preview);

        // Item 0: the page highlighter with its scheme markers and an empty preview.
        QCOMPARE(schemes->currentText(), QStringLiteral("PHP+HTML+XML+CSS+JS"));
        // The page highlighter lists five elements, with its scheme markers among them.
        QCOMPARE(elements->count(), 5);
        QCOMPARE(elements->item(1)->text(), QStringLiteral("PHP Marker"));
        QVERIFY(preview->text().isEmpty());
        QVERIFY(!preview->lexer());
        // That highlighter's masks cannot be edited.
        QVERIFY(masks->isReadOnly());
        elements->setCurrentRow(1);
        m_nextColor = QColor(0x10, 0x20, 0x30);
        background->click();
        // The marker's new background reaches the module before anything is stored.
        QCOMPARE(GetEditorModule().SchemeMarker(1).Background, RGBColor(0x10, 0x20, 0x30));

        schemes->setCurrentText(QStringLiteral("Perl"));
        QVERIFY(!masks->isReadOnly());
        // Choosing Perl makes the masks editable and fills the preview with sample code.
        QCOMPARE(masks->text(), QString::fromLatin1(cDefaultPerlMasks));
        QVERIFY(preview->lexer());
        QVERIFY(preview->text().contains(QStringLiteral("# Prints a greeting")));
        // Blanks are refused.
        masks->clear();
        // The blank typed after the semicolon is dropped, so "*.pl; *.cgi" becomes "*.pl;*.cgi".
        QTest::keyClicks(masks, QStringLiteral("*.pl; *.cgi"));
        QCOMPARE(masks->text(), QStringLiteral("*.pl;*.cgi"));
        // The module uses the new masks at once: "x.cgi" now opens with the Perl highlighter.
        QCOMPARE(GetEditorModule().FindHighlighter(QStringLiteral("x.cgi")), THighlighterKind::Perl);

        // A click on the comment in the preview selects "Comment".
        elements->setCurrentRow(2);
        m_pages[12]->resize(700, 600);
        m_host->resize(700, 600);
        // The host is shown so that the preview has a real layout and screen coordinates.
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // The whole text is styled so that the position clicked has its style.
        preview->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        const long position = preview->positionFromLineIndex(1, 3);
        const QPoint point(int(preview->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position)),
                           int(preview->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position)) + 2);
        QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(elements->currentItem()->text(), QStringLiteral("Comment"));

        m_pages[12]->StorePage();
        QCOMPARE(stored(QStringLiteral("Perl"), QStringLiteral("Filter")), QStringLiteral("*.pl;*.cgi"));
        // The marker is stored in the same encoding the module produces.
        QCOMPARE(stored(QStringLiteral("PHP_HTML_XML_CSS_JS"), QStringLiteral("PHP Marker")),
                 EncodeHighlighterAttribute(GetEditorModule().SchemeMarker(1)));
        QCOMPARE(stored(QStringLiteral("Perl"), QStringLiteral("Comment")),
                 EncodeHighlighterAttribute(GetEditorModule().AttributeValue(THighlighterKind::Perl,
                                                                             QStringLiteral("Comment"))));
        // Attributes that keep the highlighter's own style are not written.
        QCOMPARE(stored(QStringLiteral("Perl"), QStringLiteral("Identifier")), QStringLiteral("<missing>"));
        // The page highlighter's masks are fixed, so no filter is written for it.
        QCOMPARE(stored(QStringLiteral("PHP_HTML_XML_CSS_JS"), QStringLiteral("Filter")), QStringLiteral("<missing>"));
        // Stored, then reloaded: the values stay.
        GetEditorModule().LoadHighlighterSettings();
        // Reloading from the file gives back the stored marker and masks.
        QCOMPARE(GetEditorModule().SchemeMarker(1).Background, RGBColor(0x10, 0x20, 0x30));
        QCOMPARE(GetEditorModule().Highlighters().Masks(THighlighterKind::Perl), QStringLiteral("*.pl;*.cgi"));
    }

    void headerAndFooterItems_data()
    {
        QTest::addColumn<QStringList>("texts"); // left, centre, right
        QTest::addColumn<QList<THeaderFooterItem>>("expected");
        // Only non-empty texts become items; with only the centre filled, there is one centre
        // item.
        QTest::newRow("centre only") << QStringList{QString(), QStringLiteral("Page $PAGENUM$"), QString()}
                                     << QList<THeaderFooterItem>{{QStringLiteral("Page $PAGENUM$"),
                                                                  THeaderFooterItem::Center}};
        QTest::newRow("left and right") << QStringList{QStringLiteral("$TITLE$"), QString(), QStringLiteral("a;b")}
                                        << QList<THeaderFooterItem>{{QStringLiteral("$TITLE$"), THeaderFooterItem::Left},
                                                                    {QStringLiteral("a;b"), THeaderFooterItem::Right}};
        QTest::newRow("none") << QStringList{QString(), QString(), QString()} << QList<THeaderFooterItem>{};
    }
    void headerAndFooterItems()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<THeaderFooterItem>, expected);
        TPrintSettings start;
        start.HeaderString = THeaderFooter::Store({{QStringLiteral("old left"), THeaderFooterItem::Left},
                                                   {QStringLiteral("old right"), THeaderFooterItem::Right}});
        start.FooterString = THeaderFooter::Store({{QStringLiteral("$DATE$"), THeaderFooterItem::Right}});
        GetConfiguration().SavePrintSettings(start);

        // Only the print options page (9) and the headers and footers page (10) are made, as in
        // the page setup dialog.
        makePages(true, [](int i) { return i == 9 || i == 10; });
        m_pages[9]->LoadPage();
        m_pages[10]->LoadPage();
        const QStringList names{QStringLiteral("HeaderLeft"), QStringLiteral("HeaderCenter"), QStringLiteral("HeaderRight")};
        QCOMPARE(control<QLineEdit>(10, names[0])->text(), QStringLiteral("old left"));
        QCOMPARE(control<QLineEdit>(10, QStringLiteral("FooterRight"))->text(), QStringLiteral("$DATE$"));
        for (int a = 0; a < 3; ++a)
            control<QLineEdit>(10, names[a])->setText(texts[a]);
        control<QCheckBox>(10, QStringLiteral("HeaderBox"))->setChecked(true);
        control<QCheckBox>(10, QStringLiteral("HeaderLine"))->setChecked(false);

        // Storing page 10 on its own writes nothing, so the saved settings still equal the start.
        m_pages[10]->StorePage(); // stored by the print options page
        TPrintSettings unchanged;
        GetConfiguration().LoadPrintSettings(unchanged);
        QCOMPARE(unchanged, start);

        // Storing page 9 writes the print settings, including the header texts and boxes set on
        // page 10.
        m_pages[9]->StorePage();
        TPrintSettings result;
        GetConfiguration().LoadPrintSettings(result);
        // The left and right texts come back as items in left-to-right order; an empty centre adds
        // nothing.
        QCOMPARE(THeaderFooter::Parse(result.HeaderString), expected);
        // The footer was not edited, so its stored string is unchanged.
        QCOMPARE(result.FooterString, start.FooterString);
        QVERIFY(result.HeaderBox);
        QVERIFY(!result.HeaderLine);
        QVERIFY(!result.HeaderShadow);
        QVERIFY(result.FooterLine);
    }

    // Only the macro button beside the edit that last had the focus works; its menu inserts at
    // the edit's cursor.
    void macroButtons()
    {
        makePages(true, [](int i) { return i == 9 || i == 10; });
        m_pages[10]->LoadPage();
        auto *headerLeft = control<QLineEdit>(10, QStringLiteral("HeaderLeft"));
        auto *footerRight = control<QLineEdit>(10, QStringLiteral("FooterRight"));
        auto *headerLeftMacro = control<QToolButton>(10, QStringLiteral("HeaderLeftMacro"));
        auto *footerRightMacro = control<QToolButton>(10, QStringLiteral("FooterRightMacro"));
        QVERIFY(headerLeft && footerRight && headerLeftMacro && footerRightMacro);
        // At first only the macro button of the header-left field is enabled.
        QVERIFY(headerLeftMacro->isEnabled());
        QVERIFY(!footerRightMacro->isEnabled());

        headerLeft->setText(QStringLiteral("Page  of"));
        // Position 5 lies between "Page " and " of", so inserting the page-number macro there
        // gives "Page $PAGENUM$ of".
        headerLeft->setCursorPosition(5);
        const QList<QAction *> actions = headerLeftMacro->menu()->actions();
        // The menu offers five macros, with "Page Number" at index 1.
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Page Number"));
        actions.at(1)->trigger();
        QCOMPARE(headerLeft->text(), QStringLiteral("Page $PAGENUM$ of"));

        m_host->show();
        // The window must be active before focus can move to the footer field.
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        footerRight->setFocus();
        // The buttons are switched from the focus event, so the check is retried until it arrives.
        QTRY_VERIFY(footerRightMacro->isEnabled());
        QVERIFY(!headerLeftMacro->isEnabled());
    }

    void marginUnits_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("shownTop"); // from 25 mm
        QTest::addColumn<double>("shownRight"); // from 15 mm
        // Index 2 is inches: 25 mm / 25.4 = 0.984, shown as 0.98, and 15 mm is shown as 0.59.
        QTest::newRow("mm to inch") << 2 << 0.98 << 0.59;
        // Index 1 is centimetres: 25 mm becomes 2.5 and 15 mm becomes 1.5.
        QTest::newRow("mm to cm") << 1 << 2.5 << 1.5;
    }
    void marginUnits()
    {
        QFETCH(int, unit);
        QFETCH(double, shownTop);
        QFETCH(double, shownRight);
        TPrintSettings start;
        start.MarginUnits = 0;
        start.MarginTop = 25.0;
        start.MarginRight = 15.0;
        GetConfiguration().SavePrintSettings(start);

        makePages(true, [](int i) { return i == 9; });
        m_pages[9]->LoadPage();
        auto *units = control<QComboBox>(9, QStringLiteral("cmbxUnits"));
        auto *top = control<QDoubleSpinBox>(9, QStringLiteral("Top"));
        auto *right = control<QDoubleSpinBox>(9, QStringLiteral("Right"));
        QVERIFY(units && top && right);
        QCOMPARE(units->currentText(), QStringLiteral("mm"));
        QCOMPARE(top->value(), 25.0);
        units->setCurrentIndex(unit);
        QCOMPARE(top->value(), shownTop);
        QCOMPARE(right->value(), shownRight);
        // Back and forth loses nothing to the rounding of the display.
        units->setCurrentIndex(0);
        // Going back gives exactly 25 mm, so the page converts from a value it keeps and not from
        // the rounded display.
        QCOMPARE(top->value(), 25.0);
        units->setCurrentIndex(unit);

        m_pages[9]->StorePage();
        TPrintSettings result;
        GetConfiguration().LoadPrintSettings(result);
        QCOMPARE(result.MarginUnits, unit);
        // Multiplying the stored value by the unit's millimetres gives 25 back within 0.001, so
        // the stored margin is in the new unit and not rounded.
        QVERIFY(qAbs(result.MarginTop * TPrintOptionsPage::MillimetresPerUnit(unit) - 25.0) < 1e-3);
        // No headers and footers page in this dialog: they stay as stored.
        QCOMPARE(result.HeaderString, start.HeaderString);
    }

    void autoCorrectAdd_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("selectedWord");
        // With case ignored, "Teh" matches the existing "teh": no row is added, and that row is
        // selected.
        QTest::newRow("case ignored: existing row") << true << QStringLiteral("Teh") << 2 << QStringLiteral("teh");
        // With exact case, "Teh" is a new word, so a third row is added and selected.
        QTest::newRow("exact case: new row") << false << QStringLiteral("Teh") << 3 << QStringLiteral("Teh");
        QTest::newRow("same word: existing row") << false << QStringLiteral("teh") << 2 << QStringLiteral("teh");
        // An empty word adds nothing and leaves no selection.
        QTest::newRow("empty word: nothing") << true << QString() << 2 << QString();
    }
    void autoCorrectAdd()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(QString, word);
        QFETCH(int, rows);
        QFETCH(QString, selectedWord);
        GetEditorModule().AutoCorrection().Items = {{QStringLiteral("teh"), QStringLiteral("the")},
                                                    {QStringLiteral("adn"), QStringLiteral("and")}};
        makePages(true, [](int i) { return i == 1; });
        m_pages[1]->LoadPage();
        auto *list = control<QTableWidget>(1, QStringLiteral("CorrectionsList"));
        auto *replace = control<QLineEdit>(1, QStringLiteral("ReplaceEdit"));
        auto *with = control<QLineEdit>(1, QStringLiteral("WithEdit"));
        auto *ignore = control<QCheckBox>(1, QStringLiteral("IgnoreCase"));
        QVERIFY(list && replace && with && ignore);
        // The rows are sorted by word, so "adn" comes before "teh".
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("adn")); // sorted by the word
        ignore->setChecked(ignoreCase);
        replace->setText(word);
        with->setText(QStringLiteral("The"));
        // Adding reads the word, its replacement and the case switch from the fields.
        qobject_cast<TAutoCorrectPage *>(m_pages[1])->AddCorrection();
        QCOMPARE(list->rowCount(), rows);
        const QList<QTableWidgetItem *> selected = list->selectedItems();
        QCOMPARE(selected.isEmpty() ? QString() : list->item(selected.first()->row(), 0)->text(), selectedWord);
    }

    // Replace and remove act on the selected row; storing writes the switches and the word list.
    void autoCorrectStored()
    {
        GetEditorModule().AutoCorrection().Items = {{QStringLiteral("teh"), QStringLiteral("the")},
                                                    {QStringLiteral("adn"), QStringLiteral("and")},
                                                    {QStringLiteral("wrod"), QStringLiteral("word")}};
        makePages(true, [](int i) { return i == 1; });
        auto *page = qobject_cast<TAutoCorrectPage *>(m_pages[1]);
        QVERIFY(page);
        page->LoadPage();
        auto *list = control<QTableWidget>(1, QStringLiteral("CorrectionsList"));
        auto *replace = control<QLineEdit>(1, QStringLiteral("ReplaceEdit"));
        auto *with = control<QLineEdit>(1, QStringLiteral("WithEdit"));
        // After sorting (adn, teh, wrod), row 2 is "wrod"; selecting it fills both fields.
        list->selectRow(2); // wrod
        QCOMPARE(replace->text(), QStringLiteral("wrod"));
        QCOMPARE(with->text(), QStringLiteral("word"));
        replace->setText(QStringLiteral("cafe"));
        with->setText(QStringLiteral("café"));
        page->ReplaceCorrection();
        // Replacing re-sorts the rows, so "cafe" moves to row 1, between "adn" and "teh".
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("cafe")); // sorted again
        // Row 2 is now "teh".
        list->selectRow(2); // teh
        page->RemoveCorrection();
        QCOMPARE(list->rowCount(), 2);
        // Removing a row empties both fields.
        QVERIFY(replace->text().isEmpty() && with->text().isEmpty());
        control<QCheckBox>(1, QStringLiteral("MouseDown"))->setChecked(true);
        control<QCheckBox>(1, QStringLiteral("MaintainCase"))->setChecked(false);

        page->StorePage();
        QFile file(UserFolder() + QStringLiteral("autocorrect.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is expected to be these two marker bytes followed by each UTF-16 code unit of
        // the text, two bytes each in memory order.
        QByteArray expected("\xFF\xFE");
        // Each pair is word, a tab, then the replacement, ending in CR LF, in sorted order.
        const QString text = QStringLiteral("adn\tand\r\ncafe\tcafé\r\n");
        expected.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QCOMPARE(file.readAll(), expected);
        QCOMPARE(stored(QStringLiteral("AutoCorrection"), QStringLiteral("MouseDown")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("AutoCorrection"), QStringLiteral("MaintainCase")), QStringLiteral("0"));
        TAutoCorrection &live = GetEditorModule().AutoCorrection();
        QVERIFY(live.MouseDown);
        // The live module is updated as well: "cafe" corrects to "café", and the removed "teh" no
        // longer corrects.
        QCOMPARE(live.Correct(QStringLiteral("cafe")), std::optional<QString>(QStringLiteral("café")));
        QCOMPARE(live.Correct(QStringLiteral("teh")), std::nullopt);
    }
};

QTEST_MAIN(tst_editorOptionPages)
#include "tst_editorOptionPages.moc"
