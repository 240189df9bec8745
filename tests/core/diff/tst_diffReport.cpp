#include "diff/tvDiffReport.h"

#include <QTest>

class TstDiffReport : public QObject
{
    Q_OBJECT
private slots:
    void header();
    void blocks_data();
    void blocks();
};

// Rule of 80 equals signs that frames the report title and each block caption.
static const QString cRule(80, QLatin1Char('='));

void TstDiffReport::header()
{
    // Fields in order: report time, first path, its modification time, second path, its
    // modification time.
    const TReportHeader h{"1/2/26, 10:00", "/a/one.pl", "1/1/26, 09:00", "/b/two.pl", "1/1/26, 09:30"};
    const QStringList lines = BuildDiffReport(h, {});
    const QStringList expected{"Difference Report - 1/2/26, 10:00", cRule, "",
                               "File 1: \"/a/one.pl\"", "        Last modified on 1/1/26, 09:00",
                               "File 2: \"/b/two.pl\"", "        Last modified on 1/1/26, 09:30", ""};
    // The eight header lines are the title, a rule, a blank, then a quoted path and an indented
    // modification line for each file, and a final blank.
    QCOMPARE(lines, expected);
}

// Rows: kind letter (= + ~ -), pane-1 line number, side-1 text, side-2 text, separated by '|'.
void TstDiffReport::blocks_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("body");

    // A modified row lists its side-1 text after "- " and then its side-2 text after "+ ", under a
    // single caption.
    QTest::newRow("one modified line")
        << QStringList{"=|1|A|A", "~|2|B|X", "=|3|C|C"}
        << QStringList{cRule, "Lines modified at 2", cRule, "- B", "+ X"};
    // Added lines are reported before the side-1 line they were inserted in front of.
    QTest::newRow("added in the middle")
        << QStringList{"=|1|A|A", "+|0||B", "+|0||C", "=|2|D|D"}
        << QStringList{cRule, "Lines added at 2", cRule, "+ B", "+ C"};
    // With no side-1 line before the insertion, the position is the number of the side-1 row that
    // follows it, 1.
    QTest::newRow("added before everything")
        << QStringList{"+|0||N", "=|1|A|A"}
        << QStringList{cRule, "Lines added at 1", cRule, "+ N"};
    // Deleted rows print only their side-1 text, each after "- ".
    QTest::newRow("deleted block")
        << QStringList{"=|1|A|A", "-|2|B|", "-|3|C|", "=|4|D|D"}
        << QStringList{cRule, "Lines deleted at 2", cRule, "- B", "- C"};
    QTest::newRow("modified then added, two headers")
        << QStringList{"~|1|A|X", "+|0||Y"}
        << QStringList{cRule, "Lines modified at 1", cRule, "- A", "+ X", cRule, "Lines added at 2", cRule, "+ Y"};
    // A plain row between two rows of the same kind ends the block, so each deletion gets its own
    // caption.
    QTest::newRow("same kind after a plain row opens a new block")
        << QStringList{"-|1|A|", "=|2|B|B", "-|3|C|"}
        << QStringList{cRule, "Lines deleted at 1", cRule, "- A", cRule, "Lines deleted at 3", cRule, "- C"};
}

void TstDiffReport::blocks()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, body);
    std::vector<TReportRow> reportRows;
    for (const QString &r : rows) {
        const QStringList f = r.split(QLatin1Char('|'));
        // Any kind letter other than +, ~ or - becomes rkSame.
        const TCompareRowKind kind = f[0] == "+" ? rkAdded : f[0] == "~" ? rkModified : f[0] == "-" ? rkDeleted : rkSame;
        reportRows.push_back({kind, f[1].toInt(), f[2], f[3]});
    }
    const QStringList lines = BuildDiffReport(TReportHeader{}, reportRows);
    // Even an empty TReportHeader yields the eight header lines, so the body starts at index 8.
    QCOMPARE(lines.mid(8), body);
}

QTEST_GUILESS_MAIN(TstDiffReport)
#include "tst_diffReport.moc"
