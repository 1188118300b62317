// The geometry value types, their C functions and the library version.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "libkarvo2.h"

namespace {

// Checks the library's version word and its plain geometry values: the makers, the zero and one
// values, the comparisons and the test for a point in a rectangle. Fixed facts sit in plain tests.
// Containment and the two tolerant comparisons are driven by tables: a case struct holds inputs
// and the expected answer, a parameterised fixture receives it, and an instantiation lists the
// cases. The tests share only constants and case types, so they can run in any order.
TEST(LibraryVersion, FourBytesMostSignificantFirst)
{
    // The expected bytes are literals on purpose: 0x02050001 splits into 2, 5, 0 and 1 from the
    // top byte down. A new library version means editing them here, while the next test follows
    // the header by itself.
    const uint32_t v = KaLibraryVersion();
    EXPECT_EQ(v, 0x02050001u);
    EXPECT_EQ(v >> 24, 2u);
    EXPECT_EQ((v >> 16) & 0xFF, 5u);
    EXPECT_EQ((v >> 8) & 0xFF, 0u);
    EXPECT_EQ(v & 0xFF, 1u);
}

// The library that runs answers the version of the headers it was built with
// (libkarvo2_version.h, generated from the project's one version).
TEST(LibraryVersion, RuntimeWordAgreesWithTheGeneratedHeader)
{
    // The lowest byte has no check of its own here; the comparison of the whole word covers it.
    const uint32_t v = KaLibraryVersion();
    EXPECT_EQ(v, KA_VERSION);
    EXPECT_EQ(v >> 24, static_cast<uint32_t>(KA_VERSION_MAJOR));
    EXPECT_EQ((v >> 16) & 0xFF, static_cast<uint32_t>(KA_VERSION_MINOR));
    EXPECT_EQ((v >> 8) & 0xFF, static_cast<uint32_t>(KA_VERSION_PATCH));
    // Ties the text form to the numeric macros. Only three parts appear in the string, so the
    // lowest byte of the word is not in it.
    EXPECT_EQ(std::to_string(KA_VERSION_MAJOR) + "." + std::to_string(KA_VERSION_MINOR) + "." +
                  std::to_string(KA_VERSION_PATCH),
              KA_VERSION_STRING);
}

// Usable in preprocessor tests, as applications write them.
#if KA_VERSION < 0x02000000u || KA_VERSION_MAJOR != 2
#error "KA_VERSION is not a 2.x version word usable in #if"
#endif

TEST(ValueMakers, MakeZeroAndCompare)
{
    // These lines go through the library's own comparisons, so they prove little if a comparison
    // accepts everything. The field reads below and the unequal pairs in the next test close that
    // gap.
    EXPECT_TRUE(KaPointEqual(KaPointZero(), KaPointMake(0, 0)));
    EXPECT_TRUE(KaSizeEqual(KaSizeZero(), KaSizeMake(0, 0)));
    EXPECT_TRUE(KaRectEqual(KaRectZero(), KaRectMake(0, 0, 0, 0)));
    EXPECT_TRUE(KaScaleEqual(KaScaleOne(), KaScaleMake(1.0, 1.0)));
    EXPECT_TRUE(KaScreenSizeEqual(KaScreenSizeZero(), KaScreenSizeMake(0.0, 0.0)));

    // Four different values, one of them negative, so swapped arguments or a lost sign would show
    // in a field.
    const KaRect r = KaRectMake(-1, 2, 3, 4);
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 4);
    EXPECT_EQ(KaPointMake(5, -6).y, -6);
    EXPECT_EQ(KaSizeMake(7, 8).width, 7);
    EXPECT_EQ(KaScaleMake(2.0, 3.0).y, 3.0);
    EXPECT_EQ(KaScreenSizeMake(600.0, 340.0).width, 600.0);
}

// Each unequal pair differs in a single field, so a comparison that skipped that field would fail
// exactly one line.
TEST(ValueMakers, IntegerComparisonsAreExactOnEveryField)
{
    EXPECT_FALSE(KaPointEqual(KaPointMake(1, 2), KaPointMake(1, 3)));
    EXPECT_FALSE(KaPointEqual(KaPointMake(0, 2), KaPointMake(1, 2)));
    EXPECT_FALSE(KaSizeEqual(KaSizeMake(1, 2), KaSizeMake(2, 2)));
    EXPECT_FALSE(KaSizeEqual(KaSizeMake(1, 2), KaSizeMake(1, 1)));
    const KaRect base = KaRectMake(1, 2, 3, 4);
    EXPECT_TRUE(KaRectEqual(base, KaRectMake(1, 2, 3, 4)));
    EXPECT_FALSE(KaRectEqual(base, KaRectMake(0, 2, 3, 4)));
    EXPECT_FALSE(KaRectEqual(base, KaRectMake(1, 0, 3, 4)));
    EXPECT_FALSE(KaRectEqual(base, KaRectMake(1, 2, 0, 4)));
    EXPECT_FALSE(KaRectEqual(base, KaRectMake(1, 2, 3, 0)));
}

