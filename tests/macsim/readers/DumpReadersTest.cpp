// The readers of real Macs' dumps: ioreg text shapes, ioreg -a XML,
// system_profiler text, XML and JSON, telling them apart, and the clear
// errors for cut, garbled and nested input.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include "ProfilerFixtures.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using macsim::DumpKind;
using macsim::ProfiledDisplay;
using macsim::Value;

// ---- ioreg text ----

TEST(IoregTextShapes, InheritanceChainGivesClassAndSuperclasses)
{
    // The class field holds a chain written from the base down. Its last name becomes className
    // and the names before it become superclasses in the same order, so three names give one class
    // and two superclasses.
    const std::string text =
        "+-o display0  <class IORegistryEntry:IOService:IODisplayConnect, id 0x1000050e8>\n"
        "  | {\n  | }\n";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].className, "IODisplayConnect");
    EXPECT_EQ(services[0].superclasses, (std::vector<std::string>{"IORegistryEntry", "IOService"}));
}

TEST(IoregTextShapes, WholeRegistryPathsLeaveOutRootAndThePlatformDevice)
{
    const std::string text =
        "+-o Root  <class IORegistryEntry, id 0x100000100>\n"
        "  +-o MacBookPro15,1  <class IOPlatformExpertDevice, id 0x10000010f>\n"
        "    +-o AppleACPIPlatformExpert  <class AppleACPIPlatformExpert>\n"
        "      +-o display0  <class IODisplayConnect>\n";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    // Each of the four nodes becomes a service, Root and the platform device included. Those two
    // share the bare path "IOService:/" and add no part to the paths below them, so display0
    // starts at AppleACPIPlatformExpert.
    ASSERT_EQ(services.size(), 4u);
    EXPECT_EQ(services[0].path, "IOService:/");
    EXPECT_EQ(services[1].path, "IOService:/");
    EXPECT_EQ(services[3].path, "IOService:/AppleACPIPlatformExpert/display0");
}

TEST(IoregTextShapes, ACutOutTreeStartsAtItsFirstNode)
{
    // Lines cut out of a deep tree: the first node line sets depth 0.
    const std::string text = "    | |   | +-o AppleCLCD2  <class AppleCLCD2, id 0x10000031b>\n"
                             "    | |   |   |   \"IOClass\" = \"AppleCLCD2\"\n";
    // The property line has more bars in front than the node line, yet it has to land on that
    // node. The path shows that the indentation of the cut does not invent parents.
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].path, "IOService:/AppleCLCD2");
    EXPECT_EQ(services[0].properties.find("IOClass")->text(), "AppleCLCD2");
}

TEST(IoregTextShapes, HexDumpFormOfDataBelowItsKey)
{
    // Nothing follows the equals sign of IODisplayEDID, so its value comes from the row below. The
    // offset before the colon and the character column at the end are not data: the row gives
    // exactly 12 bytes, from 00 to 0A. The key after it shows that the reader returns to ordinary
    // properties.
    const std::string text = "+-o AppleDisplay  <class AppleDisplay>\n"
                             "    {\n"
                             "      \"DisplayProductID\" = 2656\n"
                             "      \"IODisplayEDID\" = \n"
                             "        00000000: 00 FF FF FF FF FF FF 00 4C 2D 60 0A ........L-`.\n"
                             "      \"DisplayVendorID\" = 19501\n"
                             "    }\n";
    Value nodes;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregText(text, &nodes, &error)) << error;
    const Value& props = *nodes.items()[0].find("Properties");
    EXPECT_EQ(
        props.find("IODisplayEDID")->bytes(),
        (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x4C, 0x2D, 0x60, 0x0A}));
    EXPECT_EQ(props.find("DisplayVendorID")->intValue(), 19501);

    // Here the key without a value is followed by another key instead of a hex row, so the parse
    // fails, and the error has to name the hex-dump form it was looking for.
    EXPECT_FALSE(macsim::parseIoregText("{\n  \"a\" = \n  \"b\" = 1\n}", &nodes, &error));
    EXPECT_NE(error.find("hex-dump"), std::string::npos) << error;
}

