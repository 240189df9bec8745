/*
 * Groups rows into blocks of consecutive rows with the same non-plain color, reading colors only
 * through the supplied callback, and steps between blocks. NextDifference skips the rest of the
 * current run and then plain rows; PreviousDifference does the same backwards, then walks to that
 * block's first row. CanCopyBlock checks only both ends of the block in the target.
 */
#include "diff/tvCompareBlocks.h"

TCompareBlocks::TCompareBlocks(int rowCount, ColorAt colorAt, uint32_t plainColor)
    : m_count(rowCount), m_colorAt(std::move(colorAt)), m_plain(plainColor)
{
}

TRowSpan TCompareBlocks::BlockAt(int row) const
{
    if (row < 0 || row >= m_count)
        return {};
    const uint32_t color = m_colorAt(row);
    if (color == m_plain)
        return {};
    TRowSpan span{row, row};
    while (span.First > 0 && m_colorAt(span.First - 1) == color)
        --span.First;
    while (span.Last + 1 < m_count && m_colorAt(span.Last + 1) == color)
        ++span.Last;
    return span;
}

int TCompareBlocks::NextDifference(int row) const
{
    if (m_count == 0)
        return -1;
    row = std::max(row, 0);
    if (row >= m_count)
        return -1;
    const uint32_t color = m_colorAt(row);
    // Example: with colors P A A P B and row 1, the first loop stops at 3 and the second at 4, the
    // start of B.
    int r = row + 1;
    while (r < m_count && m_colorAt(r) == color)
        ++r;
    while (r < m_count && m_colorAt(r) == m_plain)
        ++r;
    return r < m_count ? r : -1;
}

int TCompareBlocks::PreviousDifference(int row) const
{
    if (m_count == 0 || row <= 0)
        return -1;
    row = std::min(row, m_count - 1);
    const uint32_t color = m_colorAt(row);
    int r = row;
    while (r >= 0 && m_colorAt(r) == color)
        --r;
    while (r >= 0 && m_colorAt(r) == m_plain)
        --r;
    if (r < 0)
        return -1;
    const uint32_t blockColor = m_colorAt(r);
    // Lands on the block's first row, so repeated calls move back block by block.
    while (r > 0 && m_colorAt(r - 1) == blockColor)
        --r;
    return r;
}

bool TCompareBlocks::CanCopyBlock(const TRowSpan &block, uint32_t blockColor, int targetRowCount,
                                  const ColorAt &targetColorAt)
{
    if (!block.IsValid() || block.Last >= targetRowCount)
        return false;
    return targetColorAt(block.First) == blockColor && targetColorAt(block.Last) == blockColor;
}
