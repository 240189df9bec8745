#include "TDiff.h"

#include <algorithm>
#include <bit>
#include <climits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define AMBRIX_DIFF_WIDE 1
#endif

// Most of the work of a long comparison is spent on diagonals far from the final path. When the
// lines are nearly all distinct, no two equal lines lie on those diagonals at all: a snake can
// never start there, and a pass over them is a pure min/max of neighbouring entries. The engine
// marks, before the search, the diagonals that hold at least one pair of equal lines; passes go
// through blocks of sixteen unmarked diagonals without comparing lines, and through every other
// diagonal one at a time as before. Both ways give the same entries, so the script found is the
// same as without the marks.

namespace {

constexpr int BlockDiagonals = 16;
constexpr int BlockSpan = 2 * (BlockDiagonals - 1); // k .. k + BlockSpan, in steps of 2
constexpr int MaxRunBlocks = 32;
// Spare entries beyond the bound on each side of a diagonal vector: a block loads a few entries
// past its last diagonal (and ignores them).
constexpr int VectorPad = 40;
// Below this many lines in all the search is short anyway.
constexpr int FilterMinLines = 4096;

// What a run of blocks needs to know about the chunk being searched.
struct RunContext
{
    int x0, y0, x1, y1;
    int shift;             // diagonal k holds the pairs (x, y) with x - y = shift + k
    const uint8_t *marks1; // mark bytes of often repeated lines, or null when there are none
    const uint8_t *marks2;
};

// Whether the pair (x, y) might hold equal lines of those that repeat often (equal marks).
inline bool repeatedPair(const RunContext &c, int x, int y)
{
    return c.marks1[x] != 0 && c.marks1[x] == c.marks2[y];
}

// Forward pass over a run of blocks of unmarked diagonals, from diagonal k. Returns the number
// of blocks done: fewer than asked at the first block in which the forward path reaches the
// reverse one on a diagonal in the overlap range, or a diagonal starts at a pair of often
// repeated lines that might be equal (the caller then takes that block one diagonal at a time).
// Raises maxX. Every entry of the run is worked out before the first is stored: a pass stores
// entries of one parity and reads those of the other, interleaved in the same vector, and a
// load right after a store to the same bytes would stall.
template <bool CheckOverlap>
int forwardRun(const RunContext &c, int32_t *fwd, const int32_t *rev, int k, int blocks, int overlapLow,
               unsigned overlapWidth, int &maxX)
{
    int32_t xs[MaxRunBlocks * BlockDiagonals];
    int done = 0;
    for (; done < blocks; ++done) {
        bool clean = true;
        for (int i = 0; i < BlockDiagonals; ++i) {
            const int j = done * BlockDiagonals + i;
            const int kj = k + 2 * j;
            const int x = std::max(fwd[kj - 1] + 1, fwd[kj + 1]);
            const int y = x - c.shift - kj;
            xs[j] = x;
            if (CheckOverlap && unsigned(kj - overlapLow) <= overlapWidth && x >= rev[kj])
                clean = false;
            if (c.marks1 && x < c.x1 && y < c.y1 && repeatedPair(c, x, y))
                clean = false;
        }
        if (!clean)
            break;
    }
    int m = maxX;
    for (int j = 0; j < done * BlockDiagonals; ++j) {
        fwd[k + 2 * j] = xs[j];
        m = std::max(m, xs[j]);
    }
    maxX = m;
    return done;
}

// Reverse pass over a run of blocks, the mirror of forwardRun: the overlap range is -d .. d.
// Lowers minX.
template <bool CheckOverlap>
int reverseRun(const RunContext &c, const int32_t *fwd, int32_t *rev, int k, int blocks, int d, int &minX)
{
    int32_t xs[MaxRunBlocks * BlockDiagonals];
    int done = 0;
    for (; done < blocks; ++done) {
        bool clean = true;
        for (int i = 0; i < BlockDiagonals; ++i) {
            const int j = done * BlockDiagonals + i;
            const int kj = k + 2 * j;
            const int x = std::min(rev[kj - 1], rev[kj + 1] - 1);
            const int y = x - c.shift - kj;
            xs[j] = x;
            if (CheckOverlap && unsigned(kj + d) <= unsigned(2 * d) && fwd[kj] >= x)
                clean = false;
            if (c.marks1 && x > c.x0 && y > c.y0 && repeatedPair(c, x - 1, y - 1))
                clean = false;
        }
        if (!clean)
            break;
    }
    int m = minX;
    for (int j = 0; j < done * BlockDiagonals; ++j) {
        rev[k + 2 * j] = xs[j];
        m = std::min(m, xs[j]);
    }
    minX = m;
    return done;
}

#ifdef AMBRIX_DIFF_WIDE

// The same runs with one 16-lane vector for each block, on processors that have one.

// GCC 12's own intrinsics header starts some vectors from _mm512_undefined_epi32() and then
// warns about them at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

bool wideAvailable()
{
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

// at[0], at[2] .. at[30]
__attribute__((target("avx512f"))) inline __m512i evenEntries(const int32_t *at)
{
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    return _mm512_permutex2var_epi32(_mm512_loadu_si512(at), even, _mm512_loadu_si512(at + 16));
}

// Writes the lanes to at[0], at[2] .. at[30], leaving the odd entries as they are.
__attribute__((target("avx512f"))) inline void storeEvenEntries(int32_t *at, __m512i v)
{
    const __m512i low = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m512i high = _mm512_setr_epi32(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    _mm512_mask_storeu_epi32(at, 0x5555, _mm512_permutexvar_epi32(low, v));
    _mm512_mask_storeu_epi32(at + 16, 0x5555, _mm512_permutexvar_epi32(high, v));
}

__attribute__((target("avx512f"))) inline __m512i blockDiagonals(int k)
{
    return _mm512_add_epi32(_mm512_set1_epi32(k),
                            _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
}

// Lanes whose pair (x, y) might hold equal lines of those that repeat often.
__attribute__((target("avx512f"))) inline __mmask16 repeatedPairs(const RunContext &c, __mmask16 inside, __m512i x,
                                                                  __m512i y)
{
    if (!c.marks1 || !inside)
        return 0;
    const __m512i low = _mm512_set1_epi32(0xFF);
    const __m512i m1 = _mm512_and_si512(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, x, c.marks1, 1), low);
    const __m512i m2 = _mm512_and_si512(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, y, c.marks2, 1), low);
    return _mm512_mask_cmpeq_epi32_mask(_mm512_mask_test_epi32_mask(inside, m1, m1), m1, m2);
}

template <bool CheckOverlap>
__attribute__((target("avx512f"))) int forwardRunWide(const RunContext &c, int32_t *fwd, const int32_t *rev, int k,
                                                     int blocks, int overlapLow, unsigned overlapWidth, int &maxX)
{
    __m512i xs[MaxRunBlocks];
    const __m512i shift = _mm512_set1_epi32(c.shift);
    const __m512i x1 = _mm512_set1_epi32(c.x1);
    const __m512i y1 = _mm512_set1_epi32(c.y1);
    int done = 0;
    for (; done < blocks; ++done) {
        const int kb = k + done * 2 * BlockDiagonals;
        const __m512i kv = blockDiagonals(kb);
        const __m512i x = _mm512_max_epi32(_mm512_add_epi32(evenEntries(fwd + kb - 1), _mm512_set1_epi32(1)),
                                           evenEntries(fwd + kb + 1));
        if constexpr (CheckOverlap) {
            const __m512i offset = _mm512_sub_epi32(kv, _mm512_set1_epi32(overlapLow));
            const __mmask16 inRange = _mm512_cmple_epu32_mask(offset, _mm512_set1_epi32(int(overlapWidth)));
            if (_mm512_mask_cmpge_epi32_mask(inRange, x, evenEntries(rev + kb)))
                break;
        }
        if (c.marks1) {
            const __m512i y = _mm512_sub_epi32(_mm512_sub_epi32(x, shift), kv);
            const __mmask16 inside = _mm512_cmplt_epi32_mask(x, x1) & _mm512_cmplt_epi32_mask(y, y1);
            if (repeatedPairs(c, inside, x, y))
                break;
        }
        xs[done] = x;
    }
    __m512i best = _mm512_set1_epi32(maxX);
    for (int i = 0; i < done; ++i) {
        storeEvenEntries(fwd + k + i * 2 * BlockDiagonals, xs[i]);
        best = _mm512_max_epi32(best, xs[i]);
    }
    maxX = _mm512_reduce_max_epi32(best);
    return done;
}

template <bool CheckOverlap>
__attribute__((target("avx512f"))) int reverseRunWide(const RunContext &c, const int32_t *fwd, int32_t *rev, int k,
                                                     int blocks, int d, int &minX)
{
    __m512i xs[MaxRunBlocks];
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i shift = _mm512_set1_epi32(c.shift);
    const __m512i x0 = _mm512_set1_epi32(c.x0);
    const __m512i y0 = _mm512_set1_epi32(c.y0);
    int done = 0;
    for (; done < blocks; ++done) {
        const int kb = k + done * 2 * BlockDiagonals;
        const __m512i kv = blockDiagonals(kb);
        const __m512i x = _mm512_min_epi32(evenEntries(rev + kb - 1), _mm512_sub_epi32(evenEntries(rev + kb + 1), one));
        if constexpr (CheckOverlap) {
            const __m512i offset = _mm512_add_epi32(kv, _mm512_set1_epi32(d));
            const __mmask16 inRange = _mm512_cmple_epu32_mask(offset, _mm512_set1_epi32(2 * d));
            if (_mm512_mask_cmpge_epi32_mask(inRange, evenEntries(fwd + kb), x))
                break;
        }
        if (c.marks1) {
            const __m512i y = _mm512_sub_epi32(_mm512_sub_epi32(x, shift), kv);
            const __mmask16 inside = _mm512_cmpgt_epi32_mask(x, x0) & _mm512_cmpgt_epi32_mask(y, y0);
            if (repeatedPairs(c, inside, _mm512_sub_epi32(x, one), _mm512_sub_epi32(y, one)))
                break;
        }
        xs[done] = x;
    }
    __m512i best = _mm512_set1_epi32(minX);
    for (int i = 0; i < done; ++i) {
        storeEvenEntries(rev + k + i * 2 * BlockDiagonals, xs[i]);
        best = _mm512_min_epi32(best, xs[i]);
    }
    minX = _mm512_reduce_min_epi32(best);
    return done;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#else

constexpr bool wideAvailable() { return false; }

template <bool CheckOverlap>
int forwardRunWide(const RunContext &c, int32_t *fwd, const int32_t *rev, int k, int blocks, int overlapLow,
                   unsigned overlapWidth, int &maxX)
{
    return forwardRun<CheckOverlap>(c, fwd, rev, k, blocks, overlapLow, overlapWidth, maxX);
}

template <bool CheckOverlap>
int reverseRunWide(const RunContext &c, const int32_t *fwd, int32_t *rev, int k, int blocks, int d, int &minX)
{
    return reverseRun<CheckOverlap>(c, fwd, rev, k, blocks, d, minX);
}

#endif

} // namespace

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
    // edge diagonals of a pass may lie on the bound. Beyond those, room for the blocks.
    const size_t width = size_t(2 * m_maxD + 3 + 2 * VectorPad);
    m_forwardStore.assign(width, 0);
    m_reverseStore.assign(width, 0);
    m_forward = m_forwardStore.data() + VectorPad + m_maxD + 1;
    m_reverse = m_reverseStore.data() + VectorPad + m_maxD + 1;
    m_reverse[-m_maxD - 1] = m_reverse[m_maxD + 1] = INT_MAX;
    m_cancel.store(false, std::memory_order_relaxed);
    buildSnakeFilter(Count1, Count2);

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
    std::vector<uint64_t>().swap(m_snakeShifts);
    std::vector<uint8_t>().swap(m_repeated1);
    std::vector<uint8_t>().swap(m_repeated2);
    m_forward = m_reverse = nullptr;
    m_h1 = m_h2 = nullptr;
    return ok;
}

void TDiff::buildSnakeFilter(int Count1, int Count2)
{
    m_snakeShifts.clear();
    m_repeated1.clear();
    m_repeated2.clear();
    if (m_passMode == PassMode::OneByOne || int64_t(Count1) + Count2 < FilterMinLines || Count1 == 0 || Count2 == 0)
        return;
    // The lines of text 2 by hash: one slot per distinct hash (open addressing) with the first
    // line, and how many there are in each text; next2 links the others.
    struct Slot
    {
        uint32_t hash;
        int32_t first; // -1: free
        int32_t count2;
        int32_t count1;
    };
    const unsigned bits = unsigned(std::bit_width(unsigned(Count2))) + 1;
    const size_t mask = (size_t(1) << bits) - 1;
    auto slotOf = [bits](uint32_t h) { return size_t((h * 0x9E3779B1u) >> (32 - bits)); };
    std::vector<Slot> slots(mask + 1, Slot{0, -1, 0, 0});
    std::vector<int32_t> next2(static_cast<size_t>(Count2));
    for (int y = Count2 - 1; y >= 0; --y) {
        const uint32_t h = m_h2[y];
        size_t i = slotOf(h);
        while (slots[i].first >= 0 && slots[i].hash != h)
            i = (i + 1) & mask;
        next2[size_t(y)] = slots[i].first;
        slots[i].hash = h;
        slots[i].first = y;
        ++slots[i].count2;
    }
    std::vector<int32_t> slotOfLine(static_cast<size_t>(Count1), -1);
    for (int x = 0; x < Count1; ++x) {
        const uint32_t h = m_h1[x];
        size_t i = slotOf(h);
        while (slots[i].first >= 0 && slots[i].hash != h)
            i = (i + 1) & mask;
        if (slots[i].first >= 0) {
            ++slots[i].count1;
            slotOfLine[size_t(x)] = int32_t(i);
        }
    }

    // Lines that occur once in each text make one equal pair each, nearly all on the few
    // diagonals of the final path: those pairs are marked by diagonal. A line that makes more
    // than OftenPairs pairs is "repeated" and gets mark bytes instead. Lines in between (a few
    // pairs each, chance repeats of short lines) are marked by diagonal while they are few;
    // when they make more than a small share of pairs, each would mark a diagonal of its own and
    // leave few blocks free, so they get mark bytes too. Past pairBudget pairs marked by
    // diagonal the marks would tell little. The share of diagonal steps that meet a pair of
    // repeated lines is about the sum over them of (count1 / Count1) * (count2 / Count2); past
    // MaxRepeatedShare most blocks would have one.
    constexpr int64_t OftenPairs = 16;
    constexpr double MaxRepeatedShare = 0.01;
    const int64_t pairBudget = 2 * (int64_t(Count1) + Count2);
    const int64_t fewPairsBudget = (int64_t(Count1) + Count2) / 512;
    int64_t fewPairs = 0;
    for (const Slot &slot : slots) {
        const int64_t made = int64_t(slot.count1) * slot.count2;
        if (made > 1 && made <= OftenPairs)
            fewPairs += made;
    }
    const int64_t repeatedPairs = fewPairs > fewPairsBudget ? 1 : OftenPairs;
    auto repeated = [repeatedPairs](const Slot &slot) { return int64_t(slot.count1) * slot.count2 > repeatedPairs; };
    int64_t pairs = 0;
    double repeatedShare = 0;
    for (int x = 0; x < Count1; ++x) {
        if (slotOfLine[size_t(x)] < 0)
            continue;
        const Slot &slot = slots[size_t(slotOfLine[size_t(x)])];
        if (repeated(slot))
            repeatedShare += double(slot.count2) / (double(Count1) * Count2);
        else if ((pairs += slot.count2) > pairBudget)
            return;
    }
    if (repeatedShare > MaxRepeatedShare)
        return;

    m_shiftOrigin = Count2;
    m_shiftLast = Count1 + Count2;
    m_snakeShifts.assign(size_t(m_shiftLast / 64 + 1), 0);
    auto fingerprint = [](uint32_t h) { return uint8_t(1 + (h * 0x2545F491u >> 24) % 255); };
    for (int x = 0; x < Count1; ++x) {
        if (slotOfLine[size_t(x)] < 0)
            continue;
        const Slot &slot = slots[size_t(slotOfLine[size_t(x)])];
        if (repeated(slot)) {
            if (m_repeated1.empty()) {
                m_repeated1.assign(size_t(Count1) + 3, 0);
                m_repeated2.assign(size_t(Count2) + 3, 0);
            }
            m_repeated1[size_t(x)] = fingerprint(slot.hash);
            continue;
        }
        for (int y = slot.first; y >= 0; y = next2[size_t(y)]) {
            const unsigned bit = unsigned(x - y + m_shiftOrigin);
            m_snakeShifts[bit >> 6] |= uint64_t(1) << (bit & 63);
        }
    }
    if (!m_repeated1.empty()) {
        for (int y = 0; y < Count2; ++y) {
            const uint32_t h = m_h2[y];
            size_t i = slotOf(h);
            while (slots[i].hash != h)
                i = (i + 1) & mask;
            if (repeated(slots[i]))
                m_repeated2[size_t(y)] = fingerprint(h);
        }
    }
}

// The number of blocks, up to MaxRunBlocks, from the diagonal with shift firstShift (x - y) on
// whose diagonals no two lines are equal; a block ending past lastShift does not count.
int TDiff::cleanBlocks(int firstShift, int lastShift) const
{
    // Each block covers 2 * BlockDiagonals - 1 shifts; it is clean when its shifts stop before
    // the first marked one.
    if (lastShift - firstShift < BlockSpan)
        return 0;
    const int wanted = std::min(MaxRunBlocks, (lastShift - firstShift - BlockSpan) / (2 * BlockDiagonals) + 1);
    const int64_t end = int64_t(firstShift) + int64_t(wanted) * 2 * BlockDiagonals; // past the last block
    // First marked bit at or after firstShift, looking no further than end.
    int64_t bit = std::max<int64_t>(int64_t(firstShift) + m_shiftOrigin, 0);
    const int64_t stop = std::min<int64_t>(end + m_shiftOrigin, int64_t(m_shiftLast) + 1);
    int64_t marked = INT64_MAX;
    while (bit < stop) {
        const uint64_t word = m_snakeShifts[size_t(bit >> 6)] >> (bit & 63);
        if (word) {
            marked = bit + std::countr_zero(word);
            break;
        }
        bit = (bit | 63) + 1;
    }
    if (marked == INT64_MAX || marked - m_shiftOrigin >= end)
        return wanted;
    const int64_t before = marked - m_shiftOrigin - firstShift; // clean shifts before the mark
    return before < BlockSpan + 1 ? 0 : int((before - BlockSpan - 1) / (2 * BlockDiagonals) + 1);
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
    const bool filtered = !m_snakeShifts.empty();
    const bool wide = m_passMode == PassMode::Fastest && wideAvailable();
    const int shift = x0 - y0; // diagonal k holds the pairs (x, y) with x - y = shift + k
    const RunContext run{x0, y0, x1, y1, shift, m_repeated1.empty() ? nullptr : m_repeated1.data(),
                         m_repeated2.empty() ? nullptr : m_repeated2.data()};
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
        for (int k = -d; k <= d;) {
            int blockEnd = d;
            if (filtered) {
                // Whole blocks of diagonals without equal lines, then one block (or the rest of
                // the pass) one diagonal at a time.
                for (;;) {
                    const int blocks = cleanBlocks(shift + k, shift + d);
                    if (blocks == 0)
                        break;
                    const int done = wide ? forwardRunWide<Odd>(run, fwd, rev, k, blocks, overlapLow, overlapWidth, maxForwardX)
                                          : forwardRun<Odd>(run, fwd, rev, k, blocks, overlapLow, overlapWidth, maxForwardX);
                    k += done * 2 * BlockDiagonals;
                    if (done < blocks)
                        break;
                }
                blockEnd = std::min(d, k + BlockSpan);
            }
            for (; k <= blockEnd; k += 2) {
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
        for (int k = kFirst; k <= kLast;) {
            int blockEnd = kLast;
            if (filtered) {
                for (;;) {
                    const int blocks = cleanBlocks(shift + k, shift + kLast);
                    if (blocks == 0)
                        break;
                    const int done = wide ? reverseRunWide<!Odd>(run, fwd, rev, k, blocks, d, minReverseX)
                                          : reverseRun<!Odd>(run, fwd, rev, k, blocks, d, minReverseX);
                    k += done * 2 * BlockDiagonals;
                    if (done < blocks)
                        break;
                }
                blockEnd = std::min(kLast, k + BlockSpan);
            }
            for (; k <= blockEnd; k += 2) {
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
