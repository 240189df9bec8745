#include "Compare/tvComparePanes.h"

#include "diff/tvCompareBlocks.h"

#include "TCodeEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>

static TCompareBlocks::ColorAt colorsOf(TCodeEdit *pane, TColor plain)
{
    return [pane, plain](int row) {
        const TLineObj *obj = pane->GetLineObj(row);
        return obj ? obj->LineColor : plain;
    };
}

bool GotoNextDifference(TCodeEdit *pane, TColor plain)
{
    const TCompareBlocks blocks(pane->LineCount(), colorsOf(pane, plain), plain);
    const int row = blocks.NextDifference(pane->CaretY());
    if (row < 0)
        return false;
    if (blocks.BlockAt(row).Last >= pane->TopLine() + pane->VisibleLineCount())
        pane->SetTopLine(row);
    pane->SetCaretXY(0, row);
    return true;
}

bool GotoPreviousDifference(TCodeEdit *pane, TColor plain)
{
    const int row = TCompareBlocks(pane->LineCount(), colorsOf(pane, plain), plain).PreviousDifference(pane->CaretY());
    if (row < 0)
        return false;
    pane->SetCaretXY(0, row);
    return true;
}

bool CopyBlock(TCodeEdit *source, TCodeEdit *target, TColor plain)
{
    const int row = source->CaretY();
    const TRowSpan block = TCompareBlocks(source->LineCount(), colorsOf(source, plain), plain).BlockAt(row);
    if (!block.IsValid())
        return false;
    const TColor color = source->GetLineObj(row)->LineColor;
    if (!TCompareBlocks::CanCopyBlock(block, color, target->LineCount(), colorsOf(target, plain)))
        return false;

    QStringList texts;
    std::vector<bool> fillers;
    std::vector<int> targetNumbers;
    for (int r = block.First; r <= block.Last; ++r) {
        texts << source->LineText(r);
        const TLineObj *obj = source->GetLineObj(r);
        fillers.push_back(obj->LineNumber == 0 && !obj->Modified);
        targetNumbers.push_back(target->GetLineObj(r)->LineNumber);
    }
    source->SelectRows(block.First, block.Last);
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // Each row's text is replaced inside its own line, as one undo step: the lines themselves
    // stay, so both panes keep the same rows and an undo leaves the rows' colours and numbers.
    target->SelectRows(block.First, block.Last);
    QTextCursor cursor = target->textCursor();
    cursor.beginEditBlock();
    for (int k = 0; k <= block.Last - block.First; ++k) {
        const QTextBlock line = target->document()->findBlockByNumber(block.First + k);
        cursor.setPosition(line.position());
        cursor.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(texts.at(k));
    }
    cursor.endEditBlock();
    for (int k = 0; k <= block.Last - block.First; ++k) {
        TLineObj *obj = target->GetLineObj(block.First + k);
        obj->LineColor = color;
        // Copying a filler over a line copies the line's absence: the row is dropped on save,
        // rather than written back as an empty line.
        obj->LineNumber = fillers[size_t(k)] ? 0 : targetNumbers[size_t(k)];
        obj->Modified = !fillers[size_t(k)];
    }
    target->viewport()->update();
    return true;
}
