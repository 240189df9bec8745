/*
 * Turns diff change records into rows for two aligned panes, and converts file bytes to and from
 * the line lists the comparison works on. BuildCompareRows keeps one cursor per file and walks the
 * records in the order given, filling the unchanged stretches between them. SplitLoadedLines and
 * JoinSavedLines undo each other, so a file that is loaded, compared and saved keeps its final
 * break, or its lack of one.
 */
#include "diff/tvCompareRows.h"

std::vector<TCompareRow> BuildCompareRows(const std::vector<TDiffChange> &changes, int count1, int count2,
                                          bool differencesOnly)
{
    std::vector<TCompareRow> rows;
    rows.reserve(size_t(std::max(count1, count2)) + (differencesOnly ? 0 : 16));
    // i and j are the next unplaced lines of file 1 and file 2. Example: counts 4 and 5 with one
    // add record (Index1 2, Index2 2, one line) give the rows (0,0), (1,1), (-1,2), (2,3), (3,4).
    int i = 0, j = 0;
    auto addSame = [&](int upTo) {
        if (differencesOnly) {
            // Diff-only mode emits no rows here but still moves j by the same distance, so later
            // rows carry the right file-2 line numbers.
            j += upTo - i;
            i = upTo;
            return;
        }
        while (i < upTo) {
            // A record list that does not match the line counts must not index past file 2.
            rows.push_back({rkSame, i, j < count2 ? j : -1});
            ++i;
            ++j;
        }
    };
    for (const TDiffChange &c : changes) {
        addSame(c.Index1);
        switch (c.Kind) {
        case dkAdd:
            for (int k = 0; k < c.LineCount; ++k)
                rows.push_back({rkAdded, -1, j++});
            // An add uses up no file-1 lines. Both cursors are then set from the record itself
            // rather than from the counting above.
            i = c.Index1;
            j = c.Index2 + c.LineCount;
            break;
        case dkModify:
            for (int k = 0; k < c.LineCount; ++k)
                rows.push_back({rkModified, c.Index1 + k, j + k});
            i = c.Index1 + c.LineCount;
            j = c.Index2 + c.LineCount;
            break;
        case dkDelete:
            for (int k = 0; k < c.LineCount; ++k)
                rows.push_back({rkDeleted, c.Index1 + k, -1});
            // A delete uses up no file-2 lines, so j stays where it is.
            i = c.Index1 + c.LineCount;
            break;
        }
    }
    if (!differencesOnly)
        addSame(count1);
    return rows;
}

TLoadedLines SplitLoadedLines(const QByteArray &utf8Text)
{
    TLoadedLines result;
    if (utf8Text.isEmpty())
        return result;
    // The final LF is left out of the split range so it does not make a trailing empty line:
    // "a\nb\n" gives {"a","b"} with FinalBreak set, and "\n" gives one empty line.
    result.FinalBreak = utf8Text.endsWith('\n');
    const qsizetype end = result.FinalBreak ? utf8Text.size() - 1 : utf8Text.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = utf8Text.indexOf('\n', from);
        if (at < 0 || at >= end) {
            result.Lines.append(utf8Text.mid(from, end - from));
            break;
        }
        result.Lines.append(utf8Text.mid(from, at - from));
        from = at + 1;
    }
    return result;
}

QByteArray JoinSavedLines(const QList<QByteArray> &lines, bool finalBreak)
{
    QByteArray out = lines.join('\n');
    // An empty list saves as empty bytes even with finalBreak. This matches what SplitLoadedLines
    // returns for empty input.
    if (finalBreak && !lines.isEmpty())
        out.append('\n');
    return out;
}

QString CompareOptionsSuffix(bool ignoreCase, bool ignoreBlanks)
{
    QString suffix;
    if (ignoreCase)
        suffix = QStringLiteral("Case Ignored");
    if (ignoreBlanks)
        suffix = suffix.isEmpty() ? QStringLiteral("Blanks Ignored") : suffix + QStringLiteral(", Blanks Ignored");
    return suffix.isEmpty() ? suffix : QStringLiteral("  (") + suffix + QLatin1Char(')');
}
