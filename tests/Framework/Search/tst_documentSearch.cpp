#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "../Documents/DocumentTestHost.h"

#include "Search/tvConfirmationForm.h"
#include "Search/tvDocumentSearch.h"
#include "Search/tvGotoForm.h"
#include "Search/tvReplaceForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

// Find, replace and go-to driven through their dialogs, with the dialogs answered by the test.
class tst_documentSearch : public QObject
{
    Q_OBJECT

private:
    struct FindAnswer
    {
        QString text;
        bool up = false;
        bool fromCaret = false;
        bool selectedOnly = false;
        bool regex = false;
        QString replace; // replace dialog only
    };

    TTestPrompter m_prompter; // the test's answers, while the test object lives
    TDocumentTestHost m_host;
    QStringList m_boxes;              // texts of the message boxes shown
    QList<int> m_confirmations;       // answers still to give, in order
    int m_confirmationsAsked = 0;
    QStringList m_confirmationTexts;
    std::function<int(QDialog &)> m_onFindDialog;

    std::unique_ptr<TEditorForm> newForm(const QString &text)
    {
        auto form = std::make_unique<TEditorForm>(&m_host);
        form->SetFileName(QStringLiteral("Untitled0.pl"));
        form->Editor->setText(text);
        form->resize(600, 400);
        return form;
    }

    // Fills the find or replace dialog the way a user would and presses "Find".
    static int answerFind(QDialog &dialog, const FindAnswer &a)
    {
        auto *form = qobject_cast<TSearchForm *>(&dialog);
        if (!form)
            return QDialog::Rejected;
        form->SearchText()->setEditText(a.text);
        form->FromCaret()->setChecked(a.fromCaret);
        form->SelectedOnly()->setChecked(a.selectedOnly);
        form->RegularExpressions()->setChecked(a.regex);
        (a.up ? form->Up() : form->Down())->setChecked(true);
        if (auto *replace = qobject_cast<TReplaceForm *>(form))
            replace->ReplaceText()->setEditText(a.replace);
        form->FindButton()->click();
        return form->result();
    }

    void useFindAnswer(const FindAnswer &a)
    {
        m_onFindDialog = [a](QDialog &d) { return answerFind(d, a); };
    }

