// Worlds built from real macOS registry dumps: the records the enumeration
// builds must show what the dumps show. Skipped when the dumps are absent.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MacTestSupport.h"
#include "TwinMonitorWorlds.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;
using macsim::Value;

// Gives an empty string when the file cannot be opened. An empty file looks the same, and callers
// skip the test in both cases.
std::string readDump(const std::string& relative)
{
    std::ifstream file(std::string(KA_SHARED_DIR) + "/macos-dumps/" + relative, std::ios::binary);
    if (!file)
        return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A null dictionary, a missing key and a value that is not a number all give 0, so callers can
// pass the result of a find without checking it. A number missing from a dump therefore reaches
// the simulated display as 0.
int64_t number(const Value* dictionary, const char* key)
{
    const Value* value = dictionary != nullptr ? dictionary->find(key) : nullptr;
    return value != nullptr && value->isNumber() ? value->intValue() : 0;
}

// Builds its worlds by hand from parsed services instead of through the importer, so the tests
// decide which displays CoreGraphics reports and with which numbers.
class RealDumps : public MacWorldTest {
protected:
    // Adds the framebuffer services of an Apple Silicon dump, and for each
    // external one a display that CoreGraphics reports with its numbers, side
    // by side from x = 0. Returns the number of displays added.
    static int loadSiliconDump(const std::string& relative)
    {
        const std::string text = readDump(relative);
        // -1 stands for an absent dump and makes the test skip; 0 would mean a dump without an
        // external monitor, which the tests' display count then rejects.
        if (text.empty())
            return -1;
        std::vector<macsim::Service> services;
        std::string error;
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // count.
        EXPECT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
        int displays = 0;
        for (macsim::Service& service : services) {
            // "ioreg -r -c" prints each service as a root, so the dump holds
            // no registry path; give each one a path under its node name.
            const Value* nameMatched = service.properties.find("IONameMatched");
            if (nameMatched != nullptr && nameMatched->isString()) {
                // Keeps the part before the first comma, or the whole name if there is none. A
                // node dispext0 with class AppleCLCD2 becomes
                // IOService:/AppleARMPE/arm-io/dispext0/AppleCLCD2, the location the tests expect
                // back.
                const std::string node =
                    nameMatched->text().substr(0, nameMatched->text().find(','));
                service.path = "IOService:/AppleARMPE/arm-io/" + node + "/" + service.className;
            }
            // push_back copies the service, so its path must be set before this. The built-in
            // panel's service is added as well, although it gets no display, and the search has to
            // cope with it.
            macsim::world().services.push_back(service);
            const Value* attributes = service.properties.find("DisplayAttributes");
            const Value* product =
                attributes != nullptr ? attributes->find("ProductAttributes") : nullptr;
            // The serial text serves as the sign of an external monitor: a service without product
            // attributes, or without that text, gets no display.
            if (product == nullptr || product->find("AlphanumericSerialNumber") == nullptr)
                continue; // the built-in panel
            // displays counts external monitors alone, so IDs and positions have no gaps: the
            // first is 0x100 at x = 0, the second 0x101 at x = 2560. The numbers come from the
            // service's own attributes, which is what lets the library match the two.
            macsim::addDisplay(0x100 + displays, 2560.0 * displays, 0, 2560, 1440)
                .numbers(static_cast<uint32_t>(number(product, "LegacyManufacturerID")),
                         static_cast<uint32_t>(number(product, "ProductID")),
                         static_cast<uint32_t>(number(product, "SerialNumber")));
            ++displays;
        }
        return displays;
    }

    // Checks what the Dell monitors of both dumps share. The serial text is passed in; week and
    // numeric serial are left to the caller.
    static void expectDellP2421DC(KaEdid* edid, const char* serial)
    {
        ASSERT_NE(edid, nullptr);
        EXPECT_STREQ(KaGetEdidProductName(edid), "DELL P2421DC");
        EXPECT_STREQ(KaGetEdidSerialNumber(edid), serial);
        EXPECT_STREQ(KaGetEdidManufacturer(edid), "DEL");
        EXPECT_EQ(KaGetEdidManufacturerId(edid), 0xAC10); // 4268 = 0x10AC, bytes swapped
        EXPECT_EQ(KaGetEdidProductId(edid), 53496);
        const KaManufactureYear year = KaGetEdidManufactureYear(edid);
        EXPECT_EQ(year.type, 1);
        EXPECT_EQ(year.year, 2021);
        const KaScreenSize size = KaGetEdidScreenSize(edid);
        EXPECT_DOUBLE_EQ(size.width, 530.0);
        EXPECT_DOUBLE_EQ(size.height, 300.0);
        EXPECT_TRUE(KaSizeEqual(KaGetEdidPreferredResolution(edid), KaSizeMake(2560, 1440)));
        const KaChromaticity chromaticity = KaGetEdidChromaticity(edid);
        // Ranges are enough to catch coordinates that are unscaled or mixed up: an sRGB red has x
        // = 0.64 and D65 white x = 0.3127, both well inside.
        EXPECT_GT(chromaticity.red.x, 0.5);
        EXPECT_LT(chromaticity.red.x, 0.8);
        EXPECT_GT(chromaticity.white.x, 0.25);
        EXPECT_LT(chromaticity.white.x, 0.35);
        // The record was built from the display attributes, so there are no raw EDID bytes behind
        // it, unlike the 128 bytes in the Intel test.
        EXPECT_EQ(KaGetEdidByteSize(edid), 0u);
    }
};

TEST_F(RealDumps, M1WithOneDellP2421DC)
{
    const int displays = loadSiliconDump("applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt");
    if (displays < 0)
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_EQ(displays, 1);
    // One screen, although the dump also describes the built-in panel, because the loader adds no
    // display for that.
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    KaEdid* edid = KaGetScreenEdid(screen);
    expectDellP2421DC(edid, "4S0QR63");
    EXPECT_EQ(KaGetEdidManufactureYear(edid).week, 36);
    EXPECT_EQ(KaGetEdidSerialId(edid), 825642060u);
    // The path is the one the loader made up from the node name, so this shows which service the
    // record was read from.
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen),
                 "IOService:/AppleARMPE/arm-io/dispext0/AppleCLCD2");
    EXPECT_EQ(KaGetScreenForMonitor("4S0QR63", "DELL P2421DC"), screen);
}

