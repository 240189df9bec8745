#pragma once

#include <cstdint>
#include <functional>

// Walks over the coloured blocks of a compare pane. A block is a run of rows of the same colour
// that is not the plain window colour; rows are read through a function so that the pane need
// not copy its colours out.
struct TRowSpan
{
    int First = -1;
    int Last = -1;
    bool IsValid() const { return First >= 0 && Last >= First; }
    int Count() const { return IsValid() ? Last - First + 1 : 0; }
};

class TCompareBlocks
{
public:
    using ColorAt = std::function<uint32_t(int row)>;

    TCompareBlocks(int rowCount, ColorAt colorAt, uint32_t plainColor);

    // The block around row; invalid when row is outside the pane or in the plain colour.
    TRowSpan BlockAt(int row) const;
    // First row of the next block after the one row stands in; -1 when there is none.
    int NextDifference(int row) const;
    // First row of the block before the one row stands in; -1 when there is none.
    int PreviousDifference(int row) const;

    // Whether a block of the source may be copied over the same rows of a target pane: the target
    // must reach that far and carry the block's colour at its first and last rows.
    static bool CanCopyBlock(const TRowSpan &block, uint32_t blockColor, int targetRowCount,
                             const ColorAt &targetColorAt);

private:
    int m_count;
    ColorAt m_colorAt;
    uint32_t m_plain;
};
