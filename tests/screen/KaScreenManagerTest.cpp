// The screen manager: list ownership, lookups by index, monitor and point,
// containsEdid, and the singleton's life cycle.
#include <gtest/gtest.h>

#include "KaEdid.h"
#include "KaScreen.h"
#include "KaScreenManager.h"
#include "TestScreenManager.h"

namespace {

using katest::bareScreenAt;
using katest::monitorAt;
using katest::ScreenSpec;
using katest::TestScreenManager;

// Three monitors sharing serial A1 (ABC-1, ABC-2, XYZ) and one screen without EDID.
std::vector<ScreenSpec> threeMonitorsAndABareScreen()
{
    // Position in this list is the index that the lookup tests and the MonitorCase rows count on,
    // so adding or moving an entry means recounting them.
    return {monitorAt({0, 0, 1920, 1080}, "A1", "ABC-1"),
            monitorAt({1920, 0, 1920, 1080}, "A1", "ABC-2"),
            monitorAt({3840, 0, 1920, 1080}, "A1", "XYZ"), bareScreenAt({5760, 0, 800, 600})};
}

TEST(KaScreenManagerEmpty, EveryLookupIsEmptyBeforeUpdate)
{
    // Handing over the specs lists nothing yet: the list stays empty until update() runs, so the
    // lookups below have to cope with zero entries.
    TestScreenManager manager(threeMonitorsAndABareScreen());
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_TRUE(manager.empty());
    EXPECT_EQ(manager.screenAtIndex(0), nullptr);
    EXPECT_TRUE(manager.screensForMonitor("A1", "ABC").empty());
    EXPECT_TRUE(manager.screensForPoint(KaPoint{0, 0}).empty());
    EXPECT_EQ(manager.screenForPoint(KaPoint{0, 0}, 0), nullptr);
    EXPECT_FALSE(manager.containsEdid(nullptr));
    EXPECT_EQ(manager.eventBase(), 0);
}

TEST(KaScreenManagerEmpty, BaseUpdateLeavesTheListEmpty)
{
    KaScreenManager manager;
    manager.update();
    EXPECT_TRUE(manager.empty());
}

class KaScreenManagerLookup : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a test starts from its own manager,
    // updated once with four screens.
    void SetUp() override { manager.update(); }
    TestScreenManager manager{threeMonitorsAndABareScreen()};
};

TEST_F(KaScreenManagerLookup, IndexLookupFollowsListOrder)
{
    ASSERT_EQ(manager.size(), 4u);
    EXPECT_FALSE(manager.empty());
    EXPECT_EQ(manager.screenAtIndex(0)->edid()->product(), "ABC-1");
    EXPECT_EQ(manager.screenAtIndex(3)->edid(), nullptr);
    // With four entries, 4 is the first index that gives null. UINT32_MAX would wrap to 0 if the
    // bounds check added one to it.
    EXPECT_EQ(manager.screenAtIndex(4), nullptr);
    EXPECT_EQ(manager.screenAtIndex(UINT32_MAX), nullptr);
}

struct MonitorCase {
    const char* serial;
    const char* product;
    std::vector<int> expected; // list indices, in order
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one KaScreenManagerLookup already has.
class MonitorMatchTest : public KaScreenManagerLookup,
                         public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MonitorMatchTest, MatchesSerialExactlyAndProductUpToTheFirstHyphen)
{
    const MonitorCase& c = GetParam();
    const std::vector<KaScreen*> found = manager.screensForMonitor(c.serial, c.product);
    // The loop indexes c.expected by the size of found, so a length mismatch must end the test
    // before it reads past the end.
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], manager.screenAtIndex(static_cast<uint32_t>(c.expected[i])));
        EXPECT_EQ(manager.screenForMonitor(c.serial, c.product, static_cast<uint32_t>(i)),
                  found[i]);
    }
    EXPECT_EQ(
        manager.screenForMonitor(c.serial, c.product, static_cast<uint32_t>(c.expected.size())),
        nullptr);
}

