// The exported screen functions over a test screen manager installed as the
// singleton: lookups, null handles, the profile size query and release.
#include <gtest/gtest.h>

#include <cstring>

#include "TestScreenManager.h"
#include "libkarvo2.h"
#include "screen/KaScreenManagerInstance.h"

namespace {

using katest::bareScreenAt;
using katest::monitorAt;
using katest::ScreenSpec;
using katest::TestScreenManager;

// Drives the C screen functions against three fixed records behind the singleton, so the expected
// answers do not depend on the machine's screens. The fixture installs a manager whose list stays
// empty until KaFindScreens runs, which is why tests that need handles call it first. Lookups by
// index, monitor and point are then checked against one another by comparing handles. TearDown
// releases the singleton, so no manager reaches the next test. Tests without installed records
// cover null handles and which functions bring a manager into being.
const char kProfile30[] = "/Library/ColorSync/Prof/a.icc"; // 29 bytes + "x" below

class KaScreenFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records 0 and 1 share bounds and serial, so monitor and point lookups find two screens.
        // Record 2 begins at x = 2560, directly beside them, and has no EDID. Their order in the
        // list below becomes their index.
        ScreenSpec main = monitorAt({0, 0, 2560, 1440}, "A1", "ABC-1");
        main.primary = true;
        main.profile = std::string(kProfile30) + "x";
        ScreenSpec mirror = monitorAt({0, 0, 2560, 1440}, "A1", "ABC-2");
        mirror.mirroring = true;
        mirror.colorDepth = 30;
        mirror.refreshRate = 119.88;
        mirror.scale = KaScale{2.0, 2.0};
        mirror.rotation = 90;
        manager = new TestScreenManager({main, mirror, bareScreenAt({2560, 0, 1920, 1080})});
        ka::installScreenManagerForTesting(manager);
    }
    void TearDown() override { KaReleaseScreens(); }

    // Dangles once KaReleaseScreens has run, so a test may read it only before that call.
    TestScreenManager* manager = nullptr; // owned by the singleton
};

TEST_F(KaScreenFunctions, CountIsZeroUntilFindScreensFillsTheList)
{
    EXPECT_TRUE(KaSupportsScreen());
    EXPECT_EQ(KaGetScreenCount(), 0u);
    EXPECT_EQ(KaGetScreenAtIndex(0), nullptr);
    const uint32_t found = KaFindScreens();
    EXPECT_EQ(found, 3u);
    EXPECT_EQ(KaGetScreenCount(), found);
    EXPECT_EQ(KaGetScreenAtIndex(found), nullptr);
    // One KaFindScreens, one update: the count and index calls around it must read the list
    // without enumerating again.
    EXPECT_EQ(manager->updates, 1);
}

TEST_F(KaScreenFunctions, MonitorLookupsAgreeWithEachOther)
{
    KaFindScreens();
    // The serial is compared with regard to case, so "a1" finds nothing. The product's ending
    // after the dash does not decide: "ABC" and "ABC-7" both find ABC-1 and ABC-2. Empty texts
    // match nothing, not even the bare record without an EDID.
    const struct {
        const char* serial;
        const char* product;
        uint32_t count;
    } cases[] = {{"A1", "ABC", 2}, {"A1", "ABC-7", 2}, {"a1", "ABC", 0}, {"", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " / " + c.product);
        EXPECT_EQ(KaGetScreenCountForMonitor(c.serial, c.product), c.count);
        EXPECT_EQ(KaGetScreenForMonitor(c.serial, c.product),
                  KaGetScreenForMonitorAtIndex(c.serial, c.product, 0));
        uint32_t nonNull = 0;
        // Runs past both matches: indices 2 and 3 must give null, or the total would exceed the
        // count.
        for (uint32_t i = 0; i < 4; ++i) {
            KaScreen* screen = KaGetScreenForMonitorAtIndex(c.serial, c.product, i);
            if (screen != nullptr) {
                // i counts matches, not screens. It equals the list index only because the
                // matching records stand first, at 0 and 1; a record of another monitor ahead of
                // them would break this check.
                EXPECT_EQ(screen, KaGetScreenAtIndex(i));
                ++nonNull;
            }
        }
        EXPECT_EQ(nonNull, c.count);
    }
}

