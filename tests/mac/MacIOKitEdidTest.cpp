// The IOKit display-service source: which service belongs to a display, who
// releases it, and which EDID bytes become a record.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/graphics/IOGraphicsLib.h>

#include "EdidBuilder.h"
#include "KaEdid.h"
#include "KaScreenManagerMac.h"
#include "MacTestSupport.h"

namespace {

using ka_mac_test::MacWorldTest;
using macsim::Value;

// Calls the methods of KaScreenManagerMac directly, without a full screen update, to check the
// IOKit source step by step. A display id is first turned into a service, lent by CoreGraphics or
// found by a registry walk that compares vendor, product and serial numbers; the EDID and the
// location are then read from that service. The release flag carries ownership between these
// steps: a walked service must be released by the caller, a lent one must not.
class IOKitEdid : public MacWorldTest {
protected:
    // An IODisplayConnect service with the numbers in its info dictionary.
    static macsim::Service& addConnect(const std::string& path, Value info)
    {
        macsim::Service& service = macsim::addService("IODisplayConnect", path);
        service.info(std::move(info));
        return service;
    }
    // The three keys are the ones match_display_id is given, so a service matches a display set up
    // with the same three numbers.
    static Value numbers(long long vendor, long long product, long long serial)
    {
        return Value::dict({{"DisplayVendorID", Value::integer(vendor)},
                            {"DisplayProductID", Value::integer(product)},
                            {"DisplaySerialNumber", Value::integer(serial)}});
    }

