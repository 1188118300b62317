// IOKit registry semantics: matching, iterators, references, properties,
// paths and display-info dictionaries.
#include <CoreGraphics/CoreGraphics.h>
#include <IOKit/graphics/IOGraphicsLib.h>
#include <macsim/testing.h>

#include <string>
#include <vector>

namespace {

// Runs against a registry with two services: an external monitor that carries an EDID and the
// numbers of display 1, and a built-in panel of class AppleCLCD2.
class IOKit : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        edid = macsim::makeEdid("DEL", 0xD0F8, 825642060, "DELL P2421DC");
        // Added first, so it is services[0], the index a test below relies on.
        macsim::addIntelMonitor(1, edid, 4268, 0xD0F8, 825642060);
        macsim::Service& panel =
            macsim::addService("AppleCLCD2", "IOService:/AppleARMPE/arm-io@10F00000/disp0@0",
                               macsim::Value::dict({{"DisplayHeight", 1600}}));
        // Lets a search for the superclass find the panel too.
        panel.superclasses = {"IOMobileFramebuffer"};
    }

    // Returns the matching services, or none if the call fails. The caller owns each one and must
    // release it. The iterator is released here, but not the matching dictionary, because
    // IOServiceGetMatchingServices consumes it.
    static std::vector<io_service_t> walk(const char* cls)
    {
        io_iterator_t it = 0;
        std::vector<io_service_t> out;
        if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(cls), &it) !=
            KERN_SUCCESS)
            return out;
        // IOIteratorNext returns 0 at the end, which stops the loop.
        while (io_service_t s = IOIteratorNext(it))
            out.push_back(s);
        IOObjectRelease(it);
        return out;
    }

    std::vector<uint8_t> edid;
};

TEST_F(IOKit, MatchingConsumesTheDictionaryAndIteratesByClass)
{
    std::vector<io_service_t> found = walk("IODisplayConnect");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(macsim::liveCounts().cfObjects, 0); // the matching dictionary was consumed
    // The iterator is gone by now, so the one live object is the service found.
    EXPECT_EQ(macsim::liveCounts().ioObjects, 1);
    std::vector<io_service_t> framebuffers = walk("IOMobileFramebuffer"); // superclasses match too
    EXPECT_EQ(framebuffers.size(), 1u);
    // Names match as a whole: a class that merely begins with IOMobileFramebuffer finds nothing.
    EXPECT_TRUE(walk("IOMobileFramebufferShim").empty());
    for (io_service_t s : framebuffers)
        IOObjectRelease(s);
    IOObjectRelease(found[0]);
}

TEST_F(IOKit, MatchingFailureStillConsumesTheDictionary)
{
    macsim::setFault(macsim::Fault::MatchingServices);
    // Starts non-zero to show that the failed call sets it to 0. The test has no dictionary to
    // release, since the call takes it over on failure as well.
    io_iterator_t it = 123;
    EXPECT_NE(IOServiceGetMatchingServices(kIOMasterPortDefault,
                                           IOServiceMatching("IODisplayConnect"), &it),
              KERN_SUCCESS);
    EXPECT_EQ(it, 0u);
}

// The second release returns an error and is counted. An unknown iterator handle gives 0, the same
// as an iterator at its end.
TEST_F(IOKit, ReleasingTwiceIsAnOverRelease)
{
    std::vector<io_service_t> found = walk("IODisplayConnect");
    EXPECT_EQ(IOObjectRelease(found[0]), KERN_SUCCESS);
    EXPECT_NE(IOObjectRelease(found[0]), KERN_SUCCESS);
    EXPECT_EQ(macsim::liveCounts().overReleases, 1);
    EXPECT_EQ(IOIteratorNext(0x12345), 0u);
    macsim::reset();
}

// One service with two references counts as 2, so ioObjects counts references and each needs its
// own release.
TEST_F(IOKit, RetainAddsAReference)
{
    io_service_t s = walk("IODisplayConnect")[0];
    EXPECT_EQ(IOObjectRetain(s), KERN_SUCCESS);
    EXPECT_EQ(macsim::liveCounts().ioObjects, 2);
    IOObjectRelease(s);
    IOObjectRelease(s);
}

TEST_F(IOKit, InfoDictionaryCarriesEdidAndNumbersForBothOptions)
{
    io_service_t s = walk("IODisplayConnect")[0];
    // Gives the preferred-name option a different vendor, 1 instead of 4268, so the two
    // dictionaries can be told apart.
    macsim::world().services[0].preferredNameInfo = macsim::Value::dict({{"DisplayVendorID", 1}});
    CFDictionaryRef all = IODisplayCreateInfoDictionary(s, 0);
    CFDictionaryRef preferred = IODisplayCreateInfoDictionary(s, kIODisplayOnlyPreferredName);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(preferred, nullptr);
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(all, CFSTR("IODisplayEDID")));
    // The cast above checks nothing, so the type is confirmed before the bytes are read.
    ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    EXPECT_EQ(std::vector<uint8_t>(CFDataGetBytePtr(data),
                                   CFDataGetBytePtr(data) + CFDataGetLength(data)),
              edid);
    CFIndex vendor = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(all, CFSTR("DisplayVendorID"))),
                     kCFNumberCFIndexType, &vendor);
    EXPECT_EQ(vendor, 4268);
    CFNumberGetValue(
        static_cast<CFNumberRef>(CFDictionaryGetValue(preferred, CFSTR("DisplayVendorID"))),
        kCFNumberCFIndexType, &vendor);
    EXPECT_EQ(vendor, 1);
    CFRelease(all);
    CFRelease(preferred);
    macsim::setFault(macsim::Fault::DisplayInfoDictionary);
    EXPECT_EQ(IODisplayCreateInfoDictionary(s, 0), nullptr);
    IOObjectRelease(s);
}

