// Display enumeration through the exported C interface: the EDID chain, the
// messages of an update, flags, locations and the list's lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacTestSupport.h"
#include "MacWorlds.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;
using ka_mac_test::standin;
using macsim::Value;

// The tests fill a simulated Mac with displays, services and framework answers, run KaFindScreens
// and read the result through the exported getters. Record sources are tried in order: the IOKit
// service, then the Apple Silicon service classes, then CoreDisplay, and the call journal shows
// where the search stopped. Faults are armed after the world is built and before the update, so
// they hit the library's own reads. Log texts are compared last, because that part is skipped when
// the recording logging library is missing.
const char* const kClcdPath =
    "IOService:/AppleARMPE/arm-io/AppleT810xIO/dispext0@AA000000/AppleCLCD2";
const char* const kShimPath = "IOService:/AppleARMPE/arm-io/dispext0/IOMobileFramebufferShim";

class Enumeration : public MacWorldTest {};

TEST_F(Enumeration, NoDisplaySendsOnlyBeginAndEnd)
{
    EXPECT_EQ(KaFindScreens(), 0u);
    EXPECT_EQ(KaGetScreenCount(), 0u);
    EXPECT_EQ(KaGetScreenAtIndex(0), nullptr);
    if (!loggingAvailable())
        GTEST_SKIP() << "recording logging library not built";
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Screen update begin",
                                                    "Screen update end, 0 screen(s) detected"}));
}

TEST_F(Enumeration, IntelMonitorTakesTheIOKitEdidAndLogsEachStep)
{
    const std::vector<uint8_t> edid = macsim::makeEdid("DEL", 0x4023, 843535699, "DELL 1708FP");
    // 4268 is 0x10AC, the packed form of "DEL": 4 * 1024 + 5 * 32 + 12. The negative x puts the
    // display left of the origin, which checks that signed coordinates reach both the bounds and
    // the log.
    macsim::addIntelMonitor(0x1b, edid, 4268, 0x4023, 843535699, -1280, 0, 1280, 1024);
    macsim::world().services.back().displayInfo->set("IODisplayLocation",
                                                     "IOService:/display0/AppleDisplay");
    // The journal starts just before the update, so the absence checks below speak about the calls
    // KaFindScreens makes.
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(KaRectEqual(KaGetScreenBounds(screen), KaRectMake(-1280, 0, 1280, 1024)));
    EXPECT_EQ(KaGetMacScreenDisplayId(screen), 0x1bu);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), "IOService:/display0/AppleDisplay");
    KaEdid* record = KaGetScreenEdid(screen);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(KaGetEdidProductName(record), "DELL 1708FP");
    EXPECT_STREQ(KaGetEdidManufacturer(record), "DEL");
    // The record keeps the raw bytes it was decoded from, unlike a record built from Apple Silicon
    // attributes, whose size is 0.
    EXPECT_EQ(KaGetEdidByteSize(record), edid.size());

    // CoreGraphics lent the service: no registry walk, and no later source was tried.
    EXPECT_EQ(macsim::callCount("IOServiceMatching"), 0u);
    EXPECT_FALSE(macsim::called("IOObjectRelease"));
    EXPECT_FALSE(macsim::called("IORegistryEntryCreateCFProperty"));
    EXPECT_FALSE(macsim::called("CoreDisplay_DisplayCreateInfoDictionary"));

    if (!loggingAvailable())
        GTEST_SKIP() << "recording logging library not built";
    // The expected message takes its serial from the record itself, so this check ties the log to
    // the record without fixing how the serial is formatted.
    const std::string serial = KaGetEdidSerialNumber(record);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{
                              "Screen update begin",
                              "CGGetOnlineDisplayList(0) 0x0000001B",
                              "msg:EDID from display id: DELL 1708FP(" + serial + ")",
                              "Screen (-1280, 0) 1280 x 1024",
                              "Screen update end, 1 screen(s) detected",
                          }));
}

TEST_F(Enumeration, AppleSiliconServiceGivesRecordAndRegistryPath)
{
    // This monitor has both a numeric serial, 825642060, and a text serial. The record must report
    // the text, as the check on "4S0QR63" shows.
    ka_mac_test::addSiliconMonitor(2, "AppleCLCD2", kClcdPath, 4268, 53496, 825642060,
                                   "DELL P2421DC", "4S0QR63");
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), kClcdPath);
    KaEdid* record = KaGetScreenEdid(screen);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(KaGetEdidSerialNumber(record), "4S0QR63");
    // The record is made from the service's attributes, so there are no EDID bytes to hand out and
    // the size is 0.
    EXPECT_EQ(KaGetEdidByteSize(record), 0u);

    // The second class is only asked when the first finds no service.
    EXPECT_EQ(macsim::argsOf("IOServiceMatching"),
              (std::vector<std::string>{"IODisplayConnect", "AppleCLCD2"}));
    EXPECT_FALSE(macsim::called("CoreDisplay_DisplayCreateInfoDictionary"));
    if (!loggingAvailable())
        GTEST_SKIP() << "recording logging library not built";
    // The update sends five messages: begin, display list, EDID source, screen and end. Index 2 is
    // therefore the one naming the source.
    const std::vector<std::string> texts = logTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], "msg:EDID from display id(Apple Silicon): DELL P2421DC(4S0QR63)");
}

