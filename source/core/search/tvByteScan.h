#pragma once

#include <cstddef>

// Vectorised byte scans for the find-in-files road; every function works on [begin, end).
namespace ByteScan {

// ASCII capitals to small letters, every other byte unchanged.
extern const unsigned char FoldTable[256];

// First occurrence of pattern (length m >= 1). With caseless, the pattern must already be folded
// and hay bytes are folded before comparing. Null when there is none.
const unsigned char *FindLiteral(const unsigned char *begin, const unsigned char *end,
                                 const unsigned char *pattern, size_t m, bool caseless);

// First byte equal to a or b (or c), or null.
const unsigned char *FindAny(const unsigned char *begin, const unsigned char *end, unsigned char a, unsigned char b);
const unsigned char *FindAny(const unsigned char *begin, const unsigned char *end, unsigned char a,
                             unsigned char b, unsigned char c);

size_t Count(const unsigned char *begin, const unsigned char *end, unsigned char c);

} // namespace ByteScan