// A null text is no wildcard: "A1" with a null product does not find the two screens whose serial
// is A1.
TEST_F(KaScreenFunctions, NullMonitorTextsMatchNothing)
{
    KaFindScreens();
    EXPECT_EQ(KaGetScreenForMonitor(nullptr, "ABC"), nullptr);
    EXPECT_EQ(KaGetScreenForMonitor("A1", nullptr), nullptr);
    EXPECT_EQ(KaGetScreenCountForMonitor(nullptr, nullptr), 0u);
    EXPECT_EQ(KaGetScreenCountForMonitor("A1", nullptr), 0u);
    EXPECT_EQ(KaGetScreenForMonitorAtIndex(nullptr, "ABC", 0), nullptr);
    EXPECT_EQ(KaGetScreenForMonitorAtIndex("A1", nullptr, 0), nullptr);
}

TEST_F(KaScreenFunctions, PointLookupsAgreeWithEachOther)
{
    KaFindScreens();
    const KaPoint shared = KaPointMake(100, 100);
    EXPECT_EQ(KaGetScreenCountForPoint(shared), 2u);
    EXPECT_EQ(KaGetScreenForPoint(shared), KaGetScreenAtIndex(0));
    EXPECT_EQ(KaGetScreenForPointAtIndex(shared, 1), KaGetScreenAtIndex(1));
    EXPECT_EQ(KaGetScreenForPointAtIndex(shared, 2), nullptr);
    // A left edge belongs to its screen, a right edge does not: x = 2560 ends screen 0 and begins
    // screen 2. If right edges counted, this lookup would return screen 0, the first match.
    EXPECT_EQ(KaGetScreenForPoint(KaPointMake(2560, 0)), KaGetScreenAtIndex(2));
    EXPECT_EQ(KaGetScreenCountForPoint(KaPointMake(-1, 0)), 0u);
    EXPECT_EQ(KaGetScreenForPoint(KaPointMake(-1, 0)), nullptr);
}

TEST_F(KaScreenFunctions, ReadersForwardTheRecordsAnswers)
{
    KaFindScreens();
    KaScreen* main = KaGetScreenAtIndex(0);
    KaScreen* mirror = KaGetScreenAtIndex(1);
    EXPECT_TRUE(KaRectEqual(KaGetScreenBounds(main), KaRectMake(0, 0, 2560, 1440)));
    EXPECT_TRUE(KaIsScreenPrimary(main));
    EXPECT_FALSE(KaIsScreenMirroring(main));
    EXPECT_FALSE(KaIsScreenPrimary(mirror));
    EXPECT_TRUE(KaIsScreenMirroring(mirror));
    EXPECT_EQ(KaGetScreenColorDepth(mirror), 30u);
    EXPECT_EQ(KaGetScreenRefreshRate(mirror), 119.88);
    EXPECT_EQ(KaGetScreenRotation(mirror), 90);
    EXPECT_TRUE(KaScaleEqual(KaGetScreenScale(mirror), KaScaleMake(2.0, 2.0)));
    EXPECT_TRUE(KaScaleEqual(KaGetScreenPixelRatio(mirror), KaScaleMake(2.0, 2.0)));
    // The expected size equals that of the bounds: neither the scale of 2 nor the rotation of 90
    // set on this record alters it.
    EXPECT_TRUE(KaSizeEqual(KaGetScreenRenderingSize(mirror), KaSizeMake(2560, 1440)));
    EXPECT_NE(KaGetScreenEdid(main), nullptr);
    EXPECT_EQ(KaGetScreenEdid(KaGetScreenAtIndex(2)), nullptr);
    EXPECT_EQ(KaGetWindowsScreenDeviceName(main), nullptr);
    EXPECT_EQ(KaGetWindowsScreenDeviceId(main), nullptr);
    EXPECT_EQ(KaGetX11ScreenDisplayName(main), nullptr);
    EXPECT_EQ(KaGetMacScreenDisplayId(main), 0u);
    EXPECT_EQ(KaGetMacScreenDisplayLocation(main), nullptr);
    EXPECT_TRUE(KaSupportsScreenProfile(main));
    EXPECT_FALSE(KaSetScreenProfile(main, "/tmp/p.icc"));
    EXPECT_FALSE(KaSupportsScreenGraphicsCardGamma(main));
    double table[256] = {};
    EXPECT_FALSE(KaGetScreenGraphicsCardGamma(main, &table, &table, &table));
    EXPECT_FALSE(KaSetScreenGraphicsCardGamma(main, &table, &table, &table));
}