TEST_F(Enumeration, SecondClassIsAskedWhenTheFirstFindsNoService)
{
    // Only the second class has a service here, and the text serial is empty, so the record has to
    // fall back to the numeric serial.
    ka_mac_test::addSiliconMonitor(3, "IOMobileFramebufferShim", kShimPath, 7252, 10240, 77, "M28U",
                                   "");
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), kShimPath);
    // The number 77 is written in decimal and padded with zeros to eight digits.
    EXPECT_STREQ(KaGetEdidSerialNumber(KaGetScreenEdid(screen)), "00000077");
    EXPECT_EQ(
        macsim::argsOf("IOServiceMatching"),
        (std::vector<std::string>{"IODisplayConnect", "AppleCLCD2", "IOMobileFramebufferShim"}));
}

TEST_F(Enumeration, SiliconAttributesThatCannotBeReadFallBackToCoreDisplay)
{
    ka_mac_test::addSiliconMonitor(4, "AppleCLCD2", kClcdPath, 4268, 53496, 5, "DELL P2421DC", "");
    // CoreDisplay gets a different product name, so the name in the record tells which source
    // produced it. 0x10AC is the same vendor number as 4268 above.
    macsim::world().findDisplay(4)->coreDisplayInfo =
        ka_mac_test::coreDisplayInfo(0x10AC, 53496, 5, "CD NAME");
    // The walk's read of the only service's attributes fails: no service
    // matches, the second class is walked, and CoreDisplay gives the record.
    macsim::setFaultOnCall(macsim::Fault::RegistryProperty, 1);
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    // CoreDisplay supplies a record but no location. The path of a service that did not match must
    // not be used, so the string stays empty.
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), "");
    EXPECT_STREQ(KaGetEdidProductName(KaGetScreenEdid(screen)), "CD NAME");
    // The journal holds arguments as text, so display 4 appears as "4". One entry means that
    // CoreDisplay was asked once.
    EXPECT_EQ(macsim::argsOf("CoreDisplay_DisplayCreateInfoDictionary"),
              std::vector<std::string>{"4"});
    EXPECT_EQ(
        macsim::argsOf("IOServiceMatching"),
        (std::vector<std::string>{"IODisplayConnect", "AppleCLCD2", "IOMobileFramebufferShim"}));
}

TEST_F(Enumeration, SiliconTimingsThatCannotBeReadLeaveNoPreferredSize)
{
    macsim::Service& clcd = ka_mac_test::addSiliconMonitor(4, "AppleCLCD2", kClcdPath, 4268, 53496,
                                                           5, "DELL P2421DC", "");
    (void)clcd;
    // A service of the second class is present as well, so a walk that wrongly went on would have
    // something to find. The class list at the end shows that it did not.
    macsim::addService("IOMobileFramebufferShim", kShimPath,
                       Value::dict({{"DisplayAttributes", Value::dict()}}));
    macsim::world().findDisplay(4)->coreDisplayInfo =
        ka_mac_test::coreDisplayInfo(0x10AC, 53496, 5, "CD NAME");
    // The matching walk reads the attributes; the record's read of the
    // timings fails. The attributes the walk read still make the record.
    macsim::setFaultOnCall(macsim::Fault::RegistryProperty, 2);
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), kClcdPath);
    KaEdid* edid = KaGetScreenEdid(screen);
    EXPECT_STREQ(KaGetEdidProductName(edid), "DELL P2421DC");
    // Losing the timings costs only the preferred size. The record stays valid and reports a zero
    // size, so callers must expect that value.
    EXPECT_TRUE(KaSizeEqual(KaGetEdidPreferredResolution(edid), KaSizeZero()));
    // Argument 1 is the property key. The two entries show that the fault on call 2 hit the
    // timings and not the attributes.
    EXPECT_EQ(macsim::argsOf("IORegistryEntryCreateCFProperty", 1),
              (std::vector<std::string>{"DisplayAttributes", "TimingElements"}));
    EXPECT_FALSE(macsim::called("CoreDisplay_DisplayCreateInfoDictionary"));
    EXPECT_EQ(macsim::argsOf("IOServiceMatching"),
              (std::vector<std::string>{"IODisplayConnect", "AppleCLCD2"}));
    if (!loggingAvailable())
        GTEST_SKIP() << "recording logging library not built";
    const std::vector<std::string> texts = logTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], "msg:EDID from display id(Apple Silicon): DELL P2421DC(00000005)");
}

