// The values a screen reads from AppKit on every call: the work area (flipped
// into desktop coordinates), the safe-area insets and the EDR headroom. Worlds
// with a screen above the main one (negative y), the Dock on the left, a
// notched panel, Macs without the newer NSScreen properties, a display that
// went away after the enumeration, and no AppKit screens at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MacTestSupport.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;

std::string text(const KaRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

std::string text(const KaInsets& i)
{
    return std::to_string(i.top) + " " + std::to_string(i.left) + " " + std::to_string(i.bottom) +
           " " + std::to_string(i.right);
}

std::string text(const KaScreenEdr& e)
{
    return std::to_string(e.current) + " " + std::to_string(e.potential) + " " +
           std::to_string(e.reference) + " known " + std::to_string(e.known);
}

// ---- work area ----

struct WorkAreaCase {
    const char* name;
    // The second display's bounds (the main one is 1920 x 1080 at 0, 0) and its
    // screen's visible frame in Cocoa coordinates.
    double x, y, width, height;
    double vx, vy, vw, vh;
    const char* expectedMain;
    const char* expectedSecond;
};

void PrintTo(const WorkAreaCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkArea : public MacWorldTest, public ::testing::WithParamInterface<WorkAreaCase> {};

TEST_P(WorkArea, IsTheVisibleFrameFlippedAndRounded)
{
    const WorkAreaCase& c = GetParam();
    macsim::addDisplay(1, 0, 0, 1920, 1080);
    // The main screen's menu bar (25 points) and a 60-point Dock at the bottom.
    macsim::addScreen(1).visibleFrameAt(0, 60, 1920, 995);
    macsim::addDisplay(2, c.x, c.y, c.width, c.height);
    macsim::addScreen(2).visibleFrameAt(c.vx, c.vy, c.vw, c.vh);
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(text(KaGetScreenWorkArea(KaGetScreenAtIndex(0))), c.expectedMain);
    EXPECT_EQ(text(KaGetScreenWorkArea(KaGetScreenAtIndex(1))), c.expectedSecond);
}

INSTANTIATE_TEST_SUITE_P(Mac, WorkArea,
                         ::testing::Values(
                             // Cocoa y = 1080 above the main screen; desktop y is negative.
                             WorkAreaCase{"above the main screen", 0, -1440, 2560, 1440, 0, 1080,
                                          2560, 1415, "0,25 1920x995", "0,-1415 2560x1415"},
                             WorkAreaCase{"Dock on the left of a screen to the right", 1920, 0,
                                          1280, 1024, 1990, 56, 1210, 999, "0,25 1920x995",
                                          "1990,25 1210x999"},
                             WorkAreaCase{"below the main screen", 0, 1080, 1920, 1200, 0, -1200,
                                          1920, 1200, "0,25 1920x995", "0,1080 1920x1200"},
                             // Each field is rounded alone, halves away from zero.
                             WorkAreaCase{"fractional points", -1280, 0, 1280, 800, -1279.5, 280.25,
                                          1279.5, 774.5, "0,25 1920x995", "-1280,25 1280x775"}));

TEST_F(MacWorldTest, WithoutAVisibleFrameTheWorkAreaIsTheFrameFromTheBounds)
{
    macsim::addDisplay(1, 0, 0, 1440, 900);
    macsim::addScreen(1);
    macsim::addDisplay(2, -1920, -100, 1920, 1080);
    macsim::addScreen(2);
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(text(KaGetScreenWorkArea(KaGetScreenAtIndex(0))), "0,0 1440x900");
    EXPECT_EQ(text(KaGetScreenWorkArea(KaGetScreenAtIndex(1))), "-1920,-100 1920x1080");
}

TEST_F(MacWorldTest, TheWorkAreaIsReadOnEveryCall)
{
    macsim::addDisplay(1, 0, 0, 1920, 1080);
    macsim::addScreen(1).visibleFrameAt(0, 60, 1920, 995);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_EQ(text(KaGetScreenWorkArea(screen)), "0,25 1920x995");
    // The Dock moves to the left and the menu bar hides, with no reconfiguration.
    macsim::world().screens[0].visibleFrameAt(64, 0, 1856, 1080);
    EXPECT_EQ(text(KaGetScreenWorkArea(screen)), "64,0 1856x1080");
}

// ---- safe area and EDR, by macOS version ----

struct VersionCase {
    const char* name;
    int major, minor; // 0: every selector present
    const char* expectedInsets;
    const char* expectedEdr;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewerProperties : public MacWorldTest, public ::testing::WithParamInterface<VersionCase> {};

// A notched 14-inch panel with EDR headroom: what each macOS can tell of it,
// asked only after respondsToSelector: (a misuse would fail the teardown).
TEST_P(NewerProperties, AreAskedOnlyWhereTheyExist)
{
    const VersionCase& c = GetParam();
    macsim::addDisplay(1, 0, 0, 1512, 982);
    macsim::addScreen(1, 2.0)
        .visibleFrameAt(0, 0, 1512, 950)
        .insets(32.4, 0, 0.5, 0)
        .headroom(1.25, 16.0, 5.0);
    if (c.major != 0)
        macsim::poseAsMacOS(c.major, c.minor);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_EQ(text(KaGetScreenSafeAreaInsets(screen)), c.expectedInsets);
    EXPECT_EQ(text(KaGetScreenEdr(screen)), c.expectedEdr);
    // The work area needs nothing newer than 10.11.
    EXPECT_EQ(text(KaGetScreenWorkArea(screen)), "0,32 1512x950");
}

INSTANTIATE_TEST_SUITE_P(
    Mac, NewerProperties,
    ::testing::Values(
        VersionCase{"macOS 14", 14, 0, "32 0 1 0", "1.250000 16.000000 5.000000 known 7"},
        VersionCase{"macOS 12", 12, 0, "32 0 1 0", "1.250000 16.000000 5.000000 known 7"},
        VersionCase{"macOS 10.15", 10, 15, "0 0 0 0", "1.250000 16.000000 5.000000 known 7"},
        VersionCase{"macOS 10.11", 10, 11, "0 0 0 0", "1.250000 1.000000 0.000000 known 1"},
        VersionCase{"older than every property", 10, 10, "0 0 0 0",
                    "1.000000 1.000000 0.000000 known 0"},
        VersionCase{"every selector", 0, 0, "32 0 1 0", "1.250000 16.000000 5.000000 known 7"}));

TEST_F(MacWorldTest, AnSdrMonitorAndAReferenceModeDisplay)
{
    macsim::addDisplay(1, 0, 0, 2560, 1440);
    macsim::addScreen(1);
    macsim::addDisplay(2, 2560, 0, 6016, 3384);
    macsim::addScreen(2, 2.0).headroom(1.0, 4.0, 4.0);
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(text(KaGetScreenEdr(KaGetScreenAtIndex(0))), "1.000000 1.000000 0.000000 known 7");
    EXPECT_EQ(text(KaGetScreenEdr(KaGetScreenAtIndex(1))), "1.000000 4.000000 4.000000 known 7");
}

// ---- screens that cannot answer ----

TEST_F(MacWorldTest, ADisplayThatWentAwayGivesTheNeutralValues)
{
    macsim::addDisplay(1, 0, 0, 1512, 982);
    macsim::addScreen(1).insets(32, 0, 0, 0).headroom(2.0, 16.0, 0.0);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    // Unplugged after the enumeration: AppKit no longer shows it.
    macsim::world().screens.clear();
    macsim::world().displays.clear();
    EXPECT_EQ(text(KaGetScreenWorkArea(screen)), "0,0 0x0");
    EXPECT_EQ(text(KaGetScreenSafeAreaInsets(screen)), "0 0 0 0");
    EXPECT_EQ(text(KaGetScreenEdr(screen)), "1.000000 1.000000 0.000000 known 0");
}

TEST_F(MacWorldTest, NoAppKitScreenGivesTheNeutralValues)
{
    macsim::addDisplay(1);
    macsim::addDisplay(2, 1920);
    macsim::addScreen(2);
    macsim::setFault(macsim::Fault::ScreenList);
    ASSERT_EQ(KaFindScreens(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        EXPECT_EQ(text(KaGetScreenWorkArea(screen)), "0,0 0x0") << i;
        EXPECT_EQ(text(KaGetScreenSafeAreaInsets(screen)), "0 0 0 0") << i;
        EXPECT_EQ(text(KaGetScreenEdr(screen)), "1.000000 1.000000 0.000000 known 0") << i;
    }
    macsim::clearFaults();
    // Display 1 has no screen of its own even when AppKit answers.
    EXPECT_EQ(text(KaGetScreenEdr(KaGetScreenAtIndex(0))), "1.000000 1.000000 0.000000 known 0");
    EXPECT_EQ(text(KaGetScreenEdr(KaGetScreenAtIndex(1))), "1.000000 1.000000 0.000000 known 7");
}

TEST_F(MacWorldTest, NullHandleGivesZeros)
{
    EXPECT_EQ(text(KaGetScreenWorkArea(nullptr)), "0,0 0x0");
    EXPECT_EQ(text(KaGetScreenSafeAreaInsets(nullptr)), "0 0 0 0");
    EXPECT_EQ(text(KaGetScreenEdr(nullptr)), "0.000000 0.000000 0.000000 known 0");
}

} // namespace