TEST(IoregTextShapes, GrepOutputOfSeveralServicesGivesOneNodeEach)
{
    // `ioreg -lw0 | grep IODisplayEDID`: the same key again is the next service.
    const std::string text = "```\n$ ioreg -lw0 | grep IODisplayEDID\n\n"
                             "    | |   \"IODisplayEDID\" = <00ff>\n"
                             "    | |   \"IODisplayEDID\" = <0102>\n```\nsome words after\n";
    Value nodes;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregText(text, &nodes, &error)) << error;
    // No line here starts a node with "+-o", so the repeated key is the only border between
    // services. The fences, the command line and the words after the dump add no nodes.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes.items()[1].find("Properties")->find("IODisplayEDID")->bytes(),
              (std::vector<uint8_t>{1, 2}));
}

TEST(IoregTextShapes, MarkdownFencesAndWordsAroundThemAreIgnored)
{
    // The first line holds a command in single backticks and the last one is plain prose. Only the
    // line between the fences is a property, so the single node has "a" and nothing fails on the
    // words around it.
    const std::string text = "  3. `ioreg -l | grep EDID`\n```text\n\"a\" = 1\n```\nThanks!\n";
    Value nodes;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregText(text, &nodes, &error)) << error;
    EXPECT_EQ(nodes.items()[0].find("Properties")->find("a")->intValue(), 1);
    // A fence running straight into the dump keeps the dump.
    ASSERT_TRUE(macsim::parseIoregText("```    | |   \"b\" = 2\n", &nodes, &error)) << error;
    // The same Value is used for both parses. Finding "b" in the first node shows that the second
    // result replaces the first and is not added behind it.
    EXPECT_EQ(nodes.items()[0].find("Properties")->find("b")->intValue(), 2);
}

TEST(IoregTextShapes, ACutDumpKeepsItsCompleteNodesWithAWarning)
{
    // Every case has one node that can be kept. In the first two, the repeated key "a" opens a
    // second node whose value never ends, so that node is dropped. In the third, B has a class and
    // an open block, but its array is cut, so B goes as a whole and only A stays.
    const struct {
        const char* text;
        size_t nodes;
    } cases[] = {
        {"\"a\" = 1\n\"a\" = {\"x\"=", 1},
        {"\"a\" = 1\n\"a\" = \"unterminated\n", 1},
        {"+-o A  <class A>\n  {\n    \"k\" = 1\n  }\n+-o B  <class B>\n  {\n    \"k\" = (1,", 1},
        // The paste starts inside a property block.
        {"    \"x\" = 1\n  }\n+-o C  <class C>\n", 1},
    };
    for (const auto& c : cases) {
        Value nodes;
        std::string error, warning;
        // readIoregText takes a place for a warning and may therefore return a partial result.
        // parseIoregText has no such place and must fail on the same text, so a caller cannot take
        // a cut dump for a full one.
        ASSERT_TRUE(macsim::readIoregText(c.text, &nodes, &error, &warning)) << c.text << error;
        EXPECT_EQ(nodes.size(), c.nodes) << c.text;
        EXPECT_FALSE(warning.empty()) << c.text;
        // Without room for a warning the same text is an error.
        EXPECT_FALSE(macsim::parseIoregText(c.text, &nodes, &error)) << c.text;
    }
    // Cut inside its only node: nothing is left, and the error says it is cut.
    Value nodes;
    // The value breaks off inside a string in the first node. With no complete node before it
    // there is nothing to warn about, and even the tolerant reader returns false.
    std::string error, warning;
    EXPECT_FALSE(
        macsim::readIoregText("\"DisplayAttributes\" = {\"SupportsSusp", &nodes, &error, &warning));
    EXPECT_NE(error.find("cut off"), std::string::npos) << error;
    // Garbage in the middle is no cut.
    EXPECT_FALSE(
        macsim::readIoregText("\"a\" = 1\n\"b\" = Maybe\n\"c\" = 2\n", &nodes, &error, &warning));
    EXPECT_EQ(error.find("cut off"), std::string::npos) << error;
}