TEST_F(RealDumps, M1ProWithTwoDellP2421DCTellsThemApart)
{
    const int displays =
        loadSiliconDump("applesilicon-ioreg/glpi-agent-resources-AppleCLCD2-2.txt");
    if (displays < 0)
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_EQ(displays, 2);
    ASSERT_EQ(KaFindScreens(), 2u);
    // Screens follow the order in which the loader met the services, so the first serial text
    // belongs to dispext0 and the second to dispext1.
    expectDellP2421DC(KaGetScreenEdid(KaGetScreenAtIndex(0)), "9D5RR63");
    expectDellP2421DC(KaGetScreenEdid(KaGetScreenAtIndex(1)), "5LWQR63");
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(KaGetScreenAtIndex(0)),
                 "IOService:/AppleARMPE/arm-io/dispext0/AppleCLCD2");
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(KaGetScreenAtIndex(1)),
                 "IOService:/AppleARMPE/arm-io/dispext1/AppleCLCD2");
    EXPECT_EQ(KaGetScreenForMonitor("5LWQR63", "DELL P2421DC"), KaGetScreenAtIndex(1));
    // Both monitors have the same product name; a count of 1 shows that the serial text must match
    // as well.
    EXPECT_EQ(KaGetScreenCountForMonitor("9D5RR63", "DELL P2421DC"), 1u);
}

TEST_F(RealDumps, IntelDell1708FPFromTheDisplayInfoEdid)
{
    const std::string text = readDump("intel-iodisplay/glpi-agent-resources-AppleDisplay.txt");
    if (text.empty())
        GTEST_SKIP() << "macOS dumps not present";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    // front() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(services.empty());
    // The display node's properties are what IODisplayCreateInfoDictionary
    // reports for its IODisplayConnect service.
    Value info = services.front().properties;
    ASSERT_NE(info.find("IODisplayEDID"), nullptr);
    // The location is set by hand and is deliberately longer than the service path below: the
    // final check can pass only if the library reports the dictionary's IODisplayLocation and not
    // the registry path.
    info.set("IODisplayLocation", "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/"
                                  "AppleIntelFramebuffer@2/display0/AppleDisplay");
    macsim::addService("IODisplayConnect", "IOService:/AppleIntelFramebuffer@2/display0")
        .info(info);
    // The display takes its three numbers from the same dictionary as the service, so that the
    // search finds a match.
    macsim::addDisplay(0x042801c0, 0, 0, 1280, 1024)
        .numbers(static_cast<uint32_t>(number(&info, "DisplayVendorID")),
                 static_cast<uint32_t>(number(&info, "DisplayProductID")),
                 static_cast<uint32_t>(number(&info, "DisplaySerialNumber")));

    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    KaEdid* edid = KaGetScreenEdid(screen);
    ASSERT_NE(edid, nullptr);
    EXPECT_STREQ(KaGetEdidProductName(edid), "DELL 1708FP");
    EXPECT_STREQ(KaGetEdidManufacturer(edid), "DEL");
    EXPECT_STREQ(KaGetEdidSerialNumber(edid), "C891H87R2GUS");
    EXPECT_EQ(KaGetEdidProductId(edid), 16419);
    // The whole EDID block from the dictionary is kept with the record.
    EXPECT_EQ(KaGetEdidByteSize(edid), 128u);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen),
                 "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/"
                 "AppleIntelFramebuffer@2/display0/"
                 "AppleDisplay");
}