// Reads the panel through the whole property dictionary, its path, its name and a single property.
// The dictionary, the path and the property are owned by the caller.
TEST_F(IOKit, PropertiesAndPathsComeFromTheService)
{
    io_service_t s = walk("AppleCLCD2")[0];
    CFMutableDictionaryRef props = nullptr;
    ASSERT_EQ(IORegistryEntryCreateCFProperties(s, &props, kCFAllocatorDefault, 0), KERN_SUCCESS);
    CFIndex h = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(props, CFSTR("DisplayHeight"))),
                     kCFNumberCFIndexType, &h);
    EXPECT_EQ(h, 1600);
    CFRelease(props);
    CFStringRef path = IORegistryEntryCopyPath(s, kIOServicePlane);
    char buf[256];
    ASSERT_TRUE(CFStringGetCString(path, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "IOService:/AppleARMPE/arm-io@10F00000/disp0@0");
    CFRelease(path);
    // Paths are known in the IOService plane; asking for the device tree gives null.
    EXPECT_EQ(IORegistryEntryCopyPath(s, "IODeviceTree"), nullptr);
    io_name_t name;
    ASSERT_EQ(IORegistryEntryGetName(s, name), KERN_SUCCESS);
    // The name is the last path component, disp0@0, without the location after the "@".
    EXPECT_STREQ(name, "disp0");
    macsim::setFault(macsim::Fault::RegistryProperties);
    // Cleared because it still holds the released dictionary, and the check below needs to see
    // null.
    props = nullptr;
    EXPECT_NE(IORegistryEntryCreateCFProperties(s, &props, kCFAllocatorDefault, 0), KERN_SUCCESS);
    EXPECT_EQ(props, nullptr);
    // One property alone, and its own fault.
    CFTypeRef height = IORegistryEntryCreateCFProperty(s, CFSTR("DisplayHeight"), nullptr, 0);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(CFGetTypeID(height), CFNumberGetTypeID());
    CFRelease(height);
    EXPECT_EQ(IORegistryEntryCreateCFProperty(s, CFSTR("NoSuchKey"), nullptr, 0), nullptr);
    // A separate fault is needed: the single read above succeeded after the fault for the whole
    // dictionary had been set.
    macsim::setFault(macsim::Fault::RegistryProperty);
    EXPECT_EQ(IORegistryEntryCreateCFProperty(s, CFSTR("DisplayHeight"), nullptr, 0), nullptr);
    IOObjectRelease(s);
}

// The port is borrowed: it adds nothing to the live total, so it must not be released. Doing so
// anyway is counted as an over-release. The info dictionary made from it is owned as usual.
TEST_F(IOKit, CoreGraphicsServiceIsLentNotOwned)
{
    io_service_t port = CGDisplayIOServicePort(1);
    ASSERT_NE(port, 0u);
    EXPECT_TRUE(IOObjectConformsTo(port, "IODisplayConnect"));
    CFDictionaryRef info = IODisplayCreateInfoDictionary(port, 0);
    EXPECT_NE(info, nullptr);
    CFRelease(info);
    EXPECT_EQ(macsim::totalLive(), 0);
    IOObjectRelease(port);
    EXPECT_EQ(macsim::liveCounts().overReleases, 1);
    macsim::reset();
}

} // namespace

namespace {

// Text of a string the caller owns, which is released here; "(null)" for none.
std::string takeText(CFStringRef s)
{
    // Null has to be caught before CFRelease, which counts releasing null as an over-release.
    if (!s)
        return "(null)";
    char text[128] = {};
    CFStringGetCString(s, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(s);
    return text;
}

// The panel lists just IOMobileFramebuffer, so its own list cannot say what comes next. The added
// service lists IOMobileFramebuffer followed by IOService, which supplies the next step. IOService
// is last in that list and has no superclass, and an unknown or null class gives null too.
TEST_F(IOKit, SuperclassesFollowTheChainTheServicesList)
{
    macsim::addService("IOMobileFramebufferShim", "IOService:/dispext0").superclasses = {
        "IOMobileFramebuffer", "IOService"};
    // The chain goes on from any service that lists the class.
    EXPECT_EQ(takeText(IOObjectCopySuperclassForClass(CFSTR("AppleCLCD2"))), "IOMobileFramebuffer");
    EXPECT_EQ(takeText(IOObjectCopySuperclassForClass(CFSTR("IOMobileFramebuffer"))), "IOService");
    EXPECT_EQ(takeText(IOObjectCopySuperclassForClass(CFSTR("IOService"))), "(null)");
    EXPECT_EQ(takeText(IOObjectCopySuperclassForClass(CFSTR("NoSuchClass"))), "(null)");
    EXPECT_EQ(takeText(IOObjectCopySuperclassForClass(nullptr)), "(null)");
}

} // namespace
