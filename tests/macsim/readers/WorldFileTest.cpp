// World files: the example worlds, malformed files, saving and round trips.
#include <CoreGraphics/CoreGraphics.h>
#include <IOKit/IOKitLib.h>
#include <macsim/testing.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using WorldFile = macsim::testing::WorldTest;

// Takes the bare name, so "no-display" becomes KA_SOURCE_DIR/macsim/worlds/no-display.plist.
// KA_SOURCE_DIR has to be defined by the build. Wrapping it in std::string first makes the + signs
// join strings instead of adding pointers.
std::string worldPath(const std::string& name)
{
    return std::string(KA_SOURCE_DIR) + "/macsim/worlds/" + name + ".plist";
}

// One row of the example table. The name serves both as the file to load and as the source of the
// test's name. The two counts are what the file must yield, so adding a display or service to an
// example means changing its row too.
struct ExampleWorld {
    const char* name;
    size_t displays;
    size_t services;
};

// Joins the world fixture with gtest's parameter interface, so a test body gets both the simulated
// world and GetParam().
class ExampleWorlds : public macsim::testing::WorldTest,
                      public ::testing::WithParamInterface<ExampleWorld> {};

TEST_P(ExampleWorlds, Loads)
{
    std::string error;
    // Fatal on failure, because the counts below would say nothing about a file that did not load.
    ASSERT_TRUE(macsim::loadWorldFile(worldPath(GetParam().name), &error)) << error;
    EXPECT_EQ(macsim::world().displays.size(), GetParam().displays);
    EXPECT_EQ(macsim::world().services.size(), GetParam().services);
    // With a null list and a maximum of 0, CoreGraphics only reports how many displays are online.
    // This checks the loaded world through the public call as well as through its own data. Online
    // includes mirrored displays, so "mirrored-pair" counts 2.
    uint32_t count = 0;
    CGGetOnlineDisplayList(0, nullptr, &count);
    EXPECT_EQ(count, GetParam().displays);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleWorlds,
                         ::testing::Values(ExampleWorld{"intel-two-monitors", 2, 2},
                                           ExampleWorld{"apple-silicon-laptop", 2, 3},
                                           ExampleWorld{"coredisplay-only", 1, 0},
                                           ExampleWorld{"mirrored-pair", 2, 0},
                                           ExampleWorld{"no-display", 0, 0},
                                           ExampleWorld{"notched-laptop-with-4k", 2, 0}),
                         [](const ::testing::TestParamInfo<ExampleWorld>& info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so "intel-two-monitors" becomes "intel_two_monitors". Names
                             // must also stay unique after this change: two files that differ only
                             // in '-' against '_' would clash.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

TEST_F(WorldFile, IntelWorldServesEdidThroughTheServicePort)
{
    std::string error;
    ASSERT_TRUE(macsim::loadWorldFile(worldPath("intel-two-monitors"), &error)) << error;
    // A reference into the live world, good only as long as nothing reloads the world or resizes
    // its display list.
    const macsim::Display& d = macsim::world().displays[0];
    io_service_t port = CGDisplayIOServicePort(d.id);
    // Zero is IOKit's null object, so the class check that follows needs a real port.
    ASSERT_NE(port, 0u);
    EXPECT_TRUE(IOObjectConformsTo(port, "IODisplayConnect"));
    // The test relies on the first service in the file being the one that carries the display
    // information.
    const macsim::Value* edid = macsim::world().services[0].displayInfo->find("IODisplayEDID");
    ASSERT_NE(edid, nullptr);
    ASSERT_EQ(edid->bytes().size(), 128u);
    // An EDID base block is 128 bytes, and its last byte is chosen so that all of them add up to a
    // multiple of 256. If the first 127 bytes came to 1000, the last would be 24, giving 1024. The
    // sum is at most 128 * 255 = 32640, far from overflowing.
    unsigned sum = 0;
    for (uint8_t b : edid->bytes())
        sum += b;
    EXPECT_EQ(sum % 256, 0u);
}

// A malformed document body and the text its error must contain. The key path is searched for
// inside the message, so the rest of the wording can change freely.
struct BadWorld {
    const char* xml;
    const char* keyPath;
};

class MalformedWorlds : public macsim::testing::WorldTest,
                        public ::testing::WithParamInterface<BadWorld> {};

// Wraps a body in the XML header and the plist element. The body goes in unescaped and should be
// one root element, since a property list has a single top-level value.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

// Loading has to be all or nothing. The row for Displays[1].Bounds.X shows why this matters: its
// first display is valid, so a loader that changed the world while reading would leave display 1
// behind and fail the last two checks.
TEST_P(MalformedWorlds, GiveAClearErrorAndLeaveTheWorldAlone)
{
    // No row uses the ID 77, so finding it afterwards proves that this display is the one from
    // before the load.
    macsim::addDisplay(77);
    std::string error;
    EXPECT_FALSE(macsim::loadWorldXml(plist(GetParam().xml), &error));
    EXPECT_NE(error.find(GetParam().keyPath), std::string::npos) << error;
    // XML passed as a string has no file name, and its errors must carry "(world)" instead. The
    // missing-file test below looks for the path in the same way.
    EXPECT_NE(error.find("(world)"), std::string::npos) << error;
    ASSERT_EQ(macsim::world().displays.size(), 1u);
    EXPECT_EQ(macsim::world().displays[0].id, 77u);
}

// Key paths join dictionary keys with dots and give array positions from zero in brackets, so
// Displays[1].Bounds.X is the X of the second display's bounds. The rows cover wrong types, a
// negative ID, a missing Class and an IOService of 3 in a file without services. No name generator
// is given, so gtest numbers the tests by position and a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Errors, MalformedWorlds,
    ::testing::Values(
        BadWorld{"<array/>", "top level"},
        BadWorld{"<dict><key>Displays</key><dict/></dict>", "Displays"},
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><string>x</string></dict></"
                 "array></dict>",
                 "Displays[0].ID"},
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><integer>1</integer></dict>"
                 "<dict><key>ID</key><integer>2</integer><key>Bounds</key><dict><key>X</key><true/"
                 "></dict></dict>"
                 "</array></dict>",
                 "Displays[1].Bounds.X"},
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><integer>-1</integer></dict></"
                 "array></dict>",
                 "Displays[0].ID"},
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><integer>1</"
                 "integer><key>IOService</key>"
                 "<integer>3</integer></dict></array></dict>",
                 "Displays[0].IOService"},
        BadWorld{"<dict><key>Services</key><array><dict><key>Path</key><string>p</string></dict></"
                 "array></dict>",
                 "Services[0].Class"},
        BadWorld{"<dict><key>Screens</key><array><dict><key>Scale</key><real>2</real></dict></"
                 "array></dict>",
                 "Screens[0].Scale"},
        BadWorld{"<dict><key>Frameworks</key><dict><key>CoreDisplay</key><string>yes</string></"
                 "dict></dict>",
                 "Frameworks.CoreDisplay"},
        BadWorld{
            "<dict><key>Displays</key><array><dict><key>ID</key><integer>1</integer><key>UUID</key>"
            "<string>nope</string></dict></array></dict>",
            "Displays[0].UUID"},
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><integer>1</integer><key>Modes"
                 "</key><dict/></dict></array></dict>",
                 "Displays[0].Modes"},
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><integer>1</integer><key>Modes"
                 "</key><array><dict><key>IOFlags</key><string>x</string></dict></array></dict>"
                 "</array></dict>",
                 "Displays[0].Modes[0].IOFlags"},
        // Only an entry of the list can be a duplicate-only mode.
        BadWorld{"<dict><key>Displays</key><array><dict><key>ID</key><integer>1</integer><key>Mode"
                 "</key><dict><key>OnlyWithDuplicates</key><true/></dict></dict></array></dict>",
                 "Displays[0].Mode.OnlyWithDuplicates"},
        BadWorld{"<dict><key>Screens</key><array><dict><key>SafeAreaInsets</key><dict><key>Up</key>"
                 "<real>1</real></dict></dict></array></dict>",
                 "Screens[0].SafeAreaInsets.Up"},
        BadWorld{"<dict><key>Screens</key><array><dict><key>EDR</key><dict><key>Current</key>"
                 "<string>2</string></dict></dict></array></dict>",
                 "Screens[0].EDR.Current"},
        BadWorld{"<dict><key>Screens</key><array><dict><key>VisibleFrame</key><array/></dict>"
                 "</array></dict>",
                 "Screens[0].VisibleFrame"},
        BadWorld{"<dict><key>AppKitSelectors</key><array><string>notch</string></array></dict>",
                 "AppKitSelectors[0]"}));