TEST_F(RealDumps, TwoSamsungS24F350WithOneNumericSerialGetTheirOwnRecords)
{
    // Both monitors report SerialNumber 1515867474; only their serial texts,
    // dates and ports differ, none of which CoreGraphics reports.
    std::string error;
    const size_t services = ka_test::addSamsungS24F350Pair(KA_SHARED_DIR, &error);
    // Zero services without an error text means absent dumps. Zero with a text is a real failure,
    // which falls through to the ASSERT and is printed there.
    if (services == 0 && error.empty())
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_EQ(services, 2u) << error;
    ASSERT_EQ(KaFindScreens(), 2u);
    // In screen order, which must equal service order: the numbers of both displays match both
    // services, so the first screen takes dispext0 and leaves dispext1 to the second.
    struct {
        const char* serial;
        int year;
        int week;
        const char* location;
    } wanted[] = {
        {"H4ZM501352", 2019, 19, "IOService:/AppleARMPE/arm-io/dispext0/AppleCLCD2"},
        {"H4ZH900191", 2016, 38, "IOService:/AppleARMPE/arm-io/dispext1/AppleCLCD2"},
    };
    for (uint32_t i = 0; i < 2; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        KaEdid* edid = KaGetScreenEdid(screen);
        ASSERT_NE(edid, nullptr);
        EXPECT_STREQ(KaGetEdidSerialNumber(edid), wanted[i].serial);
        EXPECT_STREQ(KaGetEdidProductName(edid), "S24F350");
        EXPECT_STREQ(KaGetEdidManufacturer(edid), "SAM");
        EXPECT_EQ(KaGetEdidSerialId(edid), 1515867474u);
        EXPECT_EQ(KaGetEdidProductId(edid), 3360);
        EXPECT_EQ(KaGetEdidManufactureYear(edid).year, wanted[i].year);
        EXPECT_EQ(KaGetEdidManufactureYear(edid).week, wanted[i].week);
        EXPECT_DOUBLE_EQ(KaGetEdidScreenSize(edid).width, 520.0);
        EXPECT_STREQ(KaGetMacScreenDisplayLocation(screen), wanted[i].location);
        EXPECT_EQ(KaGetScreenForMonitor(wanted[i].serial, "S24F350"), screen);
        // A count of 1 proves that the second screen did not get a copy of the first one's record.
        EXPECT_EQ(KaGetScreenCountForMonitor(wanted[i].serial, "S24F350"), 1u);
    }
    // The second line of the dump is cut inside its colour points: the red
    // point survives, the others are zero.
    const KaChromaticity cut = KaGetEdidChromaticity(KaGetScreenEdid(KaGetScreenAtIndex(1)));
    // 42624 / 65536 is 666 / 1024 = 0.650390625, which a double holds exactly.
    EXPECT_DOUBLE_EQ(cut.red.x, 42624.0 / 65536.0);
    EXPECT_EQ(cut.green.x, 0.0);
}

// The IODisplayEDID values of an `ioreg -lw0 | grep IODisplayEDID` dump, in
// order. A value cut short is kept to its whole 128-byte blocks.
std::vector<std::vector<uint8_t>> edidLines(const std::string& text)
{
    std::vector<std::vector<uint8_t>> edids;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The position is taken first but used only after the check below, which drops lines
        // without the key or without an opening bracket.
        const size_t open = line.find('<');
        if (line.find("\"IODisplayEDID\"") == std::string::npos || open == std::string::npos)
            continue;
        std::string hex = line.substr(open + 1);
        // When the line was cut before its closing bracket, find gives npos and substr keeps
        // everything to the end.
        hex = hex.substr(0, hex.find('>'));
        // Two hex digits make a byte, so 256 digits are one 128-byte block. 700 digits are cut to
        // 512, which is two blocks; fewer than 256 leave nothing, and the caller's size check
        // reports that.
        hex.resize(hex.size() / 256 * 256);
        Value data;
        std::string error;
        // The brackets are put back because the parser expects a value in ioreg's notation, where
        // they mark data.
        EXPECT_TRUE(macsim::parseIoregValue("<" + hex + ">", &data, &error)) << error;
        edids.push_back(data.bytes());
    }
    return edids;
}