    static QString selected(TEditorForm *f) { return f->Editor->selectedText(); }
    static long caretPos(TEditorForm *f) { return f->Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS); }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_boxes << text;
            return TMessageAnswer::Ok;
        };
        m_prompter.OnDialog = [this](QDialog &dialog) {
            if (auto *confirm = qobject_cast<TConfirmationForm *>(&dialog)) {
                ++m_confirmationsAsked;
                m_confirmationTexts << confirm->Text();
                const int answer = m_confirmations.isEmpty() ? int(TConfirmationForm::Cancel) : m_confirmations.takeFirst();
                confirm->Button(TConfirmationForm::TAnswer(answer))->click();
                return confirm->result();
            }
            return m_onFindDialog ? m_onFindDialog(dialog) : int(QDialog::Rejected);
        };
    }

    void init()
    {
        m_host = TDocumentTestHost();
        m_boxes.clear();
        m_confirmations.clear();
        m_confirmationsAsked = 0;
        m_confirmationTexts.clear();
        m_onFindDialog = {};
        TestServices::End(); // every test starts from fresh settings
        TestServices::Get();
    }

    // The word at the caret goes to the top of the history at once, even when Find is cancelled.
    void wordAtCaretEntersHistoryOnCancel()
    {
        auto f = newForm(QStringLiteral("my $counter = 1;\n"));
        f->Editor->setCursorPosition(0, 6);
        QString shown;
        m_onFindDialog = [&shown](QDialog &d) {
            shown = qobject_cast<TSearchForm *>(&d)->SearchText()->currentText();
            return int(QDialog::Rejected);
        };
        TDocumentSearch(GetConfiguration()).ShowFind(f.get());
        QCOMPARE(shown, QStringLiteral("counter"));
        QCOMPARE(GetConfiguration().FindHistory().value(0), QStringLiteral("counter"));
        QCOMPARE(GetConfiguration().LastSearchText, QStringLiteral("counter"));
        QVERIFY(!f->Editor->hasSelectedText()); // cancelled: nothing searched
        QVERIFY(m_boxes.isEmpty());
    }

    // "Find" with an empty box does not close the dialog or change the stored search.
    void emptySearchTextKeepsDialogOpen()
    {
        auto f = newForm(QStringLiteral("alpha\n"));
        GetConfiguration().SearchOptions = TEditorSearchOptions{ssoEntireScope, ssoMatchCase};
        bool accepted = false;
        m_onFindDialog = [&accepted](QDialog &d) {
            auto *form = qobject_cast<TSearchForm *>(&d);
            QObject::connect(form, &QDialog::accepted, [&accepted] { accepted = true; });
            form->SearchText()->setEditText(QString());
            form->WholeWords()->setChecked(true);
            form->FindButton()->click();
            return form->result();
        };
        TDocumentSearch(GetConfiguration()).ShowFind(f.get());
        QVERIFY(!accepted);
        QCOMPARE(GetConfiguration().SearchOptions, (TEditorSearchOptions{ssoEntireScope, ssoMatchCase}));
    }

    // Find with "Up" from the end; then Find Next goes forwards from the caret whatever the
    // dialog said, and Find Previous backwards. Non-ASCII text before the occurrences checks that
    // the byte positions of the control are used.
    void findNextIgnoresDirectionAndScope()
    {
        auto f = newForm(QStringLiteral("h\u00e9llo foo \u00fc foo \u20ac foo"));
        TDocumentSearch search(GetConfiguration());
        search.FindNext(f->Editor); // before any Find: nothing
        QVERIFY(!f->Editor->hasSelectedText());
        QVERIFY(m_boxes.isEmpty());

        useFindAnswer({QStringLiteral("foo"), true, false, false, false, {}});
        search.ShowFind(f.get());
        QCOMPARE(selected(f.get()), QStringLiteral("foo"));
        int line = 0, index = 0;
        f->Editor->getCursorPosition(&line, &index);
        QCOMPARE(index, 18); // the last foo, caret at its start (searching up)
        QVERIFY(GetConfiguration().SearchOptions.contains(ssoBackwards));

        search.FindPrevious(f->Editor);
        f->Editor->getCursorPosition(&line, &index);
        QCOMPARE(index, 12);
        search.FindPrevious(f->Editor);
        f->Editor->getCursorPosition(&line, &index);
        QCOMPARE(index, 6);
        search.FindNext(f->Editor); // forwards from the caret, not from the end as the dialog said
        f->Editor->getCursorPosition(&line, &index);
        QCOMPARE(index, 15); // the middle foo, caret at its end
        QCOMPARE(selected(f.get()), QStringLiteral("foo"));
        QVERIFY(m_boxes.isEmpty());
    }

    // Nothing found: the not-found box with the text in quotes, and the selection collapses to its
    // end (forwards) or start (backwards).
    void notFoundCollapsesSelection()
    {
        auto f = newForm(QStringLiteral("one two three"));
        f->Editor->setSelection(0, 4, 0, 7); // "two"
        useFindAnswer({QStringLiteral("four"), false, true, false, false, {}});
        TDocumentSearch search(GetConfiguration());
        search.ShowFind(f.get());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("\"four\" not found")});
        QVERIFY(!f->Editor->hasSelectedText());
        QCOMPARE(caretPos(f.get()), 7L);

        f->Editor->setSelection(0, 4, 0, 7);
        search.FindPrevious(f->Editor);
        QVERIFY(!f->Editor->hasSelectedText());
        QCOMPARE(caretPos(f.get()), 4L);
    }

    // Enter in either text box runs Find, once.
    void enterInTextBoxesRunsFind()
    {
        auto f = newForm(QStringLiteral("one two two"));
        m_confirmations = {TConfirmationForm::YesToAll};
        int finds = 0;
        m_onFindDialog = [&finds](QDialog &d) {
            auto *form = qobject_cast<TReplaceForm *>(&d);
            QObject::connect(form, &QDialog::accepted, [&finds] { ++finds; });
            form->SearchText()->setEditText(QStringLiteral("two"));
            form->ReplaceText()->setEditText(QStringLiteral("2"));
            QTest::keyClick(form->ReplaceText()->lineEdit(), Qt::Key_Return);
            QTest::keyClick(form->SearchText()->lineEdit(), Qt::Key_Return);
            return form->result();
        };
        TDocumentSearch(GetConfiguration()).ShowReplace(f.get());
        QCOMPARE(finds, 1);
        QCOMPARE(f->Editor->text(), QStringLiteral("one 2 2"));
    }

    void badRegularExpressionIsReported()
    {
        auto f = newForm(QStringLiteral("a(b"));
        useFindAnswer({QStringLiteral("(b"), false, false, false, true, {}});
        TDocumentSearch(GetConfiguration()).ShowFind(f.get());
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes.first().startsWith(QStringLiteral("Invalid regular expression")), qPrintable(m_boxes.first()));
        QCOMPARE(f->Editor->text(), QStringLiteral("a(b"));
    }

    void replaceWithConfirmation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("asked");
        const int Y = TConfirmationForm::Yes, N = TConfirmationForm::No, C = TConfirmationForm::Cancel,
                  A = TConfirmationForm::YesToAll;
        QTest::newRow("yes, no, yes") << "x x x" << "x" << false << "yy" << QList<int>{Y, N, Y} << "yy x yy" << 3;
        QTest::newRow("cancel stops") << "x x x" << "x" << false << "yy" << QList<int>{Y, C} << "yy x x" << 2;
        QTest::newRow("yes to all stops asking") << "x x x x" << "x" << false << "\u00e9" << QList<int>{N, A}
                                                 << "x \u00e9 \u00e9 \u00e9" << 2;
        QTest::newRow("groups in the replacement") << "a=1; bb=22;" << "(\\w+)=(\\d+)" << true << "$2=$1"
                                                   << QList<int>{A} << "1=a; 22=bb;" << 1;
        QTest::newRow("same text never asks") << "foo foo" << "foo" << false << "foo" << QList<int>{} << "foo foo" << 0;
    }

    void replaceWithConfirmation()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, regex);
        QFETCH(QString, replace);
        QFETCH(QList<int>, answers);
        QFETCH(QString, expected);
        QFETCH(int, asked);
        auto f = newForm(text);
        m_confirmations = answers;
        useFindAnswer({search, false, false, false, regex, replace});
        TDocumentSearch(GetConfiguration()).ShowReplace(f.get());
        QCOMPARE(f->Editor->text(), expected);
        QCOMPARE(m_confirmationsAsked, asked);
        for (const QString &question : m_confirmationTexts)
            QCOMPARE(question, QStringLiteral("Replace this occurence of \"%1\"?").arg(search));
        if (expected != text) {
            f->Editor->undo(); // the whole replace is one step
            QCOMPARE(f->Editor->text(), text);
        }
    }

    // An empty replacement box is not stored: the previous replacement stays in force.
    void emptyReplacementUsesPrevious()
    {
        auto f = newForm(QStringLiteral("cat dog cat"));
        GetConfiguration().AddReplaceHistory(QStringLiteral("bird"));
        m_confirmations = {TConfirmationForm::YesToAll};
        useFindAnswer({QStringLiteral("cat"), false, false, false, false, QString()});
        TDocumentSearch(GetConfiguration()).ShowReplace(f.get());
        QCOMPARE(f->Editor->text(), QStringLiteral("bird dog bird"));
        QCOMPARE(GetConfiguration().LastReplaceText, QStringLiteral("bird"));
    }

    // "Selected text only" keeps the replacements inside the selection; "Up" walks from the end.
    void replaceInSelectionBackwards()
    {
        auto f = newForm(QStringLiteral("ab [ab ab] ab"));
        f->Editor->setSelection(0, 3, 0, 10);
        m_confirmations = {TConfirmationForm::No, TConfirmationForm::Yes};
        useFindAnswer({QStringLiteral("ab"), true, false, true, false, QStringLiteral("Z")});
        TDocumentSearch(GetConfiguration()).ShowReplace(f.get());
        // Asked last-first: the second "ab" in the brackets was refused, the first replaced.
        QCOMPARE(f->Editor->text(), QStringLiteral("ab [Z ab] ab"));
    }

    void gotoMovesAndMarks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");   // 0-based editor line afterwards
        QTest::addColumn<int>("index");
        // The caret starts at line 5 (index 4), column 3 (index 2).
        QTest::newRow("absolute line keeps the column") << "8" << 7 << 2;
        QTest::newRow("relative up with column") << "-2:5" << 2 << 4;
        QTest::newRow("column only") << ":+4" << 4 << 6;
        QTest::newRow("nonsense marks the caret line") << "abc" << 4 << 2;
    }

    void gotoMovesAndMarks()
    {
        QFETCH(QString, field);
        QFETCH(int, line);
        QFETCH(int, index);
        QString text;
        for (int i = 1; i <= 10; ++i)
            text += QStringLiteral("line %1 with text\n").arg(i);
        auto f = newForm(text);
        f->Editor->setCursorPosition(4, 2);
        m_onFindDialog = [field](QDialog &d) {
            auto *form = qobject_cast<TGotoForm *>(&d);
            form->Field()->setText(field);
            form->GotoButton()->click();
            return form->result();
        };
        TDocumentSearch(GetConfiguration()).ShowGoto(f.get());
        int l = 0, i = 0;
        f->Editor->getCursorPosition(&l, &i);
        QCOMPARE(l, line);
        QCOMPARE(i, index);
        QCOMPARE(f->MarkedLine(), line + 1);
    }
};

QTEST_MAIN(tst_documentSearch)
#include "tst_documentSearch.moc"
