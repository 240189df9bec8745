/*
 * Tests the shared window classes and the message layer: dialog and wizard geometry, the result
 * ShowModalDialog returns and that it deletes its dialog on every path, the modeless form's
 * fading, a dock that only hides, the self-deleting progress form and its cancel button, and how
 * message boxes and file dialogs go through the installed prompter. Modal cases queue a zero-delay
 * timer before the blocking call; the timer's lambda inspects QApplication::activeModalWidget,
 * records what it needs and ends the dialog, rejecting any unexpected dialog so no test hangs. A
 * TTestPrompter replaces the current prompter while it lives, and the previous one answers again
 * once it is gone.
 */
#include "../tests/support/TestEnv.h"
#include "gui/TestPrompter.h"
#include "Widgets/tvDialogForm.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvModelessForm.h"
#include "Widgets/tvProgressForm.h"
#include "Widgets/tvWizardForm.h"
#include "gui/PaletteColors.h"
#include "ini/TColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Ends the next modal dialog with `result` once the event loop runs it.
void answerNextModal(int result)
{
    // A zero-delay single shot fires from the next event loop; called just before a blocking
    // ShowModalDialog, that loop is the dialog's modal one. If no modal dialog is active, the
    // timer does nothing.
    QTimer::singleShot(0, [result] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(result);
    });
}

// Writes its own address into a QPointer the caller owns, so after ShowModalDialog returns the
// test can tell whether this instance was deleted: the pointer is then null.
class TTrackedDialog : public TDialogForm
{
public:
    explicit TTrackedDialog(QPointer<QDialog> *track) { *track = this; }
};

} // namespace

class TestShellForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void dialogFormLook()
    {
        TDialogForm dialog;
        QCOMPARE(dialog.size(), QSize(392, 366));
        QCOMPARE(dialog.font(), QApplication::font()); // the desktop's, whatever the machine has
        TWizardForm wizard;
        wizard.setHeaderCaption(QStringLiteral("Caption"));
        wizard.setHeaderComment(QStringLiteral("Comment"));
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // The wizard header is a 60-pixel band as wide as the window, and the content area starts
        // directly below it at y 60.
        QCOMPARE(wizard.header()->height(), 60);
        QCOMPARE(wizard.header()->width(), wizard.width());
        QCOMPARE(wizard.contentArea()->geometry().top(), 60);
        // Checks the first QLabel that findChild returns in the wizard.
        QVERIFY(wizard.findChild<QLabel *>()->font().bold());
    }

    void showModalDialogResultAndRelease_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("accepted") << int(QDialog::Accepted);
        QTest::newRow("rejected") << int(QDialog::Rejected);
        // 7 is not a standard QDialog code; it shows ShowModalDialog returns whatever value done()
        // was given, not just Accepted or Rejected.
        QTest::newRow("custom result") << 7;
    }
    void showModalDialogResultAndRelease()
    {
        QFETCH(int, answer);
        QPointer<QDialog> seen;
        answerNextModal(answer);
        // ShowModalDialog constructs the TTrackedDialog with &seen, runs it modally and returns
        // its result code.
        QCOMPARE(ShowModalDialog<TTrackedDialog>(&seen), answer);
        QVERIFY(seen.isNull()); // released, not just hidden
    }

    void showModalDialogReleasedOnErrorPaths()
    {
        // A set-up that reports failure: nothing is shown, the dialog is gone, the result says "no".
        QPointer<QDialog> seen;
        // The unique_ptr hands ownership to ShowModalDialog, so seen is taken before the move
        // leaves dialog empty.
        auto dialog = std::make_unique<TDialogForm>();
        seen = dialog.get();
        bool shown = false;
        // Records whether any modal widget is active when the timer fires; shown stays false only
        // if nothing modal was running then.
        QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget() != nullptr; });
        // The set-up callback gets the dialog before it is shown; returning false makes
        // ShowModalDialog return Rejected without running it.
        QCOMPARE(ShowModalDialog(std::move(dialog), [](QDialog &) { return false; }), int(QDialog::Rejected));
        // Lets the queued timer fire, so shown reflects whether a modal dialog ever appeared.
        QCoreApplication::processEvents();
        QVERIFY(!shown);
        QVERIFY(seen.isNull());

        // A set-up that throws: the exception passes, the dialog is still released.
        auto throwing = std::make_unique<TDialogForm>();
        seen = throwing.get();
        // The runtime_error must leave ShowModalDialog unchanged, and seen being null afterwards
        // shows the dialog was still deleted during the unwinding.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
            ShowModalDialog(std::move(throwing), [](QDialog &) -> bool { throw std::runtime_error("fails"); }));
        QVERIFY(seen.isNull());
    }

    void modelessFormLook()
    {
        TModelessForm form;
        QCOMPARE(form.size(), QSize(534, 520));
        // Both flags are expected: the form stays above other windows and is a tool window.
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form.windowFlags().testFlag(Qt::Tool));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget other;
        other.show();
        other.activateWindow();
        // The QTRY macros poll with event processing, because activation and opacity changes
        // arrive asynchronously.
        QTRY_VERIFY(!form.isActiveWindow());
        // Losing activation lowers the opacity to cInactiveOpacity; activating the form again
        // restores 1.0.
        QTRY_COMPARE(form.windowOpacity(), TModelessForm::cInactiveOpacity);
        form.activateWindow();
        QTRY_COMPARE(form.windowOpacity(), 1.0);
    }

    void dockableFormOnlyHidesWhenClosed()
    {
        QMainWindow main;
        // Held in a QPointer so the test can tell whether close() destroyed the dock widget.
        QPointer<TDockableForm> dock = new TDockableForm(QStringLiteral("Output"), QStringLiteral("Output"), &main);
        main.addDockWidget(Qt::BottomDockWidgetArea, dock);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(dock->isVisible());
        // Closing hides the dock but, as checked below, the object survives and showAndActivate
        // can bring it back.
        dock->close();
        QCoreApplication::processEvents();
        QVERIFY(!dock.isNull());
        QVERIFY(!dock->isVisible());
        dock->showAndActivate();
        QVERIFY(dock->isVisible());
    }

    void progressFormFreesItselfWhenClosed()
    {
        QPointer<TProgressForm> first = new TProgressForm;
        // A new progress form shows "::" before any SetText call.
        QCOMPARE(first->textLine()->text(), QStringLiteral("::"));
        QCOMPARE(first->size(), QSize(308, 87));
        QCOMPARE(first->progressBar()->size(), QSize(280, 24));
        QVERIFY(first->windowFlags() & Qt::FramelessWindowHint);
        first->show();
        first->SetText(QStringLiteral("Uploading a.pl"));
        QCOMPARE(first->textLine()->text(), QStringLiteral("Uploading a.pl"));
        // Closing frees the form, possibly later, so the test polls until the QPointer is null.
        first->close();
        QTRY_VERIFY(first.isNull()); // frees itself
    }

    // Cancel appears only for work that can be stopped, and stops it once.
    void progressFormCancelButton()
    {
        QPointer<TProgressForm> form = new TProgressForm;
        form->show();
        // Without a cancel handler the button stays hidden.
        QVERIFY(!form->cancelButton()->isVisible());
        int cancels = 0;
        form->SetCancelHandler([&cancels] { ++cancels; });
        QVERIFY(form->cancelButton()->isVisible());
        // With Cancel shown, the text line is shortened so it ends left of the button.
        QVERIFY(form->textLine()->geometry().right() < form->cancelButton()->geometry().left());
        form->cancelButton()->click();
        // The second click adds nothing: the first one disabled the button, and clicking a
        // disabled button emits no signal, so the handler runs once.
        form->cancelButton()->click();
        QCOMPARE(cancels, 1);
        QVERIFY(!form->cancelButton()->isEnabled());
        // An empty handler hides Cancel again and gives the text line back its full 280 pixels,
        // the progress bar's width.
        form->SetCancelHandler({});
        QVERIFY(!form->cancelButton()->isVisible());
        QCOMPARE(form->textLine()->width(), 280);
        form->close();
        QTRY_VERIFY(form.isNull());
    }

    // The boxes ask the installed prompter; when it goes, the one before it answers again.
    void messagesAskThePrompter_data()
    {
        QTest::addColumn<TMessageAnswer>("given");
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<bool>("yesNoResult");
        QTest::newRow("yes") << TMessageAnswer::Yes << false << true;
        QTest::newRow("no") << TMessageAnswer::No << false << false;
        QTest::newRow("cancel on yes/no/cancel") << TMessageAnswer::Cancel << true << false;
        QTest::newRow("no on yes/no/cancel") << TMessageAnswer::No << true << false;
        QTest::newRow("yes on yes/no/cancel") << TMessageAnswer::Yes << true << true;
    }
    void messagesAskThePrompter()
    {
        QFETCH(TMessageAnswer, given);
        QFETCH(bool, withCancel);
        QFETCH(bool, yesNoResult);
        QString seenTitle, seenText;
        // Starts opposite to the expected value so the final comparison fails if OnMessage was
        // never called.
        bool seenCancel = !withCancel;
        // Warning is only a start value, so the Question check below proves the callback set it.
        TMessageKind seenKind = TMessageKind::Warning;
        // Kept so the check after the block can show that destroying the test prompter restored
        // the previous one.
        IPrompter *const before = &Prompter();
        {
            // Answers every message asked while this block runs, through OnMessage.
            TTestPrompter prompter;
            prompter.OnMessage = [&](TMessageKind kind, const QString &text, const QString &title, bool cancel) {
                seenKind = kind;
                seenText = text;
                seenTitle = title;
                seenCancel = cancel;
                // AskYesNoCancel hands the answer back unchanged; AskYesNo turns it into a bool,
                // true for the Yes rows and false for No.
                return given;
            };
            if (withCancel)
                QCOMPARE(AskYesNoCancel(QStringLiteral("Save changes to a.pl ?")), given);
            else
                QCOMPARE(AskYesNo(QStringLiteral("Save changes to a.pl ?")), yesNoResult);
        }
        QCOMPARE(&Prompter(), before);
        // Both calls ask a Question under the fixed program title, with the cancel flag set only
        // by AskYesNoCancel.
        QCOMPARE(seenKind, TMessageKind::Question);
        QCOMPARE(seenTitle, QStringLiteral("Ambrix"));
        QCOMPARE(seenText, QStringLiteral("Save changes to a.pl ?"));
        QCOMPARE(seenCancel, withCancel);
    }

    // With the desktop prompter the real box appears; pressing its buttons gives the matching answers.
    void realQuestionBox_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<TMessageAnswer>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << TMessageAnswer::Yes;
        QTest::newRow("no") << int(QMessageBox::No) << TMessageAnswer::No;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << TMessageAnswer::Cancel;
    }
    void realQuestionBox()
    {
        QFETCH(int, button);
        QFETCH(TMessageAnswer, expected);
        // The timer only records what the box shows and always closes it; the checks follow.
        bool boxSeen = false;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Same pattern as the information dialog test: record what the box shows, click the row's
        // button, reject anything else.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            boxSeen = true;
            title = box->windowTitle();
            icon = box->icon();
            // The int column is turned back into a StandardButton; clicking it closes the box with
            // the matching answer.
            box->button(QMessageBox::StandardButton(button))->click();
        });
        QCOMPARE(AskYesNoCancel(QStringLiteral("Close?")), expected);
        QVERIFY(boxSeen);
        QCOMPARE(title, QStringLiteral("Ambrix"));
        QCOMPARE(icon, QMessageBox::Question);
    }

    // The desktop file dialogs take what the question gives: caption, start, filters, suffix and
    // options; a cancelled dialog answers nothing.
    void desktopFileDialogFollowsTheQuestion_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("open several") << false;
    }
    void desktopFileDialogFollowsTheQuestion()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TFileQuestion question;
        question.Caption = QStringLiteral("Save log as...");
        question.Path = dir.filePath(QStringLiteral("report.log"));
        question.Filter = QStringLiteral("All files (*.*);;Log Files (*.log)");
        question.SelectedFilter = QStringLiteral("Log Files (*.log)");
        question.DefaultSuffix = QStringLiteral("log");
        // Each false flag must show up as the matching Dont option on the dialog; Multiple makes
        // the open dialog accept several existing files.
        question.ConfirmOverwrite = false;
        question.ResolveSymlinks = false;
        question.Multiple = true;
        struct TSeen
        {
            bool dialog = false;
            QString title, directory, selectedFilter, suffix;
            QStringList filters, selected;
            QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
            QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
            QFileDialog::Options options;
        } seen;
        // Copies everything needed from the live dialog, then rejects it so the prompter's call
        // returns an empty answer.
        QTimer::singleShot(0, [&seen] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            // The braced list fills TSeen in the order its members are declared.
            seen = {true,
                    dialog->windowTitle(),
                    dialog->directory().absolutePath(),
                    dialog->selectedNameFilter(),
                    dialog->defaultSuffix(),
                    dialog->nameFilters(),
                    dialog->selectedFiles(),
                    dialog->acceptMode(),
                    dialog->fileMode(),
                    dialog->options()};
            dialog->reject();
        });
        if (save)
            QCOMPARE(TDesktopPrompter().SaveFileName(question), QString());
        else
            QCOMPARE(TDesktopPrompter().OpenFileNames(question), QStringList());
        QVERIFY(seen.dialog);
        QCOMPARE(seen.title, question.Caption);
        // The start folder is the folder of Path; for a save, Path itself is also the file
        // preselected.
        QCOMPARE(seen.directory, QDir(dir.path()).absolutePath());
        // The filter string is split at ";;" into two name filters.
        QCOMPARE(seen.filters, (QStringList{"All files (*.*)", "Log Files (*.log)"}));
        QCOMPARE(seen.selectedFilter, question.SelectedFilter);
        QVERIFY(seen.options.testFlag(QFileDialog::DontResolveSymlinks));
        if (save) {
            QCOMPARE(seen.acceptMode, QFileDialog::AcceptSave);
            QCOMPARE(seen.selected, QStringList{question.Path});
            QCOMPARE(seen.suffix, QStringLiteral("log"));
            QVERIFY(seen.options.testFlag(QFileDialog::DontConfirmOverwrite));
        } else {
            QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
            QCOMPARE(seen.fileMode, QFileDialog::ExistingFiles);
        }
    }

    // A question nobody set an answer for shows no window: it is recorded and cancelled.
    void testPrompterCancelsWhatItWasNotTold()
    {
        // Nothing is set on this prompter, so every question below is recorded and refused.
        TTestPrompter prompter;
        QDialog dialog;
        QString text = QStringLiteral("kept");
        TFileQuestion question;
        QCOMPARE(AskYesNoCancel(QStringLiteral("Close?")), TMessageAnswer::Cancel);
        QVERIFY(!AskYesNo(QStringLiteral("Replace?")));
        // RunDialog returns Rejected without ever showing the dialog.
        QCOMPARE(Prompter().RunDialog(dialog), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!Prompter().ChooseColor(nullptr, Qt::red));
        QVERIFY(!Prompter().ChooseFont(nullptr, QFont(), QString(), true));
        QVERIFY(Prompter().ChooseFolder(nullptr, QStringLiteral("Directory"), QString()).isEmpty());
        QVERIFY(Prompter().SaveFileName(question).isEmpty());
        QVERIFY(Prompter().OpenFileNames(question).isEmpty());
        QVERIFY(!Prompter().AskText(nullptr, QStringLiteral("New directory"), QStringLiteral("Name"), text));
        // A refused AskText leaves the in/out text untouched.
        QCOMPARE(text, QStringLiteral("kept"));
        // Nine prompts: the two messages plus seven direct calls. Unanswered keeps them in order:
        // the two texts, the dialog's class name, then "colour".
        QCOMPARE(prompter.Prompts().size(), 9);
        QCOMPARE(prompter.Unanswered().mid(0, 4), (QStringList{"Close?", "Replace?", "QDialog", "colour"}));
    }

    void systemColoursFollowThePalette()
    {
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
        palette.setColor(QPalette::Active, QPalette::Base, QColor(0xFE, 0xFD, 0xFC));
        // PaletteSystemColor reads the Active group: scHighlight maps to Highlight and scWindow to
        // Base.
        QCOMPARE(PaletteSystemColor(palette, scHighlight), RGBColor(0x12, 0x34, 0x56));
        QCOMPARE(PaletteSystemColor(palette, scWindow), RGBColor(0xFE, 0xFD, 0xFC));
    }
};

QTEST_MAIN(TestShellForms)
#include "tst_shellForms.moc"
