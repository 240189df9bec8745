#pragma once

#include "TDiff.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// What a row of the two compare panes shows. Both panes always have the same number of rows;
// a filler stands opposite an added or deleted line so that the panes stay aligned.
enum TCompareRowKind : uint8_t { rkSame = 0, rkAdded = 1, rkModified = 2, rkDeleted = 3 };

struct TCompareRow
{
    TCompareRowKind Kind = rkSame;
    int Line1 = -1; // 0-based line of file 1, -1 for a filler
    int Line2 = -1; // 0-based line of file 2, -1 for a filler

    bool operator==(const TCompareRow &) const = default;
};

// Lays the change records out as aligned rows. With differencesOnly the unchanged stretches are
// left out but every row keeps its line numbers in its file.
std::vector<TCompareRow> BuildCompareRows(const std::vector<TDiffChange> &changes, int count1, int count2,
                                          bool differencesOnly);

// The lines of a file as the comparison sees them: the decoded text (UTF-8, every break turned
// into LF) split at its breaks. A final break does not make an extra empty line; whether the file
// had one is returned so that saving can give it back.
struct TLoadedLines
{
    QList<QByteArray> Lines;
    bool FinalBreak = false;
};
TLoadedLines SplitLoadedLines(const QByteArray &utf8Text);
// The inverse: lines joined by LF, with a final LF when finalBreak (and at least one line).
QByteArray JoinSavedLines(const QList<QByteArray> &lines, bool finalBreak);

// "" / "  (Case Ignored)" / "  (Blanks Ignored)" / "  (Case Ignored, Blanks Ignored)".
QString CompareOptionsSuffix(bool ignoreCase, bool ignoreBlanks);
