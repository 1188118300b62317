// Which profile path a display reports for each shape of its ColorSync
// device information.
#include <gtest/gtest.h>

#include "KaScreen.h"
#include "ProfileWorld.h"

namespace profiletest {
namespace {

// The cases pair a shape of device information with the path that must come out, and one
// parameterized test reads each through both the member and the C interface. The default
// identifier in the factory profiles selects the entry; a custom dictionary, if there is one, then
// decides alone, and otherwise the factory entry's URL counts. A broken link in that chain gives
// an empty path. The remaining tests cover displays without device information, displays set up by
// the builder, and what repeated reads request and release.
struct ReadCase {
    const char* name;
    Value deviceInfo;
    std::string expected;
};

Value withCustom(Value factory, Value custom)
{
    return Value::dict(
        {{"FactoryProfiles", std::move(factory)}, {"CustomProfiles", std::move(custom)}});
}

std::vector<ReadCase> readCases()
{
    const Value factory = factoryProfiles(kFactoryPath);
    // Each variant starts as a copy of the intact factory dictionary and gets one defect, so a
    // case that fails points to a single cause. Here the identifier becomes the number 1 while the
    // entry "1" stays in place.
    Value idNotString = factory;
    idNotString.set("DeviceDefaultProfileID", 1);
    Value idMissing = factory;
    idMissing.erase("DeviceDefaultProfileID");
    // The identifier still says "1", but no entry answers to it any more.
    Value profileMissing = factory;
    profileMissing.erase("1");
    // The URL itself stands where a dictionary holding the URL is expected.
    Value profileNotDict = factory;
    profileNotDict.set("1", Value::url(kFactoryPath));
    Value urlNull = factory;
    urlNull.set("1", Value::dict({{"DeviceProfileURL", Value::null()}}));
    Value urlNotUrl = factory;
    urlNotUrl.set("1", Value::dict({{"DeviceProfileURL", 5}}));

    // A custom dictionary without a usable entry "1" gives an empty path and does not fall back to
    // the factory profile, whereas a custom value that is no dictionary is passed over and the
    // factory path is reported. Without factory profiles even a matching custom entry is of no
    // use, because the identifier to look up comes from there.
    return {
        {"FactoryDefault", Value::dict({{"FactoryProfiles", factory}}), kFactoryPath},
        {"CustomOverridesFactory",
         withCustom(factory, Value::dict({{"1", Value::url(kCustomPath)}})), kCustomPath},
        {"CustomWithoutEntry", withCustom(factory, Value::dict({{"2", Value::url(kCustomPath)}})),
         ""},
        {"CustomEntryNull", withCustom(factory, Value::dict({{"1", Value::null()}})), ""},
        {"CustomEntryNotUrl", withCustom(factory, Value::dict({{"1", 5}})), ""},
        {"CustomNotDictionaryIsIgnored",
         withCustom(factory, Value::array({Value::url(kCustomPath)})), kFactoryPath},
        {"NoFactoryProfiles",
         Value::dict({{"CustomProfiles", Value::dict({{"1", Value::url(kCustomPath)}})}}), ""},
        {"FactoryProfilesNull",
         withCustom(Value::null(), Value::dict({{"1", Value::url(kCustomPath)}})), ""},
        {"FactoryProfilesNotDictionary", Value::dict({{"FactoryProfiles", "1"}}), ""},
        {"DefaultIdNotString", Value::dict({{"FactoryProfiles", idNotString}}), ""},
        {"DefaultIdNotStringWithCustom",
         withCustom(idNotString, Value::dict({{"1", Value::url(kCustomPath)}})), ""},
        {"DefaultIdMissing", Value::dict({{"FactoryProfiles", idMissing}}), ""},
        {"FactoryProfileMissing", Value::dict({{"FactoryProfiles", profileMissing}}), ""},
        {"FactoryProfileNotDictionary", Value::dict({{"FactoryProfiles", profileNotDict}}), ""},
        {"FactoryUrlNull", Value::dict({{"FactoryProfiles", urlNull}}), ""},
        {"FactoryUrlNotUrl", Value::dict({{"FactoryProfiles", urlNotUrl}}), ""},
        {"EmptyDeviceInfo", Value::dict(), ""},
    };
}

class ProfileReadTest : public ProfileWorldTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, ReportsThePathInUse)
{
    addDisplay(GetParam().deviceInfo);
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getProfile(), GetParam().expected);
    // For the empty cases the size query reports failure and profileOf turns that into an empty
    // string, so one expected value serves both interfaces.
    EXPECT_EQ(profileOf(s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(DeviceInfoShapes, ProfileReadTest, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             // GoogleTest builds the test's name from this text, so case names
                             // have to be unique and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(ProfileWorldTest, UnknownDeviceGivesEmpty)
{
    macsim::addDisplay(kDisplayId);
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    // Support is reported even though this display has no device information, so callers cannot
    // take it as a promise that a path will be found.
    EXPECT_TRUE(KaSupportsScreenProfile(s));
    EXPECT_EQ(s->getProfile(), "");
    uint32_t size = 77;
    EXPECT_FALSE(KaGetScreenProfile(s, nullptr, &size));
    EXPECT_EQ(size, 77u);
}

TEST_F(ProfileWorldTest, BuilderProfilesAreRead)
{
    macsim::addDisplay(kDisplayId).profiles(kFactoryPath);
    // The second display starts at x = 1920, and screens are expected in the order they were
    // added: index 0 has just the factory profile, index 1 also a custom one that wins.
    macsim::addDisplay(kDisplayId + 1, 1920, 0).profiles(kFactoryPath, kCustomPath);
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(profileOf(KaGetScreenAtIndex(0)), kFactoryPath);
    EXPECT_EQ(profileOf(KaGetScreenAtIndex(1)), kCustomPath);
}

// Each read asks ColorSync afresh; the fixture checks that all was given back.
TEST_F(ProfileWorldTest, RepeatedReadsReleaseEachTime)
{
    addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(kFactoryPath)}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    macsim::setJournalEnabled(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->getProfile(), kFactoryPath);
    // Three reads must make three requests: a path remembered from the first would hide a profile
    // changed outside the library.
    EXPECT_EQ(macsim::callCount("ColorSyncDeviceCopyDeviceInfo"), 3u);
}

// The path string goes first, then the device information, then the UUID.
TEST_F(ProfileWorldTest, ReadReleasesPathDeviceInfoAndUuidInOrder)
{
    addDisplay(Value::dict({{"FactoryProfiles", factoryProfiles(kFactoryPath)}}));
    KaScreen* s = screen();
    ASSERT_NE(s, nullptr);
    // Recording starts after enumeration, so releases made while finding screens stay out of the
    // list compared below.
    macsim::setJournalEnabled(true);
    EXPECT_EQ(s->getProfile(), kFactoryPath);
    // No URL appears here, because the read only borrows it from the device information. That is
    // why the dictionary has to outlive the conversion of the URL into a path string.
    EXPECT_EQ(macsim::argsOf("CFRelease"),
              (std::vector<std::string>{"CFString", "CFDictionary", "CFUUID"}));
}

} // namespace
} // namespace profiletest
