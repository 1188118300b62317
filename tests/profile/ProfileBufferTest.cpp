// The path is converted into a buffer that grows until it fits, never
// handing out a truncated path.
#include <gtest/gtest.h>

#include "KaScreen.h"
#include "ProfileWorld.h"

namespace profiletest {
namespace {

// A path of exactly length bytes.
std::string pathOfLength(size_t length)
{
    std::string path = "/Profiles/";
    while (path.size() < length)
        path += "abcdefghijklmnopqrstuvwxyz/";
    path.resize(length - 4);
    if (path.back() == '/')
        path.back() = 'p';
    return path + ".icc";
}

struct LengthCase {
    size_t pathLength;
    std::vector<std::string> bufferLengths; // passed to CFStringGetCString, in order
    bool returned;
};

class ProfileBufferTest : public ProfileWorldTest,
                          public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ProfileBufferTest, GrowsUntilThePathFits)
{
    const std::string path = pathOfLength(GetParam().pathLength);
    ASSERT_EQ(path.size(), GetParam().pathLength);
    addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(path)}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    macsim::setJournalEnabled(true);
    const std::string profile = s->getProfile();
    // Compared by hand: a failure would otherwise print kilobytes of path.
    EXPECT_TRUE(profile == (GetParam().returned ? path : std::string()))
        << "got " << profile.size() << " bytes for a path of " << path.size();
    EXPECT_EQ(macsim::argsOf("CFStringGetCString"), GetParam().bufferLengths);
}

// The length passed includes the terminating zero, so 1023 holds 1022 bytes.
INSTANTIATE_TEST_SUITE_P(
    PathLengths, ProfileBufferTest,
    ::testing::Values(LengthCase{20, {"1023"}, true}, LengthCase{1022, {"1023"}, true},
                      LengthCase{1023, {"1023", "2047"}, true},
                      LengthCase{3000, {"1023", "2047", "4095"}, true},
                      LengthCase{20000, {"1023", "2047", "4095", "8191", "16383", "32767"}, true},
                      LengthCase{32766, {"1023", "2047", "4095", "8191", "16383", "32767"}, true},
                      LengthCase{32767, {"1023", "2047", "4095", "8191", "16383", "32767"}, false},
                      LengthCase{40000, {"1023", "2047", "4095", "8191", "16383", "32767"}, false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) {
        return "Length" + std::to_string(info.param.pathLength);
    });

TEST_F(ProfileWorldTest, LongPathReachesTheCallerWhole)
{
    const std::string path = pathOfLength(5000);
    addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(path)}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    uint32_t size = 0;
    ASSERT_TRUE(KaGetScreenProfile(s, nullptr, &size));
    EXPECT_EQ(size, path.size() + 1);
    EXPECT_TRUE(profileOf(s) == path);
}

} // namespace
} // namespace profiletest
