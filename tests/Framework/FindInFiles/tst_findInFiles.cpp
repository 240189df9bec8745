#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "FindInFiles/tvExFindForm.h"
#include "FindInFiles/tvSearchResultForm.h"
#include "FindInFiles/tvSearchResultList.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(TestEnv::writeFile(path, bytes));
}

// What the user types into the dialog before pressing a button.
struct TAnswer
{
    QString pattern;
    TFindWhere where = fwDirectories;
    QString directory;
    QString filter;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool recurse = false;
    bool cancel = false;
};

} // namespace

// Find in files through the main window: the dialog, the run on its worker thread, the list and
// the way back into a document.
class TestFindInFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::unique_ptr<TCustomMainForm> m_form;
    TAnswer m_answer;
    int m_dialogs = 0;
    QStringList m_messages;

    TSearchResultForm *results() const { return m_form->Part<TSearchResultForm>(); }

    // Runs "Find in Files..." with m_answer and waits for the run to end.
    bool search(TFileSearchSummary *summary = nullptr)
    {
        QSignalSpy finished(results(), &TSearchResultForm::SearchFinished);
        m_form->Action(QStringLiteral("acExFind"))->trigger();
        if (finished.isEmpty() && !finished.wait(10000))
            return false;
        if (summary)
            *summary = finished.first().first().value<TFileSearchSummary>();
        return true;
    }

    // "relative (count)" for file rows, "  line: text" for match rows, as the list shows them.
    QStringList rows() const
    {
        QStringList out;
        const TSearchResultList *list = results()->List();
        for (int row = 0; row < list->count(); ++row) {
            const TSearchResults &group = list->Groups().at(list->GroupOf(row));
            if (list->IsFileRow(row)) {
                const QString name = QFileInfo(group.FileName).isAbsolute()
                                         ? QDir(m_dir.path()).relativeFilePath(group.FileName)
                                         : group.FileName;
                out << QStringLiteral("%1 (%2)").arg(name).arg(group.Items.size());
            } else {
                out << QStringLiteral("  %1: %2").arg(group.Items.at(list->MatchOf(row)).LineNo).arg(list->item(row)->text());
            }
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        QVERIFY(m_dir.isValid());
        writeFile(m_dir.filePath(QStringLiteral("a.pl")), "my $Needle = 1;\n\tprint needle;\n");
        writeFile(m_dir.filePath(QStringLiteral("b.php")), "<?php echo 'needle'; ?>\n");
        writeFile(m_dir.filePath(QStringLiteral("c.txt")), "needles and pins\n");
        writeFile(m_dir.filePath(QStringLiteral("sub/d.pl")), "no match\n  NEEDLE here\n");
        // Longer than a chunk and without a line feed: not text.
        writeFile(m_dir.filePath(QStringLiteral("z.pl")), QByteArray(40000, '\x02'));
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_messages << text;
            return TMessageAnswer::Ok;
        };
        m_prompter.OnDialogOf<TExFindForm>([this](TExFindForm &dialog) {
            ++m_dialogs;
            const TAnswer &a = m_answer;
            dialog.Pattern()->setEditText(a.pattern);
            dialog.WhereButton(a.where)->click();
            dialog.Path()->setText(a.directory);
            dialog.Extensions()->setText(a.filter);
            dialog.CaseSensitive()->setChecked(a.caseSensitive);
            dialog.WholeWords()->setChecked(a.wholeWords);
            dialog.SubDirs()->setChecked(a.recurse);
            (a.cancel ? dialog.CloseButton() : dialog.FindButton())->click();
            return dialog.result();
        });
    }

    void init()
    {
        TestServices::Get();
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
        QVERIFY(results());
        m_answer = TAnswer();
        m_answer.directory = m_dir.path();
        m_dialogs = 0;
        m_messages.clear();
    }

    void cleanup()
    {
        m_form.reset();
        TestServices::End();
        for (const char *name : {"settings.dat", "docking.dat"})
            QFile::remove(UserFolder() + QLatin1String(name));
    }

    // Fresh dialog: defaults, the word at the caret, the box rules; closing stores the history and
    // the boxes whichever button closed it.
    void dialogDefaultsAndSettings()
    {
        TConfiguration &config = GetConfiguration();
        {
            TExFindForm dialog(config, QStringLiteral("needle"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Find in Files"));
            QCOMPARE(dialog.Pattern()->currentText(), QStringLiteral("needle"));
            QVERIFY(dialog.WhereButton(fwDirectories)->isChecked());
            QVERIFY(!dialog.CaseSensitive()->isChecked() && !dialog.WholeWords()->isChecked()
                    && !dialog.SubDirs()->isChecked());
            QCOMPARE(dialog.Path()->text(), ProjectFolder());
            QCOMPARE(dialog.Extensions()->text(), QStringLiteral("*.pl"));
            QCOMPARE(dialog.Pattern()->lineEdit()->maxLength(), 500);
            const struct { TFindWhere where; bool path; bool filter; } rules[] = {
                {fwCurrentFile, false, false}, {fwOpenedFiles, false, false},
                {fwActiveProject, false, true}, {fwDirectories, true, true}};
            for (const auto &rule : rules) {
                dialog.WhereButton(rule.where)->click();
                QCOMPARE(dialog.Path()->isEnabled(), rule.path);
                QCOMPARE(dialog.BrowseButton()->isEnabled(), rule.path);
                QCOMPARE(dialog.Extensions()->isEnabled(), rule.filter);
            }
            dialog.Path()->setText(m_dir.path());
            dialog.Extensions()->setText(QStringLiteral("*.php"));
            dialog.CloseButton()->click();
            QVERIFY(!dialog.HasCriteria());
        }
        QCOMPARE(config.FindHistory().value(0), QStringLiteral("needle"));
        TExFindForm again(config, QString());
        QCOMPARE(again.Pattern()->currentText(), QString());
        QCOMPARE(again.Pattern()->itemText(0), QStringLiteral("needle"));
        QCOMPARE(again.Path()->text(), m_dir.path());
        QCOMPARE(again.Extensions()->text(), QStringLiteral("*.php"));
        QCOMPARE(config.SettingsFile().ReadString(QStringLiteral("Find"), QStringLiteral("Filter"), QString()),
                 QStringLiteral("*.php"));
    }

    void directories_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("binarySkipped");

        // One file with matches is shown expanded, the leading blanks of its lines dropped.
        QTest::newRow("blank filter is php only") << int(fwDirectories) << QString() << false << false << false
                                                  << QStringList{"b.php (1)", "  1: <?php echo 'needle'; ?>"} << 0;
        // The binary file is passed over; a subfolder comes before the folder's own files.
        QTest::newRow("recursive, ignoring case") << int(fwDirectories) << QStringLiteral("*.pl") << true << false << false
                                                  << QStringList{"sub/d.pl (1)", "a.pl (2)"} << 1;
        QTest::newRow("case sensitive") << int(fwDirectories) << QStringLiteral("*.pl;*.txt") << true << true << false
                                        << QStringList{"a.pl (1)", "c.txt (1)"} << 1;
        QTest::newRow("whole words") << int(fwDirectories) << QStringLiteral("*.pl, *.txt") << false << false << true
                                     << QStringList{"a.pl (2)", "  1: my $Needle = 1;", "  2: print needle;"} << 1;
        QTest::newRow("whole words, one file expanded")
            << int(fwDirectories) << QStringLiteral("*.txt; *.php") << false << false << true << QStringList{"b.php (1)", "  1: <?php echo 'needle'; ?>"} << 0;
        // The project's folder, whatever the Directory box says; a blank filter means every file.
        QTest::newRow("project, blank filter") << int(fwActiveProject) << QString() << false << false << false
                                               << QStringList{"a.pl (2)", "b.php (1)", "c.txt (1)"} << 1;
    }

    void directories()
    {
        QFETCH(int, where);
        QFETCH(QString, filter);
        QFETCH(bool, recurse);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        QFETCH(int, binarySkipped);
        m_answer.pattern = QStringLiteral("needle");
        m_answer.where = TFindWhere(where);
        if (m_answer.where == fwActiveProject) {
            m_answer.directory = QDir::tempPath();
            results()->SetProjectFolderProvider([this] { return m_dir.path(); });
        }
        m_answer.filter = filter;
        m_answer.recurse = recurse;
        m_answer.caseSensitive = caseSensitive;
        m_answer.wholeWords = wholeWords;
        TFileSearchSummary summary;
        QVERIFY(search(&summary));
        QTEST(rows(), "expected");
        QCOMPARE(summary.BinaryFiles.size(), binarySkipped);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(results()->parentWidget()->isVisible()); // the dock was brought up
        QVERIFY(!results()->IsSearching());
    }

    // A match row shows the line as written (capitals kept although case was ignored) without its
    // leading blanks, the match in swapped colours.
    void matchIsDrawnHighlighted()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("x.php")), "  ABC = 1\n");
        m_answer.pattern = QStringLiteral("abc");
        m_answer.directory = dir.path();
        m_answer.filter = QStringLiteral("*.php");
        QVERIFY(search());
        TSearchResultList *list = results()->List();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("ABC = 1"));
        list->resize(500, 200);
        list->clearSelection();
        const QImage image = list->viewport()->grab().toImage();
        const QRect row = list->visualItemRect(list->item(1));
        const QFontMetrics fm(list->font());
        const int matchLeft = row.left() + 60;
        const int matchRight = matchLeft + fm.horizontalAdvance(QStringLiteral("abc"));
        const QColor base = list->palette().base().color();
        const QColor text = list->palette().text().color();
        const int y = row.top(); // above the glyphs: only the fill shows
        QCOMPARE(image.pixelColor(matchLeft + 1, y), text);
        QCOMPARE(image.pixelColor(matchRight - 2, y), text);
        QCOMPARE(image.pixelColor(matchLeft - 3, y), base);
        QCOMPARE(image.pixelColor(matchRight + 3, y), base);
        QCOMPARE(image.pixelColor(row.left() + 2, y), base);
    }

    // Open documents are searched as their editors hold them, unsaved text included; the match of
    // an untitled document leads back to it.
    void openDocumentsUseEditorText()
    {
        QTemporaryDir other;
        const QString onDisk = other.filePath(QStringLiteral("open.pl"));
        writeFile(onDisk, "needle on disk only\n");
        TEditorForm *saved = m_form->OpenDocument(onDisk, false, 0);
        QVERIFY(saved);
        saved->Editor->setText(QStringLiteral("first\nsecond\n  typed NEEDLE\n"));
        QVERIFY(saved->IsModified());
        TEditorForm *untitled = m_form->OpenDocument(m_dir.filePath(QStringLiteral("c.txt")), true, 0);
        QVERIFY(untitled);
        untitled->Editor->setText(QStringLiteral("needle\nx needle\n"));

        m_answer.pattern = QStringLiteral("needle");
        m_answer.where = fwOpenedFiles;
        QVERIFY(search());
        const QString untitledName = untitled->FileName();
        QCOMPARE(rows(), (QStringList{QDir(m_dir.path()).relativeFilePath(onDisk) + QStringLiteral(" (1)"),
                                      untitledName + QStringLiteral(" (2)")}));
        QCOMPARE(results()->List()->Groups().at(0).Items.at(0).LineNo, 3);

        m_answer.where = fwCurrentFile; // the untitled one is active
        QVERIFY(search());
        QCOMPARE(rows(), (QStringList{untitledName + QStringLiteral(" (2)"), "  1: needle", "  2: x needle"}));

        // Back to the first document, then the second match of the untitled one.
        m_form->ActivateDocument(saved);
        results()->List()->ActivateRow(2);
        QCOMPARE(m_form->ActiveDocument(), untitled);
        QCOMPARE(untitled->MarkedLine(), 2);
        QCOMPARE(m_form->Documents().size(), 2);
    }

    // Double-clicking a match opens the file at the line; a file row toggles.
    void doubleClickGoesToTheLine()
    {
        m_answer.pattern = QStringLiteral("needle");
        m_answer.filter = QStringLiteral("*.pl");
        m_answer.recurse = true;
        QVERIFY(search());
        TSearchResultList *list = results()->List();
        QCOMPARE(list->count(), 2); // two files: both collapsed
        results()->ExpandAll();
        QCOMPARE(rows(), (QStringList{"sub/d.pl (1)", "  2: NEEDLE here", "a.pl (2)", "  1: my $Needle = 1;",
                                      "  2: print needle;"}));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
        TEditorForm *document = m_form->ActiveDocument();
        QVERIFY(document);
        QCOMPARE(QFileInfo(document->FileName()).canonicalFilePath(),
                 QFileInfo(m_dir.filePath(QStringLiteral("a.pl"))).canonicalFilePath());
        int line = -1, index = -1;
        document->Editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 0);
        QCOMPARE(document->MarkedLine(), 2);

        // The same match again activates the open document instead of opening a second one.
        m_form->OpenDocument(m_dir.filePath(QStringLiteral("b.php")), false, 0);
        list->setCurrentRow(3);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(m_form->ActiveDocument(), document);
        QCOMPARE(m_form->Documents().size(), 2);

        // Enter on a file row and "-" toggle it.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Minus);
        QCOMPARE(rows().size(), 4);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(rows().size(), 5);
        results()->ContractAll();
        QCOMPARE(rows(), (QStringList{"sub/d.pl (1)", "a.pl (2)"}));
        // A click on a file row toggles it when the button is released.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(rows().size(), 4);
    }

    // Refresh runs the accepted criteria again without asking; Cancel or an empty text runs nothing.
    void refreshAndCancel()
    {
        QAction *refresh = results()->FormAction(QStringLiteral("acRefresh"));
        m_answer.cancel = true;
        m_answer.pattern = QStringLiteral("needle");
        QSignalSpy finished(results(), &TSearchResultForm::SearchFinished);
        m_form->Action(QStringLiteral("acExFind"))->trigger();
        m_answer.cancel = false;
        m_answer.pattern.clear();
        m_form->Action(QStringLiteral("acExFind"))->trigger();
        QCOMPARE(m_dialogs, 2);
        // A search that started would be running now or would have finished.
        QVERIFY(!results()->IsSearching());
        QVERIFY(TestEnv::runEventsPast());
        QVERIFY(!results()->IsSearching());
        QCOMPARE(finished.size(), 0);

        m_answer.pattern = QStringLiteral("pins");
        m_answer.filter = QStringLiteral("*.txt");
        refresh->trigger(); // nothing accepted yet: the dialog
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_dialogs, 3);
        writeFile(m_dir.filePath(QStringLiteral("c2.txt")), "pins\n");
        refresh->trigger();
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_dialogs, 3);
        QCOMPARE(rows(), (QStringList{"c.txt (1)", "c2.txt (1)"}));
        QFile::remove(m_dir.filePath(QStringLiteral("c2.txt")));
    }

    // A search through a large tree keeps the window alive and stops soon after Esc.
    void escAbortsALongSearch()
    {
        QTemporaryDir big;
        for (int folder = 0; folder < 60; ++folder)
            for (int file = 0; file < 100; ++file)
                writeFile(big.filePath(QStringLiteral("%1/f%2.pl").arg(folder).arg(file)),
                          QByteArray("filler line\n").repeated(300) + "needle\n");
        m_answer.pattern = QStringLiteral("needle");
        m_answer.directory = big.path();
        m_answer.recurse = true;
        QSignalSpy finished(results(), &TSearchResultForm::SearchFinished);
        m_form->Action(QStringLiteral("acExFind"))->trigger();
        QVERIFY(results()->IsSearching());
        QVERIFY(results()->FormAction(QStringLiteral("acAbort"))->isEnabled());
        QVERIFY(!results()->FormAction(QStringLiteral("acSearch"))->isEnabled());
        // A second start during the run does nothing.
        m_form->Action(QStringLiteral("acExFind"))->trigger();
        QCOMPARE(m_dialogs, 1);
        QVERIFY(finished.isEmpty());
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(results()->List(), Qt::Key_Escape);
        QVERIFY(finished.size() == 1 || finished.wait(5000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        const auto summary = finished.first().first().value<TFileSearchSummary>();
        QVERIFY(summary.Aborted);
        QVERIFY(summary.FilesSearched < 6000);
        QCOMPARE(results()->List()->count(), summary.FilesWithMatches); // the rows found so far stay
        QVERIFY(results()->StatusText().contains(QLatin1String("aborted")));
        QVERIFY(results()->parentWidget()->isVisible());
        QTest::keyClick(results()->List(), Qt::Key_Escape); // idle: Esc hides the window
        QVERIFY(!results()->parentWidget()->isVisible());
    }
};

QTEST_MAIN(TestFindInFiles)
#include "tst_findInFiles.moc"