// ---- ioreg -a XML ----

std::string plist(const std::string& body)
{
    // Wraps a body in the XML header and the plist element. The body is not checked, so tests can
    // also pass unclosed elements and get a document that is broken on the inside only.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// Four entries, each the only child of the one before. Only dispext0 has a location, and only the
// innermost entry has an ID and display properties. The ID, 4294968113, is above the 32-bit range.
const char* const kXmlTree = R"(<dict>
  <key>IOObjectClass</key><string>IORegistryEntry</string>
  <key>IORegistryEntryName</key><string>Root</string>
  <key>IORegistryEntryChildren</key>
  <array><dict>
    <key>IOObjectClass</key><string>IOPlatformExpertDevice</string>
    <key>IORegistryEntryName</key><string>J293AP</string>
    <key>IORegistryEntryChildren</key>
    <array><dict>
      <key>IOObjectClass</key><string>AppleARMIODevice</string>
      <key>IORegistryEntryName</key><string>dispext0</string>
      <key>IORegistryEntryLocation</key><string>28200000</string>
      <key>IORegistryEntryChildren</key>
      <array><dict>
        <key>IOObjectClass</key><string>AppleCLCD2</string>
        <key>IORegistryEntryName</key><string>AppleCLCD2</string>
        <key>IORegistryEntryID</key><integer>4294968113</integer>
        <key>DisplayAttributes</key>
        <dict><key>ProductAttributes</key>
          <dict><key>ProductID</key><integer>53496</integer></dict></dict>
      </dict></array>
    </dict></array>
  </dict></array>
</dict>)";

TEST(IoregXml, AWholeTreeGivesEveryEntryWithItsPath)
{
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoregXml(plist(kXmlTree), &services, &error)) << error;
    // The nested dictionaries come out as a flat list with parents before children, so the
    // innermost entry is at index 3.
    ASSERT_EQ(services.size(), 4u);
    const macsim::Service& clcd = services[3];
    EXPECT_EQ(clcd.className, "AppleCLCD2");
    // Root and J293AP, the platform device, are left out as in the text form. The location joins
    // its entry's name after an at sign, giving dispext0@28200000, while AppleCLCD2 has no
    // location and keeps its plain name.
    EXPECT_EQ(clcd.path, "IOService:/dispext0@28200000/AppleCLCD2");
    EXPECT_EQ(clcd.properties.find("IORegistryEntryID"), nullptr) << "ioreg's own keys go";
    EXPECT_EQ(clcd.properties.find("DisplayAttributes")
                  ->find("ProductAttributes")
                  ->find("ProductID")
                  ->intValue(),
              53496);
}

TEST(IoregXml, SelectionsAndBareFragments)
{
    std::vector<macsim::Service> services;
    std::string error;
    // `ioreg -a -r -c AppleCLCD2`: an array of trees.
    const std::string selection = "<array><dict><key>IOObjectClass</key><string>AppleCLCD2</string>"
                                  "</dict><dict><key>IOObjectClass</key><string>AppleCLCD2</string>"
                                  "</dict></array>";
    ASSERT_TRUE(macsim::servicesFromIoregXml(plist(selection), &services, &error)) << error;
    // Each dictionary of the top array is a tree of its own, and two entries of the same class are
    // not merged.
    EXPECT_EQ(services.size(), 2u);
    // A DisplayAttributes dictionary pasted on its own.
    ASSERT_TRUE(macsim::servicesFromIoregXml("<dict><key>ProductAttributes</key><dict/></dict>",
                                             &services, &error))
        << error;
    ASSERT_EQ(services.size(), 1u);
    // The fragment has neither a plist element nor an IOObjectClass key. The reader puts its
    // content under DisplayAttributes, where the other forms have it, and leaves the class name
    // empty instead of making one up.
    EXPECT_NE(services[0].properties.find("DisplayAttributes"), nullptr);
    EXPECT_TRUE(services[0].className.empty());
}

