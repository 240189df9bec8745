/*
 * Tests the building of side-by-side comparison rows from TDiff records, the splitting and
 * rejoining of loaded text, and the options label. Each test line is hashed with both options off,
 * compared with TDiff, and BuildCompareRows turns the records with both line counts into rows that
 * pair a line of each file or put a filler on one side; describe writes these rows as short text
 * for comparison. The splitting tests check that SplitLoadedLines and JoinSavedLines give back the
 * original bytes.
 */
#include "diff/tvCompareRows.h"

#include "diff/TDiff.h"
#include "diff/HashUnit.h"

#include <QTest>

// Rows are written compactly: "=a/b" unchanged, "+-/b" added, "~a/b" modified, "--a/-" deleted,
// with 1-based line numbers and "-" for a filler.
static QString describe(const std::vector<TCompareRow> &rows)
{
    QStringList parts;
    for (const TCompareRow &r : rows) {
        // The row kind indexes the mark string, so kinds are read in the order same, added,
        // modified, deleted.
        const char mark = "=+~-"[r.Kind];
        auto n = [](int line) { return line < 0 ? QStringLiteral("-") : QString::number(line + 1); };
        parts << QLatin1Char(mark) + n(r.Line1) + QLatin1Char('/') + n(r.Line2);
    }
    return parts.join(QLatin1Char(' '));
}

// If Compare fails, no records are returned, which BuildCompareRows then reads as files with no
// differences.
static std::vector<TDiffChange> diffOf(const QStringList &a, const QStringList &b)
{
    std::vector<uint32_t> h1, h2;
    for (const QString &s : a)
        h1.push_back(HashLine(s, false, false));
    for (const QString &s : b)
        h2.push_back(HashLine(s, false, false));
    TDiff diff;
    if (!diff.Compare(h1.data(), h2.data(), int(h1.size()), int(h2.size())))
        return {};
    return diff.Changes();
}

class TstCompareRows : public QObject
{
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void bothPanesAlwaysAligned();
    void splitAndJoin_data();
    void splitAndJoin();
    void suffix_data();
    void suffix();
};

// Texts are split at spaces, one word per line. With only differences kept, unchanged rows vanish
// but the others keep their line numbers, as in "~2/2 -5/- +-/6".
void TstCompareRows::rows_data()
{
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<bool>("differencesOnly");
    QTest::addColumn<QString>("expected");

    QTest::newRow("identical") << "A B C" << "A B C" << false << "=1/1 =2/2 =3/3";
    QTest::newRow("modified middle") << "A B C" << "A X C" << false << "=1/1 ~2/2 =3/3";
    QTest::newRow("added middle") << "A D" << "A B C D" << false << "=1/1 +-/2 +-/3 =2/4";
    QTest::newRow("deleted middle") << "A B C D" << "A D" << false << "=1/1 -2/- -3/- =4/2";
    QTest::newRow("added at end") << "A" << "A B" << false << "=1/1 +-/2";
    QTest::newRow("deleted at start") << "X A" << "A" << false << "-1/- =2/1";
    QTest::newRow("replaced by more lines") << "A B C" << "A X Y Z C" << false
                                            << "=1/1 ~2/2 +-/3 +-/4 =3/5";
    // Only the coloured rows remain, still numbered as in their files.
    QTest::newRow("differences only") << "A B C D E F" << "A X C D F G" << true << "~2/2 -5/- +-/6";
    QTest::newRow("differences only, nothing differs") << "A B" << "A B" << true << "";
}

void TstCompareRows::rows()
{
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(bool, differencesOnly);
    QFETCH(QString, expected);
    const QStringList a = text1.split(QLatin1Char(' '));
    const QStringList b = text2.split(QLatin1Char(' '));
    QCOMPARE(describe(BuildCompareRows(diffOf(a, b), int(a.size()), int(b.size()), differencesOnly)), expected);
}

// Every line of both files appears exactly once, in order, whatever the records are.
void TstCompareRows::bothPanesAlwaysAligned()
{
    // Every 7th line of file 1 and every 13th of file 2 is changed, every 11th is missing from
    // file 2 and every 17th gains a new line after it in file 2, mixing all four row kinds.
    QStringList a, b;
    for (int i = 0; i < 300; ++i) {
        a << QString::number(i % 7 == 0 ? 1000 + i : i);
        if (i % 11 != 0)
            b << QString::number(i % 13 == 0 ? 2000 + i : i);
        if (i % 17 == 0)
            b << QStringLiteral("new %1").arg(i);
    }
    const auto rows = BuildCompareRows(diffOf(a, b), int(a.size()), int(b.size()), false);
    int next1 = 0, next2 = 0;
    for (const TCompareRow &r : rows) {
        if (r.Line1 >= 0)
            QCOMPARE(r.Line1, next1++);
        if (r.Line2 >= 0)
            QCOMPARE(r.Line2, next2++);
        if (r.Kind == rkSame)
            QCOMPARE(a.at(r.Line1), b.at(r.Line2));
        // A filler is allowed only on the side that lacks the line: file 1 for added rows, file 2
        // for deleted ones.
        QCOMPARE(r.Line1 < 0, r.Kind == rkAdded);
        QCOMPARE(r.Line2 < 0, r.Kind == rkDeleted);
    }
    QCOMPARE(next1, int(a.size()));
    QCOMPARE(next2, int(b.size()));
}

// A single break gives one empty line; a trailing empty line is kept when text follows the last
// break, and the final break flag lets joining restore text that ends without one.
void TstCompareRows::splitAndJoin_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("finalBreak");

    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{} << false;
    QTest::newRow("one break") << QByteArray("\n") << QList<QByteArray>{""} << true;
    QTest::newRow("final break") << QByteArray("A\nB\n") << QList<QByteArray>{"A", "B"} << true;
    QTest::newRow("no final break") << QByteArray("A\nB") << QList<QByteArray>{"A", "B"} << false;
    QTest::newRow("empty last line kept") << QByteArray("A\n\n") << QList<QByteArray>{"A", ""} << true;
    QTest::newRow("empty lines inside") << QByteArray("\n\nA") << QList<QByteArray>{"", "", "A"} << false;
}

void TstCompareRows::splitAndJoin()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, finalBreak);
    const TLoadedLines loaded = SplitLoadedLines(text);
    QCOMPARE(loaded.Lines, lines);
    QCOMPARE(loaded.FinalBreak, finalBreak);
    QCOMPARE(JoinSavedLines(loaded.Lines, loaded.FinalBreak), text);
}

// The label starts with two spaces and joins the active options with a comma; with no option it is
// empty.
void TstCompareRows::suffix_data()
{
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("ignoreBlanks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << false << false << "";
    QTest::newRow("case") << true << false << "  (Case Ignored)";
    QTest::newRow("blanks") << false << true << "  (Blanks Ignored)";
    QTest::newRow("both") << true << true << "  (Case Ignored, Blanks Ignored)";
}

void TstCompareRows::suffix()
{
    QFETCH(bool, ignoreCase);
    QFETCH(bool, ignoreBlanks);
    QFETCH(QString, expected);
    QCOMPARE(CompareOptionsSuffix(ignoreCase, ignoreBlanks), expected);
}

QTEST_GUILESS_MAIN(TstCompareRows)
#include "tst_compareRows.moc"
