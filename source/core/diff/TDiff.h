#pragma once

// Unit DiffUnit.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

enum TDiffKind : uint8_t { dkAdd = 0, dkDelete = 1, dkModify = 2 };

// One change record. Indexes are 0-based line numbers.
//   dkAdd    - lines Index2 .. Index2+LineCount-1 of text 2 are inserted before line Index1 of text 1
//   dkDelete - lines Index1 .. Index1+LineCount-1 of text 1 are removed (Index2 is 0)
//   dkModify - LineCount lines from Index1 of text 1 are replaced one for one by those from Index2
struct TDiffChange
{
    TDiffKind Kind = dkAdd;
    int32_t Index1 = 0;
    int32_t Index2 = 0;
    int32_t LineCount = 0;

    bool operator==(const TDiffChange &) const = default;
};

// Shortest edit script between two arrays of line hashes (Myers' O(ND) algorithm in its
// linear-space form: forward and reverse searches meeting at a middle snake, divide and conquer).
//
// Compare() may run on any thread; Cancel() may be called from any other thread and makes the
// running Compare() give up at its next step. The progress handler is called on the comparing
// thread, at most once per progress interval (one second unless changed).
class TDiff
{
public:
    using ProgressHandler = std::function<void(int Percent)>;

    // How the passes go through diagonals that hold no pair of equal lines. Every way finds the
    // same script; all but Fastest exist for cross-checks.
    enum class PassMode : uint8_t {
        Fastest,   // whole blocks at a time, with vector instructions where the processor has them
        Portable,  // whole blocks at a time, without vector instructions
        OneByOne,  // every diagonal on its own, lines compared on each
    };

    TDiff();

    // False at once when an array is missing (null with a non-zero count); false with no records
    // when cancelled or when no middle snake is found within the diagonal bound.
    bool Compare(const uint32_t *Hashes1, const uint32_t *Hashes2, int Count1, int Count2);
    bool Compare(std::span<const uint32_t> Hashes1, std::span<const uint32_t> Hashes2);
    void Cancel() { m_cancel.store(true, std::memory_order_relaxed); }

    int Count() const { return int(m_changes.size()); }
    TDiffChange Items(int Index) const { return m_changes.at(size_t(Index)); }
    const std::vector<TDiffChange> &Changes() const { return m_changes; }

    void SetOnDiffProgress(ProgressHandler handler) { m_onProgress = std::move(handler); }
    void SetProgressInterval(std::chrono::milliseconds interval) { m_progressInterval = interval; }
    void SetPassMode(PassMode mode) { m_passMode = mode; }

    // The largest number of lines (and so of diagonals) the search goes through.
    static constexpr int MaxDiagonals = 0xFFFFF;

private:
    using Clock = std::chrono::steady_clock;

    void buildSnakeFilter(int Count1, int Count2);
    int cleanBlocks(int firstShift, int lastShift) const;
    bool chunkStep(int x0, int y0, int x1, int y1);
    template <bool Odd>
    bool middleSnake(int x0, int y0, int x1, int y1, int delta);
    bool step(); // between two search steps: progress, then the cancel flag
    void reportProgress(Clock::time_point now);

    void addRange(int x0, int y0, int y1);
    void deleteRange(int x0, int x1);
    void addOne(int x, int y);
    void deleteOne(int x);
    void flushAdd();
    void flushDelete();
    void flushModify();

    std::vector<TDiffChange> m_changes;
    TDiffChange m_add, m_delete, m_modify; // pending records; LineCount 0 means none
    const uint32_t *m_h1 = nullptr;        // borrowed for one run
    const uint32_t *m_h2 = nullptr;
    int m_maxD = 0;
    std::vector<int32_t> m_forwardStore, m_reverseStore;
    int32_t *m_forward = nullptr; // indexed by diagonal -m_maxD .. m_maxD
    int32_t *m_reverse = nullptr;
    // One bit per diagonal of the whole texts (shift x - y, from -Count2 to Count1): set when
    // some line of text 1 equals the line of text 2 on that diagonal. Empty when not worked out
    // (small texts, or lines repeated so often that nearly every diagonal would be set).
    std::vector<uint64_t> m_snakeShifts;
    int m_shiftOrigin = 0; // bit index of shift 0
    int m_shiftLast = 0;   // bit index of the largest shift
    // Lines that repeat often are left out of those marks (they would mark every diagonal);
    // instead each line gets a mark byte, 0 for the others and a fingerprint of the line for
    // them, and a block checks its own pairs of mark bytes. Empty when no line repeats often.
    // Three spare bytes at the end: the vector form reads four bytes at a time.
    std::vector<uint8_t> m_repeated1, m_repeated2;
    std::atomic<bool> m_cancel{false};

    ProgressHandler m_onProgress;
    std::chrono::milliseconds m_progressInterval{1000};
    PassMode m_passMode = PassMode::Fastest;
    Clock::time_point m_start, m_met, m_nextProgress;
    bool m_haveMet = false;
    int m_length1 = 0;
    int m_maxForwardX = 0;
    int m_minReverseX = 0;
};
