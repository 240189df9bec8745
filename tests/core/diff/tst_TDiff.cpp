/*
 * Checks the line hashes and the TDiff line comparison: known CRC values, the case and blank
 * options, hand-written record lists, thousands of random pairs that must rebuild text 2 through
 * apply and edit no more lines than lcsLength allows, equal scripts from every pass mode on long
 * generated texts, and cancelling and progress reports on texts with nothing in common. A text is
 * a vector of 32-bit values, one per line, so letters, random numbers and HashLine results all
 * serve as lines. One TDiff is reused across several Compare calls, so each call's result must
 * replace the one before.
 */
#include "diff/TDiff.h"
#include "diff/HashUnit.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using Lines = std::vector<uint32_t>;
// QTest data columns and QFETCH only accept types known to the meta-type system, so each custom
// column type is declared here.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(TDiffChange)
Q_DECLARE_METATYPE(std::vector<TDiffChange>)

namespace {

// Letters stand for lines: "ABC" is a three-line text.
Lines text(const char *letters)
{
    // Each character's code becomes one line value, so "ABC" gives 65, 66, 67 and equal letters
    // mean equal lines.
    Lines out;
    for (const char *p = letters; *p; ++p)
        out.push_back(uint32_t(*p));
    return out;
}

// Applies the records to text 1; returns false when a record is out of order or out of range.
bool apply(const Lines &a, const Lines &b, const std::vector<TDiffChange> &changes, Lines &out)
{
    // Records are read as {kind, Index1, Index2, LineCount}. Unchanged lines of text 1 are copied
    // up to each record's Index1, then the record inserts lines of text 2 and/or skips lines of
    // text 1. Example: "ABCF" to "AXYZF" with {Modify,1,1,2},{Add,3,3,1}: copy A, insert X Y and
    // skip B C, insert Z at position 3, copy the tail F.
    out.clear();
    size_t i = 0;
    for (const TDiffChange &c : changes) {
        // Rejects empty records, records that go backwards past lines already consumed, and
        // positions beyond text 1.
        if (c.LineCount < 1 || c.Index1 < int(i) || size_t(c.Index1) > a.size())
            return false;
        out.insert(out.end(), a.begin() + i, a.begin() + c.Index1);
        i = size_t(c.Index1);
        // Index2 is read only for adds and modifies; delete records in the test data carry 0
        // there.
        if (c.Kind == dkAdd || c.Kind == dkModify) {
            if (c.Index2 < 0 || size_t(c.Index2 + c.LineCount) > b.size())
                return false;
            out.insert(out.end(), b.begin() + c.Index2, b.begin() + c.Index2 + c.LineCount);
        }
        if (c.Kind == dkDelete || c.Kind == dkModify) {
            if (i + size_t(c.LineCount) > a.size())
                return false;
            i += size_t(c.LineCount);
        }
    }
    // Whatever follows the last record is unchanged and copied as it is.
    out.insert(out.end(), a.begin() + i, a.end());
    return true;
}

int lcsLength(const Lines &a, const Lines &b)
{
    // Longest common subsequence by dynamic programming, keeping only two rows so memory grows
    // with text 2 alone; column 0 stays 0 in both rows.
    std::vector<int> row(b.size() + 1, 0), prev(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
        // After the swap, prev holds the row just filled, which is why prev is read after the
        // loop.
        std::swap(row, prev);
    }
    return prev[b.size()];
}

// A modified line counts twice, as one line deleted and one added, so the total compares directly
// with |a| + |b| - 2 * LCS; for "ABC" to "AXC", LCS is 2 and one modified line gives 2 = 3 + 3 -
// 4.
int editedLines(const std::vector<TDiffChange> &changes)
{
    int n = 0;
    for (const TDiffChange &c : changes)
        n += c.Kind == dkModify ? 2 * c.LineCount : c.LineCount;
    return n;
}

// Two long texts with nothing in common: the search runs for a long time.
void disjointTexts(Lines &a, Lines &b, int n)
{
    // Text 1 gets the even numbers and text 2 the odd ones, so no line matches and the result is
    // one modify record covering every line.
    a.resize(size_t(n));
    b.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        a[size_t(i)] = uint32_t(2 * i);
        b[size_t(i)] = uint32_t(2 * i + 1);
    }
}

} // namespace

