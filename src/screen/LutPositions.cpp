// LutPositions.cpp - computing the positions of a resampling two at a time,
// and the thread-local cache that keeps them.
//
// The order of the floating-point operations is the one the resampling is
// defined by (divide first, then multiply): it fixes the positions to the
// last bit, so do not regroup the expressions.
#include "screen/LutPositions.h"

#include <algorithm>

#include "screen/LutPair.h"

namespace ka_lut {

namespace {

// Truncates a non-negative position below 2^63 to an index. Going through the
// signed conversion gives the same value as a direct unsigned one for these
// positions, and is a single instruction on x86-64 where the unsigned one is
// a compare and branch.
inline size_t truncateToIndex(double position)
{
    return static_cast<size_t>(static_cast<long long>(position));
}

// Reducing: x = i / M1 * N1 for each output entry, two divisions at a time.
void computeReducing(LutPositions& p, size_t n, size_t m)
{
    p.index.resize(m);
    p.weight.resize(m);
    const Pair m1 = pairSplat(static_cast<double>(m - 1));
    const Pair n1 = pairSplat(static_cast<double>(n - 1));
    bool neighbourInside = true;
    double x[2];
    for (size_t i = 0; i < m; i += 2) {
        const size_t lanes = std::min<size_t>(2, m - i);
        const Pair at = pairOf(static_cast<double>(i), static_cast<double>(i + 1));
        pairStore(x, pairMul(pairDiv(at, m1), n1));
        for (size_t lane = 0; lane < lanes; ++lane) {
            size_t k = truncateToIndex(x[lane]);
            if (k > n - 1) { // cannot happen for i <= m - 1; keeps the index in range regardless
                k = n - 1;
            }
            neighbourInside = neighbourInside && (i + lane == m - 1 || k + 1 <= n - 1);
            p.index[i + lane] = k;
            p.weight[i + lane] = x[lane] - static_cast<double>(k);
        }
    }
    p.neighbourInside = neighbourInside;
}

// Enlarging: y = j / N1 * M1 + 0.5 for each input entry, two at a time.
void computeEnlarging(LutPositions& p, size_t n, size_t m)
{
    p.index.resize(n);
    p.weight.resize(n);
    const Pair n1 = pairSplat(static_cast<double>(n - 1));
    const Pair m1 = pairSplat(static_cast<double>(m - 1));
    const Pair half = pairSplat(0.5);
    bool rising = true;
    size_t previous = 0;
    double y[2];
    for (size_t j = 0; j < n; j += 2) {
        const size_t lanes = std::min<size_t>(2, n - j);
        const Pair at = pairOf(static_cast<double>(j), static_cast<double>(j + 1));
        pairStore(y, pairAdd(pairMul(pairDiv(at, n1), m1), half));
        for (size_t lane = 0; lane < lanes; ++lane) {
            size_t k = truncateToIndex(y[lane]);
            if (k > m - 1) { // cannot happen for j <= n - 1; keeps the index in range regardless
                k = m - 1;
            }
            rising = rising && (j + lane == 0 ? k == 0 : k > previous);
            p.index[j + lane] = k;
            p.weight[j + lane] = k > previous ? static_cast<double>(k - previous) : 1.0;
            previous = k;
        }
    }
    p.rising = rising;
    size_t end = 1;
    while (rising && end < n && p.index[end] - p.index[end - 1] <= 5 && p.index[end - 1] + 4 < m) {
        ++end;
    }
    p.smallGapsEnd = end;
}

// The lengths are set last: until then p matches no lengths, also when an
// allocation fails on the way.
void compute(LutPositions& p, size_t n, size_t m)
{
    p.n = 0;
    p.m = 0;
    if (n > m) {
        computeReducing(p, n, m);
    } else {
        computeEnlarging(p, n, m);
    }
    p.n = n;
    p.m = m;
}

struct PositionCache {
    LutPositions slots[kCachedPairs];
    size_t next = 0; // the slot refilled next, in turn
};

thread_local PositionCache t_cache;

} // namespace

const LutPositions& positionsFor(size_t n, size_t m, LutPositions& scratch)
{
    if (std::min(n, m) > kMaxCachedEntries) {
        compute(scratch, n, m);
        return scratch;
    }
    PositionCache& cache = t_cache;
    // An empty slot has lengths 0 and 0, which are never asked for.
    for (const LutPositions& slot : cache.slots) {
        if (slot.n == n && slot.m == m) {
            return slot;
        }
    }
    LutPositions& slot = cache.slots[cache.next];
    cache.next = (cache.next + 1) % kCachedPairs;
    compute(slot, n, m);
    return slot;
}

} // namespace ka_lut
