// Identical monitors: displays whose monitors report the same vendor, product
// and serial numbers each get a registry service of their own during one
// update, on both registry searches, and every service a search passes over
// is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

#include "KaScreenManagerMac.h"
#include "MacTestSupport.h"
#include "TwinMonitorWorlds.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;
using ka_test::TwinSource;

struct TwinCase {
    const char* name;
    size_t displays;
    size_t services;
    // The service whose monitor each screen shows, in screen order.
    std::vector<size_t> serviceOfScreen;
};

const TwinCase kTwinCases[] = {
    {"two displays, two services", 2, 2, {0, 1}},
    {"three displays, two services", 3, 2, {0, 1, 0}},
    {"two displays, one service", 2, 1, {0, 0}},
    {"one display, two services", 1, 2, {0}},
};

const TwinSource kSources[] = {TwinSource::DisplayConnect, TwinSource::AppleCLCD2,
                               TwinSource::IOMobileFramebufferShim};

std::string expectedLocation(TwinSource source, size_t service)
{
    const std::string path = ka_test::twinPath(source, service);
    return source == TwinSource::DisplayConnect ? path + "/AppleDisplay" : path;
}

class IdenticalMonitors : public MacWorldTest, public ::testing::WithParamInterface<TwinSource> {};

TEST_P(IdenticalMonitors, EachDisplayGetsItsOwnServiceWhileOneIsLeft)
{
    const TwinSource source = GetParam();
    for (const TwinCase& c : kTwinCases) {
        SCOPED_TRACE(std::string(ka_test::twinSourceName(source)) + ": " + c.name);
        macsim::reset();
        ka_test::addTwinMonitors(source, c.displays, c.services);
        macsim::setJournalEnabled(true);

        ASSERT_EQ(KaFindScreens(), c.displays);
        for (size_t i = 0; i < c.displays; ++i) {
            KaScreen* screen = KaGetScreenAtIndex(static_cast<uint32_t>(i));
            KaEdid* edid = KaGetScreenEdid(screen);
            ASSERT_NE(edid, nullptr) << "screen " << i;
            EXPECT_STREQ(KaGetEdidSerialNumber(edid),
                         ka_test::twinSerial(c.serviceOfScreen[i]).c_str())
                << "screen " << i;
            EXPECT_STREQ(KaGetEdidProductName(edid), ka_test::kTwinProductName);
            EXPECT_EQ(KaGetMacScreenDisplayLocation(screen),
                      expectedLocation(source, c.serviceOfScreen[i]))
                << "screen " << i;
        }

        // Each serial text finds the screens of its monitor, in list order.
        for (size_t service = 0; service < c.services; ++service) {
            const std::string serial = ka_test::twinSerial(service);
            std::vector<size_t> wanted;
            for (size_t i = 0; i < c.displays; ++i) {
                if (c.serviceOfScreen[i] == service)
                    wanted.push_back(i);
            }
            ASSERT_EQ(KaGetScreenCountForMonitor(serial.c_str(), ka_test::kTwinProductName),
                      wanted.size())
                << serial;
            for (size_t k = 0; k < wanted.size(); ++k) {
                EXPECT_EQ(KaGetScreenForMonitorAtIndex(serial.c_str(), ka_test::kTwinProductName,
                                                       static_cast<uint32_t>(k)),
                          KaGetScreenAtIndex(static_cast<uint32_t>(wanted[k])))
                    << serial << " #" << k;
            }
            if (!wanted.empty()) {
                EXPECT_EQ(KaGetScreenForMonitor(serial.c_str(), "Twin View 24-B"),
                          KaGetScreenAtIndex(static_cast<uint32_t>(wanted[0])));
            }
        }

        // Nothing is held after the update: the update read every service of
        // the class once, for the first display that needed it, also one no
        // display was given, and released each exactly once.
        const macsim::Counts counts = macsim::liveCounts();
        EXPECT_EQ(counts.ioObjects, 0);
        EXPECT_EQ(counts.overReleases, 0);
        std::vector<std::string> looked;
        std::vector<std::string> released;
        for (const macsim::Call& call : macsim::journal()) {
            if ((call.name == "IODisplayCreateInfoDictionary" ||
                 (call.name == "IORegistryEntryCreateCFProperty" && call.args.size() > 1 &&
                  call.args[1] == "DisplayAttributes")) &&
                !call.args.empty())
                looked.push_back(call.args[0]);
            if (call.name == "IOObjectRelease")
                released.push_back(call.args[0]);
        }
        // The display services' info is read once more for each display's
        // record and location, with other options.
        if (source != TwinSource::DisplayConnect)
            EXPECT_EQ(looked.size(), c.services);
        const std::set<std::string> services(looked.begin(), looked.end());
        EXPECT_EQ(services.size(), c.services);
        for (const std::string& handle : services) {
            EXPECT_EQ(std::count(released.begin(), released.end(), handle), 1)
                << "service " << handle;
        }
        KaReleaseScreens();
        MACSIM_EXPECT_NO_LEAKS();
    }
}

