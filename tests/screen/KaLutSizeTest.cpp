// Resampling of one gamma channel: enlarging, reducing, equal lengths, the
// degenerate one-entry cases and the 256 -> 1024 -> 256 round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "KaScreen.h"

namespace {

using Table = std::vector<double>;

struct LutCase {
    const char* name;
    Table input;
    size_t newSize;
    Table expected;
};

class ConvertLutSizeTest : public ::testing::TestWithParam<LutCase> {};

TEST_P(ConvertLutSizeTest, GivesTheExpectedTable)
{
    const LutCase& c = GetParam();
    const Table before = c.input;
    const Table result = KaScreen::ConvertLutSize(c.input, c.newSize);
    ASSERT_EQ(result.size(), c.newSize);
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(result[i], c.expected[i]) << "entry " << i;
    }
    EXPECT_EQ(c.input, before) << "the input must not change";
}

const LutCase kCases[] = {
    {"EnlargeTwoToFive", {0, 1}, 5, {0, 0.25, 0.5, 0.75, 1}},
    {"EnlargePlacesByRoundingHalfUp", {0, 10, 20}, 4, {0, 5, 10, 20}},
    {"ReduceFiveToThree", {0, 10, 20, 30, 40}, 3, {0, 20, 40}},
    {"ReduceInterpolatesBetweenNeighbours", {0, 1, 4, 9}, 3, {0, 2.5, 9}},
    {"EmptyEnlargedGivesZeros", {}, 3, {0, 0, 0}},
    {"ReducedToZeroIsEmpty", {1, 2, 3}, 0, {}},
    {"EmptyToEmpty", {}, 0, {}},
    {"EqualLengthsCopy", {0.5, -3, 1e300}, 3, {0.5, -3, 1e300}},
    {"ValuesOutsideTheUnitRangePassThrough", {-1, 2}, 3, {-1, 0.5, 2}},
    {"ReduceKeepsNegativeValues", {-2, 5, 3}, 2, {-2, 3}},
    {"OneEntryEnlargedIsRepeated", {0.75}, 4, {0.75, 0.75, 0.75, 0.75}},
    {"OneEntryToOne", {0.75}, 1, {0.75}},
    {"ReducedToOneKeepsTheFirstEntry", {0.25, 0.5, 1.0}, 1, {0.25}},
    {"TwoReducedToOneKeepsTheFirstEntry", {7, 9}, 1, {7}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConvertLutSizeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LutCase>& info) {
                             return std::string(info.param.name);
                         });

// Single entries whose last bit depends on the order of the operations:
// positions divide before they multiply, gaps are filled as t * step + start.
struct LutBitCase {
    const char* name;
    Table input;
    size_t newSize;
    size_t index;
    double expected;
};