// An IOKit service without usable EDID bytes lends its location, which the
// Apple Silicon service's registry path replaces whenever the path is given.
TEST_F(Enumeration, RegistryPathReplacesTheIOKitLocationWhenGiven)
{
    const struct {
        const char* name;
        bool pathFails;
        const char* location;
    } cases[] = {
        {"path given", false, kClcdPath},
        {"no path", true, "IOService:/display0/AppleDisplay"},
    };
    // Both cases share one test, so the simulated system and the recorded messages are cleared by
    // hand before each one.
    for (const auto& c : cases) {
        macsim::reset();
        standin().clear();
        // The empty byte vector leaves a service that CoreGraphics can lend but that yields no
        // record, so the search goes on to the Apple Silicon classes with the IOKit location
        // already in hand.
        macsim::addIntelMonitor(14, std::vector<uint8_t>(), 4268, 53496, 7);
        macsim::world().services.back().displayInfo->set("IODisplayLocation",
                                                         "IOService:/display0/AppleDisplay");
        Value attributes =
            Value::dict({{"ProductAttributes",
                          ka_mac_test::productAttributes(4268, 53496, 7, "DELL P2421DC", "")}});
        macsim::addService("AppleCLCD2", kClcdPath,
                           Value::dict({{"DisplayAttributes", attributes}}));
        // A failing path read must not reject the service: the record below is still expected, and
        // only the location differs between the cases.
        if (c.pathFails)
            macsim::setFault(macsim::Fault::RegistryPath);
        macsim::setJournalEnabled(true);

        ASSERT_EQ(KaFindScreens(), 1u) << c.name;
        KaScreen* screen = KaGetScreenAtIndex(0);
        EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), c.location) << c.name;
        EXPECT_STREQ(KaGetEdidProductName(KaGetScreenEdid(screen)), "DELL P2421DC") << c.name;
        // IODisplayConnect is missing from the list because CoreGraphics lent that service, which
        // makes a walk for it unnecessary.
        EXPECT_EQ(macsim::argsOf("IOServiceMatching"), (std::vector<std::string>{"AppleCLCD2"}))
            << c.name;
        // The path has to be copied while the service reference is still held, so the order of
        // these two calls matters.
        EXPECT_TRUE(macsim::calledInOrder({"IORegistryEntryCopyPath", "IOObjectRelease"}))
            << c.name;
        // The screens and their records are released before counting, so anything still live at
        // this point is a leak of this case.
        KaReleaseScreens();
        EXPECT_EQ(macsim::totalLive(), 0) << c.name;
    }
}

TEST_F(Enumeration, DisplayWithoutAnySourceHasNoRecordAndNoLocation)
{
    macsim::addDisplay(5, 0, 0, 1920, 1080);
    // With the CoreDisplay image gone as well, the last source in the chain cannot answer either.
    macsim::world().frameworks.coreDisplayImage = false;

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_EQ(KaGetScreenEdid(screen), nullptr);
    // The location is an empty string and not null even without a record, so callers can use it as
    // a C string directly.
    ASSERT_NE(KaGetMacScreenDisplayLocation(screen), nullptr);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), "");
    if (!loggingAvailable())
        GTEST_SKIP() << "recording logging library not built";
    // Without a record there is no EDID message, so four texts remain instead of five.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Screen update begin",
                                                    "CGGetOnlineDisplayList(0) 0x00000005",
                                                    "Screen (0, 0) 1920 x 1080",
                                                    "Screen update end, 1 screen(s) detected"}));
}

TEST_F(Enumeration, RegistryWalkFindsTheServiceWhenCoreGraphicsLendsNone)
{
    const std::vector<uint8_t> edid = macsim::makeEdid("SAM", 0x0D20, 99, "SyncMaster");
    macsim::addIntelMonitor(6, edid, 0x4C2D, 0x0D20, 99);
    // The value -1 makes CGDisplayIOServicePort return 0, so the service must be found by
    // comparing its numbers with those of the display.
    macsim::world().findDisplay(6)->ioService = -1;
    macsim::world().services.back().displayInfo->set("IODisplayLocation", "IOService:/display0");
    macsim::setJournalEnabled(true);

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_STREQ(KaGetEdidProductName(KaGetScreenEdid(screen)), "SyncMaster");
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), "IOService:/display0");
    // The walk asks for the preferred-language names only; the EDID and the
    // location are read with options 0.
    EXPECT_EQ(macsim::argsOf("IODisplayCreateInfoDictionary", 1),
              (std::vector<std::string>{"0x200", "0x0", "0x0"}));
    // The walked service is the caller's: the fixture's accounting proves its release.
}

