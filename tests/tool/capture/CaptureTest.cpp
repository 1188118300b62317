// CaptureTest.cpp - the capture in-process over macsim: it gives back every
// object it took, keeps the registry's order and the services CoreGraphics
// lends, turns what a property list cannot hold into what it can (or leaves it
// out and says so), and under every fault either captures or names the failure.
#include "capture/Capture.h"
#include "session/DemoWorld.h"

#include <macsim/testing.h>

#include <string>

namespace {

using macsim::Value;

// Fixture for captures made in-process: a test builds a macsim world, capture() runs captureWorld
// on it and parses the XML back into a Value, and the test looks at that tree instead of at text.
// Tests that also need the raw XML, the counts or the notes pass a CaptureResult of their own.
class CaptureTest : public macsim::testing::WorldTest {
protected:
    // Captures the current world; the parsed world file, or a failed test.
    Value capture(karvo2::CaptureResult* result = nullptr)
    {
        karvo2::CaptureResult local;
        karvo2::CaptureResult& r = result ? *result : local;
        std::string error;
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. After a failure the function still returns the tree it has, and
        // the test goes on with it.
        EXPECT_TRUE(karvo2::captureWorld(&r, &error)) << error;
        bool ok = false;
        Value world = macsim::valueFromPlistXml(r.xml, &error, &ok);
        EXPECT_TRUE(ok) << error;
        return world;
    }
    static std::vector<std::string> servicePaths(const Value& world)
    {
        std::vector<std::string> paths;
        // A service without a Path gives an empty string instead of being skipped, so positions in
        // the result match positions in Services.
        for (const Value& s : world.find("Services")->items())
            paths.push_back(s.find("Path") ? s.find("Path")->text() : "");
        return paths;
    }
};

TEST_F(CaptureTest, ReloadedCaptureCapturesTheSame)
{
    karvo2::buildDemoWorld();
    karvo2::CaptureResult first;
    capture(&first);
    EXPECT_EQ(first.displays, 5u);
    EXPECT_EQ(first.screens, 4u);
    EXPECT_EQ(first.services, 3u);
    EXPECT_TRUE(first.notes.empty());
    std::string error;
    // The second capture has to see the world loaded from the first one's XML, so the load comes
    // between the two.
    ASSERT_TRUE(macsim::loadWorldXml(first.xml, &error)) << error;
    karvo2::CaptureResult second;
    capture(&second);
    // Text equality is stricter than comparing parsed trees: key order, service order and the way
    // numbers are written must also come through a load and a second capture unchanged.
    EXPECT_EQ(second.xml, first.xml);
}

TEST_F(CaptureTest, RecordsTheServiceCoreGraphicsLendsWhateverItsClass)
{
    // An Intel Mac lends the framebuffer, which is no IODisplayConnect.
    const std::vector<uint8_t> edid = macsim::makeEdid("KRV", 7, 8, "Lent");
    // 0x2E56 is the vendor "KRV" as an EDID packs it, five bits a letter with A = 1: K 11, R 18, V
    // 22 give 01011 10010 10110. The 7 and 8 repeat the numbers given to makeEdid, so the monitor
    // and its EDID agree.
    macsim::addIntelMonitor(1, edid, 0x2E56, 7, 8);
    macsim::addService("AppleIntelFramebuffer", "IOService:/PCI0@0/IGPU@2/AppleIntelFramebuffer@0")
        .info(Value::dict({{"IODisplayEDID", Value::data(edid)}}));
    macsim::world().displays[0].ioService = 1;
    const Value world = capture();
    const Value& display = world.find("Displays")->items()[0];
    ASSERT_NE(display.find("IOService"), nullptr);
    // IOService is a position in the file's Services array, not a path, so the lent service is
    // found by indexing. The ASSERT above guards the dereference here.
    const Value& lent =
        world.find("Services")->items()[static_cast<size_t>(display.find("IOService")->intValue())];
    EXPECT_EQ(lent.find("Class")->text(), "AppleIntelFramebuffer");
    EXPECT_EQ(*lent.find("DisplayInfo")->find("IODisplayEDID"), Value::data(edid));
}

TEST_F(CaptureTest, KeepsTheRegistryOrderOfEveryClassWalk)
{
    // The middle service answers both the AppleCLCD2 and the IODisplayConnect walk.
    macsim::addService("AppleCLCD2", "IOService:/a");
    macsim::addService("AppleCLCD2", "IOService:/b").superclasses = {"IODisplayConnect"};
    macsim::addService("IODisplayConnect", "IOService:/c");
    const Value world = capture();
    // The AppleCLCD2 walk gives a, b and the IODisplayConnect walk gives b, c. The one order that
    // keeps both walks is a, b, c, with b listed once although two walks meet it.
    EXPECT_EQ(servicePaths(world),
              (std::vector<std::string>{"IOService:/a", "IOService:/b", "IOService:/c"}));
    const Value& both = world.find("Services")->items()[1];
    ASSERT_NE(both.find("Superclasses"), nullptr);
    // The superclass must be in the file, since it is what lets b, an AppleCLCD2, answer the
    // IODisplayConnect walk again on replay.
    EXPECT_EQ(both.find("Superclasses")->items(), std::vector<Value>{Value("IODisplayConnect")});
}

TEST_F(CaptureTest, ServicesOfOtherClassesAreNotRecorded)
{
    macsim::addService("IOPlatformExpertDevice", "IOService:/");
    macsim::addService("IODisplayConnect", "IOService:/display0");
    EXPECT_EQ(servicePaths(capture()), std::vector<std::string>{"IOService:/display0"});
}

TEST_F(CaptureTest, ValuesAPropertyListCannotHoldAreConvertedOrLeftOut)
{
    Value deep = Value::dict({{"leaf", 1}});
    // Wraps the leaf in 300 more dictionaries, nesting it deeper than the capture follows.
    for (int i = 0; i < 300; ++i)
        deep = Value::dict({{"d", deep}});
    macsim::addService("IODisplayConnect", "IOService:/display0",
                       Value::dict({{"Profile", Value::url("/Library/ColorSync/x.icc")},
                                    {"Nothing", Value::null()},
                                    {"Kept", 5},
                                    {"Deep", deep}}));
    karvo2::CaptureResult result;
    const Value world = capture(&result);
    const Value& properties = *world.find("Services")->items()[0].find("Properties");
    EXPECT_EQ(*properties.find("Profile"), Value("/Library/ColorSync/x.icc"));
    // A null leaves no key behind, so find gives a null pointer and not a null Value.
    EXPECT_EQ(properties.find("Nothing"), nullptr);
    EXPECT_EQ(*properties.find("Kept"), Value(5));
    ASSERT_EQ(result.notes.size(), 1u);
    // One note counts the losses of the whole service. Profile, turned into a plain path string,
    // and Kept are in the file, which leaves Nothing and the value nested in Deep as the two.
    EXPECT_NE(result.notes[0].find("2 values"), std::string::npos) << result.notes[0];
}

TEST_F(CaptureTest, ScreenWithoutNumberStaysWithoutOne)
{
    macsim::addDisplay(1);
    macsim::world().screens.push_back(macsim::Screen{});
    // Gives the numberless screen something to recognise it by, so the test shows that the screen
    // was recorded and just its number is absent.
    macsim::world().screens.back().backingScaleFactor = 2.0;
    const Value world = capture();
    const Value& screen = world.find("Screens")->items()[0];
    EXPECT_EQ(screen.find("ScreenNumber"), nullptr);
    EXPECT_EQ(*screen.find("BackingScaleFactor"), Value(2.0));
}

TEST_F(CaptureTest, EveryFaultGivesACaptureOrAnErrorAndReleasesEverything)
{
    using macsim::Fault;
    // The note has three meanings: text must appear among the notes when all calls fail, an empty
    // string asks for a successful capture without checking its notes, and null marks a fault that
    // may stop the capture.
    const struct {
        Fault fault;
        const char* note; // what the capture says, or null when it must fail
    } cases[] = {
        {Fault::MatchingServices, "did not list the services of class"},
        {Fault::RegistryProperties, "gave no properties"},
        {Fault::RegistryPath, ""},
        {Fault::DisplayInfoDictionary, ""},
        {Fault::OnlineDisplayList, ""},
        {Fault::CopyDisplayMode, ""},
        {Fault::DisplayLinkCreate, ""},
        {Fault::DisplayUUID, "gave no UUID"},
        {Fault::ColorSyncDeviceInfo, ""},
        {Fault::TransferTableGet, "gamma ramp could not be read"},
        {Fault::ShortSampleCount, "gamma ramp could not be read"},
        {Fault::CoreDisplayInfo, ""},
        {Fault::URLCopyFileSystemPath, nullptr},
        {Fault::DictionaryCreate, nullptr},
        {Fault::StringCreate, nullptr},
    };
    for (const auto& c : cases) {
        // nth 0 makes all calls of that kind fail; 1 to 3 fail just that one call, which reaches
        // error paths midway through the work. Fifteen faults times four gives 60 captures.
        for (long nth = 0; nth <= 3; ++nth) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(c.fault)) + ", call " +
                         (nth ? std::to_string(nth) : std::string("every")));
            macsim::reset();
            // The world is built before the fault is set, so that the fault strikes the capture
            // and not the setup.
            karvo2::buildDemoWorld();
            if (nth)
                macsim::setFaultOnCall(c.fault, nth);
            else
                macsim::setFault(c.fault);
            karvo2::CaptureResult result;
            std::string error;
            const bool ok = karvo2::captureWorld(&result, &error);
            // Cleared before the result is loaded back, or the same fault could hit loadWorldXml
            // and be blamed on the capture.
            macsim::clearFaults();
            if (ok) {
                EXPECT_TRUE(macsim::loadWorldXml(result.xml, &error)) << error;
                // A note is demanded just when all calls fail; a single failure may be numbered
                // beyond the calls the capture makes.
                if (c.note && *c.note && nth == 0) {
                    bool said = false;
                    for (const std::string& note : result.notes)
                        said = said || note.find(c.note) != std::string::npos;
                    EXPECT_TRUE(said) << c.note;
                }
            } else {
                // A failed capture is accepted for the null cases alone, and it must give an error
                // text and no partial XML.
                EXPECT_EQ(c.note, nullptr) << error;
                EXPECT_FALSE(error.empty());
                EXPECT_TRUE(result.xml.empty());
            }
            // With a single failed call a null case may go either way, but when all calls fail the
            // capture must fail too.
            if (!c.note && nth == 0)
                EXPECT_FALSE(ok);
            // Checked inside the loop, on success and failure alike, so a leak is reported with
            // the fault and call number from the trace.
            MACSIM_EXPECT_NO_LEAKS();
        }
    }
}

} // namespace