TEST(IoregXml, CutNestedOrForeignXmlIsRefused)
{
    const std::string tree = plist(kXmlTree);
    std::string deep;
    // Opens 5000 arrays and closes none, to go far beyond the nesting of a real registry dump. The
    // reader has to return an error for it and not exhaust the stack.
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    // The four cases are a tree cut in half, the deep nesting, a world file, and an array whose
    // item is no dictionary. The last two are well-formed XML, so the refusal has to come from
    // their content.
    const std::string cases[] = {tree.substr(0, tree.size() / 2), plist(deep),
                                 plist("<dict><key>Displays</key><array/></dict>"),
                                 plist("<array><string>x</string></array>")};
    for (const std::string& xml : cases) {
        std::vector<macsim::Service> services;
        std::string error;
        EXPECT_FALSE(macsim::servicesFromIoregXml(xml, &services, &error)) << xml.substr(0, 80);
        EXPECT_FALSE(error.empty());
    }
}

// ---- system_profiler ----

void expectFixtureDisplays(const std::vector<ProfiledDisplay>& d, bool withNumbers)
{
    // Shared by the text and JSON tests, which describe the same two displays with different
    // detail. A failed ASSERT leaves this helper only, and the calling test goes on. It still
    // keeps the indexing below from running on a list that is too short.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].name, "Color LCD");
    EXPECT_EQ(d[0].gpu, "Apple M1");
    // The fallback of value_or decides what an unset field means. With false here, an unset
    // builtin fails the test. The mirror check below uses true, so the external display must say
    // outright that it is not mirrored.
    EXPECT_TRUE(d[0].builtin.value_or(false));
    EXPECT_TRUE(d[0].main.value_or(false));
    EXPECT_EQ(d[0].pixelWidth, 2560u);
    EXPECT_EQ(d[0].pixelHeight, 1600u);
    EXPECT_EQ(d[1].name, "DELL P2421DC");
    EXPECT_FALSE(d[1].builtin.value_or(false));
    EXPECT_FALSE(d[1].mirror.value_or(true));
    EXPECT_EQ(d[1].pointWidth, 2560u);
    EXPECT_EQ(d[1].pointHeight, 1440u);
    // The numeric IDs, the date of manufacture and the display ID are expected from the JSON only.
    // The text form gives the serial as printed text and a rate of 60 where the JSON gives 59.95,
    // so the two rates cannot share one check.
    if (withNumbers) {
        EXPECT_EQ(d[1].vendorId.value_or(0), 4268u);
        EXPECT_EQ(d[1].productId.value_or(0), 53496u);
        EXPECT_EQ(d[1].serialNumber.value_or(0), 825642060u);
        EXPECT_EQ(d[1].year.value_or(0), 2021u);
        EXPECT_EQ(d[1].week.value_or(0), 36u);
        EXPECT_EQ(d[1].displayId.value_or(0), 3u);
        EXPECT_DOUBLE_EQ(d[1].refreshRate, 59.95);
        EXPECT_EQ(d[0].pointWidth, 1440u);
    } else {
        EXPECT_EQ(d[1].serialText, "4S0QR63");
        EXPECT_DOUBLE_EQ(d[1].refreshRate, 60.0);
        EXPECT_TRUE(d[0].retina);
    }
}

TEST(SystemProfiler, PlainText)
{
    std::vector<ProfiledDisplay> d;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerText(ka_fixtures::kProfilerText, &d, &error)) << error;
    expectFixtureDisplays(d, false);
}

