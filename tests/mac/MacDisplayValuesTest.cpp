// The per-display values of an enumeration: rounded bounds, refresh rate,
// rotation, AppKit scale and depth, and the macOS screen record itself.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <limits>

#include "KaScreenMac.h"
#include "KaScreenManagerMac.h"
#include "MacTestSupport.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;

// The tests describe displays, modes, display links and AppKit screens in the simulated world and
// check what the macOS back end derives from them. Some run a whole enumeration with KaFindScreens
// and read the result through the KaGetScreen functions; others call a KaScreenManagerMac method
// or the KaObjcScreen functions directly, and the last group builds KaScreenMac objects by hand.
// The world must be complete before the call that reads it. The two limits here are where bounds
// and rendering sizes saturate.
const int32_t kMax = std::numeric_limits<int32_t>::max();
const int32_t kMin = std::numeric_limits<int32_t>::min();

// ---- bounds ----

struct BoundsCase {
    // The bounds as the system reports them, in doubles; expected holds the same four values as
    // 32-bit integers.
    double x, y, width, height;
    KaRect expected;
};

void PrintTo(const BoundsCase& c, std::ostream* os)
{
    *os << c.x << ", " << c.y << ", " << c.width << ", " << c.height;
}

class BoundsRounding : public MacWorldTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsRounding, HalvesGoAwayFromZeroAndHugeValuesSaturate)
{
    const BoundsCase& c = GetParam();
    macsim::addDisplay(1, c.x, c.y, c.width, c.height);
    // An assertion that stops the test, because the next line needs a screen at index 0.
    ASSERT_EQ(KaFindScreens(), 1u);
    const KaRect bounds = KaGetScreenBounds(KaGetScreenAtIndex(0));
    EXPECT_EQ(bounds.x, c.expected.x);
    EXPECT_EQ(bounds.y, c.expected.y);
    EXPECT_EQ(bounds.width, c.expected.width);
    EXPECT_EQ(bounds.height, c.expected.height);
}

// Halves move away from zero: -1919.5 gives -1920 and -0.5 gives -1, while -0.49 gives 0. Values
// beyond 32 bits stop at the nearer limit, so 1e12 gives kMax and infinity does too. NaN gives 0.
// Sizes go through the same conversion, so a hugely negative height ends at kMin and not at 0.
INSTANTIATE_TEST_SUITE_P(
    Mac, BoundsRounding,
    ::testing::Values(
        BoundsCase{-1919.5, 1919.5, 0.49, 1080.0, {-1920, 1920, 0, 1080}},
        BoundsCase{-0.49, -0.5, 2559.5, 1439.4, {0, -1, 2560, 1439}},
        BoundsCase{1e12, -1e12, 2147483647.4, -2147483648.4, {kMax, kMin, kMax, kMin}},
        BoundsCase{
            std::nan(""), 0, std::numeric_limits<double>::infinity(), 10, {0, 0, kMax, 10}}));

// ---- refresh rate ----

struct RefreshCase {
    // modeRate counts only with hasMode, and the time fields only with hasLink. A mode whose rate
    // is 0 is a different case from no mode.
    const char* name;
    bool hasMode;
    double modeRate;
    bool hasLink;
    int64_t timeValue;
    int32_t timeScale;
    int32_t flags;
    double expected;
};

void PrintTo(const RefreshCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefreshRate : public MacWorldTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshRate, ModeRateElseDisplayLinkPeriod)
{
    const RefreshCase& c = GetParam();
    macsim::Display& display = macsim::addDisplay(1);
    // Clears whatever mode and link the new display starts with, so that the case alone decides
    // which sources exist.
    display.mode.reset();
    display.link.reset();
    if (c.hasMode)
        display.refresh(c.modeRate);
    if (c.hasLink)
        display.displayLink(c.timeValue, c.timeScale, c.flags);

    KaScreenManagerMac manager;
    EXPECT_NEAR(manager.get_refresh_rate(1), c.expected, 1e-9) << c.name;
}