TEST_F(Enumeration, MainAndMirrorFlagsComeFromCoreGraphics)
{
    // Displays 7 and 8 form a mirror pair with equal bounds, and only 7 is main. Being mirrored
    // must therefore not make a screen primary.
    macsim::addDisplay(7, 0, 0, 1920, 1080).main(true).mirrored(true);
    macsim::addDisplay(8, 0, 0, 1920, 1080).main(false).mirrored(true);
    macsim::addDisplay(9, 1920, 0, 1920, 1080).main(false).mirrored(false);

    ASSERT_EQ(KaFindScreens(), 3u);
    const bool primary[] = {true, false, false};
    const bool mirroring[] = {true, true, false};
    for (uint32_t i = 0; i < 3; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        // The list keeps the order in which the system reports displays: indexes 0, 1 and 2 hold
        // ids 7, 8 and 9.
        EXPECT_EQ(KaGetMacScreenDisplayId(screen), 7u + i);
        EXPECT_EQ(KaIsScreenPrimary(screen), primary[i]) << i;
        EXPECT_EQ(KaIsScreenMirroring(screen), mirroring[i]) << i;
    }
    // Mirrored screens share their bounds and both contain the origin.
    EXPECT_EQ(KaGetScreenCountForPoint(KaPointMake(0, 0)), 2u);
}

TEST_F(Enumeration, AtMost128DisplaysAreListed)
{
    // The ids start at 1, so index 127 holds id 128, and displays 129 and 130 are dropped without
    // failing the update.
    for (uint32_t id = 1; id <= 130; ++id)
        macsim::addDisplay(id, 1920.0 * id, 0, 1920, 1080);
    EXPECT_EQ(KaFindScreens(), 128u);
    EXPECT_EQ(KaGetMacScreenDisplayId(KaGetScreenAtIndex(127)), 128u);
}

TEST_F(Enumeration, SecondUpdateReplacesTheWholeList)
{
    macsim::addIntelMonitor(10, macsim::makeEdid("DEL", 1, 1), 4268, 1, 1);
    ASSERT_EQ(KaFindScreens(), 1u);

    // Only the displays are removed. The IOKit service stays in the simulated registry, which
    // shows that a service alone does not make a screen.
    macsim::world().displays.clear();
    EXPECT_EQ(KaFindScreens(), 0u);
    EXPECT_EQ(KaGetScreenAtIndex(0), nullptr);
    EXPECT_EQ(KaGetScreenCountForMonitor("00000001", "MACSIM"), 0u);
}

TEST_F(Enumeration, FailedDisplayListGivesAnEmptyList)
{
    // One display is present, so the count of 0 comes from the failed call and not from an empty
    // system.
    macsim::addDisplay(11);
    macsim::setFault(macsim::Fault::OnlineDisplayList);
    EXPECT_EQ(KaFindScreens(), 0u);
}

TEST_F(Enumeration, MonitorLookupFindsTheScreenOfASerial)
{
    // Both monitors are the same model with the same vendor and product numbers, so only the
    // serials can tell them apart.
    ka_mac_test::addSiliconMonitor(12, "AppleCLCD2", kClcdPath, 4268, 53496, 1, "DELL P2421DC",
                                   "9D5RR63");
    ka_mac_test::addSiliconMonitor(13, "AppleCLCD2", "IOService:/dispext1/AppleCLCD2", 4268, 53496,
                                   2, "DELL P2421DC", "5LWQR63");
    // The second display moves to x = 2560, so the point (2560, 0) lies exactly on its left edge,
    // which counts as inside.
    macsim::world().displays[1].bounds(2560, 0, 2560, 1440);

    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(KaGetScreenForMonitor("5LWQR63", "DELL P2421DC"), KaGetScreenAtIndex(1));
    // The name passed here has an extra "-X", yet the screen is found: a matching serial is enough
    // when the name differs.
    EXPECT_EQ(KaGetScreenCountForMonitor("9D5RR63", "DELL P2421DC-X"), 1u);
    EXPECT_EQ(KaGetScreenForPoint(KaPointMake(2560, 0)), KaGetScreenAtIndex(1));
}

} // namespace
