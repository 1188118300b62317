// LutPositions.h - where the entries of a gamma-table resampling land, for
// one pair of table lengths, and the calling thread's cache of them.
//
// The positions depend only on the two lengths, and gamma ramps always
// convert between the same two, so each thread keeps the positions of the
// last few length pairs it resampled: at most kCachedPairs pairs of at most
// kMaxCachedEntries positions each. The cache is thread-local, so resampling
// stays reentrant and lock-free; a pair it does not hold is computed, into
// the cache or, when too long for it, into the caller's scratch.
#ifndef KA_LUT_POSITIONS_H
#define KA_LUT_POSITIONS_H

#include <cstddef>
#include <vector>

namespace ka_lut {

constexpr size_t kCachedPairs = 4;
constexpr size_t kMaxCachedEntries = 4096;

// The positions of resampling n entries to m, n != m, both at least 2.
struct LutPositions {
    size_t n = 0;
    size_t m = 0;
    // Reducing (n > m), per output entry i at position x = i / (m - 1) * (n - 1):
    // index the input entry k = x truncated, weight x - k.
    // Enlarging (n < m), per input entry j at position y = j / (n - 1) * (m - 1)
    // + 0.5: index the output entry k = y truncated, weight k minus the previous
    // entry's k as a double (1 for entry 0).
    std::vector<size_t> index;
    std::vector<double> weight;
    // What the formulas give for any lengths a table can have, checked rather
    // than assumed, so that the resampling may rely on it:
    // reducing, every output entry but the last has its input entry k + 1 in
    // the table (the last one's k is the last entry);
    bool neighbourInside = false;
    // enlarging, entry 0 lands on 0 and every later entry beyond the one before.
    bool rising = false;
    // Enlarging and rising: entries 1 to smallGapsEnd - 1 each land at most
    // five positions beyond the previous entry, which lies at least four
    // positions before the end.
    size_t smallGapsEnd = 1;
};

// The positions for n -> m (n != m, both at least 2): from the calling
// thread's cache, or computed into it, or into scratch for lengths too long
// to cache. Valid until the thread's next call. An allocation failure
// propagates and leaves the cache as it was, less the slot being refilled.
const LutPositions& positionsFor(size_t n, size_t m, LutPositions& scratch);

} // namespace ka_lut

#endif // KA_LUT_POSITIONS_H