// The link gives a period of timeValue / timeScale seconds, so the rate is its inverse: 1001 /
// 60000 gives about 59.94. A zero period cannot be inverted and gives 0, and flag 1 marks an
// indefinite period, which is ignored. A mode rate is used from 0.00001 upwards; 0.0000099 falls
// through to the link's 75.
INSTANTIATE_TEST_SUITE_P(
    Mac, RefreshRate,
    ::testing::Values(
        RefreshCase{"mode", true, 59.94, true, 1, 30, 0, 59.94},
        RefreshCase{"mode zero, link", true, 0.0, true, 1001, 60000, 0, 60000.0 / 1001.0},
        RefreshCase{"no mode, link", false, 0.0, true, 1, 75, 0, 75.0},
        RefreshCase{"indefinite period", true, 0.0, true, 1001, 60000, 1, 0.0},
        RefreshCase{"no link", true, 0.0, false, 0, 0, 0, 0.0},
        RefreshCase{"tiny mode rate kept", true, 0.000001, false, 0, 0, 0, 0.000001},
        RefreshCase{"zero period", false, 0.0, true, 0, 60, 0, 0.0},
        RefreshCase{"mode rate at the threshold kept", true, 0.00001, true, 1, 75, 0, 0.00001},
        RefreshCase{"mode rate under the threshold", true, 0.0000099, true, 1, 75, 0, 75.0}),
    [](const ::testing::TestParamInfo<RefreshCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, and the case
        // names contain spaces and commas.
        return "case" + std::to_string(info.index);
    });

TEST_F(MacWorldTest, RefreshRateReleasesModeAndLinkWhenAsked)
{
    // A mode rate of 0 forces the fallback, so that both the mode and the link are obtained and
    // both have to be released.
    macsim::addDisplay(1).refresh(0.0).displayLink(1, 50);
    macsim::setJournalEnabled(true);
    KaScreenManagerMac manager;
    EXPECT_DOUBLE_EQ(manager.get_refresh_rate(1), 50.0);
    EXPECT_EQ(macsim::callCount("CGDisplayModeRelease"), 1u);
    EXPECT_EQ(macsim::callCount("CVDisplayLinkRelease"), 1u);
}

TEST_F(MacWorldTest, RefreshRateSurvivesFailingModeAndLink)
{
    // Either source would give 60 if it worked, so the 0 shows that both failures were handled.
    macsim::addDisplay(1).refresh(60.0).displayLink(1, 60);
    macsim::setFault(macsim::Fault::CopyDisplayMode);
    macsim::setFault(macsim::Fault::DisplayLinkCreate);
    KaScreenManagerMac manager;
    EXPECT_EQ(manager.get_refresh_rate(1), 0.0);
}

// ---- rotation ----

struct RotationCase {
    double degrees;
    KaRotation expected;
};

void PrintTo(const RotationCase& c, std::ostream* os)
{
    *os << c.degrees;
}

// No simulated world is needed, since get_rotation works only on the angle passed to it.
class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, RoundsHalfUpWithinOneTurn)
{
    KaScreenManagerMac manager;
    EXPECT_EQ(manager.get_rotation(GetParam().degrees), GetParam().expected) << GetParam().degrees;
}

// Angles are brought into one turn and then rounded: -90 becomes 270 and 450 becomes 90. 360 is a
// valid result, because the turn is not taken off again after rounding: -0.3 becomes 359.7 and
// then 360. NaN and infinity have no place in a turn and give 0.
INSTANTIATE_TEST_SUITE_P(
    Mac, Rotation,
    ::testing::Values(RotationCase{0.0, 0}, RotationCase{89.5, 90}, RotationCase{90.0, 90},
                      RotationCase{180.4, 180}, RotationCase{359.7, 360}, RotationCase{360.0, 360},
                      RotationCase{-90.0, 270}, RotationCase{450.0, 90}, RotationCase{-0.3, 360},
                      RotationCase{720.2, 0}, RotationCase{-720.0, 0},
                      RotationCase{std::nan(""), 0},
                      RotationCase{std::numeric_limits<double>::infinity(), 0}));

// World fixtures also for the tests below that only construct back-end
// objects: the accounting check then proves they took nothing from macsim.
class RotationRange : public MacWorldTest {};