// Both products are cut at their first hyphen before comparing: "ABC-9" and "ABC-1-x" become
// "ABC", as do "ABC-1" and "ABC-2", giving indices 0 and 1. "AB" is compared whole, not as a
// prefix, and finds nothing. The serial is neither trimmed nor case-folded, so "A1 " and "a1"
// fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorMatchTest,
    ::testing::Values(MonitorCase{"A1", "ABC", {0, 1}}, MonitorCase{"A1", "ABC-9", {0, 1}},
                      MonitorCase{"A1", "ABC-1-x", {0, 1}}, MonitorCase{"a1", "ABC", {}},
                      MonitorCase{"A1", "abc", {}}, MonitorCase{"A1", "XYZ", {2}},
                      MonitorCase{"A1", "XYZ-", {2}}, MonitorCase{"A1 ", "ABC", {}},
                      MonitorCase{"", "", {}}, MonitorCase{"A1", "AB", {}}));

TEST(KaScreenManagerMonitor, HyphenFirstNamesAgreeWithEachOtherAndTheEmptyName)
{
    // "-one" and "-other" are both cut to an empty text, which equals the empty product but not
    // "two", so both lookups count 2.
    TestScreenManager manager({monitorAt({0, 0, 10, 10}, "S", "-one"),
                               monitorAt({0, 0, 10, 10}, "S", ""),
                               monitorAt({0, 0, 10, 10}, "S", "two")});
    manager.update();
    EXPECT_EQ(manager.screensForMonitor("S", "-other").size(), 2u);
    EXPECT_EQ(manager.screensForMonitor("S", "").size(), 2u);
}

TEST(KaScreenManagerMonitor, ScreenWithoutEdidNeverMatchesEvenEmptyTexts)
{
    // If a missing record counted as empty texts, this screen would match the empty serial and
    // product.
    TestScreenManager manager({bareScreenAt({0, 0, 10, 10})});
    manager.update();
    EXPECT_TRUE(manager.screensForMonitor("", "").empty());
    EXPECT_EQ(manager.screenForMonitor("", "", 0), nullptr);
}

TEST(KaScreenManagerMonitor, SerialWithAZeroByteIsComparedByLength)
{
    // The explicit length 3 keeps the bytes after the zero; a plain literal would be read as just
    // "A". A comparison through C strings would stop there too and match "A".
    TestScreenManager manager({monitorAt({0, 0, 10, 10}, std::string("A\0B", 3), "P")});
    manager.update();
    EXPECT_TRUE(manager.screensForMonitor("A", "P").empty());
    EXPECT_EQ(manager.screensForMonitor(std::string("A\0B", 3), "P").size(), 1u);
}

struct PointCase {
    KaPoint point;
    std::vector<int> expected;
};

class PointMatchTest : public ::testing::TestWithParam<PointCase> {
protected:
    // Two identical screens, a neighbour to their right and one with a negative origin.
    void SetUp() override { manager.update(); }
    // The last screen has zero width, so no x satisfies 100 <= x < 100 and index 4 must not turn
    // up in a result.
    TestScreenManager manager{{bareScreenAt({0, 0, 1920, 1080}), bareScreenAt({0, 0, 1920, 1080}),
                               bareScreenAt({1920, 0, 1280, 1024}),
                               bareScreenAt({-1920, 0, 1920, 1080}),
                               bareScreenAt({100, 100, 0, 50})}};
};

TEST_P(PointMatchTest, FindsEveryScreenWhoseHalfOpenBoundsContainThePoint)
{
    const PointCase& c = GetParam();
    const std::vector<KaScreen*> found = manager.screensForPoint(c.point);
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], manager.screenAtIndex(static_cast<uint32_t>(c.expected[i])));
        EXPECT_EQ(manager.screenForPoint(c.point, static_cast<uint32_t>(i)), found[i]);
    }
    EXPECT_EQ(manager.screenForPoint(c.point, static_cast<uint32_t>(found.size())), nullptr);
}

// Left and top edges belong to a screen, right and bottom edges do not. x = 1919 is the last
// column of screens 0 and 1, 1920 the first of screen 2, and 3200 = 1920 + 1280 is already
// outside. Screen 3 ends at -1920 + 1920 = 0, so -1 is its last column. INT32_MIN exposes
// arithmetic that subtracts from the point and overflows.
INSTANTIATE_TEST_SUITE_P(Cases, PointMatchTest,
                         ::testing::Values(PointCase{{0, 0}, {0, 1}},
                                           PointCase{{1919, 1079}, {0, 1}},
                                           PointCase{{1920, 0}, {2}}, PointCase{{0, 1080}, {}},
                                           PointCase{{-1, 0}, {3}}, PointCase{{-1920, 500}, {3}},
                                           PointCase{{3200, 0}, {}}, PointCase{{100, 120}, {0, 1}},
                                           PointCase{{INT32_MIN, INT32_MIN}, {}}));

