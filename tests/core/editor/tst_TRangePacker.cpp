/*
 * Tests TRangePacker, which folds a scheme number and an inner highlighter state into one unsigned
 * value and unpacks it again, adding the highlighter kind that goes with the scheme.
 * ForPhpHtmlPage puts PHP in slot 1. A highlighter that has a slot uses a wide layout with the
 * slot number in the top four bits, and every other highlighter uses a plain layout. The value 0
 * is kept apart: unpacking it gives Apply false, meaning nothing is changed.
 */
#include "editor/TRangePacker.h"

#include <QTest>

Q_DECLARE_METATYPE(THighlighterKind)

class TestRangePacking : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<uint>("inner");
        QTest::addColumn<uint>("packed");
        QTest::addColumn<THighlighterKind>("highlighter");
        // Plain layout is inner * 16 + (scheme + 2), so 7 * 16 + 5 = 117, and scheme -1 still
        // packs to a non-zero value.
        QTest::newRow("css scheme, plain layout") << 3 << 7u << 117u << THighlighterKind::CSS;
        QTest::newRow("no scheme, html") << -1 << 0u << 1u << THighlighterKind::HTML;
        QTest::newRow("no scheme, html state 255") << -1 << 255u << (255u * 16 + 1) << THighlighterKind::HTML;
        QTest::newRow("xml scheme") << 0 << 4u << (4u * 16 + 2) << THighlighterKind::XML;
        QTest::newRow("javascript scheme") << 2 << 0u << 4u << THighlighterKind::JavaScript;
        // Wide layout for slot 1 is built from the top nibble 1, then inner byte 0 in the next
        // nibble, then inner byte 1, then the upper 16 bits of inner. So 0x12340502 gives 1, 2,
        // 05, 1234.
        QTest::newRow("php, wide layout") << 1 << 0x12340502u << 0x12051234u << THighlighterKind::PHP;
        QTest::newRow("php, all state zero") << 1 << 0u << 0x10000000u << THighlighterKind::PHP;
        // Byte 0 gets only one nibble, so 0x0F is the largest value that still round-trips.
        QTest::newRow("php, byte 0 at its limit") << 1 << 0xFFFFFF0Fu << 0x1FFFFFFFu << THighlighterKind::PHP;
    }

    void roundTrip()
    {
        QFETCH(int, scheme);
        QFETCH(uint, inner);
        QFETCH(uint, packed);
        QFETCH(THighlighterKind, highlighter);
        const TRangePacker packer = TRangePacker::ForPhpHtmlPage();
        QCOMPARE(packer.Pack(scheme, inner), packed);
        const TRangePacker::TUnpacked u = packer.Unpack(packed);
        QVERIFY(u.Apply);
        QCOMPARE(u.Scheme, scheme);
        QCOMPARE(u.InnerRange, inner);
        QCOMPARE(u.Highlighter, highlighter);
    }

    void zeroChangesNothing()
    {
        QVERIFY(!TRangePacker::ForPhpHtmlPage().Unpack(0).Apply);
    }

    void slotsDecideTheLayout()
    {
        TRangePacker packer = TRangePacker::ForPhpHtmlPage();
        QCOMPARE(packer.SlotOf(THighlighterKind::PHP), 1);
        // After ClearSlots, PHP packs plainly, with 1 + 2 = 3 in the low nibble.
        packer.ClearSlots();
        QCOMPARE(packer.SlotOf(THighlighterKind::PHP), 0);
        QCOMPARE(packer.Pack(1, 5), 5u * 16 + 3); // PHP now packs plainly
        packer.SetSlot(15, THighlighterKind::JavaScript);
        // Slot 15 puts F in the top nibble, followed by byte 0 = 1, byte 1 = 2 and an upper half
        // of 0.
        QCOMPARE(packer.Pack(2, 0x0201), 0xF1020000u);
        const TRangePacker::TUnpacked u = packer.Unpack(0xF1020000u);
        QCOMPARE(u.Scheme, 2);
        QCOMPARE(u.InnerRange, 0x0201u);
    }

    void withoutDefaultHighlighter()
    {
        // The second argument is what scheme -1 unpacks to: None here, where ForPhpHtmlPage gives
        // HTML.
        const TRangePacker packer({THighlighterKind::PHP}, THighlighterKind::None);
        const TRangePacker::TUnpacked u = packer.Unpack(packer.Pack(-1, 0));
        QVERIFY(u.Apply);
        QCOMPARE(u.Scheme, -1);
        QCOMPARE(u.Highlighter, THighlighterKind::None);
    }
};

QTEST_GUILESS_MAIN(TestRangePacking)
#include "tst_TRangePacker.moc"