TEST_F(RotationRange, HugeAnglesStayWithinOneTurn)
{
    KaScreenManagerMac manager;
    // All four lie outside the range of a 32-bit integer, so the angle must be reduced before it
    // is converted.
    for (double degrees : {1e300, -1e300, 1e20, -3.5e9}) {
        const KaRotation rotation = manager.get_rotation(degrees);
        EXPECT_GE(rotation, 0) << degrees;
        EXPECT_LE(rotation, 360) << degrees;
    }
}

TEST_F(MacWorldTest, RotationOfTheDisplayReachesTheScreen)
{
    // 89.6 arrives as 90, which shows that the enumeration passes the angle through the same
    // rounding.
    macsim::addDisplay(1).rotation = 89.6;
    ASSERT_EQ(KaFindScreens(), 1u);
    EXPECT_EQ(KaGetScreenRotation(KaGetScreenAtIndex(0)), 90);
}

// ---- AppKit scale and depth ----

TEST_F(MacWorldTest, ScaleAndDepthComeFromTheFirstScreenShowingTheDisplay)
{
    // Two screens show display 2, and the first one must win for both values. The depth value
    // 0x210 reads back as 64 and 0x208 as 24.
    macsim::addScreen(2, 2.0, 0x210);
    macsim::addScreen(2, 3.0, 0x208);
    macsim::addScreen(3, 1.5, 0x208);
    macsim::world().screens.push_back(macsim::Screen{}); // no "NSScreenNumber"

    EXPECT_DOUBLE_EQ(KaObjcScreenGetScreenScale(2), 2.0);
    EXPECT_EQ(KaObjcScreenGetScreenColorDepth(2), 64u);
    EXPECT_DOUBLE_EQ(KaObjcScreenGetScreenScale(3), 1.5);
    EXPECT_EQ(KaObjcScreenGetScreenColorDepth(3), 24u);
    // No screen shows display 4, so the defaults of 1.0 and 24 apply. They apply to display 0 too:
    // the screen without a number must not be taken for number 0.
    EXPECT_DOUBLE_EQ(KaObjcScreenGetScreenScale(4), 1.0);
    EXPECT_EQ(KaObjcScreenGetScreenColorDepth(4), 24u);
    EXPECT_DOUBLE_EQ(KaObjcScreenGetScreenScale(0), 1.0);
}

TEST_F(MacWorldTest, EnumerationStoresScaleAndRenderingSize)
{
    macsim::addDisplay(1, 0, 0, 1440, 900);
    macsim::addScreen(1, 2.0, 0x210);
    macsim::addDisplay(2, 1440, 0, 1366, 768);
    macsim::addScreen(2, 1.25);
    macsim::addDisplay(3, 2806, 0, 800, 600); // no AppKit screen

    ASSERT_EQ(KaFindScreens(), 3u);
    KaScreen* retina = KaGetScreenAtIndex(0);
    EXPECT_EQ(KaGetScreenColorDepth(retina), 64u);
    EXPECT_TRUE(KaScaleEqual(KaGetScreenScale(retina), KaScaleMake(2.0, 2.0)));
    EXPECT_TRUE(KaScaleEqual(KaGetScreenPixelRatio(retina), KaScaleMake(2.0, 2.0)));
    EXPECT_TRUE(KaSizeEqual(KaGetScreenRenderingSize(retina), KaSizeMake(2880, 1800)));
    // The rendering size is the bounds times the scale, rounded: 1366 x 1.25 is 1707.5 and gives
    // 1708, and 768 x 1.25 is 960.
    EXPECT_TRUE(
        KaSizeEqual(KaGetScreenRenderingSize(KaGetScreenAtIndex(1)), KaSizeMake(1708, 960)));
    KaScreen* plain = KaGetScreenAtIndex(2);
    EXPECT_EQ(KaGetScreenColorDepth(plain), 24u);
    EXPECT_TRUE(KaScaleEqual(KaGetScreenScale(plain), KaScaleMake(1.0, 1.0)));
}

