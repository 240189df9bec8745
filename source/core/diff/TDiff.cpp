#include "TDiff.h"

#include <algorithm>
#include <climits>

TDiff::TDiff() = default;

bool TDiff::Compare(std::span<const uint32_t> Hashes1, std::span<const uint32_t> Hashes2)
{
    static const uint32_t none = 0; // an empty span may carry no pointer; that is an empty text
    return Compare(Hashes1.empty() ? &none : Hashes1.data(), Hashes2.empty() ? &none : Hashes2.data(),
                   int(Hashes1.size()), int(Hashes2.size()));
}

bool TDiff::Compare(const uint32_t *Hashes1, const uint32_t *Hashes2, int Count1, int Count2)
{
    if ((!Hashes1 && Count1 != 0) || (!Hashes2 && Count2 != 0) || Count1 < 0 || Count2 < 0)
        return false;

    m_changes.clear();
    m_add = m_delete = m_modify = TDiffChange{};
    m_h1 = Hashes1;
    m_h2 = Hashes2;
    m_maxD = std::min(std::max(Count1, Count2), MaxDiagonals);
    m_changes.reserve(size_t(std::max(m_maxD, 1024) / 32 * 4));

    m_length1 = Count1;
    m_maxForwardX = 0;
    m_minReverseX = Count1;
    m_haveMet = false;
    m_start = Clock::now();
    m_nextProgress = m_start + m_progressInterval;

    // One spare entry on each side: both passes read the two neighbours of a diagonal, and the
    // edge diagonals of a pass may lie on the bound.
    const size_t width = size_t(2 * m_maxD + 3);
    m_forwardStore.assign(width, 0);
    m_reverseStore.assign(width, 0);
    m_reverseStore.front() = m_reverseStore.back() = INT_MAX;
    m_forward = m_forwardStore.data() + m_maxD + 1;
    m_reverse = m_reverseStore.data() + m_maxD + 1;
    m_cancel.store(false, std::memory_order_relaxed);

    bool ok = chunkStep(0, 0, Count1, Count2);
    if (ok) {
        flushAdd();
        flushDelete();
    } else {
        m_changes.clear();
        m_add = m_delete = m_modify = TDiffChange{};
    }
    // Linear memory is the promise: give the vectors back between runs.
    std::vector<int32_t>().swap(m_forwardStore);
    std::vector<int32_t>().swap(m_reverseStore);
    m_forward = m_reverse = nullptr;
    m_h1 = m_h2 = nullptr;
    return ok;
}

bool TDiff::step()
{
    if (m_onProgress) {
        const Clock::time_point now = Clock::now();
        if (now >= m_nextProgress) {
            reportProgress(now);
            m_nextProgress = now + m_progressInterval;
        }
    }
    return !m_cancel.load(std::memory_order_relaxed);
}

void TDiff::reportProgress(Clock::time_point now)
{
    if (m_length1 <= 0)
        return;
    int percent;
    if (m_maxForwardX < m_minReverseX) {
        percent = int(int64_t(m_length1 - (m_minReverseX - m_maxForwardX)) * 46 / m_length1);
    } else {
        if (!m_haveMet) {
            m_haveMet = true;
            m_met = now;
        }
        const int64_t toMeet = std::max<int64_t>(1, (m_met - m_start).count());
        percent = int((now - m_start).count() * 46 / toMeet);
    }
    m_onProgress(std::max(0, percent));
}

bool TDiff::chunkStep(int x0, int y0, int x1, int y1)
{
    const uint32_t *h1 = m_h1;
    const uint32_t *h2 = m_h2;
    while (x0 < x1 && y0 < y1 && h1[x0] == h2[y0]) {
        ++x0;
        ++y0;
    }
    while (x0 < x1 && y0 < y1 && h1[x1 - 1] == h2[y1 - 1]) {
        --x1;
        --y1;
    }
    if (x0 == x1) {
        addRange(x0, y0, y1);
        return true;
    }
    if (y0 == y1) {
        deleteRange(x0, x1);
        return true;
    }

    const int delta = (x1 - x0) - (y1 - y0);
    if (delta < -m_maxD || delta > m_maxD)
        return false;
    return (delta & 1) ? middleSnake<true>(x0, y0, x1, y1, delta) : middleSnake<false>(x0, y0, x1, y1, delta);
}

