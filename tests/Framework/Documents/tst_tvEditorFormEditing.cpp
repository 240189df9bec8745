/*
 * Drives TEditorForm's editing commands against a real editor widget: comment toggling, bookmarks,
 * the marked line, clipboard append, indenting, inserted text, typing aids and status texts. Each
 * test builds a fresh form through NewForm on the shared TDocumentTestHost, which init resets
 * before every test function and data row, so settings changed by one test do not reach the next.
 * Tests that send key or mouse events, or read scroll positions, show the form first; the others
 * work on the unshown editor. The marked-text helpers write the caret as a '|' inside the text, so
 * one comparison checks both the text and the caret.
 */
#include "DocumentTestHost.h"

#include "TestEnv.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_tvEditorFormEditing : public QObject
{
    Q_OBJECT

private:
    // Builds an unsaved form on m_host holding the given text and named Untitled0.pl, the name the
    // caption check in statusTexts expects; the fixed size gives the editor a viewport once the
    // form is shown.
    std::unique_ptr<TEditorForm> NewForm(const QString &text)
    {
        auto form = std::make_unique<TEditorForm>(&m_host);
        form->SetFileName(QStringLiteral("Untitled0.pl"));
        form->Editor->setText(text);
        form->resize(600, 400);
        return form;
    }
    // Line half of the editor's 0-based caret position; CaretIndex below returns the column half.
    static int CaretLine(TEditorForm *f)
    {
        int line = 0, index = 0;
        f->Editor->getCursorPosition(&line, &index);
        return line;
    }
    static int CaretIndex(TEditorForm *f)
    {
        int line = 0, index = 0;
        f->Editor->getCursorPosition(&line, &index);
        return index;
    }

    // Reassigned by init before each test function and each data row, so every test starts from
    // default settings and empty records.
    TDocumentTestHost m_host;

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }
    void init() { m_host = TDocumentTestHost(); }

    void toggleComment_data();
    void toggleComment();
    void toggleCommentIsOneUndoStep();
    void bookmarks_data();
    void bookmarks();
    void bookmarkFollowsEdits();
    void gotoLineAndMark();
    void appendToClipboard();
    void indentSelectedLines();
    void insertTextAndWord();
    void typingAids_data();
    void typingAids();
    void typingAidsUndoInOneStep_data();
    void typingAidsUndoInOneStep();
    void statusTexts();
};

void tst_tvEditorFormEditing::toggleComment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretIndex");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedIndex"); // caret index afterwards, on caretLine; -1 = not checked

    // The first non-blank line decides the direction: "  #a" has a hash after its indent, so the
    // lines are uncommented, and the hash is removed where it stands with the indent kept.
    QTest::newRow("indented-hash-then-plain") << "  #a\nb" << 0 << 0 << true << "  a\nb" << -1;
    // A plain first line means commenting: every line gets a '#' at column 0, even one that
    // already has one, so "#b" becomes "##b".
    QTest::newRow("plain-then-hash") << "a\n#b" << 0 << 0 << true << "#a\n##b" << -1;
    // Empty and whitespace-only lines are left alone and do not decide the direction; the tab line
    // gets its '#' in front of the tab.
    QTest::newRow("blank-lines-kept") << "\n  \n\ta\n" << 0 << 0 << true << "\n  \n#\ta\n" << -1;
    // Without a selection only the caret line changes; the caret moves from index 4 to 5 so it
    // stays before the same character after the inserted '#'.
    QTest::newRow("caret-line-comment") << "x\n  print 1;\ny" << 1 << 4 << false << "x\n#  print 1;\ny" << 5;
    // Uncommenting the caret line moves the caret back by one, from 3 to 2.
    QTest::newRow("caret-line-uncomment") << "#print 1;" << 0 << 3 << false << "print 1;" << 2;
    // A caret at index 0 stays at 0, in front of the new '#', instead of following the text as in
    // caret-line-comment.
    QTest::newRow("caret-at-start") << "print 1;" << 0 << 0 << false << "#print 1;" << 0;
    // A whitespace-only caret line is not commented at all.
    QTest::newRow("blank-caret-line") << "a\n   \nb" << 1 << 1 << false << "a\n   \nb" << -1;
    // Uncommenting "# a" removes only the '#' and keeps the space; the plain "b" in between is
    // left as it is.
    QTest::newRow("uncomment-skips-plain") << "# a\nb\n  # c" << 0 << 0 << true << " a\nb\n   c" << -1;
}

