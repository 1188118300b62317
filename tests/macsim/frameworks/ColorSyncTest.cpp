// ColorSync device information and custom-profile assignment.
#include <ApplicationServices/ApplicationServices.h>
#include <macsim/testing.h>

#include <string>

namespace {

// Runs against a world with one display, ID 1, that has one factory profile. The fixture owns the
// uuid: SetUp makes it once the display exists, and TearDown releases it before the base class
// tears down.
class ColorSync : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        macsim::addDisplay(1).profiles("/Library/ColorSync/Profiles/Displays/Demo-1.icc");
        uuid = CGDisplayCreateUUIDFromDisplayID(1);
    }
    void TearDown() override
    {
        CFRelease(uuid);
        WorldTest::TearDown();
    }

    // The path of the URL at profiles[id], or "" when absent.
    static std::string urlPath(CFDictionaryRef profiles, CFStringRef id)
    {
        // Handles both shapes a profile entry can take: a factory entry is a dictionary holding
        // the URL under kColorSyncDeviceProfileURL, a custom entry is the URL itself. The values
        // are borrowed from the dictionary, so just the copied path string is released.
        CFTypeRef v = profiles ? CFDictionaryGetValue(profiles, id) : nullptr;
        if (v && CFGetTypeID(v) == CFDictionaryGetTypeID())
            v = CFDictionaryGetValue(static_cast<CFDictionaryRef>(v), kColorSyncDeviceProfileURL);
        if (!v || CFGetTypeID(v) != CFURLGetTypeID())
            return std::string();
        CFStringRef p = CFURLCopyFileSystemPath(static_cast<CFURLRef>(v), kCFURLPOSIXPathStyle);
        char buf[512] = {};
        CFStringGetCString(p, buf, sizeof buf, kCFStringEncodingUTF8);
        CFRelease(p);
        return buf;
    }

    // Reads back what assign() stored. assign() writes under kColorSyncDeviceDefaultProfileID, yet
    // the entry is found here under the ID "1". Without any custom profile the lookup gives null,
    // which urlPath turns into "".
    std::string customProfile()
    {
        CFDictionaryRef info = ColorSyncDeviceCopyDeviceInfo(kColorSyncDisplayDeviceClass, uuid);
        auto custom =
            static_cast<CFDictionaryRef>(CFDictionaryGetValue(info, kColorSyncCustomProfiles));
        // The path is copied into a std::string before info goes, because custom is borrowed from
        // info.
        std::string path = urlPath(custom, CFSTR("1"));
        CFRelease(info);
        return path;
    }

    // Returns whether the assignment was accepted: a CFURL sets the profile, kCFNull removes it.
    // The dictionary retains the value, so the caller still releases its own reference.
    bool assign(CFTypeRef value)
    {
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFDictionaryAddValue(d, kColorSyncDeviceDefaultProfileID, value);
        bool ok = ColorSyncDeviceSetCustomProfiles(kColorSyncDisplayDeviceClass, uuid, d);
        CFRelease(d);
        return ok;
    }

    CFUUIDRef uuid = nullptr;
};

TEST_F(ColorSync, ConstantsHaveApplesValues)
{
    char buf[64];
    const std::pair<CFStringRef, const char*> constants[] = {
        {kColorSyncDisplayDeviceClass, "mntr"},
        {kColorSyncFactoryProfiles, "FactoryProfiles"},
        {kColorSyncCustomProfiles, "CustomProfiles"},
        {kColorSyncDeviceDefaultProfileID, "DeviceDefaultProfileID"},
        {kColorSyncDeviceProfileURL, "DeviceProfileURL"}};
    // Compares the characters, since comparing two CFStringRefs with == would compare addresses.
    for (auto& c : constants) {
        ASSERT_TRUE(CFStringGetCString(c.first, buf, sizeof buf, kCFStringEncodingUTF8));
        EXPECT_STREQ(buf, c.second);
    }
}

TEST_F(ColorSync, DeviceInfoHoldsFactoryProfiles)
{
    CFDictionaryRef info = ColorSyncDeviceCopyDeviceInfo(kColorSyncDisplayDeviceClass, uuid);
    ASSERT_NE(info, nullptr);
    auto factory =
        static_cast<CFDictionaryRef>(CFDictionaryGetValue(info, kColorSyncFactoryProfiles));
    ASSERT_NE(factory, nullptr);
    // The default entry names the ID of the profile, not the profile, so finding the path takes a
    // second lookup with that ID.
    auto defaultId =
        static_cast<CFStringRef>(CFDictionaryGetValue(factory, kColorSyncDeviceDefaultProfileID));
    EXPECT_EQ(urlPath(factory, defaultId), "/Library/ColorSync/Profiles/Displays/Demo-1.icc");
    // Before any assignment the custom key is absent, not present with an empty dictionary.
    EXPECT_FALSE(CFDictionaryContainsKey(info, kColorSyncCustomProfiles));
    EXPECT_EQ(CFGetTypeID(CFDictionaryGetValue(info, kColorSyncDeviceID)), CFUUIDGetTypeID());
    CFRelease(info);
    EXPECT_EQ(ColorSyncDeviceCopyDeviceInfo(CFSTR("prtr"), uuid), nullptr);
    macsim::setFault(macsim::Fault::ColorSyncDeviceInfo);
    EXPECT_EQ(ColorSyncDeviceCopyDeviceInfo(kColorSyncDisplayDeviceClass, uuid), nullptr);
}

TEST_F(ColorSync, UrlAssignsAndNullRemovesTheCustomProfile)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/Users/me/Calibrated.icc"),
                                                 kCFURLPOSIXPathStyle, false);
    EXPECT_TRUE(assign(url));
    // The caller's URL goes before the read, so the stored profile must not depend on this
    // reference.
    CFRelease(url);
    EXPECT_EQ(customProfile(), "/Users/me/Calibrated.icc");
    EXPECT_TRUE(assign(kCFNull));
    EXPECT_EQ(customProfile(), "");
}

TEST_F(ColorSync, RejectedAssignmentsChangeNothing)
{
    // A path given as a string is refused; the value has to be a CFURL.
    EXPECT_FALSE(assign(CFSTR("/not/a/url.icc")));
    macsim::setFault(macsim::Fault::SetCustomProfiles);
    EXPECT_FALSE(assign(kCFNull));
    EXPECT_EQ(customProfile(), "");
}

} // namespace
