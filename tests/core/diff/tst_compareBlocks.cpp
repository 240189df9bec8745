/*
 * Tests the row blocks of a comparison pane through TCompareBlocks, built from a row count, a
 * function giving each row's colour and the plain colour. A block is a run of rows of the same
 * non-plain colour: BlockAt returns its first and last row or -1 and -1, NextDifference and
 * PreviousDifference return the first row of the neighbouring block, and CanCopyBlock checks that
 * a target pane has the same rows in the same colour.
 */
#include "diff/tvCompareBlocks.h"

#include <QTest>

// A pane is written as one letter per row: '.' plain, other letters are colours.
static TCompareBlocks blocksOf(const QByteArray &pane)
{
    // The lambda holds its own copy of the pane, so the blocks never read the caller's argument.
    return TCompareBlocks(int(pane.size()), [pane](int row) { return uint32_t(uchar(pane.at(row))); }, uint32_t('.'));
}

class TstCompareBlocks : public QObject
{
    Q_OBJECT
private slots:
    void blockAt_data();
    void blockAt();
    void navigation_data();
    void navigation();
    void canCopy_data();
    void canCopy();
};

// Rows are 0-based. A plain row, a row beyond the end or an empty pane gives -1 and -1; adjacent
// blocks of different colours stay separate, as ".aabb." row 3 gives 3 .. 4.
void TstCompareBlocks::blockAt_data()
{
    QTest::addColumn<QByteArray>("pane");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("plain row") << QByteArray("..aa..") << 1 << -1 << -1;
    QTest::newRow("inside block") << QByteArray("..aaa.") << 3 << 2 << 4;
    QTest::newRow("block at both edges") << QByteArray("aaa") << 0 << 0 << 2;
    QTest::newRow("neighbouring blocks stay apart") << QByteArray(".aabb.") << 3 << 3 << 4;
    QTest::newRow("outside") << QByteArray("aa") << 2 << -1 << -1;
    QTest::newRow("empty pane") << QByteArray() << 0 << -1 << -1;
}

void TstCompareBlocks::blockAt()
{
    QFETCH(QByteArray, pane);
    QFETCH(int, row);
    QFETCH(int, first);
    QFETCH(int, last);
    const TRowSpan span = blocksOf(pane).BlockAt(row);
    QCOMPARE(span.First, first);
    QCOMPARE(span.Last, last);
}

// Both directions skip the block that holds the start row and return the first row of the next
// block found: from row 7 in "..aa..bb.." the previous is 2, from row 9 it is 6.
void TstCompareBlocks::navigation_data()
{
    QTest::addColumn<QByteArray>("pane");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    //                                              0123456789
    QTest::newRow("from the top") << QByteArray("..aa..bb..") << 0 << 2 << -1;
    QTest::newRow("inside first block") << QByteArray("..aa..bb..") << 3 << 6 << -1;
    QTest::newRow("between blocks") << QByteArray("..aa..bb..") << 5 << 6 << 2;
    QTest::newRow("inside last block") << QByteArray("..aa..bb..") << 7 << -1 << 2;
    QTest::newRow("below last block") << QByteArray("..aa..bb..") << 9 << -1 << 6;
    QTest::newRow("adjacent blocks") << QByteArray("aabb") << 0 << 2 << -1;
    QTest::newRow("adjacent blocks back") << QByteArray("aabb") << 3 << -1 << 0;
    QTest::newRow("no differences") << QByteArray("....") << 1 << -1 << -1;
}

void TstCompareBlocks::navigation()
{
    QFETCH(QByteArray, pane);
    QFETCH(int, row);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(blocksOf(pane).NextDifference(row), next);
    QCOMPARE(blocksOf(pane).PreviousDifference(row), previous);
}

// Copying is allowed only from a coloured row, and only when every row of the source block exists
// in the target with the same colour.
void TstCompareBlocks::canCopy_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("aligned") << QByteArray(".aa.") << QByteArray(".aa.") << 1 << true;
    QTest::newRow("plain row") << QByteArray(".aa.") << QByteArray(".aa.") << 0 << false;
    QTest::newRow("target too short") << QByteArray(".aaa") << QByteArray(".aa") << 2 << false;
    QTest::newRow("target edited into another colour") << QByteArray(".aa.") << QByteArray(".ab.") << 1 << false;
}

void TstCompareBlocks::canCopy()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(int, row);
    QFETCH(bool, allowed);
    const TRowSpan block = blocksOf(source).BlockAt(row);
    // The colour of the chosen row is the block's colour; for a plain row the span is -1 .. -1 and
    // the copy is refused.
    const uint32_t color = uint32_t(uchar(source.at(row)));
    QCOMPARE(TCompareBlocks::CanCopyBlock(block, color, int(target.size()),
                                          [target](int r) { return uint32_t(uchar(target.at(r))); }),
             allowed);
}

QTEST_GUILESS_MAIN(TstCompareBlocks)
#include "tst_compareBlocks.moc"