// Caret rows have no selection, so ToggleComment works on the caret line and its caret is checked;
// selectAll rows cover the whole text and check only the text.
void tst_tvEditorFormEditing::toggleComment()
{
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(int, caretIndex);
    QFETCH(bool, selectAll);
    QFETCH(QString, expected);
    QFETCH(int, expectedIndex);
    auto form = NewForm(text);
    form->Editor->setCursorPosition(caretLine, caretIndex);
    if (selectAll)
        form->Editor->selectAll();
    form->ToggleComment();
    QCOMPARE(form->Editor->text(), expected);
    if (expectedIndex >= 0) {
        QCOMPARE(CaretLine(form.get()), caretLine);
        QCOMPARE(CaretIndex(form.get()), expectedIndex);
    }
}

void tst_tvEditorFormEditing::toggleCommentIsOneUndoStep()
{
    auto form = NewForm(QStringLiteral("a\nb\nc"));
    // Emptying the undo buffer first means NewForm's setText can't be undone, so isUndoAvailable
    // being false after one undo shows the three inserted hashes formed a single undo step.
    form->Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    form->Editor->selectAll();
    form->ToggleComment();
    QCOMPARE(form->Editor->text(), QStringLiteral("#a\n#b\n#c"));
    form->Editor->undo();
    QCOMPARE(form->Editor->text(), QStringLiteral("a\nb\nc"));
    QVERIFY(!form->Editor->isUndoAvailable());
}

void tst_tvEditorFormEditing::bookmarks_data()
{
    QTest::addColumn<QList<int>>("marks");     // lines (0-based) toggled, caret column 2 on each
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("targetLine");
    QTest::addColumn<int>("targetIndex");
    // With the caret already on the only marked line, NextBookmark leaves it there at column 0.
    QTest::newRow("single-on-caret-line-stays") << QList<int>{3} << 3 << true << 3 << 0;
    QTest::newRow("next-forward") << QList<int>{1, 4} << 2 << true << 4 << 2;
    QTest::newRow("next-wraps") << QList<int>{1, 4} << 5 << true << 1 << 2;
    QTest::newRow("previous-back") << QList<int>{1, 4} << 3 << false << 1 << 2;
    QTest::newRow("previous-wraps") << QList<int>{4} << 2 << false << 4 << 2;
    // With no marks at all the caret does not move.
    QTest::newRow("none") << QList<int>{} << 2 << true << 2 << 0;
}

void tst_tvEditorFormEditing::bookmarks()
{
    QFETCH(QList<int>, marks);
    QFETCH(int, caret);
    QFETCH(bool, next);
    QFETCH(int, targetLine);
    QFETCH(int, targetIndex);
    auto form = NewForm(QStringLiteral("line0\nline1\nline2\nline3\nline4\nline5\n"));
    for (int line : marks) {
        form->Editor->setCursorPosition(line, 2);
        form->ToggleBookmark();
    }
    // BookmarkLines returns the marked lines in the order the rows list them, ascending in every
    // row.
    QCOMPARE(form->BookmarkLines(), marks);
    form->Editor->setCursorPosition(caret, 0);
    next ? form->NextBookmark() : form->PreviousBookmark();
    QCOMPARE(CaretLine(form.get()), targetLine);
    QCOMPARE(CaretIndex(form.get()), targetIndex);

    // Toggling on a marked line removes the mark; removing all clears every line.
    if (!marks.isEmpty()) {
        // Toggling at column 0 of a marked line removes the mark although it was set at column 2.
        form->Editor->setCursorPosition(marks.first(), 0);
        form->ToggleBookmark();
        QCOMPARE(form->BookmarkLines(), marks.mid(1));
    }
    form->Editor->setCursorPosition(0, 0);
    form->ToggleBookmark();
    form->RemoveBookmarks();
    QVERIFY(form->BookmarkLines().isEmpty());
}

void tst_tvEditorFormEditing::bookmarkFollowsEdits()
{
    auto form = NewForm(QStringLiteral("a\nb\nc\n"));
    form->Editor->setCursorPosition(2, 1);
    form->ToggleBookmark();
    form->Editor->setCursorPosition(0, 0);
    form->Editor->insert(QStringLiteral("new\n"));
    QCOMPARE(form->BookmarkLines(), QList<int>{3});
    form->NextBookmark();
    QCOMPARE(CaretLine(form.get()), 3);
    QCOMPARE(CaretIndex(form.get()), 1);
    // Single-line documents have no other line to go to.
    auto one = NewForm(QStringLiteral("only"));
    one->ToggleBookmark();
    one->Editor->setCursorPosition(0, 3);
    one->NextBookmark();
    // Marked at (0,0) and the caret then moved to column 3: with this line the only mark,
    // NextBookmark leaves the caret at column 3.
    QCOMPARE(CaretIndex(one.get()), 3);
}

