// The profile and gamma members of a macOS screen record built directly, for
// a display that the simulated Mac knows and for one it does not.
#include <gtest/gtest.h>

#include "KaScreenMac.h"
#include "ProfileWorld.h"

namespace profiletest {
namespace {

class ProfileMemberTest : public macsim::testing::WorldTest {
protected:
    static KaScreenMac makeScreen(uint32_t displayId)
    {
        return KaScreenMac(displayId, "", KaRectMake(0, 0, 1920, 1080), 24, 60.0,
                           KaScaleMake(1.0, 1.0), 0, nullptr);
    }
};

TEST_F(ProfileMemberTest, KnownDisplayWithoutEnumeration)
{
    macsim::addDisplay(kDisplayId).profiles(kFactoryPath).gamma(256);
    const KaScreenMac screen = makeScreen(kDisplayId);
    EXPECT_EQ(screen.getProfile(), kFactoryPath);
    EXPECT_TRUE(screen.setProfile(kCustomPath));
    EXPECT_EQ(screen.getProfile(), kCustomPath);
    EXPECT_TRUE(screen.setProfile(nullptr));
    EXPECT_EQ(screen.getProfile(), kFactoryPath);
    EXPECT_TRUE(screen.supportsGraphicsCardGamma());
    double red[256] = {}, green[256] = {}, blue[256] = {};
    EXPECT_TRUE(screen.getGraphicsCardGamma(&red, &green, &blue));
    EXPECT_EQ(red[255], 1.0);
    EXPECT_TRUE(screen.setGraphicsCardGamma(&red, &green, &blue));
}

// An identifier no display answers to gets the neutral result everywhere.
TEST_F(ProfileMemberTest, UnknownDisplayIsNeutral)
{
    macsim::addDisplay(kDisplayId).profiles(kFactoryPath).gamma(256);
    const KaScreenMac screen = makeScreen(kDisplayId + 7);
    EXPECT_EQ(screen.getProfile(), "");
    EXPECT_FALSE(screen.setProfile(kCustomPath));
    EXPECT_FALSE(screen.setProfile(nullptr));
    EXPECT_FALSE(screen.supportsGraphicsCardGamma());
    double table[256] = {};
    EXPECT_FALSE(screen.getGraphicsCardGamma(&table, &table, &table));
    EXPECT_FALSE(screen.setGraphicsCardGamma(&table, &table, &table));
}

} // namespace
} // namespace profiletest
