// Writing the graphics card's gamma ramp from three 256-entry tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GammaWorld.h"

namespace gammatest {
namespace {

// Checks how the caller's three tables of doubles reach the display services as floats, enlarged
// or reduced to the display's capacity. Tests enumerate a simulated screen, write through
// KaSetScreenGraphicsCardGamma and inspect the simulated display. Its ramp() gives what was stored
// after clamping, while the lastSet fields give what the call delivered. The remaining tests cover
// refusals, which must happen before the display services are called, and a failure reported by
// those services.
class GammaWriteTest : public GammaWorldTest {};

// With 256 entries each value reaches the display services as the nearest float.
TEST_F(GammaWriteTest, Capacity256PassesValuesAsFloats)
{
    KaScreen* s = screenWithCapacity(256);
    ASSERT_NE(s, nullptr);
    Table r = identity(), g = identity(), b = filled(0.3);
    // Neither 0.1 nor 1/3 is exact in binary, so the comparison depends on correct rounding to
    // float.
    g[128] = 0.1;
    b[7] = 1.0 / 3.0;
    ASSERT_TRUE(KaSetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    EXPECT_EQ(display().ramp(0), narrowed(toVector(r)));
    EXPECT_EQ(display().ramp(1), narrowed(toVector(g)));
    EXPECT_EQ(display().ramp(2), narrowed(toVector(b)));
    EXPECT_EQ(display().ramp(1)[128], 0.1f);
}

// Values outside 0 to 1, even beyond float range, are passed on; the display
// services decide (the simulated ones clamp what they store).
TEST_F(GammaWriteTest, OutOfRangeValuesArePassedOn)
{
    KaScreen* s = screenWithCapacity(1024);
    ASSERT_NE(s, nullptr);
    Table r = identity(), g = identity(), b = identity();
    r[0] = -0.25;
    r[255] = 1.5;
    // Far beyond the largest float, about 3.4e38. For these two entries the test asks only that
    // the call still succeeds.
    g[10] = 1e300;
    b[20] = -1e300;
    EXPECT_TRUE(KaSetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    // The simulated services stored -0.25 as 0 and 1.5 as 1. Both are end entries, which the
    // enlargement to 1024 keeps in place.
    EXPECT_EQ(display().ramp(0).front(), 0.0f);
    EXPECT_EQ(display().ramp(0).back(), 1.0f);
}

// At capacity 256 the tables reach the display services unchanged apart from
// float precision, out-of-range values included.
TEST_F(GammaWriteTest, OutOfRangeValuesReachTheDisplayServicesAsFloats)
{
    KaScreen* s = screenWithCapacity(256);
    ASSERT_NE(s, nullptr);
    Table r = identity(), g = identity(), b = identity();
    r[0] = -0.25;
    r[255] = 1.5;
    g[128] = 2.75;
    EXPECT_TRUE(KaSetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    // Reads the lastSet fields because ramp() would show clamped values and hide whether the
    // library had altered them first.
    const macsim::Display* d = &display();
    EXPECT_EQ(d->lastSetRed, narrowed(toVector(r)));
    EXPECT_EQ(d->lastSetGreen, narrowed(toVector(g)));
    EXPECT_EQ(d->lastSetBlue, narrowed(toVector(b)));
    EXPECT_EQ(d->lastSetRed.front(), -0.25f);
    EXPECT_EQ(d->lastSetRed.back(), 1.5f);
}

// 256 entries are enlarged to the hardware's 1024; an identity ramp written
// and read back is close to, but not exactly, what was written.
TEST_F(GammaWriteTest, Capacity1024RoundTrip)
{
    KaScreen* s = screenWithCapacity(1024);
    ASSERT_NE(s, nullptr);
    const Table ramp = identity();
    ASSERT_TRUE(KaSetScreenGraphicsCardGamma(s, &ramp.v, &ramp.v, &ramp.v));
    // Repeats the two expected steps in order: convert to 1024 entries as doubles, then narrow to
    // float.
    const std::vector<float> stored = narrowed(KaScreen::ConvertLutSize(toVector(ramp), 1024));
    EXPECT_EQ(display().ramp(0), stored);
    EXPECT_EQ(display().ramp(2), stored);

    Table r = filled(9), g = filled(9), b = filled(9);
    ASSERT_TRUE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    // Guards the claim that the round trip is inexact. A caller must not compare a ramp read back
    // with the one written for equality.
    EXPECT_NE(r, ramp);
    double largest = 0.0;
    for (size_t i = 0; i < ramp.size(); ++i)
        largest = std::max(largest, std::fabs(r[i] - ramp[i]));
    EXPECT_GT(largest, 0.0);
    // The allowed error is well below one step of the 256-entry identity ramp, 1/255 or about
    // 0.004.
    EXPECT_LT(largest, 0.001);
    // All three channels were given the same ramp, so they must come back identical.
    EXPECT_EQ(r, g);
    EXPECT_EQ(r, b);
}

// 256 entries reduced to a single hardware entry keep the first.
TEST_F(GammaWriteTest, Capacity1KeepsTheFirstEntry)
{
    KaScreen* s = screenWithCapacity(1);
    ASSERT_NE(s, nullptr);
    Table r = identity(), g = filled(0.5), b = identity();
    // The identity ramp starts at 0, so red and blue get distinct first entries that show which
    // value was kept, and for which channel.
    r[0] = 0.125;
    b[0] = 0.75;
    ASSERT_TRUE(KaSetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    EXPECT_EQ(display().ramp(0), std::vector<float>{0.125f});
    EXPECT_EQ(display().ramp(1), std::vector<float>{0.5f});
    EXPECT_EQ(display().ramp(2), std::vector<float>{0.75f});
}

struct RefusalCase {
    const char* name;
    uint32_t capacity;
    bool red, green, blue; // whether each pointer is passed
};

class GammaRefusalTest : public GammaWorldTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GammaRefusalTest, RefusesWithoutCallingTheDisplayServices)
{
    const RefusalCase& c = GetParam();
    KaScreen* s = screenWithCapacity(c.capacity);
    ASSERT_NE(s, nullptr);
    // Taken before the call, to prove that a refused write leaves the stored ramp alone.
    const std::vector<float> before = display().ramp(0);
    const Table ramp = filled(0.5);
    // Enabled only now, so calls made during enumeration do not count.
    macsim::setJournalEnabled(true);
    // Unlike the read, which skips a null table, the write is refused as soon as one is missing.
    EXPECT_FALSE(KaSetScreenGraphicsCardGamma(
        s, c.red ? &ramp.v : nullptr, c.green ? &ramp.v : nullptr, c.blue ? &ramp.v : nullptr));
    EXPECT_FALSE(macsim::called("CGSetDisplayTransferByTable"));
    EXPECT_EQ(display().ramp(0), before);
}

// The cases with a single missing table use capacity 256, which is otherwise accepted, so the null
// pointer alone causes the refusal. The capacity cases pass all three tables and fail on size
// alone: 0, just above 65536, and 1048576.
INSTANTIATE_TEST_SUITE_P(Cases, GammaRefusalTest,
                         ::testing::Values(RefusalCase{"NoRed", 256, false, true, true},
                                           RefusalCase{"NoGreen", 256, true, false, true},
                                           RefusalCase{"NoBlue", 256, true, true, false},
                                           RefusalCase{"NoTables", 1024, false, false, false},
                                           RefusalCase{"Capacity0", 0, true, true, true},
                                           RefusalCase{"Capacity65537", 65537, true, true, true},
                                           RefusalCase{"Capacity1Mi", 1u << 20, true, true, true}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             // Used as the test's name suffix, so each must be unique and contain
                             // no spaces or punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(GammaWriteTest, DisplayServicesRefusalIsReported)
{
    KaScreen* s = screenWithCapacity(256);
    ASSERT_NE(s, nullptr);
    const Table ramp = filled(0.5);
    // The arguments are all valid here; the false result can only come from the failing set call
    // being passed on to the caller.
    macsim::setFault(macsim::Fault::TransferTableSet);
    EXPECT_FALSE(KaSetScreenGraphicsCardGamma(s, &ramp.v, &ramp.v, &ramp.v));
}

TEST_F(GammaWriteTest, NullScreenIsNeutral)
{
    const Table ramp = filled(0.5);
    // Valid tables do not help without a screen: the call returns false.
    EXPECT_FALSE(KaSetScreenGraphicsCardGamma(nullptr, &ramp.v, &ramp.v, &ramp.v));
}

} // namespace
} // namespace gammatest