// One level of the search: forward and reverse passes for D = 1, 2 ... until the paths overlap,
// then the two halves on either side of the middle snake. Only forward passes can detect the
// overlap when delta is odd, only reverse passes when it is even (the template argument).
//
// The choice between the two neighbours of a diagonal follows the data, so it is written as a
// min/max (a conditional move) instead of a branch the processor would mispredict half the
// time. Sentinels just outside each pass's diagonals make the edge diagonals take their only
// neighbour through the same formula: forward, -1 so that max(-1 + 1, above) = above and
// max(below + 1, -1) = below + 1; reverse, INT_MAX so that the minimum takes the other one.
// Every sentinel sits on a diagonal of the next pass's parity, which that pass writes before
// anything reads it.
template <bool Odd>
bool TDiff::middleSnake(int x0, int y0, int x1, int y1, int delta)
{
    const uint32_t *h1 = m_h1;
    const uint32_t *h2 = m_h2;
    int32_t *fwd = m_forward;
    int32_t *rev = m_reverse;
    const int maxD = m_maxD;
    fwd[0] = x0;
    rev[delta] = x1;

    for (int d = 1; d <= maxD; ++d) {
        if (!step())
            return false;

        // The progress marks live in locals during a pass: as members they could alias the
        // vectors, and the compiler would reload and store them for every diagonal.
        int maxForwardX = m_maxForwardX;
        fwd[-d - 1] = -1;
        fwd[d + 1] = -1;
        const int overlapLow = delta - d + 1; // forward overlap test: delta - d < k < delta + d
        const unsigned overlapWidth = unsigned(2 * d - 2);
        for (int k = -d; k <= d; k += 2) {
            int x = std::max(fwd[k - 1] + 1, fwd[k + 1]);
            int y = x - x0 + y0 - k;
            while (x < x1 && y < y1 && h1[x] == h2[y]) {
                ++x;
                ++y;
            }
            fwd[k] = x;
            maxForwardX = std::max(maxForwardX, x);
            if constexpr (Odd) {
                if (unsigned(k - overlapLow) <= overlapWidth && x >= rev[k]) {
                    m_maxForwardX = maxForwardX;
                    int sx = x, sy = y;
                    while (sx > x0 && sy > y0 && h1[sx - 1] == h2[sy - 1]) {
                        --sx;
                        --sy;
                    }
                    if (!chunkStep(x0, y0, sx, sy))
                        return false;
                    return chunkStep(x, y, x1, y1);
                }
            }
        }
        m_maxForwardX = maxForwardX;

        int minReverseX = m_minReverseX;
        if (delta + d + 1 <= maxD + 1)
            rev[delta + d + 1] = INT_MAX;
        if (delta - d - 1 >= -maxD - 1)
            rev[delta - d - 1] = INT_MAX;
        // Diagonals beyond the bound are skipped; the spare entries beside the vector hold
        // INT_MAX, so a diagonal next to a skipped one takes its other neighbour.
        const int kFirst = delta - d < -maxD ? delta - d + ((-maxD - (delta - d) + 1) & ~1) : delta - d;
        const int kLast = std::min(delta + d, maxD);
        for (int k = kFirst; k <= kLast; k += 2) {
            int x = std::min(rev[k - 1], rev[k + 1] - 1);
            int y = x - x0 + y0 - k;
            while (x > x0 && y > y0 && h1[x - 1] == h2[y - 1]) {
                --x;
                --y;
            }
            rev[k] = x;
            minReverseX = std::min(minReverseX, x);
            if constexpr (!Odd) {
                if (unsigned(k + d) <= unsigned(2 * d) && fwd[k] >= x) {
                    m_minReverseX = minReverseX;
                    if (x0 + 1 == x1 && y0 + 1 == y1) {
                        addOne(x0, y0);
                        deleteOne(x0);
                        return true;
                    }
                    if (!chunkStep(x0, y0, x, y))
                        return false;
                    while (x < x1 && y < y1 && h1[x] == h2[y]) {
                        ++x;
                        ++y;
                    }
                    return chunkStep(x, y, x1, y1);
                }
            }
        }
        m_minReverseX = minReverseX;
    }
    return false;
}

void TDiff::addRange(int x0, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        addOne(x0, y);
}

void TDiff::deleteRange(int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        deleteOne(x);
}

void TDiff::addOne(int x, int y)
{
    if (m_add.LineCount > 0) {
        if (x == m_add.Index1 && y == m_add.Index2 + m_add.LineCount) {
            ++m_add.LineCount;
        } else {
            flushAdd();
            m_add = TDiffChange{dkAdd, x, y, 1};
        }
    } else if (m_delete.LineCount > 0 && x == m_delete.Index1) {
        if (m_modify.LineCount > 0 && x == m_modify.Index1 + m_modify.LineCount - 1
            && y == m_modify.Index2 + m_modify.LineCount - 1) {
            ++m_modify.LineCount;
        } else {
            flushModify();
            m_modify = TDiffChange{dkModify, x, y, 1};
        }
        if (m_delete.LineCount == 1) {
            m_delete = TDiffChange{};
        } else {
            --m_delete.LineCount;
            ++m_delete.Index1;
        }
    } else if (m_delete.LineCount > 0) {
        flushDelete();
        m_add = TDiffChange{dkAdd, x, y, 1};
    } else {
        m_add = TDiffChange{dkAdd, x, y, 1};
    }
}

void TDiff::deleteOne(int x)
{
    if (m_delete.LineCount > 0) {
        if (x == m_delete.Index1 + m_delete.LineCount) {
            ++m_delete.LineCount;
        } else {
            flushDelete();
            m_delete = TDiffChange{dkDelete, x, 0, 1};
        }
    } else if (m_add.LineCount > 0 && x == m_add.Index1) {
        if (m_modify.LineCount > 0 && x == m_modify.Index1 + m_modify.LineCount) {
            ++m_modify.LineCount;
        } else {
            flushModify();
            m_modify = TDiffChange{dkModify, x, m_add.Index2, 1};
        }
        if (m_add.LineCount == 1) {
            m_add = TDiffChange{};
        } else {
            --m_add.LineCount;
            ++m_add.Index1;
            ++m_add.Index2;
        }
    } else if (m_add.LineCount > 0) {
        flushAdd();
        m_delete = TDiffChange{dkDelete, x, 0, 1};
    } else {
        m_delete = TDiffChange{dkDelete, x, 0, 1};
    }
}

void TDiff::flushModify()
{
    if (m_modify.LineCount > 0)
        m_changes.push_back(m_modify);
    m_modify = TDiffChange{};
}

void TDiff::flushAdd()
{
    flushModify();
    if (m_add.LineCount > 0)
        m_changes.push_back(m_add);
    m_add = TDiffChange{};
}

void TDiff::flushDelete()
{
    flushModify();
    if (m_delete.LineCount > 0)
        m_changes.push_back(m_delete);
    m_delete = TDiffChange{};
}