TEST(SystemProfiler, TextOfAFullRunOrCopiedWithoutIndentation)
{
    // Puts other sections before and after the graphics one. The Memory section holds a
    // "Displays:" heading with a display called Ghost, and the helper's count of two fails if the
    // reader takes headings from outside its own section.
    const std::string full = std::string("Hardware:\n\n    Hardware Overview:\n\n      Model Name: "
                                         "MacBook Air\n      Chip: Apple M1\n\n") +
                             ka_fixtures::kProfilerText +
                             "Memory:\n\n    Memory: 8 GB\n    Displays:\n      Ghost:\n"
                             "        Resolution: 1 x 1\n";
    std::vector<ProfiledDisplay> d;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerText(full, &d, &error)) << error;
    expectFixtureDisplays(d, false);

    // What System Information copies: a tab after each colon, no indentation.
    std::string flat;
    // Walks the fixture line by line. p moves past each newline, or to the end of the text when
    // the last line has none, so the loop also ends in that case.
    for (const char* p = ka_fixtures::kProfilerText; *p;) {
        const char* end = std::strchr(p, '\n');
        std::string line(p, end ? end : p + std::strlen(p));
        p = end ? end + 1 : p + line.size();
        // A line of nothing but spaces has no first other character, so find_first_not_of gives
        // npos and the whole line is erased. Other lines lose their leading spaces only.
        line.erase(0, line.find_first_not_of(' ') == std::string::npos
                          ? line.size()
                          : line.find_first_not_of(' '));
        // Only the first colon followed by a space is replaced, so "Resolution: 2560 x 1600" gets
        // a tab after its colon and later colons in the value stay. A heading that ends in its
        // colon has no space after it and is unchanged.
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            line.replace(colon, 2, ":\t");
        flat += line + "\n";
    }
    // Without indentation, the levels of GPU, display and property have to be told from the lines
    // themselves. The result must still equal that of the indented text.
    ASSERT_TRUE(macsim::parseSystemProfilerText(flat, &d, &error)) << error;
    expectFixtureDisplays(d, false);
}

TEST(SystemProfiler, JsonAndXml)
{
    std::vector<ProfiledDisplay> d;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerJson(ka_fixtures::kProfilerJson, &d, &error)) << error;
    expectFixtureDisplays(d, true);

    // -xml holds the same items in a property list.
    const std::string xml = plist(R"(<array><dict>
  <key>_dataType</key><string>SPDisplaysDataType</string>
  <key>_items</key><array><dict>
    <key>_name</key><string>Apple M1</string>
    <key>spdisplays_ndrvs</key><array><dict>
      <key>_name</key><string>DELL P2421DC</string>
      <key>_spdisplays_display-vendor-id</key><string>10ac</string>
      <key>_spdisplays_display-product-id</key><string>d0f8</string>
      <key>_spdisplays_display-serial-number</key><string>31364c4c</string>
      <key>_spdisplays_edid</key><string>0x00ffffffffffff00</string>
      <key>_spdisplays_pixels</key><string>2560 x 1440</string>
      <key>_spdisplays_resolution</key><string>2560 x 1440 @ 60.00Hz</string>
      <key>spdisplays_main</key><string>spdisplays_yes</string>
      <key>spdisplays_online</key><string>spdisplays_yes</string>
    </dict></array>
  </dict></array>
</dict></array>)");
    ASSERT_TRUE(macsim::parseSystemProfilerXml(xml, &d, &error)) << error;
    // One display where the JSON before it gave two: the vector is replaced by each call, not
    // extended.
    ASSERT_EQ(d.size(), 1u);
    // The numbers are hexadecimal strings without a prefix: 10ac is 4268, and 31364c4c is
    // 825642060. Read as decimal they would be wrong or fail.
    EXPECT_EQ(d[0].vendorId.value_or(0), 4268u);
    EXPECT_EQ(d[0].serialNumber.value_or(0), 825642060u);
    // The EDID string does have a 0x prefix, which is not data. The 16 digits after it make 8
    // bytes.
    EXPECT_EQ(d[0].edid.size(), 8u);
    EXPECT_TRUE(d[0].main.value_or(false));
    EXPECT_EQ(d[0].pixelWidth, 2560u);
}