TEST(KaScreenFunctionsNull, EveryReaderGivesItsNeutralValueForANullHandle)
{
    KaScreen* none = nullptr;
    EXPECT_TRUE(KaRectEqual(KaGetScreenBounds(none), KaRectZero()));
    EXPECT_EQ(KaGetScreenColorDepth(none), 0u);
    EXPECT_EQ(KaGetScreenRefreshRate(none), 0.0);
    EXPECT_FALSE(KaIsScreenPrimary(none));
    EXPECT_FALSE(KaIsScreenMirroring(none));
    EXPECT_EQ(KaGetScreenRotation(none), 0);
    // Both axes are 0 and not 1, so a caller that divides by the scale or pixel ratio has to rule
    // out a null handle first.
    const KaScale scale = KaGetScreenScale(none);
    EXPECT_EQ(scale.x, 0.0);
    EXPECT_EQ(scale.y, 0.0);
    const KaScale ratio = KaGetScreenPixelRatio(none);
    EXPECT_EQ(ratio.x, 0.0);
    EXPECT_EQ(ratio.y, 0.0);
    EXPECT_TRUE(KaSizeEqual(KaGetScreenRenderingSize(none), KaSizeZero()));
    EXPECT_EQ(KaGetScreenEdid(none), nullptr);
    EXPECT_EQ(KaGetWindowsScreenDeviceName(none), nullptr);
    EXPECT_EQ(KaGetWindowsScreenDeviceId(none), nullptr);
    EXPECT_EQ(KaGetX11ScreenDisplayName(none), nullptr);
    EXPECT_EQ(KaGetMacScreenDisplayId(none), 0u);
    EXPECT_EQ(KaGetMacScreenDisplayLocation(none), nullptr);
    EXPECT_FALSE(KaSupportsScreenProfile(none));
    EXPECT_FALSE(KaSetScreenProfile(none, nullptr));
    EXPECT_FALSE(KaSupportsScreenGraphicsCardGamma(none));
    double table[256] = {};
    EXPECT_FALSE(KaGetScreenGraphicsCardGamma(none, &table, &table, &table));
    EXPECT_FALSE(KaSetScreenGraphicsCardGamma(none, &table, &table, &table));
    // Markers that must survive. False with an unchanged size means there is no path to give;
    // false with a raised size means the buffer was too small.
    uint32_t size = 77;
    char buffer[8] = "keep";
    EXPECT_FALSE(KaGetScreenProfile(none, nullptr, &size));
    EXPECT_FALSE(KaGetScreenProfile(none, buffer, &size));
    EXPECT_EQ(size, 77u);
    EXPECT_STREQ(buffer, "keep");
}

struct ProfileBufferCase {
    uint32_t size; // the caller's *size, also the buffer's length
    bool returned; // whether the path was handed over
};