TEST_F(MacWorldTest, EnumerationWalksTheScreensOnceAndKeepsTheFirstOfEachNumber)
{
    // Screens in an order other than the displays', one display shown by two
    // screens, one by none, and a screen without a number.
    macsim::addDisplay(1, 0, 0, 1440, 900);
    macsim::addDisplay(2, 1440, 0, 1366, 768);
    macsim::addDisplay(3, 2806, 0, 800, 600);
    macsim::addScreen(3, 1.5, 0x208);
    macsim::world().screens.push_back(macsim::Screen{});
    macsim::addScreen(1, 2.0, 0x210);
    macsim::addScreen(1, 3.0, 0x208);
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 3u);
    // Listed in the order of the displays, not of the AppKit screens. Display 1 takes 2.0 from the
    // first of its two screens, display 2 has none and gets the defaults, and display 3 takes 1.5.
    const struct {
        double scale;
        uint32_t depth;
    } expected[] = {{2.0, 64u}, {1.0, 24u}, {1.5, 24u}};
    for (uint32_t i = 0; i < 3; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        EXPECT_TRUE(KaScaleEqual(KaGetScreenScale(screen),
                                 KaScaleMake(expected[i].scale, expected[i].scale)))
            << "screen " << i;
        EXPECT_EQ(KaGetScreenColorDepth(screen), expected[i].depth) << "screen " << i;
    }
    // One walk of the screens for the whole update, not one per display.
    EXPECT_EQ(macsim::callCount("NSScreen.screens"), 1u);
    // Four screens were added, and each is asked once, including the one without a number and the
    // second one for display 1.
    EXPECT_EQ(macsim::callCount("NSScreen.deviceDescription"), 4u);
}

// ---- the screen record ----

class MacScreenRecord : public MacWorldTest {};

TEST_F(MacScreenRecord, AnswersItsOwnOperations)
{
    const KaScreenMac screen(0x42, "", KaRectMake(-1920, 0, 1920, 1080), 32, 60.0,
                             KaScaleMake(1.5, 1.5), 90, nullptr);
    EXPECT_EQ(screen.displayId(), 0x42u);
    // An empty location is still a valid string, while the device names checked below are null.
    ASSERT_NE(screen.displayLocation(), nullptr);
    EXPECT_STREQ(screen.displayLocation(), "");
    EXPECT_TRUE(screen.supportsProfile());
    EXPECT_TRUE(KaScaleEqual(screen.pixelRatio(), KaScaleMake(1.5, 1.5)));
    EXPECT_EQ(screen.deviceName(), nullptr);
    EXPECT_EQ(screen.deviceId(), nullptr);
    EXPECT_EQ(screen.displayName(), nullptr);
    // The screen id is made of the x and y position joined by an "x", and keeps the minus sign.
    EXPECT_EQ(screen.screenId(), "-1920x0");
    // 1920 x 1.5 is 2880 and 1080 x 1.5 is 1620. The rotation of 90 does not swap width and
    // height.
    EXPECT_TRUE(KaSizeEqual(screen.renderingSize(), KaSizeMake(2880, 1620)));
}

TEST_F(MacScreenRecord, RenderingSizeSaturatesInsteadOfOverflowing)
{
    // Twice either limit does not fit 32 bits, so each product has to stop at the limit it started
    // from.
    const KaScreenMac screen(1, "IOService:/x", KaRectMake(0, 0, kMax, kMin), 24, 0.0,
                             KaScaleMake(2.0, 2.0), 0, nullptr);
    EXPECT_STREQ(screen.displayLocation(), "IOService:/x");
    EXPECT_TRUE(KaSizeEqual(screen.renderingSize(), KaSizeMake(kMax, kMin)));
    const KaScreenMac odd(1, "", KaRectMake(0, 0, 100, 100), 24, 0.0,
                          KaScaleMake(std::nan(""), -std::numeric_limits<double>::infinity()), 0,
                          nullptr);
    // A NaN scale gives 0, and 100 times minus infinity stops at kMin, by the same rules as the
    // bounds.
    EXPECT_TRUE(KaSizeEqual(odd.renderingSize(), KaSizeMake(0, kMin)));
}

} // namespace