// A long text of mostly distinct lines, a share of them taken from a few lines that repeat
// (blank lines, closing braces), and an edited copy: scattered replacements, deletions and
// insertions, and one block moved from the first third to the last.
struct LongPair
{
    // Number of lines in text 1 before any editing.
    int lines = 0;
    int repeatedPerMille = 0; // share of lines taken from the repeating ones
    // Repeated lines take the values 1 .. repeatedKinds, which the 0x10000 bit keeps apart from
    // the distinct lines.
    int repeatedKinds = 1;
    int edits = 0;
    // Length of the block moved; 0, or any length not below lines / 3, moves nothing.
    int movedBlock = 0;
    int extraAtEnd = 0; // lines added to text 2 only (makes the two lengths differ)
    int longestRun = 1; // a repeating line comes in runs of 1 .. longestRun (blank-line runs)
};
Q_DECLARE_METATYPE(LongPair)

namespace {

// The seed fixes the whole pair, so a failing data row and seed can be rerun exactly.
void makeLongPair(const LongPair &spec, uint32_t seed, Lines &a, Lines &b)
{
    std::mt19937 rng(seed);
    uint32_t runLine = 0;
    int runLeft = 0;
    // Produces the next line. A run in progress repeats its line; otherwise, with chance
    // repeatedPerMille in 1000, a repeated line starts with 0 .. longestRun - 1 further copies,
    // and otherwise a random value with the 0x10000 bit set is returned.
    auto line = [&] {
        if (runLeft > 0) {
            --runLeft;
            return runLine;
        }
        if (int(rng() % 1000) < spec.repeatedPerMille) {
            runLine = uint32_t(1 + rng() % uint32_t(spec.repeatedKinds));
            // With the default longestRun of 1, rng() % 1 is 0 and a repeated line never runs on.
            runLeft = int(rng() % uint32_t(spec.longestRun));
            return runLine;
        }
        return uint32_t(rng() | 0x10000u);
    };
    a.resize(size_t(spec.lines));
    for (auto &v : a)
        v = line();
    // Clears a run left over from the end of text 1, so the first edit of text 2 draws a fresh
    // line.
    runLeft = 0;
    b = a;
    if (spec.movedBlock > 0 && spec.movedBlock < spec.lines / 3) {
        const Lines block(b.begin() + spec.lines / 3 - spec.movedBlock, b.begin() + spec.lines / 3);
        b.erase(b.begin() + spec.lines / 3 - spec.movedBlock, b.begin() + spec.lines / 3);
        b.insert(b.end() - spec.lines / 5, block.begin(), block.end());
    }
    // Each edit picks a random line and replaces it, deletes it or inserts a new line before it,
    // with equal chance; the empty check keeps the modulo from dividing by zero.
    for (int e = 0; e < spec.edits && !b.empty(); ++e) {
        const size_t at = rng() % b.size();
        switch (rng() % 3) {
        case 0: b[at] = line(); break;
        case 1: b.erase(b.begin() + at); break;
        default: b.insert(b.begin() + at, line()); break;
        }
    }
    // Growing only text 2 makes the two lengths differ by extraAtEnd on top of the edits.
    for (int e = 0; e < spec.extraAtEnd; ++e)
        b.push_back(line());
}

} // namespace

