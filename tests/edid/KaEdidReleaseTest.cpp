// KaReleaseEdid leaves alone a record that a listed screen holds and frees
// a caller's own record, whether or not a screen manager exists.
#include <gtest/gtest.h>

#include <vector>

#include "EdidBuilder.h"
#include "KaScreen.h"
#include "TestScreenManager.h"
#include "libkarvo2.h"
#include "screen/KaScreenManagerInstance.h"

namespace {

class EdidRelease : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = new katest::TestScreenManager();
        ka::installScreenManagerForTesting(manager);
        manager->add(
            new katest::TestScreen(katest::ScreenSpec(), new katest::CountingEdid(&destroyed)));
    }
    void TearDown() override { KaReleaseScreens(); }

    katest::TestScreenManager* manager = nullptr;
    int destroyed = 0;
};

TEST_F(EdidRelease, ListedScreensRecordIsLeftAlone)
{
    KaEdid* edid = KaGetScreenEdid(KaGetScreenAtIndex(0));
    ASSERT_NE(edid, nullptr);
    KaReleaseEdid(edid);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(KaGetScreenEdid(KaGetScreenAtIndex(0)), edid);
    EXPECT_STREQ(KaGetEdidProductName(edid), "");
    KaReleaseScreens();
    EXPECT_EQ(destroyed, 1); // the screen destroys it, once
}

TEST_F(EdidRelease, CallersOwnRecordIsFreedWhileScreensAreListed)
{
    int ownDestroyed = 0;
    KaReleaseEdid(new katest::CountingEdid(&ownDestroyed));
    EXPECT_EQ(ownDestroyed, 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(KaScreenManager::ExistsInstance());
}

TEST_F(EdidRelease, NullIsHarmlessAlsoBesideAScreenWithoutRecord)
{
    KaReleaseEdid(nullptr);
    // A listed screen without a record makes null "held by a screen".
    manager->add(katest::makeScreen(katest::bareScreenAt({1920, 0, 1920, 1080})));
    KaReleaseEdid(nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(KaGetScreenCount(), 2u);
    EXPECT_NE(KaGetScreenEdid(KaGetScreenAtIndex(0)), nullptr);
}

TEST(EdidReleaseWithoutManager, FreesAndNeverCreatesTheManager)
{
    KaReleaseScreens();
    const std::vector<uint8_t> bytes = ka_test::EdidBuilder().build();
    KaReleaseEdid(KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
    KaReleaseEdid(nullptr);
    int destroyed = 0;
    KaReleaseEdid(new katest::CountingEdid(&destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(KaScreenManager::ExistsInstance());
}

} // namespace
