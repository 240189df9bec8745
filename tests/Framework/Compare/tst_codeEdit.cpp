/*
 * Exercises TCodeEdit on its own, without the compare window. It covers the empty control, loading
 * rows with their file line numbers, recolouring, marking edited rows, selecting whole rows and
 * scrolling a long text. Each slot builds its own editor, so no state carries from one slot to the
 * next.
 */
#include "Compare/TCodeEdit.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

// A row colour other than the editor's background, so a row that keeps its colour can be told
// apart from rows that follow SetColor.
static const TColor cBlue = 0xF0CCA8;

class TstCodeEditor : public QObject
{
    Q_OBJECT

    static QList<QByteArray> lines(const QByteArray &joined) { return joined.split('\n'); }

private slots:
    void emptyControl()
    {
        TCodeEdit edit;
        QCOMPARE(edit.LineCount(), 0);
        QCOMPARE(edit.CaretY(), 0);
        QCOMPARE(edit.textCursor().positionInBlock(), 0);
        // With no rows, even row 0 has no line object and GetLineObj returns null.
        QVERIFY(!edit.GetLineObj(0));
        edit.AssignLines({});
        QCOMPARE(edit.LineCount(), 0);
    }

    void loadingNumbersAndOutOfRange()
    {
        TCodeEdit edit;
        QSignalSpy changed(&edit, &TCodeEdit::LinesChanged);
        // The last line is UTF-8 bytes, which LineText must return decoded.
        edit.AssignLines(lines("one\ntwo\n\xC3\xBC"));
        QCOMPARE(edit.LineCount(), 3);
        QCOMPARE(edit.LineText(2), QStringLiteral("ü"));
        QCOMPARE(edit.GetLineObj(1)->LineNumber, 2);
        QVERIFY(!edit.GetLineObj(3));
        QVERIFY(!edit.GetLineObj(-1));
        QVERIFY(!edit.IsModified());
        QVERIFY(!edit.document()->isUndoAvailable()); // a load is not an edit
        // Neither the load nor the line count query emits LinesChanged.
        QCOMPARE(changed.count(), 0);
    }

    // Lines on the old background follow a new one; coloured lines keep theirs.
    void colorChangeSparesColouredLines()
    {
        TCodeEdit edit;
        const TColor plain = edit.Color();
        // Text, colour and file number are parallel lists, one entry per row; the number 0 on row
        // 1 is how a row without a file line looks.
        edit.SetRows({"a", "b", "c"}, {plain, cBlue, plain}, {1, 0, 2});
        edit.SetColor(0x123456);
        QCOMPARE(edit.PaintColorAt(0), TColor(0x123456));
        QCOMPARE(edit.PaintColorAt(1), cBlue);
        QCOMPARE(edit.PaintColorAt(2), TColor(0x123456));
    }

    // Typed and split lines are marked and painted as edited until the next load; a new line made
    // by Enter carries no file line number.
    void editsAreMarked()
    {
        TCodeEdit edit;
        const TColor plain = edit.Color();
        edit.SetRows({"a", "b", "c"}, {plain, cBlue, plain}, {1, 0, 2});
        QSignalSpy changed(&edit, &TCodeEdit::LinesChanged);
        // Column 1 of row 0 is the end of "a", so Return opens an empty row 1 and "x" is typed
        // into it.
        edit.SetCaretXY(1, 0);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, "x");
        // Both the split and the typing emit LinesChanged; the exact count is left open.
        QVERIFY(changed.count() >= 2);
        QCOMPARE(edit.LineCount(), 4);
        QCOMPARE(edit.LineText(1), QStringLiteral("x"));
        QVERIFY(edit.GetLineObj(0)->Modified);
        QVERIFY(edit.GetLineObj(1)->Modified);
        QCOMPARE(edit.GetLineObj(1)->LineNumber, 0);
        QCOMPARE(edit.PaintColorAt(1), edit.ModifiedLineColor());
        // The row holding "b" moved down to row 2 untouched and keeps its own colour.
        QVERIFY(!edit.GetLineObj(2)->Modified);
        QCOMPARE(edit.PaintColorAt(2), cBlue);
        QVERIFY(edit.IsModified());

        edit.ClearModified();
        QVERIFY(!edit.GetLineObj(1)->Modified);
        // A fresh load also starts with no row marked.
        edit.AssignLines(lines("fresh"));
        QVERIFY(!edit.GetLineObj(0)->Modified);
    }

    // Whole rows: from the start of the first to the end of the last.
    void selectRows()
    {
        TCodeEdit edit;
        edit.AssignLines(lines("one\ntwo\nthree\nfour"));
        edit.SelectRows(1, 2);
        // QTextCursor reports block breaks inside a selection as U+2029; the selection ends at the
        // end of "three", with no trailing break.
        QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("two\u2029three"));
    }

    void longTextScrollsToItsEnd()
    {
        TCodeEdit edit;
        // A fixed size gives VisibleLineCount a definite value.
        edit.resize(400, 300);
        QList<QByteArray> many;
        for (int i = 0; i < 70000; ++i)
            many << QByteArray::number(i);
        edit.AssignLines(many);
        edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
        QVERIFY(edit.TopLine() + edit.VisibleLineCount() >= 70000);
        // SetTopLine places the requested row exactly at the top, even this far down.
        edit.SetTopLine(69000);
        QCOMPARE(edit.TopLine(), 69000);
    }
};

QTEST_MAIN(TstCodeEditor)
#include "tst_codeEdit.moc"