class TestDiffUnit : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a byte string and its expected 32-bit CRC; the empty input must give 0.
    void crc32KnownValues_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<uint>("crc");
        QTest::newRow("check string") << QByteArray("123456789") << 0xCBF43926u;
        QTest::newRow("empty") << QByteArray() << 0u;
        QTest::newRow("one byte") << QByteArray("a") << 0xE8B7BE43u;
        QTest::newRow("longer than a slice")
            << QByteArray("The quick brown fox jumps over the lazy dog") << 0x414FA339u;
    }
    void crc32KnownValues()
    {
        QFETCH(QByteArray, input);
        QFETCH(uint, crc);
        // With both options off, HashLine of the UTF-8 text must equal the plain CRC of its bytes.
        QCOMPARE(Crc32(input.constData(), size_t(input.size())), crc);
        QCOMPARE(HashLine(QString::fromUtf8(input), false, false), crc);
    }

    // Ignoring blanks drops spaces and tabs anywhere in the line, not only at its ends; ignoring
    // case also folds non-ASCII letters; any other character, like the hyphen, still changes the
    // hash.
    void hashOptions_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("ignoreBlanks");
        QTest::addColumn<bool>("equal");
        QTest::newRow("blanks between words, option on") << "my $x = 1;" << "my$x=1;" << false << true << true;
        QTest::newRow("tabs and leading blanks, option on") << "\t  print;\t" << "print;" << false << true << true;
        QTest::newRow("blanks, option off") << "my $x = 1;" << "my$x=1;" << false << false << false;
        QTest::newRow("case, option on") << "Print HELLO" << "print hello" << true << false << true;
        QTest::newRow("case, option off") << "Print HELLO" << "print hello" << false << false << false;
        QTest::newRow("non-ASCII case, option on") << QStringLiteral("\u00C4RGER") << QStringLiteral("\u00E4rger")
                                                   << true << false << true;
        QTest::newRow("both options") << "A  B\tC" << "abc" << true << true << true;
        QTest::newRow("other characters still count") << "a-b" << "ab" << true << true << false;
    }
    // Only equality of the two hashes is checked, never their values.
    void hashOptions()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, ignoreBlanks);
        QFETCH(bool, equal);
        QCOMPARE(HashLine(left, ignoreCase, ignoreBlanks) == HashLine(right, ignoreCase, ignoreBlanks), equal);
        // The byte form used by the command-line tool must agree with the text form.
        QCOMPARE(HashLine(QByteArrayView(left.toUtf8()), ignoreCase, ignoreBlanks),
                 HashLine(left, ignoreCase, ignoreBlanks));
        QCOMPARE(HashLine(QByteArrayView(right.toUtf8()), ignoreCase, ignoreBlanks),
                 HashLine(right, ignoreCase, ignoreBlanks));
    }

    // The upper-case ASCII letters still fold to lower case in these bytes, while the two
    // different high bytes keep their hashes apart.
    void legacyBytesStayDistinct()
    {
        // windows-1252 "caf\xE9" and "caf\xE8" are not UTF-8; ignoring case must not merge them.
        QVERIFY(HashLine(QByteArrayView("caf\xE9"), true, false) != HashLine(QByteArrayView("caf\xE8"), true, false));
        QCOMPARE(HashLine(QByteArrayView("CAF\xE9"), true, false), HashLine(QByteArrayView("caf\xE9"), true, false));
    }

    // With blanks ignored, a line of only spaces and tabs hashes to 0, the same value the empty
    // input gives in the CRC data.
    void blankOnlyLineHashesLikeEmpty()
    {
        QCOMPARE(HashLine(QStringLiteral(" \t "), false, true), 0u);
        QCOMPARE(HashLine(QString(), true, true), 0u);
    }

    // Letter texts with the exact records expected. A replacement of unequal length becomes a
    // modify of the shorter length plus an add or delete of the rest, placed after it.
    void compare_data()
    {
        QTest::addColumn<Lines>("a");
        QTest::addColumn<Lines>("b");
        QTest::addColumn<std::vector<TDiffChange>>("expected");
        QTest::newRow("identical") << text("ABCDE") << text("ABCDE") << std::vector<TDiffChange>{};
        QTest::newRow("both empty") << text("") << text("") << std::vector<TDiffChange>{};
        QTest::newRow("text 1 empty") << text("") << text("ABC") << std::vector<TDiffChange>{{dkAdd, 0, 0, 3}};
        QTest::newRow("text 2 empty") << text("ABC") << text("") << std::vector<TDiffChange>{{dkDelete, 0, 0, 3}};
        QTest::newRow("one line modified") << text("ABC") << text("AXC") << std::vector<TDiffChange>{{dkModify, 1, 1, 1}};
        QTest::newRow("two lines deleted") << text("ABCD") << text("AD") << std::vector<TDiffChange>{{dkDelete, 1, 0, 2}};
        QTest::newRow("two lines added") << text("AD") << text("ABCD") << std::vector<TDiffChange>{{dkAdd, 1, 1, 2}};
        QTest::newRow("all replaced") << text("ABC") << text("XYZ") << std::vector<TDiffChange>{{dkModify, 0, 0, 3}};
        QTest::newRow("replaced by a longer block")
            << text("ABCF") << text("AXYZF") << std::vector<TDiffChange>{{dkModify, 1, 1, 2}, {dkAdd, 3, 3, 1}};
        QTest::newRow("replaced by a shorter block")
            << text("ABCDF") << text("AXF") << std::vector<TDiffChange>{{dkModify, 1, 1, 1}, {dkDelete, 2, 0, 2}};
        QTest::newRow("added at the end") << text("AB") << text("ABC") << std::vector<TDiffChange>{{dkAdd, 2, 2, 1}};
        QTest::newRow("deleted at the start") << text("XAB") << text("AB") << std::vector<TDiffChange>{{dkDelete, 0, 0, 1}};
    }
    // Checks the whole vector, Count() and each Items(i), so the three ways of reading the result
    // must agree.
    void compare()
    {
        QFETCH(Lines, a);
        QFETCH(Lines, b);
        QFETCH(std::vector<TDiffChange>, expected);
        TDiff diff;
        QVERIFY(diff.Compare(a, b));
        QCOMPARE(diff.Changes(), expected);
        QCOMPARE(diff.Count(), int(expected.size()));
        for (int i = 0; i < diff.Count(); ++i)
            QCOMPARE(diff.Items(i), expected[size_t(i)]);
    }

    // Hashing with both options on makes the second lines equal and gives no records; with both
    // off, the same lines give one modify record.
    void hashedLinesWithOptions()
    {
        // Lines that differ only in blanks and case are equal once both options are on.
        const QStringList left = {QStringLiteral("sub x {"), QStringLiteral("  RETURN 1;"), QStringLiteral("}")};
        const QStringList right = {QStringLiteral("sub x {"), QStringLiteral("return 1 ;"), QStringLiteral("}")};
        auto hashes = [](const QStringList &lines, bool opts) {
            Lines out;
            for (const QString &l : lines)
                out.push_back(HashLine(l, opts, opts));
            return out;
        };
        TDiff diff;
        QVERIFY(diff.Compare(hashes(left, true), hashes(right, true)));
        QCOMPARE(diff.Count(), 0);
        QVERIFY(diff.Compare(hashes(left, false), hashes(right, false)));
        QCOMPARE(diff.Changes(), (std::vector<TDiffChange>{{dkModify, 1, 1, 1}}));
    }

    // The pointer form with one line on each side succeeds when both arrays exist and fails when
    // either is null.
    void missingArray()
    {
        TDiff diff;
        const uint32_t one = 1;
        QVERIFY(diff.Compare(&one, &one, 1, 1));
        QVERIFY(!diff.Compare(nullptr, &one, 1, 1));
        QVERIFY(!diff.Compare(&one, nullptr, 1, 1));
    }

    // A fixed seed makes each failing round reproducible. An alphabet of 2 to 7 values forces many
    // equal lines, where wrong choices are most likely; each script must rebuild text 2 and edit
    // exactly |a| + |b| - 2 * LCS lines.
    void randomPairsApplyAndAreMinimal()
    {
        std::mt19937 rng(20261213);
        TDiff diff;
        Lines rebuilt;
        for (int round = 0; round < 4000; ++round) {
            const int alphabet = 2 + int(rng() % 6);
            Lines a(rng() % 40), b;
            for (auto &v : a)
                v = rng() % uint32_t(alphabet);
            if (round % 2) { // half of the pairs are edits of text 1, the rest independent
                b = a;
                const int edits = 1 + int(rng() % 6);
                for (int e = 0; e < edits; ++e) {
                    // at may equal the size, which means an insertion at the end; deletes and
                    // replacements skip that position.
                    const size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
                    switch (rng() % 3) {
                    // Inserted and replacing values may go up to alphabet + 2, so they can be
                    // absent from text 1.
                    case 0: b.insert(b.begin() + at, rng() % uint32_t(alphabet + 3)); break;
                    case 1: if (at < b.size()) b.erase(b.begin() + at); break;
                    default: if (at < b.size()) b[at] = rng() % uint32_t(alphabet + 3); break;
                    }
                }
            } else {
                b.resize(rng() % 40);
                for (auto &v : b)
                    v = rng() % uint32_t(alphabet);
            }
            QVERIFY(diff.Compare(a, b));
            const auto &changes = diff.Changes();
            QVERIFY2(apply(a, b, changes, rebuilt), qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(rebuilt == b, qPrintable(QStringLiteral("round %1: records do not rebuild text 2").arg(round)));
            QCOMPARE(editedLines(changes), int(a.size() + b.size()) - 2 * lcsLength(a, b));
        }
    }

    void largeTextWithMovedBlockApplies()
    {
        std::mt19937 rng(7);
        Lines a(20000);
        for (auto &v : a)
            v = rng();
        Lines b = a;
        // move 300 lines from the front to the back and change every 97th line
        Lines block(b.begin() + 1000, b.begin() + 1300);
        b.erase(b.begin() + 1000, b.begin() + 1300);
        b.insert(b.end() - 500, block.begin(), block.end());
        for (size_t i = 0; i < b.size(); i += 97)
            b[i] = rng();
        TDiff diff;
        QVERIFY(diff.Compare(a, b));
        Lines rebuilt;
        QVERIFY(apply(a, b, diff.Changes(), rebuilt));
        QVERIFY(rebuilt == b);
    }

    // Long texts take the block-wise passes over diagonals without equal lines; they must find
    // exactly the script of the diagonal-by-diagonal search, and that script must be minimal.
    void passModesFindTheSameScript_data()
    {
        QTest::addColumn<LongPair>("spec");
        // lines, repeated per mille, repeated kinds, edits, moved block, extra at end
        QTest::newRow("distinct lines, edits and a moved block") << LongPair{3000, 0, 1, 40, 200, 0};
        QTest::newRow("distinct lines, lengths differ by an odd count") << LongPair{3000, 0, 1, 25, 150, 7};
        QTest::newRow("a few blank lines among distinct ones") << LongPair{3000, 20, 1, 60, 120, 0};
        QTest::newRow("code-like: a tenth repeated lines") << LongPair{3000, 100, 8, 60, 200, 1};
        QTest::newRow("runs of blank lines, many edits") << LongPair{4000, 8, 2, 700, 300, 0, 12};
        QTest::newRow("short runs of repeated lines, many edits") << LongPair{4000, 40, 3, 900, 0, 3, 3};
        QTest::newRow("many edits") << LongPair{2500, 5, 3, 900, 0, 0};
        QTest::newRow("nothing in common but repeated lines") << LongPair{2500, 300, 2, 0, 0, 0};
        QTest::newRow("text 2 much longer") << LongPair{2100, 0, 1, 10, 100, 2500};
    }
    // The OneByOne run is the reference; every other mode must return the same records, and the
    // reference is checked for rebuilding and for minimality, for three seeds per row.
    void passModesFindTheSameScript()
    {
        QFETCH(LongPair, spec);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            Lines a, b;
            makeLongPair(spec, seed, a, b);
            // Flips the top bit of every distinct line of text 2 (those above 0xFFFF) and keeps
            // the repeated small values, as the row name asks.
            if (QByteArray(QTest::currentDataTag()).startsWith("nothing in common")) {
                for (auto &v : b)
                    v = v > 0xFFFF ? v ^ 0x80000000u : v; // no distinct line of text 1 survives
            }
            TDiff reference;
            reference.SetPassMode(TDiff::PassMode::OneByOne);
            QVERIFY(reference.Compare(a, b));
            for (const auto mode : {TDiff::PassMode::Fastest, TDiff::PassMode::Portable}) {
                TDiff diff;
                diff.SetPassMode(mode);
                QVERIFY(diff.Compare(a, b));
                QVERIFY2(diff.Changes() == reference.Changes(),
                         qPrintable(QStringLiteral("seed %1, mode %2").arg(seed).arg(int(mode))));
            }
            Lines rebuilt;
            QVERIFY(apply(a, b, reference.Changes(), rebuilt));
            QVERIFY(rebuilt == b);
            QCOMPARE(editedLines(reference.Changes()), int(a.size() + b.size()) - 2 * lcsLength(a, b));
        }
    }

    // 200000 lines with nothing in common give a long search. Cancel is called from inside the
    // third progress report; the run must then fail, leave no records and send no further report.
    void cancelFromProgressHandler()
    {
        Lines a, b;
        disjointTexts(a, b, 200000);
        TDiff diff;
        std::vector<int> seen;
        diff.SetProgressInterval(std::chrono::milliseconds(5));
        diff.SetOnDiffProgress([&](int percent) {
            seen.push_back(percent);
            if (seen.size() == 3)
                diff.Cancel();
        });
        QVERIFY(!diff.Compare(a, b));
        QCOMPARE(diff.Count(), 0);
        QCOMPARE(seen.size(), size_t(3));
        for (int p : seen)
            QVERIFY(p >= 0);
        // The flag does not outlive the run: the next comparison works.
        QVERIFY(diff.Compare(text("ABC"), text("AXC")));
        QCOMPARE(diff.Count(), 1);
    }

    // The other thread waits for the first progress report, so Cancel arrives while the search
    // runs; the timer bounds how long the run takes to stop, and join comes before the checks.
    void cancelFromAnotherThread()
    {
        Lines a, b;
        disjointTexts(a, b, 200000);
        TDiff diff;
        std::atomic<bool> started{false};
        diff.SetProgressInterval(std::chrono::milliseconds(1));
        diff.SetOnDiffProgress([&](int) { started.store(true); });
        std::jthread canceller([&] {
            while (!started.load())
                std::this_thread::yield();
            diff.Cancel();
        });
        QElapsedTimer timer;
        timer.start();
        const bool ok = diff.Compare(a, b);
        canceller.join();
        QVERIFY(!ok);
        QCOMPARE(diff.Count(), 0);
        QVERIFY(timer.elapsed() < 10000);
    }

    // 6000 disjoint lines still finish within the test, and a 1 ms interval gives several reports
    // before the single modify record is produced.
    void progressClimbsPastTheMeetingPoint()
    {
        // Up to 46 while the forward and reverse searches approach each other, then growing with
        // the time spent since: never negative, never falling, and not capped at 46 or 100.
        Lines a, b;
        disjointTexts(a, b, 6000);
        TDiff diff;
        std::vector<int> seen;
        diff.SetProgressInterval(std::chrono::milliseconds(1));
        diff.SetOnDiffProgress([&](int percent) { seen.push_back(percent); });
        QVERIFY(diff.Compare(a, b));
        QCOMPARE(diff.Changes(), (std::vector<TDiffChange>{{dkModify, 0, 0, 6000}}));
        QVERIFY(seen.size() >= 2);
        QVERIFY(seen.front() >= 0 && seen.front() <= 46);
        for (size_t i = 1; i < seen.size(); ++i)
            QVERIFY2(seen[i] >= seen[i - 1], qPrintable(QStringLiteral("%1 after %2").arg(seen[i]).arg(seen[i - 1])));
        QVERIFY(seen.back() > 46);
    }
};

QTEST_GUILESS_MAIN(TestDiffUnit)
#include "tst_TDiff.moc"
