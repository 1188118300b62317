// Resamples arbitrary gamma tables with KaScreen::ConvertLutSize, which must
// give, bit for bit, what a one-entry-at-a-time model of the resampling gives.
// Input layout: one mode byte, two bytes of the new size (at most 4096), then
// the table. In bounded mode each entry is a 16-bit fraction and every result
// must keep to the table's range and map its ends onto its ends; otherwise
// entries are raw doubles (NaN and infinities included).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KaScreen.h"

#include "fuzz_check.h"

namespace {

constexpr size_t kMaxEntries = 4096;

bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Equal bits, or both NaN (hosts differ in the NaNs their arithmetic makes).
bool sameResult(double a, double b)
{
    return sameDouble(a, b) || (std::isnan(a) && std::isnan(b));
}

// The resampling one entry at a time, as its definition gives it: the model
// the library's two-lane, cached form must agree with bit for bit.
std::vector<double> model(const std::vector<double>& table, size_t m)
{
    const size_t n = table.size();
    if (n == m)
        return table;
    std::vector<double> result(m, 0.0);
    if (m == 0 || n == 0)
        return result;
    if (n == 1 || m == 1) {
        result.assign(m, table[0]);
        return result;
    }
    const double n1 = static_cast<double>(n - 1);
    const double m1 = static_cast<double>(m - 1);
    if (n > m) {
        for (size_t i = 0; i < m; ++i) {
            const double x = static_cast<double>(i) / m1 * n1;
            const size_t k = std::min(static_cast<size_t>(x), n - 1);
            const size_t k1 = std::min(k + 1, n - 1);
            result[i] = (x - static_cast<double>(k)) * (table[k1] - table[k]) + table[k];
        }
        return result;
    }
    size_t p = 0;
    double v = 0.0;
    for (size_t j = 0; j < n; ++j) {
        const double y = static_cast<double>(j) / n1 * m1 + 0.5;
        const size_t k = std::min(static_cast<size_t>(y), m - 1);
        result[k] = table[j];
        if (p + 1 < k) {
            const size_t gap = k - p;
            const double step = (table[j] - v) / static_cast<double>(gap);
            for (size_t t = 1; t < gap; ++t)
                result[p + t] = static_cast<double>(t) * step + v;
        }
        p = k;
        v = table[j];
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool bounded = (data[0] & 1) == 0;
    const size_t newSize = (static_cast<size_t>(data[1]) << 8 | data[2]) % (kMaxEntries + 1);
    data += 3;
    size -= 3;

    std::vector<double> table;
    if (bounded) {
        for (size_t i = 0; i + 1 < size && table.size() < kMaxEntries; i += 2)
            table.push_back(static_cast<int16_t>(data[i] << 8 | data[i + 1]) / 256.0);
    } else {
        for (size_t i = 0; i + sizeof(double) <= size && table.size() < kMaxEntries;
             i += sizeof(double)) {
            double value;
            std::memcpy(&value, data + i, sizeof value);
            table.push_back(value);
        }
    }
    const std::vector<double> input = table;

    const std::vector<double> result = KaScreen::ConvertLutSize(table, newSize);
    FUZZ_CHECK(result.size() == newSize);
    const std::vector<double> expected = model(table, newSize);
    FUZZ_CHECK(std::equal(result.begin(), result.end(), expected.begin(), sameResult));
    FUZZ_CHECK(table.size() == input.size() &&
               std::equal(table.begin(), table.end(), input.begin(), sameDouble));
    if (table.size() == newSize)
        FUZZ_CHECK(std::equal(result.begin(), result.end(), table.begin(), sameDouble));
    if (table.empty() || newSize == 0)
        return 0;

    if (!bounded)
        return 0;
    // The ends map onto the ends, and interpolation never leaves the table's range.
    if (table.size() >= 2 && newSize >= 2) {
        FUZZ_CHECK(sameDouble(result.front(), table.front()));
        FUZZ_CHECK(sameDouble(result.back(), table.back()));
    }
    const auto [low, high] = std::minmax_element(table.begin(), table.end());
    const double slack = 1e-9 * (1.0 + *high - *low);
    for (const double value : result)
        FUZZ_CHECK(value >= *low - slack && value <= *high + slack);
    return 0;
}