// Every key of the modes and of the AppKit properties is written back and
// reads in again the same.
TEST_F(WorldFile, ModesAndScreenPropertiesRoundTrip)
{
    std::string error;
    ASSERT_TRUE(macsim::loadWorldFile(worldPath("notched-laptop-with-4k"), &error)) << error;
    // The edits made through this reference land in the live world, which is what worldToXml
    // writes out.
    macsim::World& w = macsim::world();
    // Fatal, because the next check indexes into this list.
    ASSERT_EQ(w.displays[0].modes.size(), 9u);
    EXPECT_TRUE(w.displays[0].modes[1].onlyWithDuplicates);
    EXPECT_EQ(*w.displays[1].modes[1].pixelEncoding, macsim::kPixelEncoding30Bit);
    EXPECT_FALSE(w.displays[1].modes[6].usableForDesktopGUI);
    EXPECT_EQ(w.screens[0].safeAreaInsets.top, 32.0);
    EXPECT_EQ(w.screens[0].edr.potential, 16.0);
    EXPECT_EQ(*w.screens[1].localizedName, "DELL U2720Q");
    // Values the example does not carry: no pixel encoding, a made-up
    // frame, a 10.11 AppKit, no pixel-encoding symbol.
    w.displays[1].modes[0].pixelEncoding.reset();
    w.screens[1].frameAt(-192, 982, 1920, 1080);
    macsim::poseAsMacOS(10, 11);
    w.frameworks.cgDisplayModeCopyPixelEncoding = false;
    // The text is taken after all the edits and before the reload, so it holds both the example's
    // values and the changed ones.
    const std::string before = macsim::worldToXml();
    ASSERT_TRUE(macsim::loadWorldXml(before, &error)) << error;
    EXPECT_EQ(macsim::worldToXml(), before);
    // Equal texts alone would not reveal a key that the writer leaves out, since it would be
    // absent both times. These checks look at the edited values themselves: the encoding is still
    // unset, the frame is still there, and the single selector left by posing as 10.11 survived.
    EXPECT_FALSE(macsim::world().displays[1].modes[0].pixelEncoding.has_value());
    EXPECT_EQ(macsim::world().appKitSelectors->size(), 1u);
    EXPECT_TRUE(macsim::world().screens[1].frame.has_value());
    EXPECT_FALSE(macsim::world().frameworks.cgDisplayModeCopyPixelEncoding);
}