// KaScreenFunctions already derives from ::testing::Test, so the parameter comes from
// WithParamInterface, which adds GetParam without a second Test base as TestWithParam would. SetUp
// and TearDown are inherited and run for each size.
class ProfileBufferProtocol : public KaScreenFunctions,
                              public ::testing::WithParamInterface<ProfileBufferCase> {};

TEST_F(KaScreenFunctions, ProfileSizeQueryReportsLengthPlusOne)
{
    KaFindScreens();
    uint32_t size = 0;
    EXPECT_TRUE(KaGetScreenProfile(KaGetScreenAtIndex(0), nullptr, &size));
    EXPECT_EQ(size, 31u);
    EXPECT_FALSE(KaGetScreenProfile(KaGetScreenAtIndex(0), nullptr, nullptr));
}

// A buffer that holds the path and its zero gets both, zero-filled to its end,
// and *size stays; a smaller one gets nothing at all, false, and the size it
// needs: never a path without its terminating zero.
TEST_P(ProfileBufferProtocol, WholePathWithItsZeroOrNothing)
{
    KaFindScreens();
    const std::string path = std::string(kProfile30) + "x";
    // The sizes 30 and 31 below test the boundary only while the path has exactly 30 characters.
    ASSERT_EQ(path.size(), 30u);
    const ProfileBufferCase& c = GetParam();
    // The guard bytes also keep data() non-null when the size is 0. An empty vector may return
    // null there, which would turn that case into a plain size query that succeeds.
    std::vector<char> buffer(c.size + 4, '#'); // 4 guard bytes past the caller's size
    uint32_t size = c.size;
    EXPECT_EQ(KaGetScreenProfile(KaGetScreenAtIndex(0), buffer.data(), &size), c.returned);
    if (c.returned) {
        EXPECT_EQ(size, c.size) << "the size value is not changed";
        EXPECT_STREQ(buffer.data(), path.c_str());
        // Starts at the terminator, index 30: one byte to check for size 31, ten for size 40.
        for (size_t i = path.size(); i < c.size; ++i) {
            EXPECT_EQ(buffer[i], '\0') << "byte " << i;
        }
    } else {
        EXPECT_EQ(size, path.size() + 1) << "the size value tells the bytes needed";
        for (size_t i = 0; i < c.size; ++i) {
            EXPECT_EQ(buffer[i], '#') << "byte " << i << " was written";
        }
    }
    for (size_t i = c.size; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " lies past the caller's buffer";
    }
}

// 31 is the exact fit for 30 characters and their zero; 30 has room for the characters but not for
// the zero and must be refused like the shorter ones.
INSTANTIATE_TEST_SUITE_P(Sizes, ProfileBufferProtocol,
                         ::testing::Values(ProfileBufferCase{31, true}, ProfileBufferCase{40, true},
                                           ProfileBufferCase{30, false},
                                           ProfileBufferCase{10, false},
                                           ProfileBufferCase{1, false},
                                           ProfileBufferCase{0, false}));

// What a C caller does with the answer: grow the buffer to the size it is
// told and ask again; what it prints is always the whole path.
TEST_F(KaScreenFunctions, ProfileRetryWithTheSizeToldGivesTheWholePath)
{
    KaFindScreens();
    KaScreen* screen = KaGetScreenAtIndex(0);
    std::vector<char> buffer(8, '#');
    uint32_t size = static_cast<uint32_t>(buffer.size());
    ASSERT_FALSE(KaGetScreenProfile(screen, buffer.data(), &size));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(8, '#'));
    // The refused call has raised size from 8 to 31, so the buffer grows to just what the second
    // call needs. Both must change together, since size is what the function takes as the buffer's
    // length.
    buffer.assign(size, '#');
    ASSERT_TRUE(KaGetScreenProfile(screen, buffer.data(), &size));
    EXPECT_EQ(std::strlen(buffer.data()), 30u);
}