TEST_P(IdenticalMonitors, EachClassUpToTheMonitorsIsWalkedOnce)
{
    // The first display takes the first service; no class after the
    // monitor's is asked, and each class is walked once in the update.
    const TwinSource source = GetParam();
    ka_test::addTwinMonitors(source, 2, 2);
    macsim::setJournalEnabled(true);
    ASSERT_EQ(KaFindScreens(), 2u);
    // One walk per class up to the monitor's: the classes before it have no
    // service (one step), its walk reads both services (three steps).
    const size_t walks = source == TwinSource::IOMobileFramebufferShim ? 3u
                         : source == TwinSource::AppleCLCD2            ? 2u
                                                                       : 1u;
    EXPECT_EQ(macsim::callCount("IOServiceGetMatchingServices"), walks);
    EXPECT_EQ(macsim::callCount("IOIteratorNext"), walks - 1 + 3);
}

TEST_P(IdenticalMonitors, TraceMessagesNameEachMonitor)
{
    if (!loggingAvailable())
        GTEST_SKIP() << "the recording logging library is not built";
    const TwinSource source = GetParam();
    ka_test::addTwinMonitors(source, 2, 2);
    ASSERT_EQ(KaFindScreens(), 2u);
    const std::string from = source == TwinSource::DisplayConnect
                                 ? "msg:EDID from display id: "
                                 : "msg:EDID from display id(Apple Silicon): ";
    EXPECT_EQ(logTexts(), (std::vector<std::string>{
                              "Screen update begin",
                              "CGGetOnlineDisplayList(0) 0x00000100",
                              from + "Twin View 24(TWIN1001)",
                              "Screen (0, 0) 1920 x 1080",
                              "CGGetOnlineDisplayList(1) 0x00000101",
                              from + "Twin View 24(TWIN1002)",
                              "Screen (1920, 0) 1920 x 1080",
                              "Screen update end, 2 screen(s) detected",
                          }));
}

TEST_P(IdenticalMonitors, EveryUpdateStartsWithNoServiceTaken)
{
    const TwinSource source = GetParam();
    ka_test::addTwinMonitors(source, 2, 2);
    for (int update = 0; update < 2; ++update) {
        ASSERT_EQ(KaFindScreens(), 2u);
        EXPECT_STREQ(KaGetEdidSerialNumber(KaGetScreenEdid(KaGetScreenAtIndex(0))), "TWIN1001");
        EXPECT_STREQ(KaGetEdidSerialNumber(KaGetScreenEdid(KaGetScreenAtIndex(1))), "TWIN1002");
    }
}

TEST_P(IdenticalMonitors, TheMembersCalledAloneGiveTheFirstMatch)
{
    // Outside an update nothing is taken: both displays get the first service.
    const TwinSource source = GetParam();
    ka_test::addTwinMonitors(source, 2, 2);
    KaScreenManagerMac manager;
    for (uint32_t id : {0x100u, 0x101u}) {
        const KaScreenManagerMac::Service service =
            source == TwinSource::DisplayConnect
                ? manager.get_io_port_from_display_id(id, nullptr)
                : manager.get_io_port_from_display_id_apple_silicon(
                      id, ka_test::twinSourceName(source));
        ASSERT_NE(service, 0u);
        CFStringRef path = IORegistryEntryCopyPath(service, kIOServicePlane);
        ASSERT_NE(path, nullptr);
        char text[256] = {};
        CFStringGetCString(path, text, sizeof text, kCFStringEncodingUTF8);
        EXPECT_EQ(std::string(text), ka_test::twinPath(source, 0));
        CFRelease(path);
        IOObjectRelease(service);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, IdenticalMonitors, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<TwinSource>& info) {
                             return std::string(ka_test::twinSourceName(info.param));
                         });

TEST_F(MacWorldTest, TwinsOnBothSourcesKeepTheirOwnServices)
{
    // Two twins behind IODisplayConnect services and two behind AppleCLCD2
    // services, all with the same numbers: the IOKit walk gives out its two
    // services first; the Apple Silicon search is not reached for them.
    ka_test::addTwinMonitors(TwinSource::DisplayConnect, 2, 2);
    ka_test::addTwinMonitors(TwinSource::AppleCLCD2, 0, 2);
    macsim::setJournalEnabled(true);
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_STREQ(KaGetEdidSerialNumber(KaGetScreenEdid(KaGetScreenAtIndex(0))), "TWIN1001");
    EXPECT_STREQ(KaGetEdidSerialNumber(KaGetScreenEdid(KaGetScreenAtIndex(1))), "TWIN1002");
    EXPECT_GT(KaGetEdidByteSize(KaGetScreenEdid(KaGetScreenAtIndex(1))), 0u);
    EXPECT_EQ(macsim::argsOf("IOServiceGetMatchingServices"),
              (std::vector<std::string>{"IODisplayConnect"}));
}

} // namespace