void PrintTo(const LutBitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConvertLutSizeBits : public ::testing::TestWithParam<LutBitCase> {};

TEST_P(ConvertLutSizeBits, EntryIsExactToTheLastBit)
{
    const LutBitCase& c = GetParam();
    const Table result = KaScreen::ConvertLutSize(c.input, c.newSize);
    ASSERT_GT(result.size(), c.index);
    EXPECT_EQ(result[c.index], c.expected) << "entry " << c.index;
}

const LutBitCase kBitCases[] = {
    // 1 / 3 * 5, not 1 * 5 / 3 (which gives 0.30000000000000004).
    {"ReducePositionDividesFirst", {0, 0.1, 0.4, 0.9, 1.6, 2.5}, 4, 1, 0x1.3333333333333p-2},
    // 2 / 3 * 5 = 3.333..., then (x - 3) * (2.5 - 1.6) + 1.6 (not a weighted sum).
    {"ReduceInterpolatesFromTheLowerEntry",
     {0, 0.1, 0.4, 0.9, 1.6, 2.5},
     4,
     2,
     0x1.2222222222221p+0},
    // 3 * 0.02 + 0, not 3 * 0.1 / 5 (which gives 0.06000000000000001).
    {"EnlargeFillsWithAStep", {0, 0.1}, 6, 3, 0x1.eb851eb851eb8p-5},
    // Entry 7 of 11 lies at 7 / 10 * 45 = 31.499999999999996, so it lands on 31,
    // not on 32 as 7 * 45 / 10 = 31.5 would put it.
    {"EnlargePlacementDividesFirst", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 46, 31, 7.0},
    {"EnlargeFillsAfterTheTruncatedPlacement",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     46,
     32,
     0x1.ccccccccccccdp+2},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConvertLutSizeBits, ::testing::ValuesIn(kBitCases),
                         [](const ::testing::TestParamInfo<LutBitCase>& info) {
                             return std::string(info.param.name);
                         });

Table identityRamp(size_t n)
{
    Table ramp(n);
    for (size_t i = 0; i < n; ++i) {
        ramp[i] = static_cast<double>(i) / static_cast<double>(n - 1);
    }
    return ramp;
}

TEST(ConvertLutSizeRoundTrip, IdentityRampThrough1024DiffersByAbout0_00047)
{
    const Table ramp = identityRamp(256);
    const Table large = KaScreen::ConvertLutSize(ramp, 1024);
    ASSERT_EQ(large.size(), 1024u);
    EXPECT_EQ(large.front(), 0.0);
    EXPECT_EQ(large.back(), 1.0);
    const Table back = KaScreen::ConvertLutSize(large, 256);
    ASSERT_EQ(back.size(), 256u);
    double largest = 0.0;
    for (size_t i = 0; i < 256; ++i) {
        largest = std::max(largest, std::fabs(back[i] - ramp[i]));
    }
    EXPECT_NEAR(largest, 0.00047, 0.00001);
    EXPECT_EQ(back.front(), 0.0);
    EXPECT_EQ(back.back(), 1.0);
}

TEST(ConvertLutSizeRoundTrip, ReduceKeepsFirstAndLastAndEnlargeWritesEveryEntry)
{
    // Enlarging fills every output entry: a table of ones stays all ones.
    const Table ones(256, 1.0);
    for (size_t m : {257u, 300u, 1024u, 4096u}) {
        const Table large = KaScreen::ConvertLutSize(ones, m);
        ASSERT_EQ(large.size(), m);
        for (size_t i = 0; i < m; ++i) {
            ASSERT_EQ(large[i], 1.0) << "size " << m << " entry " << i;
        }
    }
    const Table ramp = identityRamp(4096);
    for (size_t m : {2u, 3u, 255u, 256u, 1000u}) {
        const Table small = KaScreen::ConvertLutSize(ramp, m);
        ASSERT_EQ(small.size(), m);
        EXPECT_EQ(small.front(), 0.0) << "size " << m;
        EXPECT_EQ(small.back(), 1.0) << "size " << m;
    }
}

// Each thread keeps the positions of the last few length pairs it used. A
// result must never depend on that: the same call gives the same table whether
// the pair is new, kept, just pushed out by others, or too long to keep.
TEST(ConvertLutSizeCache, ResultsDoNotDependOnEarlierCalls)
{
    const std::pair<size_t, size_t> lengths[] = {
        {256, 1024}, {1024, 256}, {256, 4096}, {4096, 256},  {256, 257},
        {300, 17},   {17, 300},   {2, 9},      {6000, 5000}, {5000, 6000}};
    std::vector<Table> tables;
    for (const auto& l : lengths) {
        Table t = identityRamp(l.first);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = t[i] * t[i] + (i % 3 == 0 ? 1e-3 : 0.0);
        tables.push_back(t);
    }
    // Each pair once in a thread of its own, whose cache holds nothing else.
    std::vector<Table> expected(tables.size());
    for (size_t c = 0; c < tables.size(); ++c) {
        std::thread([&, c] {
            expected[c] = KaScreen::ConvertLutSize(tables[c], lengths[c].second);
        }).join();
    }
    // Then in this thread: each pair again and again, in turns that keep it,
    // push it out or mix it with the others.
    const size_t count = sizeof lengths / sizeof lengths[0];
    for (size_t round = 0; round < 4 * count; ++round) {
        const size_t c = round < count ? round : (round * 7) % count;
        for (size_t again = 0; again < 1 + round % 3; ++again) {
            const Table result = KaScreen::ConvertLutSize(tables[c], lengths[c].second);
            ASSERT_EQ(result, expected[c])
                << lengths[c].first << " -> " << lengths[c].second << ", call " << round;
        }
    }
}

TEST(ConvertLutSizeLimits, AnImpossibleLengthIsAnAllocationFailure)
{
    const Table ramp = identityRamp(4);
    EXPECT_THROW(KaScreen::ConvertLutSize(ramp, static_cast<size_t>(-1)), std::bad_alloc);
}

} // namespace