TEST_F(KaScreenFunctions, NoProfilePathLeavesSizeAndBufferUntouched)
{
    KaFindScreens();
    KaScreen* withoutProfile = KaGetScreenAtIndex(1);
    uint32_t size = 12;
    char buffer[12] = "untouched";
    EXPECT_FALSE(KaGetScreenProfile(withoutProfile, nullptr, &size));
    EXPECT_FALSE(KaGetScreenProfile(withoutProfile, buffer, &size));
    EXPECT_EQ(size, 12u);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(KaScreenFunctions, ReleaseDestroysTheManagerAndCountStartsAgainAtZero)
{
    KaFindScreens();
    EXPECT_EQ(KaGetX11ScreenEventBase(), 0);
    KaReleaseScreens();
    EXPECT_FALSE(KaScreenManager::ExistsInstance());
    EXPECT_EQ(KaGetX11ScreenEventBase(), 0);
    EXPECT_FALSE(KaScreenManager::ExistsInstance()) << "the event base never creates the manager";
    KaReleaseScreens(); // harmless without a manager
    // The test manager is gone, so this call makes a new one with an empty list: 0 and not the
    // earlier 3. TearDown releases that one in turn.
    EXPECT_EQ(KaGetScreenCount(), 0u);
    EXPECT_TRUE(KaScreenManager::ExistsInstance()) << "the count creates the manager";
}

struct ManagerUse {
    const char* name;
    void (*call)();
    bool createsManager;
};

// The lambdas capture nothing and so convert to plain function pointers. The row with null texts
// expects a manager too, so returning early on null before the singleton is reached would fail it.
const ManagerUse kManagerUses[] = {
    {"KaSupportsScreen", [] { (void)KaSupportsScreen(); }, false},
    {"KaGetX11ScreenEventBase", [] { (void)KaGetX11ScreenEventBase(); }, false},
    {"KaReleaseScreens", [] { KaReleaseScreens(); }, false},
    {"KaGetScreenCount", [] { (void)KaGetScreenCount(); }, true},
    {"KaGetScreenAtIndex", [] { (void)KaGetScreenAtIndex(0); }, true},
    {"KaGetScreenForMonitor", [] { (void)KaGetScreenForMonitor("A1", "ABC"); }, true},
    {"KaGetScreenCountForMonitor", [] { (void)KaGetScreenCountForMonitor("A1", "ABC"); }, true},
    {"KaGetScreenForMonitorAtIndex", [] { (void)KaGetScreenForMonitorAtIndex("A1", "ABC", 1); },
     true},
    {"KaGetScreenForMonitorWithNullTexts", [] { (void)KaGetScreenForMonitor(nullptr, nullptr); },
     true},
    {"KaGetScreenForPoint", [] { (void)KaGetScreenForPoint(KaPointMake(0, 0)); }, true},
    {"KaGetScreenCountForPoint", [] { (void)KaGetScreenCountForPoint(KaPointMake(0, 0)); }, true},
    {"KaGetScreenForPointAtIndex", [] { (void)KaGetScreenForPointAtIndex(KaPointMake(0, 0), 1); },
     true},
};

TEST(KaScreenFunctionsManager, LookupsCreateTheEmptyManagerTheOthersNever)
{
    for (const ManagerUse& use : kManagerUses) {
        // Each use has to start without a manager; one left by the row before would make a
        // function that creates none look as if it did.
        KaReleaseScreens();
        use.call();
        // Has to come before the count below, because KaGetScreenCount creates the manager itself.
        // For the same reason the count is asked only in rows that expect one.
        EXPECT_EQ(KaScreenManager::ExistsInstance(), use.createsManager) << use.name;
        if (use.createsManager) {
            EXPECT_EQ(KaGetScreenCount(), 0u) << use.name << " must not enumerate";
        }
    }
    // No fixture cleans up here, so the manager made by the last row is released by hand.
    KaReleaseScreens();
}

} // namespace
