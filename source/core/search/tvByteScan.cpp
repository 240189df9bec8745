/*
 * Byte search helpers over the range [begin, end). FoldTable maps bytes for caseless compares.
 * FindLiteral finds a pattern by first checking only its first and last bytes, then comparing the
 * rest. FindAny finds the first of two or three given bytes, and Count counts one byte value. With
 * SSE2 each function handles 16 bytes per step and finishes the remaining tail byte by byte;
 * without SSE2 only the byte loops run.
 */
#include "tvByteScan.h"

#if defined(__SSE2__)
#include <emmintrin.h> // part of every x86-64 processor; other machines take the plain loops
#endif

#include <cstring>

namespace ByteScan {

// The macros expand R64 four times into F(0) to F(255), one entry per index. Only 'A' to 'Z'
// change: 'Q' (81) becomes 113 ('q'), while 0xC9 stays 0xC9.
const unsigned char FoldTable[256] = {
#define F(i) static_cast<unsigned char>((i) >= 'A' && (i) <= 'Z' ? (i) + 32 : (i))
#define R4(i) F(i), F(i + 1), F(i + 2), F(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
#define R64(i) R16(i), R16(i + 16), R16(i + 32), R16(i + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R16
#undef R4
#undef F
};

namespace {

#if defined(__SSE2__)
inline __m128i load(const unsigned char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
#endif

// Only the hay side is folded, so a caseless pattern must already hold small letters or it never
// matches.
bool equalFolded(const unsigned char *a, const unsigned char *pattern, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (FoldTable[a[i]] != pattern[i])
            return false;
    return true;
}

} // namespace

// Candidate filter on the first and the last pattern byte, 16 start positions at a time; only
// positions where both agree are compared in full. Both case variants are tested when caseless.
const unsigned char *FindLiteral(const unsigned char *begin, const unsigned char *end,
                                 const unsigned char *pattern, size_t m, bool caseless)
{
    // An empty pattern or a range shorter than the pattern gives null before any byte is read.
    if (m == 0 || end - begin < static_cast<std::ptrdiff_t>(m))
        return nullptr;
    const unsigned char first = pattern[0];
    const unsigned char last = pattern[m - 1];
    // When caseless, a small letter also gets its capital form, so the hay may hold either case.
    // Otherwise upper returns the byte unchanged and the two vectors of each pair are equal.
    auto upper = [caseless](unsigned char c) {
        return static_cast<unsigned char>(caseless && c >= 'a' && c <= 'z' ? c - 32 : c);
    };
    // This is the last start where a whole match fits. With 20 bytes of hay and m = 4 it is begin
    // + 16.
    const unsigned char *lastStart = end - m;
    const unsigned char *p = begin;
    // A single case-sensitive byte needs no candidate filter. A single caseless byte takes the
    // vector path, where m <= 2 returns at once.
    if (m == 1 && !caseless)
        return static_cast<const unsigned char *>(std::memchr(begin, first, size_t(end - begin)));

#if defined(__SSE2__)
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(first));
    const __m128i f2 = _mm_set1_epi8(static_cast<char>(upper(first)));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(last));
    const __m128i l2 = _mm_set1_epi8(static_cast<char>(upper(last)));
    // p + 15 <= end - m keeps both 16-byte loads inside the range. The load at p + m - 1 ends at p
    // + m + 14, which is at most end - 1.
    while (p + 15 <= lastStart) {
        const __m128i a = load(p);
        const __m128i b = load(p + m - 1);
        const __m128i ea = _mm_or_si128(_mm_cmpeq_epi8(a, f1), _mm_cmpeq_epi8(a, f2));
        const __m128i eb = _mm_or_si128(_mm_cmpeq_epi8(b, l1), _mm_cmpeq_epi8(b, l2));
        // Bit k is set when start p + k agrees on both the first and the last byte.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(ea, eb)));
        while (mask) {
            const unsigned char *c = p + __builtin_ctz(mask);
            // With one or two bytes the first and last checks already cover the whole pattern.
            if (m <= 2)
                return c;
            if (caseless ? equalFolded(c + 1, pattern + 1, m - 2) : std::memcmp(c + 1, pattern + 1, m - 2) == 0)
                return c;
            // Clearing the lowest bit tries candidates left to right, so the earliest match is
            // returned.
            mask &= mask - 1;
        }
        p += 16;
    }
#else
    (void)first;
    (void)last;
    (void)upper;
#endif
    // This finishes the starts the vector loop left, with a full compare at each.
    for (; p <= lastStart; ++p) {
        if (caseless ? equalFolded(p, pattern, m) : std::memcmp(p, pattern, m) == 0)
            return p;
    }
    return nullptr;
}

const unsigned char *FindAny(const unsigned char *begin, const unsigned char *end, unsigned char a, unsigned char b)
{
    const unsigned char *p = begin;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    // The scan works while 16 bytes remain. The lowest set bit is the first hit in the block.
    for (; end - p >= 16; p += 16) {
        const __m128i x = load(p);
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb))));
        if (mask)
            return p + __builtin_ctz(mask);
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b)
            return p;
    return nullptr;
}

const unsigned char *FindAny(const unsigned char *begin, const unsigned char *end, unsigned char a,
                             unsigned char b, unsigned char c)
{
    const unsigned char *p = begin;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    for (; end - p >= 16; p += 16) {
        const __m128i x = load(p);
        const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, vc));
        const unsigned mask = unsigned(_mm_movemask_epi8(eq));
        if (mask)
            return p + __builtin_ctz(mask);
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c)
            return p;
    return nullptr;
}

// Byte-wise counters (0 - match mask) summed with psadbw every 255 blocks before they overflow.
size_t Count(const unsigned char *begin, const unsigned char *end, unsigned char c)
{
    size_t total = 0;
    const unsigned char *p = begin;
#if defined(__SSE2__)
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i acc = zero;
        // A hit makes the lane 0xFF (-1), and subtracting it adds 1. Stopping after 255 blocks
        // keeps each lane at most 255, so it cannot wrap.
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16)
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(load(p), vc));
        // psadbw adds the 8 lanes of each half into a 16-bit sum, at most 8 * 255 = 2040. Word 0
        // holds the low half's sum and word 4 holds the high half's.
        const __m128i sums = _mm_sad_epu8(acc, zero);
        total += size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; p < end; ++p)
        total += *p == c;
    return total;
}

} // namespace ByteScan