    KaScreenManagerMac manager;
};

TEST_F(IOKitEdid, CoreGraphicsServiceIsUsedAndNotToBeReleased)
{
    addConnect("IOService:/a/display0", numbers(1, 2, 3));
    // The 0 passed to service() does not mean a null port: the display gets a real service, as the
    // nonzero result shows. A null port is written as -1.
    macsim::addDisplay(1).numbers(1, 2, 3).service(0);
    macsim::setJournalEnabled(true);

    // The flag starts as true, so reading false afterwards proves that the method wrote it.
    bool needsRelease = true;
    const KaScreenManagerMac::Service service =
        manager.get_io_port_from_display_id(1, &needsRelease);
    EXPECT_NE(service, 0u);
    EXPECT_FALSE(needsRelease);
    EXPECT_FALSE(macsim::called("IOServiceMatching"));
    EXPECT_FALSE(macsim::called("IOObjectRelease"));
    // CoreGraphics is opened with lazy binding (mode 1) and closed again.
    EXPECT_EQ(macsim::argsOf("macsim_framework_open"),
              (std::vector<std::string>{
                  "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics"}));
    EXPECT_EQ(macsim::argsOf("macsim_framework_open", 1), (std::vector<std::string>{"1"}));
    // The symbol must be looked up while the framework is still open, hence the check on the
    // order.
    EXPECT_TRUE(macsim::calledInOrder({"macsim_framework_symbol", "macsim_framework_close"}));
}

// Describes one way in which CoreGraphics fails to lend a service: the framework does not open,
// the symbol is missing, or the function returns 0. The three must lead to the same registry walk.
struct WalkCase {
    const char* name;
    bool image;
    bool symbol;
    long servicePort; // the display's CGDisplayIOServicePort, -1 = 0
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class IOKitWalk : public IOKitEdid, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(IOKitWalk, RegistryIsWalkedWhenCoreGraphicsLendsNoService)
{
    const WalkCase& c = GetParam();
    // The first service has other numbers and the next two both match, so the walk has to pass
    // over one entry and stop at the second.
    addConnect("IOService:/a/display0", numbers(9, 9, 9));
    addConnect("IOService:/b/display0", numbers(1, 2, 3));
    addConnect("IOService:/c/display0", numbers(1, 2, 3));
    macsim::addDisplay(1).numbers(1, 2, 3).service(c.servicePort);
    macsim::world().frameworks.coreGraphicsImage = c.image;
    macsim::world().frameworks.cgDisplayIOServicePort = c.symbol;
    macsim::setJournalEnabled(true);

    bool needsRelease = true;
    const KaScreenManagerMac::Service service =
        manager.get_io_port_from_display_id(1, &needsRelease);
    ASSERT_NE(service, 0u) << c.name;
    EXPECT_TRUE(needsRelease);
    EXPECT_EQ(macsim::argsOf("IOServiceMatching"), std::vector<std::string>{"IODisplayConnect"});
    // The first match wins: the third service is never taken.
    EXPECT_EQ(macsim::callCount("IOIteratorNext"), 2u);
    // The matched service has no IODisplayLocation entry, and a missing entry reads as an empty
    // string.
    EXPECT_EQ(manager.get_location(service), "");
    // The walk handed over its reference, as the flag says, so the test has to give it back.
    IOObjectRelease(service);
}

INSTANTIATE_TEST_SUITE_P(Mac, IOKitWalk,
                         ::testing::Values(WalkCase{"no framework", false, true, 0},
                                           WalkCase{"no symbol", true, false, 0},
                                           WalkCase{"service 0", true, true, -1}));

TEST_F(IOKitEdid, NoMatchingServiceGivesZeroAndReleasesEverything)
{
    // Vendor and product agree and only the serial differs, 4 against 3, which is enough to reject
    // the service.
    addConnect("IOService:/a/display0", numbers(1, 2, 4));
    macsim::addService("IODisplayConnect", "IOService:/b/display0"); // no info dictionary
    macsim::addDisplay(1).numbers(1, 2, 3);
    bool needsRelease = true;
    EXPECT_EQ(manager.get_io_port_from_display_id(1, &needsRelease), 0u);
    // The flag is true although no service was found, so a caller must look at the returned
    // service too and not at the flag alone.
    EXPECT_TRUE(needsRelease);
    // Accepted without a flag.
    EXPECT_EQ(manager.get_io_port_from_display_id(1, nullptr), 0u);
}

TEST_F(IOKitEdid, FailedMatchingGivesZero)
{
    addConnect("IOService:/a/display0", numbers(1, 2, 3));
    macsim::addDisplay(1).numbers(1, 2, 3);
    // A matching service exists, so the result of 0 comes from the failed query.
    macsim::setFault(macsim::Fault::MatchingServices);
    EXPECT_EQ(manager.get_io_port_from_display_id(1, nullptr), 0u);
}

TEST_F(IOKitEdid, MissingNumbersMatchOnlyZero)
{
    // The displays differ only in serial. The text "7" in the dictionary counts as absent and
    // reads as 0, so it matches display 1 and not display 2.
    macsim::addDisplay(1).numbers(1, 2, 0);
    macsim::addDisplay(2).numbers(1, 2, 7);
    Value info = Value::dict({{"DisplayVendorID", 1},
                              {"DisplayProductID", 2},
                              {"DisplaySerialNumber", "7"}}); // not a number: absent
    CFStringRef vendor = CFSTR("DisplayVendorID");
    CFStringRef product = CFSTR("DisplayProductID");
    CFStringRef serial = CFSTR("DisplaySerialNumber");
    macsim::Service& service = addConnect("IOService:/a/display0", info);
    (void)service;

    io_iterator_t iterator = 0;
    // IOServiceGetMatchingServices consumes the matching dictionary, so only the iterator, the
    // entry and the info dictionary are left to release.
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault,
                                           IOServiceMatching("IODisplayConnect"), &iterator),
              0);
    const io_service_t entry = IOIteratorNext(iterator);
    CFDictionaryRef dictionary = IODisplayCreateInfoDictionary(entry, 0);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_TRUE(manager.match_display_id(1, dictionary, vendor, product, serial));
    EXPECT_FALSE(manager.match_display_id(2, dictionary, vendor, product, serial));
    EXPECT_FALSE(manager.match_display_id(1, nullptr, vendor, product, serial));
    CFRelease(dictionary);
    IOObjectRelease(entry);
    IOObjectRelease(iterator);

    // A null dictionary reads as 0 for each number. That matches this display, while display 1
    // above fails on its vendor number 1.
    macsim::addDisplay(3); // numbers 0, 0, 0
    EXPECT_TRUE(manager.match_display_id(3, nullptr, vendor, product, serial));
}

TEST_F(IOKitEdid, LaterNumbersAreNotAskedAfterAMismatch)
{
    // The null dictionary gives vendor 0 against 5, so the comparison ends at the first number.
    macsim::addDisplay(1).numbers(5, 2, 3);
    macsim::setJournalEnabled(true);
    EXPECT_FALSE(manager.match_display_id(1, nullptr, CFSTR("DisplayVendorID"),
                                          CFSTR("DisplayProductID"), CFSTR("DisplaySerialNumber")));
    EXPECT_EQ(macsim::callCount("CGDisplayVendorNumber"), 1u);
    EXPECT_FALSE(macsim::called("CGDisplayModelNumber"));
    EXPECT_FALSE(macsim::called("CGDisplaySerialNumber"));
}

