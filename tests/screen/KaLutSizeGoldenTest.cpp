// Resampling gives the same tables as the committed reference, to the last
// bit, over many repeatable (length, new length, table) cases: the lengths gamma
// ramps use and random ones, repeated and changing from call to call, tables
// of ramps, curves, noise, huge and tiny magnitudes, infinities and NaNs.
// golden/lut-resampling.txt keeps one fingerprint per group of cases (Golden.h
// says how to rewrite it after a deliberate change).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Golden.h"
#include "KaScreen.h"

namespace {

using Table = std::vector<double>;
using ka_test::Fingerprint;
using ka_test::RepeatableRandom;

constexpr size_t kGroups = 128;
constexpr size_t kCasesPerGroup = 16;

std::string goldenPath()
{
    return std::string(KA_SOURCE_DIR) + "/tests/screen/golden/lut-resampling.txt";
}

struct LutCase {
    size_t newSize;
    Table table;
};

size_t randomLength(RepeatableRandom& r)
{
    // Lengths that gamma ramps and graphics cards use, and their neighbours.
    static const size_t common[] = {256, 1024, 4096, 2048, 512, 257, 255, 1023, 1025, 4095, 17};
    switch (r.below(10)) {
    case 0:
    case 1:
    case 2:
        return common[r.below(sizeof common / sizeof common[0])];
    case 3:
        return r.below(8); // 0-7: empty, single entries, tiny tables
    case 4:
        return r.chance(10) ? 20000 + r.below(50000) : r.below(10000);
    default:
        return 2 + r.below(3000);
    }
}

Table randomTable(size_t n, RepeatableRandom& r)
{
    Table t(n);
    const uint64_t kind = r.below(8);
    const double gamma = 0.3 + 3 * r.unit();
    for (size_t i = 0; i < n; ++i) {
        const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        switch (kind) {
        case 0:
            t[i] = u;
            break;
        case 1:
            t[i] = std::pow(u, gamma);
            break;
        case 2:
            t[i] = r.unit();
            break;
        case 3:
            t[i] = (r.unit() - 0.5) * 20.0;
            break;
        case 4: { // any magnitude, either sign (one draw per statement, in order)
            const double mantissa = r.unit() + 0.5;
            const int exponent = static_cast<int>(r.below(2000)) - 1000;
            const double sign = r.chance(50) ? 1 : -1;
            t[i] = std::ldexp(mantissa, exponent) * sign;
            break;
        }
        case 5:
            t[i] = std::floor(u * 8) / 8;
            break;
        case 6:
            t[i] = 0.25;
            break;
        default:
            t[i] = u * 65535.0;
            break;
        }
    }
    // Now and then a value no gamma ramp holds.
    if (n > 0 && r.chance(12)) {
        const double special[] = {std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  1e308,
                                  -1e308};
        for (uint64_t k = 1 + r.below(3); k > 0; --k) {
            const size_t at = r.below(n);
            t[at] = special[r.below(sizeof special / sizeof special[0])];
        }
    }
    return t;
}

// One group of cases: lengths often repeat the previous case's, as gamma
// ramps always convert between the same two lengths, and change as often.
std::vector<LutCase> groupCases(size_t group)
{
    RepeatableRandom r(ka_test::startFromName("lut-group-" + std::to_string(group)));
    std::vector<LutCase> cases;
    size_t n = 256, m = 1024;
    for (size_t i = 0; i < kCasesPerGroup; ++i) {
        if (i == 0 || !r.chance(40)) {
            n = randomLength(r);
            m = r.chance(15) ? n : randomLength(r);
        }
        cases.push_back({m, randomTable(n, r)});
    }
    return cases;
}

std::string resultFingerprint(const Table& table, size_t newSize)
{
    const Table result = KaScreen::ConvertLutSize(table, newSize);
    Fingerprint f;
    f.value(static_cast<uint64_t>(table.size()));
    f.value(static_cast<uint64_t>(newSize));
    f.value(static_cast<uint64_t>(result.size()));
    for (const double d : result)
        f.real(d);
    return f.hex();
}

std::string groupFingerprint(const std::vector<LutCase>& cases)
{
    Fingerprint f;
    for (const LutCase& c : cases)
        f.text(resultFingerprint(c.table, c.newSize));
    return f.hex();
}

TEST(LutGolden, EveryResampledTableMatchesTheReference)
{
    std::vector<std::pair<std::string, std::string>> results;
    std::vector<std::vector<LutCase>> groups;
    for (size_t g = 0; g < kGroups; ++g) {
        groups.push_back(groupCases(g));
        char name[32];
        std::snprintf(name, sizeof name, "group-%03zu", g);
        results.emplace_back(name, groupFingerprint(groups.back()));
    }

    if (ka_test::writingGolden()) {
        ASSERT_TRUE(ka_test::writeGolden(goldenPath(),
                                         "# Fingerprints of KaScreen::ConvertLutSize's results "
                                         "(tests/screen/KaLutSizeGoldenTest.cpp):\n"
                                         "# per group, 16 repeatable cases resampled in order.\n",
                                         results));
        std::printf("wrote %zu fingerprints to %s\n", results.size(), goldenPath().c_str());
        return;
    }

    const std::map<std::string, std::string> golden = ka_test::readGolden(goldenPath());
    ASSERT_EQ(golden.size(), kGroups) << "no complete reference at " << goldenPath();
    for (size_t g = 0; g < kGroups; ++g) {
        const auto it = golden.find(results[g].first);
        ASSERT_NE(it, golden.end()) << results[g].first;
        if (results[g].second == it->second)
            continue;
        ADD_FAILURE() << results[g].first << " resamples differently; its cases:";
        for (const LutCase& c : groups[g])
            std::printf("  %zu -> %zu\n", c.table.size(), c.newSize);
    }

    // The same groups again in reverse order: a result never depends on the
    // lengths of earlier calls.
    for (size_t g = kGroups; g-- > 0;)
        EXPECT_EQ(groupFingerprint(groups[g]), results[g].second) << results[g].first;
}

} // namespace