// Kept an aggregate so that the table below can write a case as nested braces: rectangle, point,
// answer.
struct ContainsCase {
    KaRect rect;
    KaPoint point;
    bool expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type. Without it a case would be printed as raw bytes.
void PrintTo(const ContainsCase& c, std::ostream* os)
{
    *os << "(" << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height
        << ") (" << c.point.x << "," << c.point.y << ")";
}

class RectContainsPoint : public ::testing::TestWithParam<ContainsCase> {};

// The left and top edges belong to the rectangle, the right and bottom edges do not. Screens
// placed side by side therefore never both claim a point on their common edge.
TEST_P(RectContainsPoint, HalfOpenEdges)
{
    const ContainsCase& c = GetParam();
    EXPECT_EQ(KaRectContainsPoint(c.rect, c.point), c.expected)
        << "rect (" << c.rect.x << ", " << c.rect.y << ", " << c.rect.width << ", " << c.rect.height
        << ") point (" << c.point.x << ", " << c.point.y << ")";
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// With x 0 and width 1920, point 1919 is inside and 1920 is outside. With x -1920 the right edge
// is 0, so -1 is inside and 0 belongs to the neighbour. A zero or negative size contains nothing,
// not even its own origin. kMin + kMax is -1, which makes -2 the last column inside and -1 the
// first outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectContainsPoint,
    ::testing::Values(ContainsCase{{0, 0, 1920, 1080}, {0, 0}, true},
                      ContainsCase{{0, 0, 1920, 1080}, {1919, 1079}, true},
                      ContainsCase{{0, 0, 1920, 1080}, {1920, 0}, false},
                      ContainsCase{{0, 0, 1920, 1080}, {0, 1080}, false},
                      ContainsCase{{0, 0, 1920, 1080}, {-1, 0}, false},
                      ContainsCase{{0, 0, 1920, 1080}, {0, -1}, false},
                      ContainsCase{{-1920, 0, 1920, 1080}, {-1, 0}, true},
                      ContainsCase{{-1920, 0, 1920, 1080}, {-1920, 500}, true},
                      ContainsCase{{-1920, 0, 1920, 1080}, {0, 0}, false},
                      ContainsCase{{0, 0, 0, 1080}, {0, 0}, false},
                      ContainsCase{{0, 0, 1920, 0}, {0, 0}, false},
                      ContainsCase{{10, 10, -5, 5}, {10, 10}, false},
                      // Edges past the 32-bit range: formed in 64 bits, no overflow.
                      ContainsCase{{kMax - 10, 0, 100, 10}, {kMax, 5}, true},
                      ContainsCase{{0, kMax - 1, 10, kMax}, {5, kMax}, true},
                      ContainsCase{{kMin, kMin, kMax, kMax}, {kMin, kMin}, true},
                      ContainsCase{{kMin, kMin, kMax, kMax}, {-1, -1}, false},
                      ContainsCase{{kMin, 0, kMax, 10}, {-2, 0}, true},
                      ContainsCase{{kMax, kMax, kMax, kMax}, {kMax, kMax}, true},
                      ContainsCase{{kMax, kMax, kMax, kMax}, {kMax - 1, kMax}, false}));

// Serves both tolerant comparisons: a and b are the two values, x and y their fields, or width and
// height for screen sizes. The tolerances differ, so each fixture has its own table.
struct ToleranceCase {
    double ax, ay, bx, by;
    bool expected;
};

void PrintTo(const ToleranceCase& c, std::ostream* os)
{
    *os << c.ax << "," << c.ay << " vs " << c.bx << "," << c.by;
}

class ScaleEqual : public ::testing::TestWithParam<ToleranceCase> {};

// A difference of 0.0000005 counts as equal and one of 0.000002 does not. Each field has a failing
// case of its own, so neither can be left out of the comparison.
TEST_P(ScaleEqual, WithinOneMillionthStrictly)
{
    const ToleranceCase& c = GetParam();
    EXPECT_EQ(KaScaleEqual(KaScaleMake(c.ax, c.ay), KaScaleMake(c.bx, c.by)), c.expected)
        << c.ax << "," << c.ay << " vs " << c.bx << "," << c.by;
}

// No ordered comparison with NaN holds, and infinity minus infinity is NaN. That is why the table
// expects even identical NaN or infinite scales to compare as different.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, ScaleEqual,
                         ::testing::Values(ToleranceCase{1.0, 1.0, 1.0000005, 1.0, true},
                                           ToleranceCase{1.0, 1.0, 1.000002, 1.0, false},
                                           ToleranceCase{2.0, 1.0, 2.0, 1.5, false},
                                           ToleranceCase{1.0, 1.0, 1.0, 1.0 - 0.0000005, true},
                                           ToleranceCase{1.0, 1.0, kNaN, 1.0, false},
                                           ToleranceCase{kNaN, kNaN, kNaN, kNaN, false},
                                           ToleranceCase{kInf, 1.0, kInf, 1.0, false}));

class ScreenSizeEqual : public ::testing::TestWithParam<ToleranceCase> {};

// The tolerance is far wider than for scales: 600 against 600.005 is equal, 600 against 600.02 is
// not.
TEST_P(ScreenSizeEqual, WithinOneHundredthStrictly)
{
    const ToleranceCase& c = GetParam();
    EXPECT_EQ(KaScreenSizeEqual(KaScreenSizeMake(c.ax, c.ay), KaScreenSizeMake(c.bx, c.by)),
              c.expected)
        << c.ax << "," << c.ay << " vs " << c.bx << "," << c.by;
}

// The last case moves one field down and the other up by 0.005, so the sign of a difference must
// not matter.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenSizeEqual,
                         ::testing::Values(ToleranceCase{600.0, 340.0, 600.005, 340.0, true},
                                           ToleranceCase{600.0, 340.0, 600.02, 340.0, false},
                                           ToleranceCase{600.0, 340.0, 600.0, 340.02, false},
                                           ToleranceCase{600.0, 340.0, 600.0, kNaN, false},
                                           ToleranceCase{0.0, 0.0, -0.005, 0.005, true}));

} // namespace
