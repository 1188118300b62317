// Telling dumps apart by content, and the world built from real Macs' dumps:
// the services kept, pairing with system_profiler, what is inferred, the errors.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include "DumpTexts.h"
#include "ProfilerFixtures.h"

#include <string>
#include <vector>

namespace {

using dump_texts::kXmlTree;
using dump_texts::plist;
using macsim::DumpKind;
using macsim::Value;

// ---- telling formats apart ----

TEST(DumpKinds, ToldApartByContent)
{
    // The kind has to come from the text alone, since detectDumpKind is given no file name. The
    // same plist() wrapper therefore appears with three different kinds, depending on what is
    // inside it, and an ioreg dict is recognised without the wrapper too.
    const struct {
        std::string text;
        DumpKind kind;
    } cases[] = {
        {plist("<dict><key>Displays</key><array/></dict>"), DumpKind::WorldFile},
        {plist("<dict/>"), DumpKind::WorldFile},
        {plist("<dict><key>Displays</key>"),
         DumpKind::WorldFile}, // broken: the world reader says why
        {plist(kXmlTree), DumpKind::IoregXml},
        {"\n<dict><key>ProductAttributes</key><dict/></dict>", DumpKind::IoregXml},
        {plist("<array><dict><key>_dataType</key><string>SPDisplaysDataType</string></dict>"
               "</array>"),
         DumpKind::ProfilerXml},
        {ka_fixtures::kProfilerJson, DumpKind::ProfilerJson},
        {ka_fixtures::kProfilerText, DumpKind::ProfilerText},
        {"+-o AppleCLCD2  <class AppleCLCD2>\n", DumpKind::IoregText},
        {"    | |   \"IODisplayEDID\" = <00ff>\n", DumpKind::IoregText},
        {"", DumpKind::Unknown},
        {"hello world\n", DumpKind::Unknown},
        {"{\"some\": \"json\"}", DumpKind::IoregText}, // and the ioreg reader refuses it
    };
    // Only the first 60 characters go into the failure message, because the fixtures and the tree
    // are long; that is enough to tell the rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(macsim::detectDumpKind(c.text), c.kind) << c.text.substr(0, 60);
}

// ---- the world built from dumps ----

TEST(WorldFromDumps, AWholeRegistryKeepsItsDisplayServicesOnly)
{
    // Seven nodes, with a USB branch beside the display branch under AppleARMPE. The
    // DisplayAttributes value is a single line of the dump, split here over three literals, so no
    // line end may slip in between them.
    const std::string text =
        "+-o Root  <class IORegistryEntry, id 0x100000100>\n"
        "  +-o J293AP  <class IOPlatformExpertDevice, id 0x10000010f>\n"
        "    +-o AppleARMPE  <class AppleARMPE>\n"
        "      +-o usb-drd0@2280000  <class AppleARMIODevice>\n"
        "      | +-o AppleT8103USBXHCI  <class AppleT8103USBXHCI>\n"
        "      +-o dispext0@28200000  <class AppleARMIODevice>\n"
        "        +-o AppleCLCD2  <class AppleCLCD2, id 0x3, registered>\n"
        "            {\n"
        "              \"DisplayAttributes\" = {\"ProductAttributes\"={\"ProductName\"=\"X\","
        "\"LegacyManufacturerID\"=4268,\"ProductID\"=2,\"SerialNumber\"=3},"
        "\"NativeFormatHorizontalPixels\"=1920,\"NativeFormatVerticalPixels\"=1200}\n"
        "            }\n";
    macsim::ImportReport report;
    std::string error;
    ASSERT_TRUE(macsim::worldFromDumps({{"tree.txt", text}}, &report, &error)) << error;
    // Of the seven nodes only AppleCLCD2 is kept. Its parents survive as parts of its path, and
    // the USB branch leaves nothing.
    ASSERT_EQ(report.world.services.size(), 1u);
    // Root and the platform device J293AP have no part in the path, while dispext0 keeps its
    // @28200000 location.
    EXPECT_EQ(report.world.services[0].path, "IOService:/AppleARMPE/dispext0@28200000/AppleCLCD2");
    ASSERT_EQ(report.world.displays.size(), 1u);
    // This refers into report, which the second import below fills again, so the checks on d have
    // to come before that call.
    const macsim::Display& d = report.world.displays[0];
    // The vendor is taken from LegacyManufacturerID and the model, below, from ProductID.
    EXPECT_EQ(d.vendor, 4268u);
    EXPECT_EQ(d.model, 2u);
    EXPECT_EQ(d.serial, 3u);
    // Nothing but NativeFormatHorizontalPixels gives a size in this text, so the width has to come
    // from there.
    EXPECT_EQ(d.width, 1920);
    // The dump does not say which display is main; with a single display, that one is.
    EXPECT_TRUE(d.isMain);
    // The same tree as ioreg -a XML gives the same service.
    ASSERT_TRUE(macsim::worldFromDumps({{"tree.xml", plist(kXmlTree)}}, &report, &error)) << error;
    // The report is the same object as before. A count of 1 shows that an import replaces the
    // earlier services instead of adding to them.
    ASSERT_EQ(report.world.services.size(), 1u);
    EXPECT_EQ(report.world.services[0].className, "AppleCLCD2");
}

// Gives the importer one file per source and checks that each monitor's registry numbers end up
// with the right system_profiler entry, whatever the order of the two lists. The property lines
// have no node lines; the second DisplayAttributes key is what starts the second service.
TEST(WorldFromDumps, SystemProfilerPairsByNumbersAndGivesTheLayout)
{
    // Two monitors in the registry, listed by system_profiler in the other order.
    const std::string text =
        "\"DisplayAttributes\" = {\"ProductAttributes\"={\"ProductName\"=\"A\","
        "\"LegacyManufacturerID\"=1,\"ProductID\"=2,\"SerialNumber\"=3}}\n"
        "\"DisplayAttributes\" = {\"ProductAttributes\"={\"ProductName\"=\"B\","
        "\"LegacyManufacturerID\"=4,\"ProductID\"=5,\"SerialNumber\"=6}}\n";
    // The first entry can match B only by vendor 4, product 5 and serial 6, since its name fits
    // neither monitor. The second has no such numbers, so its name has to match it to A. The third
    // is offline and must not become a display.
    const std::string json = R"({"SPDisplaysDataType":[{"_name":"GPU","spdisplays_ndrvs":[
        {"_name":"not B by name","_spdisplays_display-vendor-id":"4",
         "_spdisplays_display-product-id":"5","_spdisplays_display-serial-number":"6",
         "_spdisplays_displayID":"7","_spdisplays_pixels":"3840 x 2160",
         "_spdisplays_resolution":"1920 x 1080 @ 30.00Hz","spdisplays_main":"spdisplays_yes"},
        {"_name":"A","_spdisplays_displayID":"9","_spdisplays_pixels":"1280 x 1024",
         "_spdisplays_resolution":"1280 x 1024 @ 75.00Hz","spdisplays_mirror":"spdisplays_on"},
        {"_name":"offline","spdisplays_online":"spdisplays_no"}]}]})";
    macsim::ImportReport report;
    std::string error;
    ASSERT_TRUE(macsim::worldFromDumps({{"ioreg.txt", text}, {"sp.json", json}}, &report, &error))
        << error;
    const std::vector<macsim::Display>& d = report.world.displays;
    // Three entries went in; the offline one is gone.
    ASSERT_EQ(d.size(), 2u);
    // The main display (B, by its numbers) comes first, at the origin.
    EXPECT_EQ(d[0].vendor, 4u);
    // The id comes from _spdisplays_displayID, as the registry text holds none.
    EXPECT_EQ(d[0].id, 7u);
    EXPECT_TRUE(d[0].isMain);
    // The width follows the resolution in points, 1920, and not the 3840 of _spdisplays_pixels.
    EXPECT_EQ(d[0].width, 1920);
    EXPECT_DOUBLE_EQ(d[0].mode->refreshRate, 30.0);
    // The scale is pixels over points: 3840 / 1920 = 2.0 here, and 1280 / 1280 = 1.0 for A further
    // down.
    EXPECT_EQ(report.world.screens[0].backingScaleFactor, 2.0);
    EXPECT_EQ(d[1].vendor, 1u); // A, by its name
    EXPECT_EQ(d[1].id, 9u);
    // The JSON gives no positions, so A is placed directly to the right of the main display, at x
    // = 0 + 1920.
    EXPECT_EQ(d[1].x, 1920);
    // Set by spdisplays_mirror in A's entry; being mirrored does not change its place in the
    // layout here.
    EXPECT_TRUE(d[1].inMirrorSet);
    EXPECT_EQ(report.world.screens[1].backingScaleFactor, 1.0);
    // The screen's number is the id of its display, 9, so screens and displays have to stay in the
    // same order.
    EXPECT_EQ(*report.world.screens[1].screenNumber, 9u);
    // Each entry of invented is one message and must fit on one line, even when it quotes text
    // from a dump.
    for (const std::string& line : report.invented)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// With no registry dump to read, the CoreDisplay dictionary has to be put together from what
