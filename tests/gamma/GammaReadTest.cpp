// Reading the graphics card's gamma ramp as three 256-entry tables.
#include <gtest/gtest.h>

#include "GammaWorld.h"

namespace gammatest {
namespace {

// Checks how the hardware ramp is read into the caller's three tables, with the simulated
// display's capacity deciding the path. A capacity of 256 is widened from float to double, other
// accepted sizes are converted to 256 entries, and 0 or more than 65536 is refused. A test first
// enumerates a screen through screenWithCapacity, then plants ramps or a fault in the simulated
// display, and then reads. The tables start out filled with a marker value, so an entry that was
// skipped, or written despite a failure, shows up.
class GammaReadTest : public GammaWorldTest {};

TEST_F(GammaReadTest, SupportFollowsCapacity)
{
    // Both ends of the accepted range, 1 and 65536, stand beside their refused neighbours, 0 and
    // 65537.
    const struct {
        uint32_t capacity;
        bool supported;
    } cases[] = {{0, false},    {1, true},      {256, true},         {1024, true},
                 {65536, true}, {65537, false}, {0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        // Each round needs an empty world, because screenWithCapacity adds a display under the
        // same id and expects to find exactly one screen.
        macsim::reset();
        KaScreen* s = screenWithCapacity(c.capacity);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(KaSupportsScreenGraphicsCardGamma(s), c.supported) << "capacity " << c.capacity;
        KaReleaseScreens();
    }
}

// With 256 entries the floats the display services report come back widened exactly.
TEST_F(GammaReadTest, Capacity256IsWidenedExactly)
{
    KaScreen* s = screenWithCapacity(256);
    ASSERT_NE(s, nullptr);
    std::vector<float> red(256), green(256), blue(256);
    for (size_t i = 0; i < 256; ++i) {
        red[i] = static_cast<float>(i) / 255.0f;
        green[i] = 1.0f - red[i];
        // Runs from -0.5 to about 1.3, so a read that clamped to 0 to 1 would fail.
        blue[i] = static_cast<float>(i % 7) * 0.3f - 0.5f; // outside 0 to 1 too
    }
    display().gammaRed = red;
    display().gammaGreen = green;
    display().gammaBlue = blue;
    Table r = filled(9), g = filled(9), b = filled(9);
    ASSERT_TRUE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    // Exact equality is right here, since every float value has an exact double.
    EXPECT_EQ(toVector(r), widened(red));
    EXPECT_EQ(toVector(g), widened(green));
    EXPECT_EQ(toVector(b), widened(blue));
}

TEST_F(GammaReadTest, Capacity1024IsReducedTo256)
{
    KaScreen* s = screenWithCapacity(1024);
    ASSERT_NE(s, nullptr);
    std::vector<float> red = display().ramp(0);
    ASSERT_EQ(red.size(), 1024u);
    // Puts a value above 1 at the very end, to show that the reduction keeps the last entry and
    // does not clamp it.
    red[1023] = 1.75f;
    display().gammaRed = red;
    display().gammaGreen = display().ramp(1);
    display().gammaBlue = display().ramp(2);
    Table r = filled(9), g = filled(9), b = filled(9);
    ASSERT_TRUE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    // The expected table comes from the library's own ConvertLutSize, so this pins which
    // conversion the read uses. The two end entries are checked against the ramp itself.
    EXPECT_EQ(toVector(r), KaScreen::ConvertLutSize(widened(red), 256));
    EXPECT_EQ(toVector(g), KaScreen::ConvertLutSize(widened(display().ramp(1)), 256));
    EXPECT_EQ(r[0], static_cast<double>(red[0]));
    EXPECT_EQ(r[255], 1.75);
}

// One hardware entry enlarged to 256 gives 256 copies of it.
TEST_F(GammaReadTest, Capacity1GivesCopies)
{
    KaScreen* s = screenWithCapacity(1);
    ASSERT_NE(s, nullptr);
    // These values are exact in float and double, so the copies can be compared for equality.
    display().gammaRed = {0.25f};
    display().gammaGreen = {0.5f};
    display().gammaBlue = {-2.0f};
    Table r = filled(9), g = filled(9), b = filled(9);
    ASSERT_TRUE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    EXPECT_EQ(r, filled(0.25));
    EXPECT_EQ(g, filled(0.5));
    EXPECT_EQ(b, filled(-2.0));
}

// Without a hardware table the display services refuse the read.
TEST_F(GammaReadTest, Capacity0IsRefused)
{
    KaScreen* s = screenWithCapacity(0);
    ASSERT_NE(s, nullptr);
    Table r = filled(9), g = filled(9), b = filled(9);
    EXPECT_FALSE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    EXPECT_EQ(r, filled(9));
    EXPECT_EQ(g, filled(9));
    EXPECT_EQ(b, filled(9));
}

// A hardware table above 65536 entries is not trusted: nothing is asked of
// the display services and nothing is allocated for it. 65536 is still read.
TEST_F(GammaReadTest, CapacityAbove65536IsRefusedUnasked)
{
    // The first value above the limit, and one far above it (1048576).
    for (uint32_t capacity : {65537u, 1u << 20}) {
        SCOPED_TRACE(capacity);
        macsim::reset();
        KaScreen* s = screenWithCapacity(capacity);
        ASSERT_NE(s, nullptr);
        // Switched on after enumeration, so that the journal holds only calls made by the read.
        macsim::setJournalEnabled(true);
        Table r = filled(9), g = filled(9), b = filled(9);
        EXPECT_FALSE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
        EXPECT_FALSE(macsim::called("CGGetDisplayTransferByTable"));
        EXPECT_EQ(r, filled(9));
        EXPECT_EQ(g, filled(9));
        EXPECT_EQ(b, filled(9));
        KaReleaseScreens();
    }
    macsim::reset();
    KaScreen* s = screenWithCapacity(65536);
    ASSERT_NE(s, nullptr);
    Table r = filled(9);
    // Green and blue are left out with null pointers; the limit itself must still succeed.
    EXPECT_TRUE(KaGetScreenGraphicsCardGamma(s, &r.v, nullptr, nullptr));
    // No ramp was planted, so the display's initial one is read, which lies close to the identity.
    // The tolerance leaves room for float precision and the reduction from 65536 entries.
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_NEAR(r[i], identity()[i], 1e-6) << "entry " << i;
}

struct NullCase {
    const char* name;
    bool red, green, blue; // whether each pointer is passed
};

class GammaReadNullTest : public GammaWorldTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(GammaReadNullTest, FillsOnlyTheGivenTables)
{
    KaScreen* s = screenWithCapacity(256);
    ASSERT_NE(s, nullptr);
    Table r = filled(9), g = filled(9), b = filled(9);
    const NullCase& c = GetParam();
    // A null pointer skips that channel without failing the call, and the call succeeds even when
    // all three are null. Writing is stricter and needs all three tables.
    ASSERT_TRUE(KaGetScreenGraphicsCardGamma(s, c.red ? &r.v : nullptr, c.green ? &g.v : nullptr,
                                             c.blue ? &b.v : nullptr));
    // A channel that was not asked for must still hold its marker.
    EXPECT_EQ(toVector(r), c.red ? widened(display().ramp(0)) : toVector(filled(9)));
    EXPECT_EQ(toVector(g), c.green ? widened(display().ramp(1)) : toVector(filled(9)));
    EXPECT_EQ(toVector(b), c.blue ? widened(display().ramp(2)) : toVector(filled(9)));
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, GammaReadNullTest,
    ::testing::Values(NullCase{"NoRed", false, true, true}, NullCase{"NoGreen", true, false, true},
                      NullCase{"NoBlue", true, true, false}, NullCase{"None", false, false, false}),
    [](const ::testing::TestParamInfo<NullCase>& info) { return std::string(info.param.name); });

struct ReadFaultCase {
    const char* name;
    macsim::Fault fault;
};

class GammaReadFaultTest : public GammaWorldTest,
                           public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(GammaReadFaultTest, LeavesTablesUntouched)
{
    KaScreen* s = screenWithCapacity(256);
    ASSERT_NE(s, nullptr);
    // Set after enumeration, so that the fault meets the read and not the search for screens.
    macsim::setFault(GetParam().fault);
    // A different marker for each table, so that a mix-up between channels would show as well.
    Table r = filled(9), g = filled(8), b = filled(7);
    EXPECT_FALSE(KaGetScreenGraphicsCardGamma(s, &r.v, &g.v, &b.v));
    EXPECT_EQ(r, filled(9));
    EXPECT_EQ(g, filled(8));
    EXPECT_EQ(b, filled(7));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GammaReadFaultTest,
    ::testing::Values(ReadFaultCase{"GetFails", macsim::Fault::TransferTableGet},
                      ReadFaultCase{"ShortSampleCount", macsim::Fault::ShortSampleCount}),
    [](const ::testing::TestParamInfo<ReadFaultCase>& info) {
        // GoogleTest requires these names to be unique and made of letters, digits or underscores.
        return std::string(info.param.name);
    });

TEST_F(GammaReadTest, NullScreenIsNeutral)
{
    Table r = filled(9);
    EXPECT_FALSE(KaSupportsScreenGraphicsCardGamma(nullptr));
    // The tables are valid, so the null screen is the only reason to refuse.
    EXPECT_FALSE(KaGetScreenGraphicsCardGamma(nullptr, &r.v, &r.v, &r.v));
    EXPECT_EQ(r, filled(9));
}

} // namespace
} // namespace gammatest