TEST(SystemProfiler, CutGarbledOrForeignInputIsRefused)
{
    const std::string json = ka_fixtures::kProfilerJson;
    const std::string text = ka_fixtures::kProfilerText;
    // 10000 open brackets and no closing one. This input is both cut and too deep, and the check
    // further down wants the error to speak of the nesting.
    std::string deep = "{\"SPDisplaysDataType\":";
    for (int i = 0; i < 10000; ++i)
        deep += "[";
    std::vector<ProfiledDisplay> d;
    std::string error;
    // Cut in half, the JSON keeps what it shows, its last display marked.
    ASSERT_TRUE(macsim::parseSystemProfilerJson(json.substr(0, json.size() / 2), &d, &error))
        << error;
    ASSERT_FALSE(d.empty());
    EXPECT_TRUE(d.back().cut);
    // Cut before its first display, it is refused: the screens may be in
    // what was lost.
    EXPECT_FALSE(
        macsim::parseSystemProfilerJson(json.substr(0, json.find("spdisplays_ndrvs")), &d, &error));
    EXPECT_NE(error.find("cut off before its first display"), std::string::npos) << error;
    // The input ends inside the name of the first GPU, so no display has been seen yet and there
    // is nothing to keep.
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPDisplaysDataType\" : [ {\"_name\" : \"Ap",
                                                 &d, &error));
    // A closing bracket where a value should start is a syntax error, not an early end, so the
    // message must be a different one from that for cut input.
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPDisplaysDataType\":]", &d, &error));
    EXPECT_NE(error.find("not a JSON document"), std::string::npos) << error;
    EXPECT_FALSE(macsim::parseSystemProfilerJson(deep, &d, &error));
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPUSBDataType\":[]}", &d, &error));
    // The section is there and well formed, but its one GPU entry lists no displays. That is an
    // error too, so a caller that gets true has at least one display here.
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPDisplaysDataType\":[{}]}", &d, &error));
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    // Text cut right after a display's name keeps that display, marked.
    macsim::ProfilerReading r;
    // The name with its colon is 13 characters long. Taking 14 adds the character after the colon,
    // so the heading is whole and everything below it is lost.
    ASSERT_TRUE(
        macsim::readSystemProfilerText(text.substr(0, text.find("DELL P2421DC:") + 14), &r, &error))
        << error;
    ASSERT_EQ(r.displays.size(), 2u);
    EXPECT_FALSE(r.displays[0].cut);
    EXPECT_TRUE(r.displays[1].cut);
    // The reading also carries a message of its own, which has to name the display at which the
    // text stopped. The flag on the display alone would not tell a user where to look.
    EXPECT_NE(r.cut.find("DELL P2421DC"), std::string::npos) << r.cut;
    EXPECT_FALSE(macsim::parseSystemProfilerText("Graphics/Displays:\n\n", &d, &error));
    EXPECT_FALSE(macsim::parseSystemProfilerXml(plist("<array/>"), &d, &error));
}

// ---- telling formats apart ----

TEST(DumpKinds, ToldApartByContent)
{
    // A plist with a dictionary at the top counts as a world file, even an empty one, unless its
    // keys point to the registry, as IOObjectClass or ProductAttributes do. An array with
    // _dataType entries is the profiler's. The kind is found without a full parse, so broken input
    // still reaches a reader that can explain the problem.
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
    for (const auto& c : cases)
        EXPECT_EQ(macsim::detectDumpKind(c.text), c.kind) << c.text.substr(0, 60);
}

// ---- the world built from dumps ----

TEST(WorldFromDumps, AWholeRegistryKeepsItsDisplayServicesOnly)
{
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
    // Seven nodes go in and one service comes out. The USB branch and the parents of AppleCLCD2
    // are dropped, but the path is made from the full tree and still names AppleARMPE and
    // dispext0.
    ASSERT_EQ(report.world.services.size(), 1u);
    EXPECT_EQ(report.world.services[0].path, "IOService:/AppleARMPE/dispext0@28200000/AppleCLCD2");
    ASSERT_EQ(report.world.displays.size(), 1u);
    // No system_profiler dump is given, so the display is built from DisplayAttributes alone: the
    // vendor from LegacyManufacturerID and the width of 1920 from the native format. As the only
    // display it is also the main one.
    const macsim::Display& d = report.world.displays[0];
    EXPECT_EQ(d.vendor, 4268u);
    EXPECT_EQ(d.model, 2u);
    EXPECT_EQ(d.serial, 3u);
    EXPECT_EQ(d.width, 1920);
    EXPECT_TRUE(d.isMain);
    // The same tree as ioreg -a XML gives the same service.
    ASSERT_TRUE(macsim::worldFromDumps({{"tree.xml", plist(kXmlTree)}}, &report, &error)) << error;
    ASSERT_EQ(report.world.services.size(), 1u);
    EXPECT_EQ(report.world.services[0].className, "AppleCLCD2");
}