void tst_tvEditorFormEditing::gotoLineAndMark()
{
    // A distinct colour, so the MatchedLineBG check shows the form took the colour from the host's
    // settings.
    m_host.settings.MatchedLineBG = QColor(1, 2, 3);
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    auto form = NewForm(lines.join(QLatin1Char('\n')));
    form->show();
    form->GotoLineAndMark(3, 120);
    QCOMPARE(form->MarkedLine(), 120);
    QCOMPARE(CaretLine(form.get()), 119);
    QCOMPARE(CaretIndex(form.get()), 2);
    QCOMPARE(form->MatchedLineBG(), QColor(1, 2, 3));
    // The marker sits on the 0-based editor line; the test masks the line's marker bits with the
    // bit for cMarkedLineMarker.
    QVERIFY(form->Editor->markersAtLine(119) & (1u << TEditorForm::cMarkedLineMarker));
    const int visible = int(form->Editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    // The marked line is scrolled to a third of the way down the visible area: with 30 lines on
    // screen the first visible line is 119 - 30 / 3 = 109.
    QCOMPARE(form->Editor->firstVisibleLine(), 119 - visible / 3);

    // A new mark replaces the old one.
    form->GotoLineAndMark(1, 5);
    QVERIFY(!(form->Editor->markersAtLine(119) & (1u << TEditorForm::cMarkedLineMarker)));
    QVERIFY(form->Editor->markersAtLine(4) & (1u << TEditorForm::cMarkedLineMarker));

    // A click in the editor clears it.
    QTest::mouseClick(form->Editor->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QCOMPARE(form->MarkedLine(), 0);
    QCOMPARE(form->Editor->markerFindNext(0, 1u << TEditorForm::cMarkedLineMarker), -1);

    // Line 0 only clears.
    form->GotoLineAndMark(1, 7);
    form->GotoLineAndMark(0, 0);
    QCOMPARE(form->MarkedLine(), 0);
    QCOMPARE(form->Editor->markerFindNext(0, 1u << TEditorForm::cMarkedLineMarker), -1);
}

void tst_tvEditorFormEditing::appendToClipboard()
{
    QClipboard *clipboard = QApplication::clipboard();
    auto form = NewForm(QStringLiteral("alpha beta"));
    clipboard->setText(QStringLiteral("held-"));
    form->Editor->setSelection(0, 0, 0, 5);
    // CopyAppend adds the selection to the text already on the clipboard instead of replacing it,
    // and leaves the document untouched.
    form->CopyAppend();
    QCOMPARE(clipboard->text(), QStringLiteral("held-alpha"));
    QCOMPARE(form->Editor->text(), QStringLiteral("alpha beta"));
    form->Editor->setSelection(0, 5, 0, 10);
    // CutAppend appends " beta" the same way and removes it from the document, leaving "alpha".
    form->CutAppend();
    QCOMPARE(clipboard->text(), QStringLiteral("held-alpha beta"));
    QCOMPARE(form->Editor->text(), QStringLiteral("alpha"));
    // With nothing held they are plain copy and cut.
    clipboard->clear();
    form->Editor->setSelection(0, 0, 0, 2);
    form->CutAppend();
    QCOMPARE(clipboard->text(), QStringLiteral("al"));
    QCOMPARE(form->Editor->text(), QStringLiteral("pha"));
}

void tst_tvEditorFormEditing::indentSelectedLines()
{
    m_host.settings.TabWidth = 4;
    auto form = NewForm(QStringLiteral("a\nb\nc\n"));
    form->Editor->setIndentationsUseTabs(false);
    form->Editor->setIndentationWidth(4);
    form->Editor->setSelection(0, 0, 2, 0); // ends at the start of line 2: lines 0 and 1
    form->Indent();
    // With tabs off and width 4, Indent puts four spaces before each of the two lines.
    QCOMPARE(form->Editor->text(), QStringLiteral("    a\n    b\nc\n"));
    form->Editor->setSelection(1, 0, 1, 1);
    form->Unindent();
    QCOMPARE(form->Editor->text(), QStringLiteral("    a\nb\nc\n"));
}

void tst_tvEditorFormEditing::insertTextAndWord()
{
    auto form = NewForm(QStringLiteral("my $value = 1;"));
    form->Editor->setCursorPosition(0, 6);
    // With no selection SelectedTextOrWord gives the word around the caret, "value" for index 6;
    // the '$' is not part of the word.
    QCOMPARE(form->SelectedTextOrWord(), QStringLiteral("value"));
    form->Editor->setSelection(0, 0, 0, 2);
    QCOMPARE(form->SelectedTextOrWord(), QStringLiteral("my"));
    // InsertText replaces the selection and turns the CR LF into the editor's LF; the single undo
    // that follows restores "my", so the replacement was one undo step.
    form->InsertText(QStringLiteral("our\r\n"));
    QCOMPARE(form->Editor->text(), QStringLiteral("our\n $value = 1;"));
    form->Editor->undo();
    QCOMPARE(form->Editor->text(), QStringLiteral("my $value = 1;"));

    // InsertDateTime formats the current time with the host's DateTimeFormat and inserts it at the
    // caret; a year-only format keeps the expected text predictable.
    m_host.settings.DateTimeFormat = QStringLiteral("yyyy");
    form->Editor->setCursorPosition(0, 0);
    form->InsertDateTime();
    QCOMPARE(form->Editor->text(), QString::number(QDate::currentDate().year()) + QStringLiteral("my $value = 1;"));
}

// Text with "|" for the caret: put into the editor, or read back from it.
namespace {

void setMarkedText(QsciScintilla *editor, const QString &marked)
{
    const qsizetype at = marked.indexOf(QLatin1Char('|'));
    QString text = marked;
    text.remove(at, 1);
    editor->setText(text);
    const QString before = marked.left(at);
    const int line = int(before.count(QLatin1Char('\n')));
    editor->setCursorPosition(line, int(before.size() - before.lastIndexOf(QLatin1Char('\n')) - 1));
}

// Inverse of setMarkedText: splits at LF and inserts '|' at the caret's line and index, so a
// typingAids row compares text and caret in one string.
QString markedText(QsciScintilla *editor)
{
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    QStringList lines = editor->text().split(QLatin1Char('\n'));
    lines[line].insert(index, QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

// Types text with real key events; "\b" is Backspace, "\n" Enter.
void typeKeys(QWidget *editor, const QString &keys)
{
    // Other characters go through keyClicks one at a time, so each is a separate key event for the
    // typing aids to react to.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (c == QLatin1Char('\n'))
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::keyClicks(editor, QString(c));
    }
}

} // namespace

void tst_tvEditorFormEditing::typingAids_data()
{
    QTest::addColumn<QString>("before"); // "|" is the caret
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expected");

    // What the user types comes out as typed: the closing characters the aids put are stepped over.
    QTest::newRow("string") << "|" << "print \"a\\n\";" << true << "print \"a\\n\";|";
    QTest::newRow("parentheses") << "|" << "(edited)" << true << "(edited)|";
    QTest::newRow("hash subscript") << "|" << "$ENV{'X'}" << true << "$ENV{'X'}|";
    QTest::newRow("nested") << "|" << "f(g([1]), \"x\")" << true << "f(g([1]), \"x\")|";
    // The escaped quote inside the string is typed as it is, and the last '"' still steps over the
    // aid's closing quote.
    QTest::newRow("escaped quote") << "|" << "\"a\\\"b\"" << true << "\"a\\\"b\"|";
    // The apostrophe after a letter leaves no second apostrophe behind.
    QTest::newRow("apostrophe in a word") << "|" << "it's" << true << "it's|";
    // A pair that is never closed keeps the aid's ')' after the caret.
    QTest::newRow("pair left open") << "|" << "(a" << true << "(a|)";
    // Only a closing character an aid put is stepped over.
    QTest::newRow("own closing kept") << "(|)" << ")" << true << "()|)";
    // No pair in front of a word or a variable.
    QTest::newRow("before a word") << "|word" << "(" << true << "(|word";
    QTest::newRow("before a variable") << "print |$x;" << "(" << true << "print (|$x;";
    QTest::newRow("quote before a word") << "|word" << "\"" << true << "\"|word";
    // The block of lines only where a block starts, at the end of a line.
    QTest::newRow("block after )") << "|" << "if ($x) {" << true << "if ($x) {\n    |\n}";
    // The block takes the line's own two-space indent: the body line gets 2 + 4 = 6 spaces and the
    // closing brace 2.
    QTest::newRow("block after else") << "  } |" << "else {" << true << "  } else {\n      |\n  }";
    QTest::newRow("block after sub name") << "|" << "sub name {" << true << "sub name {\n    |\n}";
    QTest::newRow("block: brace alone") << "|" << "{" << true << "{\n    |\n}";
    // After '=' a brace is only paired on the same line, with no block.
    QTest::newRow("anonymous hash") << "my $h = |" << "{" << true << "my $h = {|}";
    // A brace typed inside parentheses is paired in the same way.
    QTest::newRow("brace inside a line") << "f(|)" << "{" << true << "f({|})";
    // Backspace right after an aid takes both halves.
    QTest::newRow("backspace pair") << "x|" << "(\b" << true << "x|";
    // Of three Backspaces the first two take the letters and the third takes both quotes.
    QTest::newRow("backspace emptied quotes") << "|" << "\"ab\b\b\b" << true << "|";
    // Backspace after a block removes the braces and the added lines, leaving the space typed
    // before '{'.
    QTest::newRow("backspace block") << "|" << "if (1) {\b" << true << "if (1) |";
    // In front of a ')' the aid did not put, Backspace deletes only the '('.
    QTest::newRow("backspace own pair") << "(|)" << "\b" << true << "|)";
    // Switched off: typed as is.
    QTest::newRow("off: parenthesis") << "x|" << "(" << false << "x(|";
    QTest::newRow("off: brace") << "|" << "if (1) {" << false << "if (1) {|";
    QTest::newRow("off: quotes") << "|" << "'a'" << false << "'a'|";
}

void tst_tvEditorFormEditing::typingAids()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(QString, expected);
    m_host.settings.TabWidth = 4;
    // All five aids take the row's enabled flag; TabWidth 4 gives the block indents the rows
    // expect.
    m_host.settings.CloseDoubleQuote = m_host.settings.CloseSingleQuote = enabled;
    m_host.settings.CloseParentheses = m_host.settings.CloseSquareBracket = enabled;
    m_host.settings.CloseBrace = enabled;
    auto form = NewForm(QString());
    form->show();
    setMarkedText(form->Editor, before);
    typeKeys(form->Editor, typed);
    QCOMPARE(markedText(form->Editor), expected);
}

// Each aid is one undo step, and so is what Backspace takes back.
void tst_tvEditorFormEditing::typingAidsUndoInOneStep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterUndo");
    // One undo right after the pair takes out both '(' and ')', leaving the typed 'x'.
    QTest::newRow("pair") << "x(" << "x";
    // The block's braces, new lines and indent go in one undo step, leaving "if (1) ".
    QTest::newRow("block") << "if (1) {" << "if (1) ";
    // Undo after a Backspace that took a pair brings the whole pair back in one step.
    QTest::newRow("backspace pair") << "x(\b" << "x()";
    // Likewise undo after a Backspace that took a block brings back the whole block with its
    // indent.
    QTest::newRow("backspace block") << "if (1) {\b" << "if (1) {\n    \n}";
}

void tst_tvEditorFormEditing::typingAidsUndoInOneStep()
{
    QFETCH(QString, typed);
    QFETCH(QString, afterUndo);
    m_host.settings.TabWidth = 4;
    m_host.settings.CloseParentheses = m_host.settings.CloseBrace = true;
    auto form = NewForm(QString());
    form->show();
    typeKeys(form->Editor, typed);
    form->Editor->undo();
    QCOMPARE(form->Editor->text(), afterUndo);
}

void tst_tvEditorFormEditing::statusTexts()
{
    auto form = NewForm(QStringLiteral("a\nbcd"));
    form->show();
    form->Editor->setCursorPosition(1, 2);
    TDocumentStatusTexts texts = form->StatusTexts();
    QCOMPARE(texts.Position, QStringLiteral("     2:  3"));
    QCOMPARE(texts.EditMode, QStringLiteral("Insert"));
    // NewForm's setText counts as an edit, hence Modified and the '*' on the caption.
    QCOMPARE(texts.Modified, QStringLiteral("Modified"));
    QCOMPARE(texts.Syntax, QStringLiteral("--"));
    QCOMPARE(form->Caption(), QStringLiteral("Untitled0.pl*"));

    m_host.changes = {};
    // Insert switches to overwrite mode; the host is told through DocumentChanged with
    // dcInsertMode, and QTRY waits in case that notice comes after the key event returns.
    QTest::keyClick(form->Editor, Qt::Key_Insert);
    QTRY_VERIFY(m_host.changes.testFlag(TDocumentChange::dcInsertMode));
    QCOMPARE(form->StatusTexts().EditMode, QStringLiteral("Overwrite"));

    // Shift+Enter writes a line break tag before the break.
    form->Editor->setCursorPosition(1, 3);
    QTest::keyClick(form->Editor, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(form->Editor->text(), QStringLiteral("a\nbcd<br>\n"));
}

QTEST_MAIN(tst_tvEditorFormEditing)
#include "tst_tvEditorFormEditing.moc"