// system_profiler lists. The test checks its values, the mark that says where they came from, and
// the message that tells the user.
TEST(WorldFromDumps, SystemProfilerAloneGivesInferredCoreDisplayAnswers)
{
    macsim::ImportReport report;
    std::string error;
    ASSERT_TRUE(macsim::worldFromDumps({{"sp.json", ka_fixtures::kProfilerJson}}, &report, &error))
        << error;
    // The index below relies on this count, so it is an ASSERT: a short list stops the test before
    // displays[1] is read.
    ASSERT_EQ(report.world.displays.size(), 2u);
    const macsim::Display& dell = report.world.displays[1];
    ASSERT_TRUE(dell.coreDisplayInfo.has_value());
    const Value& info = *dell.coreDisplayInfo;
    // The product name is a dictionary keyed by locale, not a plain string, hence the second find.
    EXPECT_EQ(info.find("DisplayProductName")->find("en_US")->text(), "DELL P2421DC");
    EXPECT_EQ(info.find("DisplayVendorID")->intValue(), 4268);
    EXPECT_EQ(info.find("DisplaySerialNumber")->intValue(), 825642060);
    EXPECT_EQ(info.find("DisplayYearManufacture")->intValue(), 2021);
    EXPECT_EQ(info.find("kCGDisplayPixelWidth")->intValue(), 2560);
    // This key marks the dictionary as inferred, so it can be told from one that a Mac really
    // returned.
    EXPECT_EQ(info.find("InferredFrom")->text(), "system_profiler");
    EXPECT_EQ(dell.vendor, 4268u);
    // The message may be anywhere in the list, so every line is searched and only its wording is
    // fixed.
    bool said = false;
    for (const std::string& line : report.invented)
        said = said || line.find("only system_profiler describes it") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(WorldFromDumps, UnusableCombinationsAreErrors)
{
    // This world is accepted as a world file by its Displays key. The other text is well-formed
    // ioreg output whose one node is no display. Both can therefore fail only for the reason given
    // in their row.
    const std::string world = plist("<dict><key>Displays</key><array/></dict>");
    const std::string empty = "+-o IOResources  <class IOResources>\n";
    // The files are the input and why is a part of the expected message. The two rows with empty
    // dumps check that one file gives the singular wording and two files are both named, joined by
    // "and".
    const struct {
        std::vector<macsim::DumpFile> files;
        const char* why;
    } cases[] = {
        {{}, "no dump"},
        {{{"w.plist", world}, {"x.txt", empty}}, "cannot be combined"},
        {{{"x.txt", empty}}, "x.txt: no display in the dump"},
        {{{"x.txt", empty}, {"y.txt", empty}}, "x.txt and y.txt: no display in these dumps"},
        {{{"p.txt", "hello"}}, "neither a world file"},
    };
    for (const auto& c : cases) {
        macsim::ImportReport report;
        std::string error;
        EXPECT_FALSE(macsim::worldFromDumps(c.files, &report, &error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Builds the EDID first and prints it the way ioreg does in its hex-dump form, so the bytes read
// back can be compared with the ones that went in. The tree already has an IODisplayConnect node,
// which the importer must use instead of making one.
TEST(WorldFromDumps, IntelTreeWithHexDumpEdidUsesItsOwnDisplayConnect)
{
    // These arguments have to agree with the property lines below. 0x0A60 is 2656, and an EDID
    // packs a maker's letters five bits each, so SAM is 19 * 1024 + 1 * 32 + 13 = 19501.
    const std::vector<uint8_t> edid =
        macsim::makeEdid("SAM", 0x0A60, 1515733847, "S24F350", 52, 29, 1920, 1080);
    std::string hex;
    // One row per 32 bytes. The inner loop always reads a full row, so the size has to be a
    // multiple of 32; a 128-byte EDID block gives four rows, at 00000000, 00000020, 00000040 and
    // 00000060.
    for (size_t line = 0; line < edid.size(); line += 32) {
        char head[16];
        std::snprintf(head, sizeof head, "%08zX:", line);
        hex += std::string("          ") + head;
        std::string chars;
        for (size_t i = line; i < line + 32; ++i) {
            // Exactly room for a blank, two digits and the terminating zero.
            char pair[4];
            std::snprintf(pair, sizeof pair, " %02X", edid[i]);
            hex += pair;
            // Bytes from 0x20 to 0x7E stand for themselves in the character column; the others are
            // shown as dots.
            chars += edid[i] >= 0x20 && edid[i] < 0x7F ? static_cast<char>(edid[i]) : '.';
        }
        hex += " " + chars + "\n";
    }
    // The EDID key has nothing after its equals sign; the rows follow on lines of their own, up to
    // the next quoted key.
    const std::string text =
        "+-o display0  <class IORegistryEntry:IOService:IODisplayConnect, id 0x1000050e8>\n"
        "  | {\n  | }\n  |\n"
        "  +-o AppleDisplay  <class IORegistryEntry:IOService:IODisplay:AppleDisplay>\n"
        "      {\n"
        "        \"DisplayProductID\" = 2656\n"
        "        \"IODisplayEDID\" =\n" +
        hex +
        "        \"DisplayVendorID\" = 19501\n"
        "        \"DisplaySerialNumber\" = 1515733847\n"
        "      }\n";
    macsim::ImportReport report;
    std::string error;
    ASSERT_TRUE(macsim::worldFromDumps({{"ddc.txt", text}}, &report, &error)) << error;
    // Two nodes in, two services out: display0 is already an IODisplayConnect, so none is added.
    ASSERT_EQ(report.world.services.size(), 2u) << "no IODisplayConnect added";
    const macsim::Service& connect = report.world.services[0];
    EXPECT_EQ(connect.className, "IODisplayConnect");
    // The EDID is a property of AppleDisplay, yet the info dictionary sits on its parent, the
    // connect service.
    ASSERT_TRUE(connect.displayInfo.has_value());
    EXPECT_EQ(connect.displayInfo->find("IODisplayEDID")->bytes(), edid);
    // The location is the path of the AppleDisplay child, not of the connect service that holds
    // the dictionary.
    EXPECT_EQ(connect.displayInfo->find("IODisplayLocation")->text(),
              "IOService:/display0/AppleDisplay");
    // No property line gives a name, so this one has to come out of the EDID bytes.
    EXPECT_EQ(connect.displayInfo->find("DisplayProductName")->find("en_US")->text(), "S24F350");
    // The last class in the chain, AppleDisplay, is the service's own class and is left out of its
    // superclasses.
    EXPECT_EQ(report.world.services[1].superclasses,
              (std::vector<std::string>{"IORegistryEntry", "IOService", "IODisplay"}));
    ASSERT_EQ(report.world.displays.size(), 1u);
    EXPECT_EQ(report.world.displays[0].ioService, 0);
    EXPECT_EQ(report.world.displays[0].serial, 1515733847u);
    // The width, too, is found only in the EDID, as its 1920 by 1080 mode.
    EXPECT_EQ(report.world.displays[0].width, 1920);
}

} // namespace

namespace {

// Numbers the ioreg reader refuses, and the ones it keeps bit for bit.
TEST(IoregNumbers, NegativeNumbersHaveSixtyFourSignedBits)
{
    // The value counts only when read is true; the refused rows hold 0 as filler.
    struct Case {
        const char* text;
        bool read;
        int64_t value;
    };
    // A minus sign limits the number to the signed range: -9223372036854775808 is the lowest that
    // fits, and one below it is refused in decimal as in hex. Without a sign all 64 bits may be
    // used, so 18446744073709551615 is kept and reads back as -1.
    const Case cases[] = {
        {"-0xffffffffffffffff", false, 0},        {"-18446744073709551615", false, 0},
        {"-9223372036854775809", false, 0},       {"-9223372036854775808", true, INT64_MIN},
        {"-0x8000000000000000", true, INT64_MIN}, {"-1", true, -1},
        {"18446744073709551615", true, -1}, // unsigned 64 bits, kept
        {"0xffffffffffffffff", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        macsim::Value v;
        std::string error;
        // The message has to give the range as the reason, so that a refusal for bad syntax does
        // not pass.
        EXPECT_EQ(macsim::parseIoregValue(c.text, &v, &error), c.read) << error;
        if (c.read)
            EXPECT_EQ(v.intValue(), c.value);
        else
            EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
}

// Returns an Intel tree with a connect node and a display below it. The serial is a string so that
// a test can write digits that an int64_t cannot hold. The product number 4660 equals the EDID's
// 0x1234, while the EDID's own serial is 77.
std::string intelDisplay(const std::string& serial)
{
    const std::vector<uint8_t> edid = macsim::makeEdid("KRV", 0x1234, 77, "Big Serial");
    std::string hex;
    for (uint8_t b : edid) {
        // The high four bits come first, then the low four: 0x4C gives "4" and then "c".
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return "+-o display0  <class IODisplayConnect, id 0x1, registered>\n"
           "  +-o AppleDisplay  <class AppleDisplay, id 0x2, registered>\n"
           "      {\n"
           "        \"DisplayVendorID\" = 4268\n"
           "        \"DisplayProductID\" = 4660\n"
           "        \"DisplaySerialNumber\" = " +
           serial +
           "\n"
           "        \"IODisplayEDID\" = <" +
           hex + ">\n      }\n";
}

TEST(DumpMessages, ANumberTooWideIsNamedAsTheDumpPrintsIt)
{
    macsim::ImportReport report;
    std::string error;
    // The number is accepted, not refused: it fits 64 unsigned bits. Only the way the messages
    // print it is at stake here.
    ASSERT_TRUE(macsim::worldFromDumps({{"big.txt", intelDisplay("18446744073709551615")}}, &report,
                                       &error))
        << error;
    bool named = false;
    for (const std::string& line : report.invented) {
        // Held as a signed value the serial is -1, and that form must not reach the reader of the
        // report, who would not find it in the dump.
        EXPECT_EQ(line.find("number -1 "), std::string::npos) << line;
        named = named || line.find("18446744073709551615") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

TEST(DumpMessages, TooManyServicesNamesTheFiles)
{
    std::string text;
    // Each line repeats the same key, which starts a new service, so 1100 lines make 1100 services
    // and pass the limit of 1024.
    for (int i = 0; i < 1100; ++i)
        text += "    \"DisplayVendorID\" = " + std::to_string(i) + "\n";
    macsim::ImportReport report;
    std::string error;
    EXPECT_FALSE(macsim::worldFromDumps({{"many.txt", text}}, &report, &error));
    // rfind with position 0 matches only at the start, so the file name has to come first, and
    // more text may follow.
    EXPECT_EQ(error.rfind("many.txt: the dumps hold more than 1024 display services", 0), 0u)
        << error;
}

} // namespace
