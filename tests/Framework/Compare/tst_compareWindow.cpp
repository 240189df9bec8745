/*
 * Drives TCompareMainForm as a user would: fixture files are written to a temporary folder, loaded
 * into sides 0 and 1 and compared, and the test waits on CompareFinished because the comparison
 * runs asynchronously. Then it checks pane rows, colours, actions, status text, saved files and
 * settings. A TTestPrompter stands in for every dialog: the file selection dialog is rejected, and
 * each message text is recorded in m_questions and answered with m_answer. cleanup deletes the
 * form and resets the answer, so each slot starts from a new window.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Compare/tvCompareMainForm.h"

#include "Compare/TCodeEdit.h"
#include "Compare/tvCompareOverview.h"
#include "Compare/tvCompareSelectForm.h"
#include "Widgets/tvMessages.h"
#include "settings/tvConfiguration.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

// File 1: UTF-8 with a byte-order mark and CR LF breaks, ending with a break.
// File 2: UTF-8 with LF breaks and no final break; "bravo" changed, two lines added before
// "delta", "echo" removed.
static const QByteArray cFile1 = "\xEF\xBB\xBF"
                                 "alpha\r\nbravo\r\ncharlie\r\ndelta\r\necho\r\nfoxtrot\r\ngolf\r\n\xC3\xBCnicode\r\n";
// Aligned against cFile1 this gives three changes: bravo modified, new1 and new2 added after
// charlie, and echo deleted.
static const QByteArray cFile2 = "alpha\nBRAVO\ncharlie\nnew1\nnew2\ndelta\nfoxtrot\ngolf\n\xC3\xBCnicode";

class TstCompareWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // A QPointer turns null when the form deletes itself on close, so cleanup's delete is then a
    // no-op.
    QPointer<TCompareMainForm> m_form;
    // Text of every message the window showed, in order.
    QStringList m_questions;
    // The reply to every message; reset to No after each test.
    TMessageAnswer m_answer = TMessageAnswer::No;

    // Aborts the whole run rather than failing one check, since no test can go on without its
    // fixture. Writing the same name again overwrites the earlier file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!TestEnv::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // The marker makes a missing file fail the comparison with visible text instead of an
        // empty value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    bool compare(TCompareMainForm *form)
    {
        // The spy exists before ExecCompare, so a finish that arrives during that call is not
        // missed.
        QSignalSpy finished(form, &TCompareMainForm::CompareFinished);
        form->ExecCompare();
        // A compare that never started, for example one the user declined, fails at once instead
        // of waiting out the timeout.
        if (!form->IsComparing())
            return false;
        // The signal's first argument tells a completed comparison (true) from a cancelled one.
        return finished.wait(10000) && finished.first().first().toBool();
    }

    // Both sides loaded from the fixture and compared, the window shown and active.
    bool openCompared(const QByteArray &one = cFile1, const QByteArray &two = cFile2)
    {
        m_form = new TCompareMainForm;
        m_form->resize(900, 600);
        m_form->show();
        // Focus-dependent checks in later tests need an active window.
        if (!QTest::qWaitForWindowActive(m_form))
            return false;
        return m_form->LoadSide(0, write("one.txt", one)) && m_form->LoadSide(1, write("two.txt", two))
            && compare(m_form);
    }

    // Focus may arrive after setFocus returns, hence the retrying wait. The caret is set only
    // afterwards, because the copy actions follow the caret row of the focused pane.
    void focusPane(int side, int row)
    {
        m_form->Pane(side)->setFocus();
        QTRY_VERIFY(m_form->Pane(side)->hasFocus());
        m_form->Pane(side)->SetCaretXY(0, row);
    }

    // Pane row as "kind number text": kind from the colour (= + ~ -), number 0 for a filler.
    QString rowOf(int side, int row) const
    {
        TCodeEdit *pane = m_form->Pane(side);
        const TLineObj *obj = pane->GetLineObj(row);
        const TColor c = obj->LineColor;
        const QChar kind = c == m_form->AddColor() ? u'+' : c == m_form->ModColor() ? u'~' : c == m_form->DelColor() ? u'-'
                           : c == m_form->PlainColor() ? u'=' : u'?';
        return QStringLiteral("%1 %2 %3").arg(kind).arg(obj->LineNumber).arg(pane->LineText(row)).trimmed();
    }

    QStringList rowsOf(int side) const
    {
        QStringList rows;
        for (int r = 0; r < m_form->Pane(side)->LineCount(); ++r)
            rows << rowOf(side, r);
        return rows;
    }

private slots:
    // The user settings are isolated before any form reads them.
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QVERIFY(m_dir.isValid());
        // The window asks for files on its first show; the tests load them themselves.
        m_prompter.OnDialogOf<TCompareSelectForm>([](TCompareSelectForm &) { return int(QDialog::Rejected); });
        // Records each message and answers with the current m_answer.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_questions << text;
            return m_answer;
        };
    }
    // Services are fetched before each slot; they are ended only once, in cleanupTestCase.
    void init() { TestServices::Get(); }

    void cleanupTestCase()
    {
        // Written back now, not from a static destructor after the settings table is gone.
        TestServices::End();
    }

    void cleanup()
    {
        delete m_form;
        m_questions.clear();
        m_answer = TMessageAnswer::No;
    }

    void alignedColouredRows()
    {
        QVERIFY(openCompared());
        QVERIFY(m_form->IsCompared());
        QCOMPARE(rowsOf(0), (QStringList{"= 1 alpha", "~ 2 bravo", "= 3 charlie", "+ 0", "+ 0", "= 4 delta",
                                         "- 5 echo", "= 6 foxtrot", "= 7 golf", QStringLiteral("= 8 ünicode")}));
        QCOMPARE(rowsOf(1), (QStringList{"= 1 alpha", "~ 2 BRAVO", "= 3 charlie", "+ 4 new1", "+ 5 new2", "= 6 delta",
                                         "- 0", "= 7 foxtrot", "= 8 golf", QStringLiteral("= 9 ünicode")}));
        // Three changes: the modified, added and deleted blocks.
        QCOMPARE(m_form->StatusText(), QStringLiteral("  Changes: 3 "));
        QVERIFY(m_form->findChild<TCompareOverview *>()->isVisible());
        QVERIFY(m_form->ActionNamed("acSaveReport")->isEnabled());
        QVERIFY(!m_form->ActionNamed("acCancelCompare")->isEnabled());

        // What the user sees: each row painted in its colour behind the text.
        TCodeEdit *pane = m_form->Pane(1);
        // Grabs the viewport and samples 3 pixels in from its right edge, at the vertical centre
        // of the row, right of these short lines' text. The point is scaled by the device pixel
        // ratio so high-DPI images are read at the right pixel.
        auto pixelAt = [&](int row) {
            const QImage image = pane->viewport()->grab().toImage();
            QTextCursor cursor(pane->document()->findBlockByNumber(row));
            const QPoint p(pane->viewport()->width() - 3, pane->cursorRect(cursor).center().y());
            const QColor c = image.pixelColor(p * image.devicePixelRatio());
            return RGBColor(uchar(c.red()), uchar(c.green()), uchar(c.blue()));
        };
        // The first paint may come late, so this waits up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(0), m_form->PlainColor(), 15000);
        QCOMPARE(pixelAt(1), m_form->ModColor());
        QCOMPARE(pixelAt(3), m_form->AddColor());
        QCOMPARE(pixelAt(6), m_form->DelColor());

        // Only the coloured rows, still numbered as in the files.
        m_form->ActionNamed("acShowDiffOnly")->trigger();
        QCOMPARE(rowsOf(0), (QStringList{"~ 2 bravo", "+ 0", "+ 0", "- 5 echo"}));
        QCOMPARE(rowsOf(1), (QStringList{"~ 2 BRAVO", "+ 4 new1", "+ 5 new2", "- 0"}));
    }

    // The same walk runs on both sides. Each ExecNextDifference moves the focused pane's caret to
    // the first row of the next block.
    void navigation()
    {
        QVERIFY(openCompared());
        for (int side = 0; side < 2; ++side) {
            focusPane(side, 0);
            TCodeEdit *pane = m_form->Pane(side);
            QList<int> visited;
            for (int i = 0; i < 4; ++i) {
                m_form->ExecNextDifference();
                visited << pane->CaretY();
            }
            // Rows 1, 3 and 6 begin the modified, added and deleted blocks; row 4 is skipped
            // because it lies inside the added block.
            QCOMPARE(visited, (QList<int>{1, 3, 6, 6})); // the last step finds nothing and stays
            visited.clear();
            for (int i = 0; i < 3; ++i) {
                m_form->ExecPreviousDifference();
                visited << pane->CaretY();
            }
            // From row 6 the walk goes back to 3 and then 1; the third step finds nothing earlier
            // and stays.
            QCOMPARE(visited, (QList<int>{3, 1, 1}));
        }
        // Copying is offered only from a coloured row, and only towards the other side.
        focusPane(0, 1);
        QVERIFY(m_form->ActionNamed("acCopyBlockRight")->isEnabled());
        QVERIFY(!m_form->ActionNamed("acCopyBlockLeft")->isEnabled());
        // Row 0 is plain, so copying is no longer offered.
        m_form->Pane(0)->SetCaretXY(0, 0);
        QVERIFY(!m_form->ActionNamed("acCopyBlockRight")->isEnabled());
    }

    void scrollingIsCoupled()
    {
        // Every 50th line differs, so the change is a modification each time and both panes keep
        // 400 rows.
        QByteArray one, two;
        for (int i = 0; i < 400; ++i) {
            one += "line " + QByteArray::number(i) + "\n";
            two += (i % 50 == 0 ? "changed " : "line ") + QByteArray::number(i) + "\n";
        }
        QVERIFY(openCompared(one, two));
        // The coupling works both ways: the scroll bar of pane 1 moves pane 0, and SetTopLine on
        // pane 0 moves pane 1.
        m_form->Pane(1)->verticalScrollBar()->setValue(120);
        QCOMPARE(m_form->Pane(0)->TopLine(), 120);
        m_form->Pane(0)->SetTopLine(30);
        QCOMPARE(m_form->Pane(1)->TopLine(), 30);
    }

    void copyBlockAndSave_data()
    {
        QTest::addColumn<int>("fromSide");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("clipboard"); // after the last copy: the whole block with its breaks

        // Lines copied into the other side's fillers are written in place; the file keeps its
        // encoding, its breaks and whether it ended with one.
        QTest::newRow("modified and deleted blocks right")
            << 0 << QList<int>{1, 6}
            << QByteArray("alpha\nbravo\ncharlie\nnew1\nnew2\ndelta\necho\nfoxtrot\ngolf\n\xC3\xBCnicode")
            << "echo\n";
        // Row 4 lies inside the added block that starts at row 3, yet both new lines are copied.
        // one.txt keeps its byte-order mark, its CR LF breaks and its final break.
        QTest::newRow("added block left")
            << 1 << QList<int>{4}
            << QByteArray("\xEF\xBB\xBF"
                          "alpha\r\nbravo\r\ncharlie\r\nnew1\r\nnew2\r\ndelta\r\necho\r\nfoxtrot\r\ngolf\r\n\xC3\xBCnicode\r\n")
            << "new1\nnew2\n";
        // Copying fillers over lines removes those lines rather than leaving empty ones behind.
        QTest::newRow("fillers of an added block right")
            << 0 << QList<int>{3}
            << QByteArray("alpha\nBRAVO\ncharlie\ndelta\nfoxtrot\ngolf\n\xC3\xBCnicode") << "\n\n";
    }

    void copyBlockAndSave()
    {
        QFETCH(int, fromSide);
        QFETCH(QList<int>, rows);
        QFETCH(QByteArray, saved);
        QFETCH(QString, clipboard);
        QVERIFY(openCompared());
        // The copy goes to the side opposite the source pane.
        const int target = 1 - fromSide;
        // Nothing to save until a copy changes the target.
        QVERIFY(!m_form->ActionNamed(target ? "acSaveFile2" : "acSaveFile1")->isEnabled());
        for (int row : rows) {
            focusPane(fromSide, row);
            m_form->ExecCopyBlock(fromSide);
            // After each copy the target row holds the same text as the source row.
            QCOMPARE(m_form->Pane(target)->LineText(row), m_form->Pane(fromSide)->LineText(row));
        }
        // Fillers are replaced in place, so both panes keep the same number of rows.
        QCOMPARE(m_form->Pane(target)->LineCount(), m_form->Pane(fromSide)->LineCount());
        QVERIFY(m_form->ActionNamed(target ? "acSaveFile2" : "acSaveFile1")->isEnabled());
        QCOMPARE(QApplication::clipboard()->text(), clipboard);

        QStringList proposals;
        // Records the proposed name and accepts it unchanged.
        m_prompter.OnSaveFileName = [&](const TFileQuestion &question) {
            proposals << question.Path;
            return question.Path;
        };
        m_form->ExecSaveFile(target);
        // The handler captures a local list by reference, so it is cleared before that list goes
        // away.
        m_prompter.OnSaveFileName = {};
        const QString path = m_dir.filePath(target ? "two.txt" : "one.txt");
        // The proposed name is the absolute path of the file the side was loaded from.
        QCOMPARE(proposals, QStringList{QFileInfo(path).absoluteFilePath()});
        QCOMPARE(read(path), saved);
        // Saving loads the side again, which ends the comparison.
        QVERIFY(!m_form->IsCompared());
        QVERIFY(!m_form->ActionNamed(target ? "acSaveFile2" : "acSaveFile1")->isEnabled());
        // Captions carry two leading spaces before the path.
        QCOMPARE(m_form->CaptionText(target), QStringLiteral("  ") + QFileInfo(path).absoluteFilePath());
    }

    // A block copy is one undo step, and undoing it leaves the row's colour and number.
    void copyIsOneUndoStep()
    {
        QVERIFY(openCompared());
        // Row 3 starts the added block on side 1, so the copy fills both fillers on side 0.
        focusPane(1, 3);
        m_form->ExecCopyBlock(1);
        QCOMPARE(m_form->Pane(0)->LineText(3), QStringLiteral("new1"));
        QCOMPARE(m_form->Pane(0)->LineText(4), QStringLiteral("new2"));
        focusPane(0, 3);
        // The undo applies to pane 0, which has the focus.
        m_form->ActionNamed("acUndo")->trigger();
        QCOMPARE(rowsOf(0).mid(3, 2), (QStringList{"+ 0", "+ 0"}));
        // One undo reverses the whole copy, and the load before it left nothing on the undo stack.
        QVERIFY(!m_form->Pane(0)->document()->isUndoAvailable());
        m_form->ActionNamed("acRedo")->trigger();
        QCOMPARE(m_form->Pane(0)->LineText(4), QStringLiteral("new2"));
        QCOMPARE(m_form->Pane(0)->LineCount(), m_form->Pane(1)->LineCount());
    }

    void report()
    {
        QVERIFY(openCompared());
        const QString path = m_dir.filePath("report.txt");
        // Only a report question that proposes the temporary folder gets the report path; any
        // other question gets an empty answer.
        m_prompter.OnSaveFileName = [&](const TFileQuestion &question) {
            return question.Kind == TCompareMainForm::fdReport
                           && question.Path == QFileInfo(m_dir.path()).absoluteFilePath()
                       ? path
                       : QString();
        };
        m_form->ActionNamed("acSaveReport")->trigger();
        m_prompter.OnSaveFileName = {};
        const QByteArray bytes = read(path);
        // Report lines end in CR LF, including the last, so the split leaves an empty final
        // element.
        QVERIFY(bytes.endsWith("\r\n"));
        const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        const QString rule(80, QLatin1Char('='));
        QVERIFY(lines.at(0).startsWith(QStringLiteral("Difference Report - ")));
        QCOMPARE(lines.at(1), rule);
        // Paths in the report use native separators.
        QCOMPARE(lines.at(3), QStringLiteral("File 1: \"%1\"").arg(QDir::toNativeSeparators(m_dir.filePath("one.txt"))));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("        Last modified on ")));
        QCOMPARE(lines.at(5), QStringLiteral("File 2: \"%1\"").arg(QDir::toNativeSeparators(m_dir.filePath("two.txt"))));
        QCOMPARE(lines.mid(8), (QStringList{rule, "Lines modified at 2", rule, "- bravo", "+ BRAVO",
                                            rule, "Lines added at 4", rule, "+ new1", "+ new2",
                                            rule, "Lines deleted at 5", rule, "- echo", ""}));
    }

    // A file dropped on a pane is loaded into that side and ends the comparison.
    void droppedFileLoadsSide()
    {
        QVERIFY(openCompared());
        const QString other = write("dropped.txt", "dropped line\n");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(other)});
        QWidget *viewport = m_form->Pane(1)->viewport();
        const QPoint at = viewport->rect().center();
        // The drop is sent only after the enter event has been accepted, as a real drag does.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(!m_form->IsCompared());
        QVERIFY(!m_form->findChild<TCompareOverview *>()->isVisible());
        QCOMPARE(m_form->CaptionText(1), QStringLiteral("  ") + QFileInfo(other).absoluteFilePath());
        // The dropped file is shown plain and numbered from 1.
        QCOMPARE(rowsOf(1), QStringList{"= 1 dropped line"});
        // A plain load turns automatic line numbering back on.
        QVERIFY(m_form->Pane(1)->AutoLineNum());
        QVERIFY(!m_form->ActionNamed("acNextDifference")->isEnabled());
        QVERIFY(m_form->ActionNamed("acCompare")->isEnabled());
    }

    void options_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("ignoreBlanks");
        QTest::addColumn<QString>("status");
        // The lines differ in case and in blanks. Each option alone leaves one difference, and
        // only both together leave none; the status lists the ignored options.
        QTest::newRow("plain") << false << false << "  Changes: 1 ";
        QTest::newRow("case only") << true << false << "  Changes: 1   (Case Ignored)";
        QTest::newRow("blanks only") << false << true << "  Changes: 1   (Blanks Ignored)";
        QTest::newRow("both") << true << true << "  Changes: 0   (Case Ignored, Blanks Ignored)";
    }

    void options()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(bool, ignoreBlanks);
        QFETCH(QString, status);
        // The options are checked before loading and comparing; the window is never shown here.
        m_form = new TCompareMainForm;
        m_form->ActionNamed("acIgnoreCase")->setChecked(ignoreCase);
        m_form->ActionNamed("acIgnoreBlanks")->setChecked(ignoreBlanks);
        QVERIFY(m_form->LoadSide(0, write("o1.txt", "first\nHello World\nlast\n")));
        QVERIFY(m_form->LoadSide(1, write("o2.txt", "first\nhello\tworld \nlast\n")));
        QVERIFY(compare(m_form));
        QCOMPARE(m_form->StatusText(), status);
    }

    void unsavedEditsAreGuarded()
    {
        QVERIFY(openCompared());
        focusPane(0, 0);
        // Typing at column 0 of row 0 gives "xalpha" and enables saving side 1.
        QTest::keyClicks(m_form->Pane(0), "x");
        QVERIFY(m_form->ActionNamed("acSaveFile1")->isEnabled());
        m_answer = TMessageAnswer::No;
        // With No, the comparison does not start and the edit stays in the pane.
        m_form->ExecCompare();
        QCOMPARE(m_questions, QStringList{"Changes will be lost if you proceed with this compare.\nContinue? ..."});
        QVERIFY(!m_form->IsComparing());
        QCOMPARE(m_form->Pane(0)->LineText(0), QStringLiteral("xalpha"));
        m_answer = TMessageAnswer::Yes;
        // With Yes, the comparison runs from the files on disk and drops the typed edit.
        QVERIFY(compare(m_form));
        QCOMPARE(m_form->Pane(0)->LineText(0), QStringLiteral("alpha")); // compared from the files as loaded
    }

    void splitTurnsCopyCommands()
    {
        m_form = new TCompareMainForm;
        QAction *right = m_form->ActionNamed("acCopyBlockRight");
        QAction *left = m_form->ActionNamed("acCopyBlockLeft");
        QCOMPARE(right->text(), QStringLiteral("Copy Block &Right"));
        QCOMPARE(right->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+R")));
        // With a horizontal split, "right" becomes "down" and "left" becomes "up", along with
        // their text and shortcuts.
        m_form->ActionNamed("acSplitHorizontally")->trigger();
        QCOMPARE(right->text(), QStringLiteral("Copy Block &Down"));
        QCOMPARE(right->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+D")));
        QCOMPARE(left->text(), QStringLiteral("Copy Block &Up"));
        QCOMPARE(left->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+U")));
        // The arrow shortcut stays as an extra key.
        QVERIFY(right->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Alt+Right"))));
    }

    // Large files with a few differences are laid out in full, every row aligned.
    void largeComparisonCompletes()
    {
        const int lines = 100000;
        QByteArray one, two;
        for (int i = 0; i < lines; ++i) {
            one += "line " + QByteArray::number(i) + "\n";
            if (i % 20000 == 7)
                two += "inserted\n";
            if (i % 25000 != 3)
                two += (i % 30000 == 11 ? "changed " : "line ") + QByteArray::number(i) + "\n";
        }
        m_form = new TCompareMainForm;
        QVERIFY(m_form->LoadSide(0, write("l1.txt", one)));
        QVERIFY(m_form->LoadSide(1, write("l2.txt", two)));
        QSignalSpy finished(m_form.data(), &TCompareMainForm::CompareFinished);
        m_form->ExecCompare();
        QVERIFY(finished.wait(60000));
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(m_form->ChangeCount(), 5 + 4 + 4);
        // The left side has 100000 lines plus 5 fillers. The right side has 100000 + 5 − 4 lines
        // plus 4 fillers, also 100005 rows.
        QCOMPARE(m_form->Pane(0)->LineCount(), lines + 5);
        QCOMPARE(m_form->Pane(1)->LineCount(), lines + 5);
        QCOMPARE(m_form->Pane(0)->GetLineObj(lines + 4)->LineNumber, lines);
        QCOMPARE(m_form->Pane(1)->LineText(lines + 4), QStringLiteral("line %1").arg(lines - 1));
    }

    // The window's options come from the settings and go back there when it closes.
    void settingsRoundTrip()
    {
        // Settings are written before the form is built, so its constructor reads them.
        TIniFileEx &ini = GetConfiguration().SettingsFile();
        ini.WriteBool("Compare", "Horizontal", true);
        ini.WriteColor("Compare", "AddColor", 0x00FF00);
        m_form = new TCompareMainForm;
        QCOMPARE(m_form->AddColor(), TColor(0x00FF00));
        // This test writes no ModColor, so the value checked here is whatever the form uses
        // without one.
        QCOMPARE(m_form->ModColor(), TColor(7338890));
        QVERIFY(m_form->ActionNamed("acSplitHorizontally")->isChecked());
        QCOMPARE(m_form->ActionNamed("acCopyBlockRight")->text(), QStringLiteral("Copy Block &Down"));
        // A loaded side gives the form a File1 path to store on close.
        QVERIFY(m_form->LoadSide(0, write("s1.txt", "a\n")));
        m_form->ActionNamed("acSplitHorizontally")->trigger();
        // Deletion may come later, so the next line waits for the pointer to clear.
        QVERIFY(m_form->close()); // frees itself
        QTRY_VERIFY(m_form.isNull());
        // The default passed is true, so reading false proves the toggled value was written.
        QCOMPARE(ini.ReadBool("Compare", "Horizontal", true), false);
        QCOMPARE(ini.ReadString("Compare", "File1", QString()), QFileInfo(m_dir.filePath("s1.txt")).absoluteFilePath());
        // DelColor was never set here but is written on close anyway.
        QCOMPARE(ini.ReadColor("Compare", "DelColor", 0), TColor(12285951));
        // Resets the split so later tests start vertical.
        ini.WriteBool("Compare", "Horizontal", false);
    }

    // Two large texts that share no line: the search would run for a very long time, so the
    // window must stay responsive and stop when asked, keeping the panes as they were.
    void cancelLargeComparison()
    {
        const int lines = 100000;
        QByteArray one, two;
        // Reserved up front so building the large texts does not keep reallocating.
        one.reserve(lines * 14);
        two.reserve(lines * 14);
        for (int i = 0; i < lines; ++i) {
            one += "left " + QByteArray::number(i) + "\n";
            two += "right " + QByteArray::number(i) + "\n";
        }
        m_form = new TCompareMainForm;
        QVERIFY(m_form->LoadSide(0, write("big1.txt", one)));
        QVERIFY(m_form->LoadSide(1, write("big2.txt", two)));
        QSignalSpy finished(m_form.data(), &TCompareMainForm::CompareFinished);
        m_form->ExecCompare();
        // ExecCompare returns at once while the comparison goes on.
        QVERIFY(m_form->IsComparing());
        QVERIFY(!m_form->ActionNamed("acCompare")->isEnabled());
        QVERIFY(m_form->ActionNamed("acCancelCompare")->isEnabled());
        // The event loop runs while the comparison does: a timer keeps ticking, never held up long.
        int ticks = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        // Records the longest gap between ticks; a blocked event loop would show up as a long gap.
        connect(&ticker, &QTimer::timeout, this, [&] {
            longestGap = qMax(longestGap, sinceTick.restart());
            ++ticks;
        });
        sinceTick.start();
        ticker.start(10);
        // At a 10 ms interval, 30 ticks need an event loop that keeps running while the comparison
        // goes on.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 30, 15000);
        ticker.stop();
        QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
        QVERIFY(m_form->IsComparing());
        // Progress reaches the status panel from the comparing thread.
        QTRY_VERIFY_WITH_TIMEOUT(m_form->StatusText().startsWith(QStringLiteral("Approx. ")), 5000);
        QVERIFY(m_form->StatusText().endsWith(QStringLiteral("% complete")));
        // Confirms the comparison was still running when cancelled.
        QVERIFY(finished.isEmpty());
        m_form->ActionNamed("acCancelCompare")->trigger();
        QVERIFY(finished.wait(5000));
        // false marks the comparison as cancelled rather than completed.
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(m_form->StatusText(), QStringLiteral("Compare cancelled."));
        QVERIFY(!m_form->IsCompared());
        QVERIFY(m_form->ActionNamed("acCompare")->isEnabled());
        QVERIFY(!m_form->ActionNamed("acCancelCompare")->isEnabled());
        // After the cancel, pane 1 still holds exactly its loaded lines, with no fillers added.
        QCOMPARE(m_form->Pane(1)->LineCount(), lines);
        QCOMPARE(m_form->Pane(1)->LineText(lines - 1), QStringLiteral("right %1").arg(lines - 1));
    }
};

QTEST_MAIN(TstCompareWindow)
#include "tst_compareWindow.moc"