TEST(KaScreenManagerEdid, ContainsEdidComparesPointersNotContents)
{
    TestScreenManager manager({monitorAt({0, 0, 10, 10}, "A1", "ABC")});
    manager.update();
    KaEdid* listed = manager.screenAtIndex(0)->edid();
    EXPECT_TRUE(manager.containsEdid(listed));
    // Same serial and product as the listed record but at a different address, so a comparison by
    // content would give true here.
    KaEdid lookalike{std::vector<uint8_t>()};
    lookalike.m_serial = "A1";
    lookalike.m_product = "ABC";
    EXPECT_FALSE(manager.containsEdid(&lookalike));
    EXPECT_FALSE(manager.containsEdid(nullptr)) << "every listed screen has a record";

    manager.add(katest::makeScreen(bareScreenAt({10, 0, 10, 10})));
    EXPECT_TRUE(manager.containsEdid(nullptr)) << "a screen without a record matches null";
}

TEST(KaScreenManagerOwnership, ClearAndUpdateDestroyEveryRecordAndItsEdid)
{
    // Declared before the manager because the records count through this pointer when they are
    // destroyed. Locals go in reverse order, so the counter is still alive when the manager's
    // destructor clears the list.
    int destroyed = 0;
    TestScreenManager manager;
    for (int i = 0; i < 3; ++i) {
        // The manager owns each screen and the screen owns its EDID, so the counter moves only
        // when both levels are deleted.
        manager.add(new KaScreen(KaRect{i, 0, 1, 1}, 24, 60.0, KaScale{1, 1}, 0,
                                 new katest::CountingEdid(&destroyed)));
    }
    manager.add(nullptr); // a null entry is skipped
    manager.clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(manager.empty());

    manager.add(new KaScreen(KaRect{0, 0, 1, 1}, 24, 60.0, KaScale{1, 1}, 0,
                             new katest::CountingEdid(&destroyed)));
    manager.release();
    EXPECT_EQ(destroyed, 4);
    EXPECT_TRUE(manager.empty());

    {
        TestScreenManager owner;
        owner.add(new KaScreen(KaRect{0, 0, 1, 1}, 24, 60.0, KaScale{1, 1}, 0,
                               new katest::CountingEdid(&destroyed)));
    }
    EXPECT_EQ(destroyed, 5) << "the destructor clears the list";
}

TEST(KaScreenManagerOwnership, UpdateReplacesTheWholeList)
{
    TestScreenManager manager(threeMonitorsAndABareScreen());
    manager.update();
    manager.update();
    EXPECT_EQ(manager.size(), 4u);
    EXPECT_EQ(manager.updates, 2);
}

class KaScreenManagerSingleton : public ::testing::Test {
protected:
    // The instance is shared by the whole process, and TearDown runs even when an ASSERT ends a
    // test early, so no instance is left for the next test.
    void TearDown() override { KaScreenManager::ReleaseInstance(); }
};

TEST_F(KaScreenManagerSingleton, InstanceIsCreatedOnFirstUseWithAnEmptyList)
{
    KaScreenManager::ReleaseInstance();
    EXPECT_FALSE(KaScreenManager::ExistsInstance());
    EXPECT_TRUE(KaScreenManager::Supports());
    KaScreenManager* first = KaScreenManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(KaScreenManager::ExistsInstance());
    EXPECT_EQ(KaScreenManager::Instance(), first);
    EXPECT_TRUE(first->empty());
}

TEST_F(KaScreenManagerSingleton, ReleaseInstanceIsHarmlessWithoutAnInstanceAndStartsAgain)
{
    // Whatever state the first call finds, the second runs with no instance.
    KaScreenManager::ReleaseInstance();
    KaScreenManager::ReleaseInstance();
    EXPECT_FALSE(KaScreenManager::ExistsInstance());
    KaScreenManager* again = KaScreenManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->empty());
    KaScreenManager::ReleaseInstance();
    EXPECT_FALSE(KaScreenManager::ExistsInstance());
}

} // namespace