TEST_F(WorldFile, BrokenXmlAndMissingFilesAreReported)
{
    std::string error;
    // The document breaks off inside a key, so the XML itself is at fault and there is no key path
    // to name.
    EXPECT_FALSE(macsim::loadWorldXml("<plist version=\"1.0\"><dict><key>Displays", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(macsim::loadWorldXml("not xml at all", &error));
    EXPECT_FALSE(macsim::loadWorldFile("/nonexistent/world.plist", &error));
    // The same string is reused for all three failures. Only the last call was given this path, so
    // finding it here shows that the message was replaced.
    EXPECT_NE(error.find("/nonexistent/world.plist"), std::string::npos);
}

TEST_F(WorldFile, SaveWritesBackChangesThatLoadAgain)
{
    std::string error;
    ASSERT_TRUE(macsim::loadWorldFile(worldPath("apple-silicon-laptop"), &error)) << error;
    // A flat table of 1024 samples at 0.25, used for red, green and blue alike. Every entry is
    // equal, so any index can be checked later, and 0.25 is exact in binary.
    std::vector<float> ramp(1024, 0.25f);
    ASSERT_EQ(CGSetDisplayTransferByTable(1, 1024, ramp.data(), ramp.data(), ramp.data()),
              kCGErrorSuccess);
    // A key taken out of the world must stay out after saving and loading, just as a changed value
    // must stay changed.
    macsim::world().displays[1].colorSync->erase("CustomProfiles");
    const std::string path = ::testing::TempDir() + "macsim-saved-world.plist";
    ASSERT_TRUE(macsim::saveWorldFile(path, &error)) << error;
    std::string before = macsim::worldToXml();
    // Emptying the world first means that everything compared below has to come from the file.
    // Without it, a load that did nothing would still pass.
    macsim::reset();
    ASSERT_TRUE(macsim::loadWorldFile(path, &error)) << error;
    EXPECT_EQ(macsim::worldToXml(), before);
    // at() throws if the table came back shorter than 11 entries, where plain indexing would read
    // out of bounds.
    EXPECT_FLOAT_EQ(macsim::world().displays[0].gammaGreen.at(10), 0.25f);
    EXPECT_FALSE(macsim::world().displays[1].colorSync->find("CustomProfiles"));
    std::remove(path.c_str());
}

TEST_F(WorldFile, ServicePropertiesCanComeFromAnIoregDump)
{
    const std::string dump = ::testing::TempDir() + "macsim-dump.txt";
    {
        // The inner block matters: the stream's destructor flushes and closes the file before the
        // loader opens it.
        std::ofstream out(dump);
        out << "+-o AppleCLCD2  <class AppleCLCD2, id 0x1, registered>\n    {\n      "
               "\"DisplayHeight\" = 1600\n    }\n";
    }
    // The service takes its properties from the dump by file and class. The path is pasted into
    // the XML as it is, so the temporary directory's name must not contain characters such as & or
    // <.
    const std::string xml = plist(
        "<dict><key>Services</key><array><dict><key>Class</key><string>AppleCLCD2</string>"
        "<key>PropertiesFromIoreg</key><dict><key>File</key><string>" +
        dump + "</string><key>Class</key><string>AppleCLCD2</string></dict></dict></array></dict>");
    std::string error;
    ASSERT_TRUE(macsim::loadWorldXml(xml, &error)) << error;
    const macsim::Value* h = macsim::world().services.at(0).properties.find("DisplayHeight");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->intValue(), 1600);
    // The world gives no Path, so this one is filled in by the loader. Class is the required key,
    // as the malformed row for Services[0].Class shows.
    EXPECT_EQ(macsim::world().services[0].path, "IOService:/AppleCLCD2");
    std::remove(dump.c_str());
}

TEST_F(WorldFile, ServicePropertiesCanComeFromAnIoregXmlDump)
{
    // `ioreg -a -r -c AppleCLCD2`: an array of registry entries.
    const std::string dump = ::testing::TempDir() + "macsim-dump.xml";
    {
        // As with the text dump, the block closes the file before it is read.
        std::ofstream out(dump);
        // The height differs from the 1600 of the text dump, so a value from the other test could
        // not pass here by accident.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
               "<dict><key>IOObjectClass</key><string>AppleCLCD2</string>"
               "<key>IORegistryEntryName</key><string>AppleCLCD2</string>"
               "<key>DisplayHeight</key><integer>1964</integer></dict></array></plist>\n";
    }
    const std::string xml = plist(
        "<dict><key>Services</key><array><dict><key>Class</key><string>AppleCLCD2</string>"
        "<key>PropertiesFromIoreg</key><dict><key>File</key><string>" +
        dump + "</string><key>Class</key><string>AppleCLCD2</string></dict></dict></array></dict>");
    std::string error;
    ASSERT_TRUE(macsim::loadWorldXml(xml, &error)) << error;
    const macsim::Value* h = macsim::world().services.at(0).properties.find("DisplayHeight");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->intValue(), 1964);
    EXPECT_EQ(macsim::world().services[0].path, "IOService:/AppleCLCD2");
    // In the XML form, the entry's class sits among its properties as an ordinary key. The loader
    // has to leave it out of the service's properties.
    EXPECT_EQ(macsim::world().services[0].properties.find("IOObjectClass"), nullptr);
    std::remove(dump.c_str());
}

} // namespace