TEST(WorldFromDumps, SystemProfilerPairsByNumbersAndGivesTheLayout)
{
    // Two monitors in the registry, listed by system_profiler in the other order.
    const std::string text =
        "\"DisplayAttributes\" = {\"ProductAttributes\"={\"ProductName\"=\"A\","
        "\"LegacyManufacturerID\"=1,\"ProductID\"=2,\"SerialNumber\"=3}}\n"
        "\"DisplayAttributes\" = {\"ProductAttributes\"={\"ProductName\"=\"B\","
        "\"LegacyManufacturerID\"=4,\"ProductID\"=5,\"SerialNumber\"=6}}\n";
    // The first entry has B's numbers under a name that does not match, so it can pair by numbers
    // only. The second has no numbers and has to pair by its name, A. The third says it is offline
    // and must not become a display.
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
    ASSERT_EQ(d.size(), 2u);
    // The main display (B, by its numbers) comes first, at the origin.
    EXPECT_EQ(d[0].vendor, 4u);
    // The display ID comes from the profiler entry, while the vendor checked before it is known
    // from both dumps. Together they prove that the right two records were joined.
    EXPECT_EQ(d[0].id, 7u);
    EXPECT_TRUE(d[0].isMain);
    // The width is in points, from the resolution, and not the 3840 pixels of the panel. The
    // screen's scale is the quotient of the two: 3840 / 1920 = 2. For A, 1280 / 1280 gives 1.
    EXPECT_EQ(d[0].width, 1920);
    EXPECT_DOUBLE_EQ(d[0].mode->refreshRate, 30.0);
    EXPECT_EQ(report.world.screens[0].backingScaleFactor, 2.0);
    EXPECT_EQ(d[1].vendor, 1u); // A, by its name
    EXPECT_EQ(d[1].id, 9u);
    // A is placed at the right edge of the main display, so its x is that display's width in
    // points. Using pixels would leave a gap and put it at 3840.
    EXPECT_EQ(d[1].x, 1920);
    EXPECT_TRUE(d[1].inMirrorSet);
    EXPECT_EQ(report.world.screens[1].backingScaleFactor, 1.0);
    EXPECT_EQ(*report.world.screens[1].screenNumber, 9u);
    // Each entry about an invented value has to fit on one line, so that a list of them can be
    // printed line by line.
    for (const std::string& line : report.invented)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(WorldFromDumps, SystemProfilerAloneGivesInferredCoreDisplayAnswers)
{
    macsim::ImportReport report;
    std::string error;
    ASSERT_TRUE(macsim::worldFromDumps({{"sp.json", ka_fixtures::kProfilerJson}}, &report, &error))
        << error;
    ASSERT_EQ(report.world.displays.size(), 2u);
    const macsim::Display& dell = report.world.displays[1];
    // There is no registry dump here, so the CoreDisplay dictionary is built from the profiler's
    // fields. The numbers are stored as integers, and the name sits under a language key, as in
    // the dictionaries made from an EDID.
    ASSERT_TRUE(dell.coreDisplayInfo.has_value());
    const Value& info = *dell.coreDisplayInfo;
    EXPECT_EQ(info.find("DisplayProductName")->find("en_US")->text(), "DELL P2421DC");
    EXPECT_EQ(info.find("DisplayVendorID")->intValue(), 4268);
    EXPECT_EQ(info.find("DisplaySerialNumber")->intValue(), 825642060);
    EXPECT_EQ(info.find("DisplayYearManufacture")->intValue(), 2021);
    EXPECT_EQ(info.find("kCGDisplayPixelWidth")->intValue(), 2560);
    // Marks the dictionary as derived, so that it can be told from an answer that was really
    // recorded on a Mac.
    EXPECT_EQ(info.find("InferredFrom")->text(), "system_profiler");
    EXPECT_EQ(dell.vendor, 4268u);
    bool said = false;
    // One matching line is enough, wherever it stands in the list. The report has to tell the user
    // that this display rests on one source.
    for (const std::string& line : report.invented)
        said = said || line.find("only system_profiler describes it") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(WorldFromDumps, UnusableCombinationsAreErrors)
{
    const std::string world = plist("<dict><key>Displays</key><array/></dict>");
    // Parses as a valid registry node but describes no display, so the failures below come from
    // the content and not from the syntax.
    const std::string empty = "+-o IOResources  <class IOResources>\n";
    // The second case fails because a world file is already complete and takes no other dump
    // beside it. The third and fourth differ in the number of files only: the message names every
    // file given and changes from "the dump" to "these dumps".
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

TEST(WorldFromDumps, IntelTreeWithHexDumpEdidUsesItsOwnDisplayConnect)
{
    // The values match the decimal properties in the text below: 0x0A60 is 2656, and the letters
    // SAM pack into five bits each as 19 * 1024 + 1 * 32 + 13 = 19501.
    const std::vector<uint8_t> edid =
        macsim::makeEdid("SAM", 0x0A60, 1515733847, "S24F350", 52, 29, 1920, 1080);
    std::string hex;
    // Writes rows of 32 bytes, each with its offset in front. The inner loop always reads a full
    // row, so the size of the EDID has to be a multiple of 32, as it is for blocks of 128 bytes.
    for (size_t line = 0; line < edid.size(); line += 32) {
        char head[16];
        std::snprintf(head, sizeof head, "%08zX:", line);
        hex += std::string("          ") + head;
        std::string chars;
        for (size_t i = line; i < line + 32; ++i) {
            // Four characters hold exactly a space, two hex digits and the terminating zero.
            char pair[4];
            std::snprintf(pair, sizeof pair, " %02X", edid[i]);
            hex += pair;
            // Bytes outside printable ASCII become dots. Letters and digits of the name stay
            // readable in this column, and the reader must not take them for further bytes; the
            // comparison with edid below would show it.
            chars += edid[i] >= 0x20 && edid[i] < 0x7F ? static_cast<char>(edid[i]) : '.';
        }
        hex += " " + chars + "\n";
    }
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
    // The tree already has an IODisplayConnect above AppleDisplay. The import has to use that one,
    // since a second would describe the same monitor twice.
    ASSERT_EQ(report.world.services.size(), 2u) << "no IODisplayConnect added";
    const macsim::Service& connect = report.world.services[0];
    EXPECT_EQ(connect.className, "IODisplayConnect");
    ASSERT_TRUE(connect.displayInfo.has_value());
    // The connect node has an empty property block, so its display info is filled from the child.
    // All bytes must survive the way through the hex dump, and the location is the path of
    // AppleDisplay, not that of the connect node.
    EXPECT_EQ(connect.displayInfo->find("IODisplayEDID")->bytes(), edid);
    EXPECT_EQ(connect.displayInfo->find("IODisplayLocation")->text(),
              "IOService:/display0/AppleDisplay");
    // No property in the text gives a product name, so this one can only have been decoded from
    // the EDID.
    EXPECT_EQ(connect.displayInfo->find("DisplayProductName")->find("en_US")->text(), "S24F350");
    EXPECT_EQ(report.world.services[1].superclasses,
              (std::vector<std::string>{"IORegistryEntry", "IOService", "IODisplay"}));
    ASSERT_EQ(report.world.displays.size(), 1u);
    // 0 is the place of the IODisplayConnect in the service list, and AppleDisplay is at 1. The
    // display has to refer to the connect node, because that is the service that holds the display
    // info.
    EXPECT_EQ(report.world.displays[0].ioService, 0);
    EXPECT_EQ(report.world.displays[0].serial, 1515733847u);
    // The text has no property for the size, so the width of 1920 comes from the EDID's timing.
    EXPECT_EQ(report.world.displays[0].width, 1920);
}

} // namespace
