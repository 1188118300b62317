// KaLutSize.cpp - resampling of one gamma channel between table lengths.
//
// The order of the floating-point operations below is deliberate: it fixes
// the results to the last bit, so do not regroup the expressions.
#include "KaScreen.h"

#include <new>

namespace {

using Table = std::vector<double>;

// Truncates a non-negative position below 2^63 to an index. Going through the
// signed conversion gives the same value as a direct unsigned one for these
// positions, and is a single instruction on x86-64 where the unsigned one is
// a compare and branch.
inline size_t truncateToIndex(double position)
{
    return static_cast<size_t>(static_cast<long long>(position));
}

// Linear interpolation at m evenly spaced positions over n > m >= 2 entries.
void reduce(const Table& table, Table& result)
{
    const size_t n = table.size();
    const size_t m = result.size();
    const double n1 = static_cast<double>(n - 1);
    const double m1 = static_cast<double>(m - 1);
    for (size_t i = 0; i < m; ++i) {
        const double x = static_cast<double>(i) / m1 * n1;
        size_t k = truncateToIndex(x);
        if (k > n - 1) { // cannot happen for i <= m - 1; keeps the index in range regardless
            k = n - 1;
        }
        size_t k1 = k + 1;
        if (k1 > n - 1) {
            k1 = n - 1;
        }
        result[i] = (x - static_cast<double>(k)) * (table[k1] - table[k]) + table[k];
    }
}

// Places each of n >= 2 entries at its nearest position among m > n and fills
// the gaps between neighbouring placed entries on a straight line.
void enlarge(const Table& table, Table& result)
{
    const size_t n = table.size();
    const size_t m = result.size();
    const double n1 = static_cast<double>(n - 1);
    const double m1 = static_cast<double>(m - 1);
    size_t previousPosition = 0;
    double previousValue = 0.0;
    for (size_t j = 0; j < n; ++j) {
        const double y = static_cast<double>(j) / n1 * m1 + 0.5;
        size_t k = truncateToIndex(y);
        if (k > m - 1) { // cannot happen for j <= n - 1; keeps the index in range regardless
            k = m - 1;
        }
        const double value = table[j];
        result[k] = value;
        if (previousPosition + 1 < k) {
            const size_t gap = k - previousPosition;
            const double step = (value - previousValue) / static_cast<double>(gap);
            for (size_t t = 1; t < gap; ++t) {
                result[previousPosition + t] = static_cast<double>(t) * step + previousValue;
            }
        }
        previousPosition = k;
        previousValue = value;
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
    Table result;
    // A length no vector can hold is an allocation failure like any other.
    if (m > result.max_size()) {
        throw std::bad_alloc();
    }
    result.assign(m, 0.0);
    if (m == 0 || n == 0) {
        return result;
    }
    if (n > m) {
        if (m == 1) {
            // One output position has no spacing: it keeps the first entry.
            result[0] = table[0];
        } else {
            reduce(table, result);
        }
    } else {
        if (n == 1) {
            // A single entry has no neighbour to interpolate towards.
            result.assign(m, table[0]);
        } else {
            enlarge(table, result);
        }
    }
    return result;
}
