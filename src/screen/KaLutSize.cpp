// KaLutSize.cpp - resampling of one gamma channel between table lengths.
//
// The order of the floating-point operations below is deliberate: it fixes
// the results to the last bit, so do not regroup the expressions. Two
// entries are computed at a time (LutPair.h); each lane does exactly what the
// one-entry form does. The positions come from LutPositions.h, usually from
// the calling thread's cache.
#include "KaScreen.h"

#include <algorithm>
#include <new>

#include "screen/LutPair.h"
#include "screen/LutPositions.h"

namespace {

using Table = std::vector<double>;
using ka_lut::LutPositions;

// Linear interpolation at m evenly spaced positions over n > m >= 2 entries:
// result[i] = (x - k) * (table[k1] - table[k]) + table[k], k1 = k + 1 but not
// past the last entry.
void reduce(const Table& table, const LutPositions& where, Table& result)
{
    const size_t last = table.size() - 1;
    const size_t m = result.size();
    const double* t = table.data();
    const size_t* index = where.index.data();
    const double* weight = where.weight.data();
    double* out = result.data();
    size_t i = 0;
    if (where.neighbourInside) {
        // Two entries at a time, each with both its neighbours in one read.
        for (; i + 2 < m; i += 2) {
            const ka_lut::Pair a = ka_lut::pairLoad(t + index[i]);
            const ka_lut::Pair b = ka_lut::pairLoad(t + index[i + 1]);
            const ka_lut::Pair low = ka_lut::pairFirsts(a, b);
            const ka_lut::Pair high = ka_lut::pairSeconds(a, b);
            ka_lut::pairStore(out + i, ka_lut::pairAdd(ka_lut::pairMul(ka_lut::pairLoad(weight + i),
                                                                       ka_lut::pairSub(high, low)),
                                                       low));
        }
    }
    for (; i < m; ++i) {
        const size_t k = index[i];
        out[i] = weight[i] * (t[std::min(k + 1, last)] - t[k]) + t[k];
    }
}

// The entries strictly between positions p and p + gap on a straight line
// from v: result[p + s] = s * step + v.
inline void fillGap(double* out, size_t p, size_t gap, double step, double v)
{
    for (size_t s = 1; s < gap; ++s) {
        out[p + s] = static_cast<double>(s) * step + v;
    }
}

// The same for a gap of at most five positions, with four fixed writes,
// p + 1 to p + 4, given step and v twice. The writes at or past p + gap are
// not entries of this gap: the caller writes p + gap at once, and the entries
// that follow fill or take every later position.
inline void fillSmallGap(double* out, size_t p, ka_lut::Pair step, ka_lut::Pair v)
{
    const ka_lut::Pair oneTwo = ka_lut::pairOf(1.0, 2.0);
    const ka_lut::Pair threeFour = ka_lut::pairOf(3.0, 4.0);
    ka_lut::pairStore(out + p + 1, ka_lut::pairAdd(ka_lut::pairMul(oneTwo, step), v));
    ka_lut::pairStore(out + p + 3, ka_lut::pairAdd(ka_lut::pairMul(threeFour, step), v));
}

// Places each of n >= 2 entries at its position among m > n and fills the
// gaps between neighbouring placed entries on a straight line: with p the
// previous entry's position and k this one's, result[k] = table[j] and, when
// p + 1 < k, result[p + s] = s * step + table[j - 1] for 0 < s < k - p, where
// step = (table[j] - table[j - 1]) / (k - p).
void enlarge(const Table& table, const LutPositions& where, Table& result)
{
    const size_t n = table.size();
    const size_t m = result.size();
    const double* t = table.data();
    const size_t* index = where.index.data();
    const double* gaps = where.weight.data();
    double* out = result.data();

    if (!where.rising) {
        // The one-entry-at-a-time form, for positions that do not rise.
        size_t p = 0;
        double v = 0.0;
        for (size_t j = 0; j < n; ++j) {
            const size_t k = index[j];
            out[k] = t[j];
            if (p + 1 < k) {
                fillGap(out, p, k - p, (t[j] - v) / gaps[j], v);
            }
            p = k;
            v = t[j];
        }
        return;
    }

    // Entry 0 lands on 0. Then, while the gaps are small, two entries at a
    // time: their steps in one division, their gaps with fixed writes. The
    // rest entry by entry.
    out[0] = t[0];
    size_t j = 1;
    for (; j + 1 < where.smallGapsEnd; j += 2) {
        const ka_lut::Pair before = ka_lut::pairLoad(t + j - 1); // t[j - 1], t[j]
        const ka_lut::Pair after = ka_lut::pairLoad(t + j);      // t[j], t[j + 1]
        const ka_lut::Pair steps =
            ka_lut::pairDiv(ka_lut::pairSub(after, before), ka_lut::pairLoad(gaps + j));
        fillSmallGap(out, index[j - 1], ka_lut::pairFirstTwice(steps),
                     ka_lut::pairFirstTwice(before));
        out[index[j]] = t[j];
        fillSmallGap(out, index[j], ka_lut::pairSecondTwice(steps),
                     ka_lut::pairSecondTwice(before));
        out[index[j + 1]] = t[j + 1];
    }
    for (; j < n; ++j) {
        const size_t p = index[j - 1];
        const size_t k = index[j];
        const double v = t[j - 1];
        const double step = (t[j] - v) / gaps[j];
        if (k - p <= 5 && p + 4 < m) {
            fillSmallGap(out, p, ka_lut::pairSplat(step), ka_lut::pairSplat(v));
        } else {
            fillGap(out, p, k - p, step, v);
        }
        out[k] = t[j];
    }
}

} // namespace

std::vector<double> KaScreen::ConvertLutSize(const std::vector<double>& table,
                                             const size_t& newSize)
{
    const size_t n = table.size();
    const size_t m = newSize;
    if (n == m) {
        return table;
    }
    // A length no vector can hold is an allocation failure like any other.
    if (m > Table().max_size()) {
        throw std::bad_alloc();
    }
    if (m == 0) {
        return Table();
    }
    if (n == 0) {
        return Table(m, 0.0);
    }
    if (n == 1) {
        // A single entry has no neighbour to interpolate towards.
        return Table(m, table[0]);
    }
    if (m == 1) {
        // One output position has no spacing: it keeps the first entry.
        return Table(1, table[0]);
    }
    // Every entry is written below.
    Table result(m);
    LutPositions scratch;
    const LutPositions& where = ka_lut::positionsFor(n, m, scratch);
    if (n > m) {
        reduce(table, where, result);
    } else {
        enlarge(table, where, result);
    }
    return result;
}