TEST_F(RealDumps, TwoBenQBL3200WithOneNumericSerialGetTheirOwnRecords)
{
    // An Intel Mac with two BenQ BL3200 whose EDIDs give the same numbers
    // (serial 21573) and differ in their serial texts and dates. Each EDID
    // sits on an IODisplayConnect service whose numbers are the EDID's, as
    // IOKit reports them, and CoreGraphics lends no service (the dump holds
    // only the EDID lines; the paths are invented).
    const std::string text = readDump("intel-iodisplay/lunar-19-ioreg-iodisplayedid-lines.txt");
    if (text.empty())
        GTEST_SKIP() << "macOS dumps not present";
    const std::vector<std::vector<uint8_t>> edids = edidLines(text);
    // The loop below picks the monitors by position, so a dump with more or fewer EDIDs must stop
    // the test.
    ASSERT_EQ(edids.size(), 3u); // the built-in panel, then the two BenQ
    for (size_t i = 1; i < 3; ++i) {
        const std::vector<uint8_t>& edid = edids[i];
        ASSERT_GE(edid.size(), 128u);
        // The EDID stores the maker high byte first, unlike the two numbers after it. BNQ packs
        // its letters, 2, 14 and 17, into five bits each: 2048 + 448 + 17 = 2513, or 0x09D1,
        // stored as 09 D1.
        const uint32_t vendor = static_cast<uint32_t>(edid[8] << 8 | edid[9]);
        const uint32_t product = static_cast<uint32_t>(edid[10] | edid[11] << 8);
        // Low byte first: 45 54 00 00 gives 0x5445 = 21573. The last byte is cast before its shift
        // because it would otherwise be promoted to a signed int, where a value of 0x80 or more
        // reaches the sign bit.
        const uint32_t serial = static_cast<uint32_t>(edid[12] | edid[13] << 8 | edid[14] << 16 |
                                                      static_cast<uint32_t>(edid[15]) << 24);
        // The index makes the two paths differ, @1 and @2; nothing else in them could tell the
        // services apart.
        const std::string path = "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/"
                                 "AppleIntelFramebuffer@" +
                                 std::to_string(i) + "/display0";
        macsim::addService("IODisplayConnect", path)
            .info(Value::dict({{"IODisplayLocation", path + "/AppleDisplay"},
                               {"IODisplayEDID", Value::data(edid)},
                               {"DisplayVendorID", vendor},
                               {"DisplayProductID", product},
                               {"DisplaySerialNumber", serial}}));
        // IDs are 0x301 and 0x302, at x = 3200 and 6400. A spacing wider than the 2560 of each
        // display keeps them from overlapping.
        macsim::addDisplay(static_cast<uint32_t>(0x300 + i), 3200.0 * static_cast<double>(i), 0,
                           2560, 1440)
            .numbers(vendor, product, serial);
    }
    ASSERT_EQ(KaFindScreens(), 2u);
    // In the order of the dump's lines. The numbers are equal, so these texts and years show which
    // EDID each screen received.
    struct {
        const char* serial;
        int year;
    } wanted[] = {{"FCE05843SL0", 2014}, {"W3G02059SL0", 2016}};
    for (uint32_t i = 0; i < 2; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        KaEdid* edid = KaGetScreenEdid(screen);
        ASSERT_NE(edid, nullptr);
        EXPECT_STREQ(KaGetEdidProductName(edid), "BenQ BL3200");
        EXPECT_EQ(KaGetEdidSerialId(edid), 21573u);
        EXPECT_STREQ(KaGetEdidSerialNumber(edid), wanted[i].serial);
        EXPECT_EQ(KaGetEdidManufactureYear(edid).year, wanted[i].year);
        EXPECT_EQ(KaGetScreenForMonitor(wanted[i].serial, "BenQ BL3200"), screen);
        // Screen 0 belongs to framebuffer @1, since the loop that added the services began at 1.
        // Finding the number in the location ties each record to its own service.
        EXPECT_NE(std::string(KaGetMacScreenDisplayLocation(screen))
                      .find("AppleIntelFramebuffer@" + std::to_string(i + 1)),
                  std::string::npos);
    }
}

} // namespace