TEST_F(IOKitEdid, IdenticalMonitorsWithSerialZeroBothTakeTheFirstService)
{
    // Equal numbers make the two services indistinguishable, so the different locations are what
    // reveals which one was taken.
    addConnect("IOService:/first/display0", numbers(1, 2, 0))
        .displayInfo->set("IODisplayLocation", "first");
    addConnect("IOService:/second/display0", numbers(1, 2, 0))
        .displayInfo->set("IODisplayLocation", "second");
    macsim::addDisplay(1).numbers(1, 2, 0);
    macsim::addDisplay(2).numbers(1, 2, 0);
    // Each lookup starts a new walk and does not remember services given to other displays, so
    // display 2 also ends at "first".
    for (uint32_t id : {1u, 2u}) {
        const KaScreenManagerMac::Service service =
            manager.get_io_port_from_display_id(id, nullptr);
        EXPECT_EQ(manager.get_location(service), "first");
        IOObjectRelease(service);
    }
}

TEST_F(IOKitEdid, EdidBytesDecodeOrGiveNull)
{
    const std::vector<uint8_t> valid = ka_test::EdidBuilder()
                                           .manufacturer("DEL")
                                           .productCode(0x4023)
                                           .productName("DELL 1708FP")
                                           .build();
    // One byte less than a full 128-byte block, the longest input that is still too short to
    // decode.
    const std::vector<uint8_t> shortBytes(valid.begin(), valid.begin() + 127);
    std::vector<uint8_t> badHeader = valid;
    // An EDID header begins with 0x00, so changing this byte alone is enough for the data to be
    // refused.
    badHeader[0] = 0x01;

    struct {
        const char* name;
        Value info;
        bool decodes;
    } cases[] = {
        {"valid", Value::dict({{"IODisplayEDID", Value::data(valid)}}), true},
        {"127 bytes", Value::dict({{"IODisplayEDID", Value::data(shortBytes)}}), false},
        {"bad header", Value::dict({{"IODisplayEDID", Value::data(badHeader)}}), false},
        {"empty data", Value::dict({{"IODisplayEDID", Value::data({})}}), false},
        {"not data", Value::dict({{"IODisplayEDID", "00ffffffffffff00"}}), false},
        {"absent", Value::dict(), false},
    };
    for (auto& c : cases) {
        // The world is rebuilt for each case, so the iterator finds only the service of the
        // current one.
        macsim::reset();
        macsim::Service& service = addConnect("IOService:/a/display0", c.info);
        (void)service;
        io_iterator_t iterator = 0;
        IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IODisplayConnect"),
                                     &iterator);
        const io_service_t entry = IOIteratorNext(iterator);
        KaEdid* edid = manager.get_edid(entry);
        EXPECT_EQ(edid != nullptr, c.decodes) << c.name;
        if (edid != nullptr) {
            EXPECT_EQ(edid->product(), "DELL 1708FP");
            EXPECT_EQ(edid->data(), valid);
        }
        // The record returned by get_edid belongs to the caller. In the failing cases it is null,
        // and deleting null does nothing.
        delete edid;
        IOObjectRelease(entry);
        IOObjectRelease(iterator);
        // The check runs inside the loop, after the releases, so a leak shows up in the case that
        // caused it and before the next reset.
        MACSIM_EXPECT_NO_LEAKS();
    }
}

TEST_F(IOKitEdid, ServiceZeroAsksNothing)
{
    macsim::setJournalEnabled(true);
    EXPECT_EQ(manager.get_edid(0), nullptr);
    EXPECT_EQ(manager.get_location(0), "");
    // Service 0 stands for "none found", so both methods must return before making any system
    // call.
    EXPECT_TRUE(macsim::journal().empty());
}

TEST_F(IOKitEdid, ServiceWithoutInfoDictionaryGivesNothing)
{
    addConnect("IOService:/a/display0", numbers(1, 2, 3));
    macsim::addDisplay(1).numbers(1, 2, 3).service(0);
    bool needsRelease = true;
    const KaScreenManagerMac::Service service =
        manager.get_io_port_from_display_id(1, &needsRelease);
    // The fault is set after the service was obtained, so it hits the two reads below. The service
    // itself was lent by CoreGraphics, so the test does not release it.
    macsim::setFault(macsim::Fault::DisplayInfoDictionary);
    EXPECT_EQ(manager.get_edid(service), nullptr);
    EXPECT_EQ(manager.get_location(service), "");
}

} // namespace
