// The ioreg text reader: syntax, errors, the shapes real dumps come in (cut
// trees, hex dumps, grep output, pastes, cut dumps), and the real dumps when
// present.
#include <macsim/dumps.h>
#include <macsim/macsim.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using macsim::Value;

// Puts all the value forms into one dictionary, so the reader also has to find where each value
// ends before the next comma.
TEST(Ioreg, ParsesEveryValueForm)
{
    Value v;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregValue("{\"a\"=1,\"b\"=-2,\"c\"=Yes,\"d\"=No,\"e\"=\"text\",\"f\"="
                                        "<00ff10>,\"g\"=(1,(2),{}),\"h\"=0x1F,"
                                        "\"i\"=18446744073709551615,\"j\"=<\"abc\">}",
                                        &v, &error))
        << error;
    EXPECT_EQ(v.find("a")->intValue(), 1);
    EXPECT_EQ(v.find("b")->intValue(), -2);
    EXPECT_TRUE(v.find("c")->boolValue());
    EXPECT_FALSE(v.find("d")->boolValue());
    EXPECT_EQ(v.find("e")->text(), "text");
    EXPECT_EQ(v.find("f")->bytes(), (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    // Three items of different kinds: the number 1, the nested list (2) and an empty dictionary,
    // which counts as an item.
    EXPECT_EQ(v.find("g")->size(), 3u);
    EXPECT_EQ(v.find("h")->intValue(), 31);
    EXPECT_EQ(v.find("i")->intValue(), -1); // unsigned 64-bit, kept bit for bit
    // Data may also be written as quoted text inside the angle brackets; its characters are then
    // the bytes.
    EXPECT_EQ(v.find("j")->bytes(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(Ioreg, NodeLinesBecomeServicesWithTreePaths)
{
    // The column of each "+-o" gives the node's depth, two columns a level. The bars in front only
    // draw the tree, and they also run down beside the property lines.
    const std::string text = "+-o AppleARMPE  <class AppleARMPE, id 0x1>\n"
                             "  +-o disp0@231C00000  <class AppleARMIODevice, id 0x2>\n"
                             "  | +-o AppleCLCD2  <class AppleCLCD2, id 0x3, registered>\n"
                             "  |     {\n"
                             "  |       \"DisplayHeight\" = 1600\n"
                             "  |       \"IONameMatched\" = \"disp0,t8103\"\n"
                             "  |     }\n"
                             "  |     \n";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    // Services come in the order of their node lines, so the indexes below follow the text from
    // the top.
    ASSERT_EQ(services.size(), 3u);
    EXPECT_EQ(services[2].className, "AppleCLCD2");
    // The path joins the names from the top node down and keeps the @231C00000 location of the
    // parent.
    EXPECT_EQ(services[2].path, "IOService:/AppleARMPE/disp0@231C00000/AppleCLCD2");
    EXPECT_EQ(services[2].properties.find("DisplayHeight")->intValue(), 1600);
    // disp0 has no property block; it is still a service, with an empty dictionary.
    EXPECT_EQ(services[1].properties.size(), 0u);
}

// Property lines with no node line above them, as grep leaves them, still need somewhere to go.
// Different keys gather in one node, and the unequal indents of the two lines do not split it.
TEST(Ioreg, BarePropertyLinesFormOneNode)
{
    Value nodes;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregText(
        "    | \"IODisplayEDID\" = <00ffffffffffff00>\n    \"x\" = 2\n", &nodes, &error))
        << error;
    ASSERT_EQ(nodes.size(), 1u);
    // The eight bytes are counted from 16 hex digits, two to a byte.
    EXPECT_EQ(nodes.items()[0].find("Properties")->find("IODisplayEDID")->bytes().size(), 8u);
}

TEST(Ioreg, MalformedTextGivesAPositionedError)
{
    // One fault to a row. Empty text is an error and not an empty result; data needs an even
    // number of hex digits, so <0ff> fails; a list needs its commas; and the long number is wider
    // than 64 bits.
    const char* bad[] = {
        "",
        "{\"a\" = 1",
        "{\n  \"a\" = <0g>\n}",
        "{\n  \"a\" = <0ff>\n}",
        "{\n  \"a\" = \"unterminated\n}",
        "{\n  \"a\" 1\n}",
        "{\n  \"a\" = Maybe\n}",
        "{\n  \"a\" = 99999999999999999999999\n}",
        "garbage",
        "{\n  \"a\" = (1 2)\n}",
    };
    for (const char* text : bad) {
        Value v;
        std::string error;
        EXPECT_FALSE(macsim::parseIoregText(text, &v, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // A thousand open brackets must end in an ordinary error with a line number, however deep the
    // nesting goes. The call passes no output value, as it is expected to fail.
    std::string deep(1000, '(');
    std::string error;
    EXPECT_FALSE(macsim::parseIoregValue(deep, nullptr, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

// ---- real dumps ----

std::string readShared(const std::string& relative)
{
    // Binary mode keeps the line ends as they are in the file, so the reader sees what the dump
    // really holds.
    std::ifstream in(std::string(KA_SHARED_DIR) + "/macos-dumps/" + relative, std::ios::binary);
    if (!in)
        return std::string();
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every "key"=integer in the text, in order of appearance.
std::vector<int64_t> numbersInText(const std::string& text, const std::string& key)
{
    std::vector<int64_t> out;
    // The blanks around the equals sign are optional because property lines print "k" = 1 while
    // nested dictionaries print "k"=1. Only plain decimal digits match; a negative number would be
    // missed.
    std::regex re("\"" + key + "\" ?= ?([0-9]+)");
    // Reading as unsigned and then casting keeps large values bit for bit, the way the reader
    // does, so both sides agree above INT64_MAX too.
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back(static_cast<int64_t>(std::stoull((*it)[1])));
    return out;
}

// Walks dictionaries and lists to any depth and adds each integer stored under the key. A matching
// entry is still descended into, and other kinds of value end the walk. Non-integers are passed
// over, as the text search also finds digits only.
void collect(const Value& v, const std::string& key, std::vector<int64_t>* out)
{
    if (v.isDict()) {
        for (const Value::Entry& e : v.entries()) {
            if (e.first == key && e.second.isInteger())
                out->push_back(e.second.intValue());
            collect(e.second, key, out);
        }
    } else if (v.isArray()) {
        for (const Value& item : v.items())
            collect(item, key, out);
    }
}

// One real dump: its file below the shared directory, the number of nodes it must give, and the
// key whose integers are compared between text and parsed tree.
struct Dump {
    const char* file;
    size_t nodes;
    const char* key;
};

class RealDumps : public ::testing::TestWithParam<Dump> {};

TEST_P(RealDumps, ParseAndAgreeWithTheText)
{
    const std::string text = readShared(GetParam().file);
    // The dumps are not needed to run the tests; without them the case is skipped, not failed.
    if (text.empty())
        GTEST_SKIP() << "shared dumps not present";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    // Checked before the numbers, as a node lost or split in two could still leave the same values
    // behind.
    ASSERT_EQ(services.size(), GetParam().nodes);
    std::vector<int64_t> parsed;
    for (const macsim::Service& s : services)
        collect(s.properties, GetParam().key, &parsed);
    std::vector<int64_t> expected = numbersInText(text, GetParam().key);
    // Two empty lists would compare equal, so the key has to occur in the text for the comparison
    // to mean anything.
    ASSERT_FALSE(expected.empty());
    // The walk through the tree need not meet the numbers in the order of the text, so both lists
    // are sorted. Repeated values still count, since the lists must also have the same length.
    std::sort(parsed.begin(), parsed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parsed, expected);
}

// Each row runs as a test of its own, so a missing file skips that row and not the others.
INSTANTIATE_TEST_SUITE_P(
    Complete, RealDumps,
    ::testing::Values(
        Dump{"applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt", 2, "ProductID"},
        Dump{"applesilicon-ioreg/glpi-agent-resources-AppleCLCD2-2.txt", 3, "SerialNumber"},
        Dump{"intel-iodisplay/glpi-agent-resources-AppleDisplay.txt", 1, "DisplaySerialNumber"},
        Dump{"intel-iodisplay/glpi-agent-resources-AppleBacklightDisplay.txt", 1,
             "DisplayProductID"}));

TEST(RealDumpsDetail, KnownValuesOfTheDellAndTheBuiltIn)
{
    const std::string text = readShared("applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt");
    if (text.empty())
        GTEST_SKIP() << "shared dumps not present";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    EXPECT_EQ(services[0].properties.find("DisplayHeight")->intValue(), 1600);
    // This pointer and timings below point into services, so they are used up before the second
    // file is read into the same vector.
    const Value* product =
        services[1].properties.find("DisplayAttributes")->find("ProductAttributes");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->find("AlphanumericSerialNumber")->text(), "4S0QR63");
    EXPECT_EQ(product->find("LegacyManufacturerID")->intValue(), 4268);
    // The first service has ProductAttributes with nothing in it. The empty dictionary must be
    // kept, as a reader that dropped it would leave nothing for this find to return.
    EXPECT_EQ(services[0].properties.find("DisplayAttributes")->find("ProductAttributes")->size(),
              0u);
    const Value* timings = services[1].properties.find("TimingElements");
    ASSERT_NE(timings, nullptr);
    EXPECT_EQ(timings->size(), 39u);

    const std::string intel = readShared("intel-iodisplay/glpi-agent-resources-AppleDisplay.txt");
    ASSERT_TRUE(macsim::servicesFromIoreg(intel, &services, &error)) << error;
    // 128 bytes is one whole EDID block, so none of the long hex value was lost.
    EXPECT_EQ(services[0].properties.find("IODisplayEDID")->bytes().size(), 128u);
    EXPECT_EQ(services[0].properties.find("DisplayVendorID")->intValue(), 4268);
}

TEST(RealDumpsDetail, XmlFragmentParsesAsAPropertyList)
{
    const std::string fragment = readShared(
        "applesilicon-ioreg/overbright-fixture-msi-mpg322ux-displayattributes.plist-fragment.xml");
    if (fragment.empty())
        GTEST_SKIP() << "shared dumps not present";
    std::string error;
    bool ok = false;
    // The fragment has no plist element of its own and gets one here. Success is reported through
    // ok, as the returned value alone cannot show a failure.
    Value v =
        macsim::valueFromPlistXml("<plist version=\"1.0\">" + fragment + "</plist>", &error, &ok);
    ASSERT_TRUE(ok) << error;
    const Value* product = v.find("ProductAttributes");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->find("ProductID")->intValue(), 19922);
    EXPECT_EQ(product->find("SerialNumber")->intValue(), 16843009);
    EXPECT_EQ(product->find("AlphanumericSerialNumber")->text(), "");
}

// ---- the shapes of real dumps ----

TEST(IoregTextShapes, InheritanceChainGivesClassAndSuperclasses)
{
    // The class field lists the whole chain from the base class down, joined by colons, with the
    // node's own class last.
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
    // The indents give each node one child, so the last path would hold four names if none were
    // left out.
    const std::string text =
        "+-o Root  <class IORegistryEntry, id 0x100000100>\n"
        "  +-o MacBookPro15,1  <class IOPlatformExpertDevice, id 0x10000010f>\n"
        "    +-o AppleACPIPlatformExpert  <class AppleACPIPlatformExpert>\n"
        "      +-o display0  <class IODisplayConnect>\n";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    ASSERT_EQ(services.size(), 4u);
    // Root and the platform device both get the bare plane path. They still count as services,
    // which is why the total above is 4.
    EXPECT_EQ(services[0].path, "IOService:/");
    EXPECT_EQ(services[1].path, "IOService:/");
    EXPECT_EQ(services[3].path, "IOService:/AppleACPIPlatformExpert/display0");
}

TEST(IoregTextShapes, ACutOutTreeStartsAtItsFirstNode)
{
    // Lines cut out of a deep tree: the first node line sets depth 0.
    const std::string text = "    | |   | +-o AppleCLCD2  <class AppleCLCD2, id 0x10000031b>\n"
                             "    | |   |   |   \"IOClass\" = \"AppleCLCD2\"\n";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    ASSERT_EQ(services.size(), 1u);
    // The bars in front of the node show that it had parents, but their names are not in the text,
    // so the path starts at this node.
    EXPECT_EQ(services[0].path, "IOService:/AppleCLCD2");
    EXPECT_EQ(services[0].properties.find("IOClass")->text(), "AppleCLCD2");
}

TEST(IoregTextShapes, HexDumpFormOfDataBelowItsKey)
{
    // The row holds 12 bytes, fewer than a full one, followed by its character column, where "L-`"
    // stands for 4C 2D 60.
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
    // Refers into nodes, so it must not be used after the next call that fills nodes.
    const Value& props = *nodes.items()[0].find("Properties");
    EXPECT_EQ(
        props.find("IODisplayEDID")->bytes(),
        (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x4C, 0x2D, 0x60, 0x0A}));
    // The reader has to leave the hex rows at the next quoted key; this value shows that the line
    // after them was not swallowed.
    EXPECT_EQ(props.find("DisplayVendorID")->intValue(), 19501);

    // A key with nothing after its equals sign promises hex rows; when another key follows
    // instead, that is an error and not an empty value.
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
    // The fences, the command line and the words after them give no node; the two property lines
    // give one each.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes.items()[1].find("Properties")->find("IODisplayEDID")->bytes(),
              (std::vector<uint8_t>{1, 2}));
}

TEST(IoregTextShapes, MarkdownFencesAndWordsAroundThemAreIgnored)
{
    // The first line has backticks and an ioreg command in it, but it is prose. Only the line
    // between the fences is dump text.
    const std::string text = "  3. `ioreg -l | grep EDID`\n```text\n\"a\" = 1\n```\nThanks!\n";
    Value nodes;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregText(text, &nodes, &error)) << error;
    EXPECT_EQ(nodes.items()[0].find("Properties")->find("a")->intValue(), 1);
    // A fence running straight into the dump keeps the dump.
    ASSERT_TRUE(macsim::parseIoregText("```    | |   \"b\" = 2\n", &nodes, &error)) << error;
    EXPECT_EQ(nodes.items()[0].find("Properties")->find("b")->intValue(), 2);
}

TEST(IoregTextShapes, ACutDumpKeepsItsCompleteNodesWithAWarning)
{
    // The first two rows lose the node that the repeated "a" had just started, and the third loses
    // B, which is cut inside its list. In the last row "x" and the closing brace belong to a node
    // whose own line is missing, so only C is left.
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
        // The warning output makes the difference: given one, the reader keeps the whole nodes and
        // says what it dropped.
        ASSERT_TRUE(macsim::readIoregText(c.text, &nodes, &error, &warning)) << c.text << error;
        EXPECT_EQ(nodes.size(), c.nodes) << c.text;
        EXPECT_FALSE(warning.empty()) << c.text;
        // Without room for a warning the same text is an error.
        EXPECT_FALSE(macsim::parseIoregText(c.text, &nodes, &error)) << c.text;
    }
    // Cut inside its only node: nothing is left, and the error says it is cut.
    Value nodes;
    std::string error, warning;
    EXPECT_FALSE(
        macsim::readIoregText("\"DisplayAttributes\" = {\"SupportsSusp", &nodes, &error, &warning));
    EXPECT_NE(error.find("cut off"), std::string::npos) << error;
    // Garbage in the middle is no cut.
    EXPECT_FALSE(
        macsim::readIoregText("\"a\" = 1\n\"b\" = Maybe\n\"c\" = 2\n", &nodes, &error, &warning));
    EXPECT_EQ(error.find("cut off"), std::string::npos) << error;
}

} // namespace

namespace {

// grep output whose last line has no line end: cut only where the value could
// have gone on (a number at the very end), whole where it could not.
TEST(Ioreg, UnterminatedLastLineIsCutOnlyInsideANumber)
{
    // The last line of the dump, with or without a line end, and whether it has to be taken as
    // cut.
    struct Case {
        const char* last;
        bool cut;
    };
    // A number that ends with the text may have lost digits: 410 could be the start of 4101. A
    // blank, a line end or a carriage return after it proves that it is whole. The quote, the
    // angle bracket and the round bracket close their values themselves, and Yes is a complete
    // word.
    const Case cases[] = {
        {"\"DisplayProductID\" = 410", true},   {"\"DisplayProductID\" = 0x19A", true},
        {"\"DisplayScale\" = 1.5", true},       {"\"DisplayProductID\" = 410\n", false},
        {"\"DisplayProductID\" = 410 ", false}, {"\"DisplayProductID\" = 410\r\n", false},
        {"\"Builtin\" = Yes", false},           {"\"Name\" = \"DELL 410\"", false},
        {"\"Data\" = <0041>", false},           {"\"List\" = (1,2)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        // The first line is always whole, so one node is left to return even when the last line is
        // dropped.
        const std::string text = std::string("    \"DisplayVendorID\" = 4268\n    ") + c.last;
        Value nodes;
        std::string error, warning;
        ASSERT_TRUE(macsim::readIoregText(text, &nodes, &error, &warning)) << error;
        ASSERT_EQ(nodes.size(), 1u);
        const Value& props = *nodes.items()[0].find("Properties");
        EXPECT_EQ(props.find("DisplayVendorID")->intValue(), 4268);
        if (c.cut) {
            EXPECT_NE(warning.find("cut off"), std::string::npos) << warning;
            EXPECT_EQ(props.size(), 1u) << "the cut line is left out";
        } else {
            // A line that is whole must not raise a warning just because the text stops right
            // after it.
            EXPECT_EQ(warning, "");
            EXPECT_EQ(props.size(), 2u);
        }
        // Without a warning to give, a cut is an error.
        if (c.cut)
            EXPECT_FALSE(macsim::parseIoregText(text, &nodes, &error));
    }
    // A dump of that one cut line holds nothing whole.
    Value nodes;
    std::string error, warning;
    EXPECT_FALSE(macsim::readIoregText("\"DisplayProductID\" = 410", &nodes, &error, &warning));
    EXPECT_NE(error.find("cut off"), std::string::npos) << error;
}

} // namespace

namespace {

// A tree in ioreg's text form: a node with a long name, children of it, and a
// display service below them.
std::string treeWithLongName(size_t nameLength, int children)
{
    std::string text = "+-o " + std::string(nameLength, 'N') + "  <class IOService, id 0x1>\n";
    for (int i = 0; i < children; ++i)
        text += "  +-o child" + std::to_string(i) + "  <class IOService, id 0x2>\n";
    text += "  +-o display0  <class IODisplayConnect, id 0x3, registered>\n"
            "    +-o AppleDisplay  <class AppleDisplay, id 0x4, registered>\n"
            "        {\n"
            "          \"DisplayVendorID\" = 4268\n"
            "        }\n";
    return text;
}

// The services read node by node are those of the whole reading, paths and
// all; only the ones asked for are kept.
TEST(IoregServices, NodeByNodeGivesTheServicesOfTheWholeReading)
{
    // Three shapes with different rules: a plain tree, a registry whose Root and platform device
    // stay out of the paths, and bare property lines, where the second DisplayVendorID starts a
    // second node.
    const std::vector<std::string> texts = {
        treeWithLongName(12, 3),
        "+-o Root  <class IORegistryEntry, id 0x100>\n"
        "  +-o J314sAP  <class IOPlatformExpertDevice, id 0x101>\n"
        "    +-o disp0@231C00000  <class AppleARMIODevice, id 0x2>\n"
        "    | +-o AppleCLCD2  <class AppleCLCD2, id 0x3, registered>\n"
        "    |     {\n"
        "    |       \"DisplayAttributes\" = {\"ProductAttributes\"={\"ProductID\"=41234}}\n"
        "    |     }\n"
        "    +-o dispext0  <class AppleARMIODevice, id 0x4>\n",
        "    \"DisplayVendorID\" = 4268\n    \"DisplayProductID\" = 41234\n"
        "    \"DisplayVendorID\" = 1552\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        Value nodes;
        std::string error, warning;
        ASSERT_TRUE(macsim::readIoregText(text, &nodes, &error, &warning)) << error;
        // all takes every service, to compare with the whole reading; some takes only those the
        // second filter lets through.
        std::vector<macsim::Service> all, some;
        ASSERT_TRUE(macsim::readIoregServices(
            text, [](const macsim::Service&) { return true; }, &all, &error, &warning))
            << error;
        // With a filter that accepts everything, both readings must give the same number in the
        // same order, so that index i means the same node in each.
        ASSERT_EQ(all.size(), nodes.size());
        for (size_t i = 0; i < all.size(); ++i) {
            // Turns a node of the whole reading into a service, which makes the two ways
            // comparable field by field.
            const macsim::Service whole = macsim::serviceFromIoregNode(nodes.items()[i]);
            EXPECT_EQ(all[i].className, whole.className);
            EXPECT_EQ(all[i].superclasses, whole.superclasses);
            EXPECT_EQ(all[i].name, whole.name);
            EXPECT_EQ(all[i].path, whole.path);
            EXPECT_EQ(all[i].properties, whole.properties);
        }
        // The filter looks at the properties, so a service must have its property block read
        // before the filter is asked about it.
        ASSERT_TRUE(macsim::readIoregServices(
            text, [](const macsim::Service& s) { return s.properties.size() > 0; }, &some, &error,
            &warning))
            << error;
        // Counted from the unfiltered list; each comparison adds 0 or 1.
        size_t withProperties = 0;
        for (const macsim::Service& s : all)
            withProperties += s.properties.size() > 0;
        EXPECT_EQ(some.size(), withProperties);
    }
}

// A name of a megabyte over a thousand children: the kept service's path
// holds it once; paths that would add up to far more than the text are
// refused rather than made.
TEST(IoregServices, LongNamesAreNotCopiedIntoEveryPath)
{
    // The name is 1 << 20 = 1048576 characters long, and the tree has 1003 nodes. The text itself
    // stays a little over a megabyte, as it holds the name once.
    const std::string text = treeWithLongName(1 << 20, 1000);
    std::vector<macsim::Service> services;
    std::string error, warning;
    // Only AppleDisplay is kept, so only its path has to be made, although the child nodes before
    // it are read as well.
    ASSERT_TRUE(macsim::readIoregServices(
        text, [](const macsim::Service& s) { return s.className == "AppleDisplay"; }, &services,
        &error, &warning))
        << error;
    ASSERT_EQ(services.size(), 1u);
    // The long name, its child display0 and the service itself; the thousand siblings leave no
    // trace in the path.
    EXPECT_EQ(services[0].path,
              "IOService:/" + std::string(1 << 20, 'N') + "/display0/AppleDisplay");
    // Every child kept: a thousand paths of a megabyte each.
    EXPECT_FALSE(macsim::readIoregServices(
        text, [](const macsim::Service&) { return true; }, &services, &error, &warning));
    // The message has to name the paths as the reason. The same text was read without trouble
    // above, so it is their total length, about 1003 times a megabyte, that is refused.
    EXPECT_NE(error.find("registry paths"), std::string::npos) << error;
    // The whole reading gives every node its path: refused too, not made.
    Value nodes;
    EXPECT_FALSE(macsim::parseIoregText(text, &nodes, &error));
    EXPECT_NE(error.find("registry paths"), std::string::npos) << error;
    // A short name over as many children is read whole.
    EXPECT_TRUE(macsim::parseIoregText(treeWithLongName(12, 1000), &nodes, &error)) << error;
}

} // namespace
