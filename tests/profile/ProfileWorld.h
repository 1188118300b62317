// ProfileWorld.h - a simulated Mac with one display whose ColorSync device
// information the test describes, enumerated through the C interface.
#ifndef KA_TESTS_PROFILE_WORLD_H
#define KA_TESTS_PROFILE_WORLD_H

#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <string>
#include <vector>

#include "libkarvo2.h"

namespace profiletest {

using macsim::Value;

const uint32_t kDisplayId = 0x4280a41;
const char kFactoryPath[] = "/Library/ColorSync/Profiles/Displays/Color LCD-0001.icc";
const char kCustomPath[] = "/Users/tester/Library/ColorSync/Profiles/Calibrated.icc";

// Factory profiles whose default identifier "1" names a profile at path.
inline Value factoryProfiles(const std::string& path)
{
    return Value::dict({{"DeviceDefaultProfileID", "1"},
                        {"1", Value::dict({{"DeviceProfileURL", Value::url(path)}})}});
}

class ProfileWorldTest : public macsim::testing::WorldTest {
protected:
    void TearDown() override
    {
        KaReleaseScreens();
        macsim::testing::WorldTest::TearDown();
    }

    // Adds the display with the given ColorSync device information.
    macsim::Display& addDisplay(const Value& colorSync)
    {
        macsim::Display& display = macsim::addDisplay(kDisplayId);
        display.colorSync = colorSync;
        macsim::addScreen(kDisplayId);
        return display;
    }

    // Enumerates and returns the only screen.
    KaScreen* screen()
    {
        EXPECT_EQ(KaFindScreens(), 1u);
        return KaGetScreenAtIndex(0);
    }

    // The profile path through the size-query buffer protocol; empty when
    // the library reports none.
    static std::string profileOf(KaScreen* screen)
    {
        uint32_t size = 0;
        if (!KaGetScreenProfile(screen, nullptr, &size))
            return std::string();
        std::vector<char> buffer(size, 'x');
        EXPECT_TRUE(KaGetScreenProfile(screen, buffer.data(), &size));
        EXPECT_EQ(buffer.back(), '\0');
        return std::string(buffer.data());
    }
};

} // namespace profiletest

#endif // KA_TESTS_PROFILE_WORLD_H
