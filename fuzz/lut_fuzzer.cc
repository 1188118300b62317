// Resamples arbitrary gamma tables with KaScreen::ConvertLutSize. Input layout:
// one mode byte, two bytes of the new size (at most 4096), then the table. In
// bounded mode each entry is a 16-bit fraction and every result must keep to
// the table's range and map its ends onto its ends; otherwise entries are raw
// doubles (NaN and infinities included) and only sizes and copies are checked.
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
