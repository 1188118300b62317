// A world file's "Script": the steps read, written back unchanged, and every
// malformed step refused with the key path named and the world left alone.
#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <string>

namespace {

using WorldScript = macsim::testing::WorldTest;

// Builds a world with one valid display, ID 1, and puts the given steps in its Script array. The
// steps are zero or more elements written one after another. Everything outside the script is well
// formed, so an error can only come from the steps.
std::string world(const std::string& steps)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>Displays</key><array><dict><key>ID</key><integer>1</integer></dict></array>"
           "<key>Script</key><array>" +
           steps + "</array></dict></plist>";
}

// Six steps joined into one literal: Plug, Mirror, Unmirror, SetMode, WorkArea and Unplug. Times
// appear both as a real (1.5) and as an integer (4), and four steps have none, so the reader must
// handle all three cases.
const char* const kSteps =
    "<dict><key>Op</key><string>Plug</string><key>Time</key><real>1.5</real>"
    "<key>Display</key><dict><key>ID</key><integer>2</integer><key>Bounds</key><dict>"
    "<key>X</key><integer>1920</integer><key>Width</key><integer>2560</integer>"
    "<key>Height</key><integer>1440</integer></dict></dict>"
    "<key>Screen</key><dict><key>BackingScaleFactor</key><real>2</real></dict>"
    "<key>Quirks</key><array><string>AddAndRemove</string><string>StaleAppKit</string></array>"
    "</dict>"
    "<dict><key>Op</key><string>Mirror</string><key>ID</key><integer>2</integer>"
    "<key>Of</key><integer>1</integer></dict>"
    "<dict><key>Op</key><string>Unmirror</string><key>Time</key><integer>4</integer>"
    "<key>ID</key><integer>2</integer><key>X</key><integer>-2560</integer>"
    "<key>Y</key><integer>0</integer></dict>"
    "<dict><key>Op</key><string>SetMode</string><key>ID</key><integer>2</integer>"
    "<key>Mode</key><dict><key>Width</key><integer>1280</integer><key>Height</key>"
    "<integer>720</integer><key>PixelWidth</key><integer>2560</integer>"
    "<key>PixelHeight</key><integer>1440</integer><key>RefreshRate</key><real>50</real>"
    "</dict></dict>"
    "<dict><key>Op</key><string>WorkArea</string><key>Quirks</key><array>"
    "<string>DuplicateNotice</string></array></dict>"
    "<dict><key>Op</key><string>Unplug</string><key>ID</key><integer>2</integer>"
    "<key>Quirks</key><array><string>Asleep</string></array>"
    "<key>Replugged</key><array><integer>1</integer></array></dict>";

TEST_F(WorldScript, StepsAreReadAndWrittenBack)
{
    std::string error;
    ASSERT_TRUE(macsim::loadWorldXml(world(kSteps), &error)) << error;
    // Refers into the world of the first load. It is not used after the second load below, where
    // the script is fetched again.
    const std::vector<macsim::ScriptStep>& script = macsim::world().script;
    ASSERT_EQ(script.size(), 6u);
    EXPECT_EQ(script[0].op, macsim::ScriptStep::Op::Plug);
    EXPECT_EQ(script[0].time, 1.5);
    // A Plug step has no ID key of its own; the step's id is taken from the ID inside its Display
    // dictionary.
    EXPECT_EQ(script[0].id, 2u);
    // Both are optional parts of a step, so they are checked before being dereferenced.
    ASSERT_TRUE(script[0].display && script[0].screen);
    EXPECT_EQ(script[0].display->width, 2560);
    EXPECT_EQ(script[0].screen->backingScaleFactor, 2.0);
    EXPECT_TRUE(script[0].quirks.addAndRemove && script[0].quirks.staleAppKit);
    EXPECT_EQ(script[1].time, 1.5); // no Time: the step before's
    EXPECT_EQ(script[1].of, 1u);
    EXPECT_EQ(script[2].time, 4.0);
    // X and Y are optional for Unmirror, and this flag tells an origin that was given from one
    // left out. Negative coordinates are valid: -2560 lies to the left of the main display.
    EXPECT_TRUE(script[2].hasOrigin);
    EXPECT_EQ(script[2].x, -2560);
    EXPECT_EQ(script[3].mode.pixelWidth, 2560u);
    EXPECT_EQ(script[3].mode.refreshRate, 50.0);
    EXPECT_TRUE(script[4].quirks.duplicateNotice);
    EXPECT_TRUE(script[5].quirks.asleep);
    // Replugged is a key of the step, next to the Quirks array and not inside it, yet its display
    // IDs end up in the same quirks structure.
    EXPECT_EQ(script[5].quirks.replugged, std::vector<uint32_t>{1});

    // The saved text is compared with a second save, not with the XML above, so the writer may lay
    // things out in its own way as long as its output is stable.
    const std::string saved = macsim::worldToXml();
    ASSERT_TRUE(macsim::loadWorldXml(saved, &error)) << error;
    EXPECT_EQ(macsim::worldToXml(), saved);
    // Guards against a writer that drops the script, in which case the two texts would still
    // match.
    EXPECT_EQ(macsim::world().script.size(), 6u);
}

TEST_F(WorldScript, MalformedStepsAreRefused)
{
    // Each pair holds the steps and a part of the expected message. The Time case needs two steps,
    // because a time is only wrong in relation to an earlier one: 1 after 2 is refused, and the
    // error names Script[1].
    const std::pair<const char*, const char*> cases[] = {
        {"<string>Plug</string>", "Script[0]: expected a dictionary"},
        {"<dict/>", "Script[0].Op: missing"},
        {"<dict><key>Op</key><string>Explode</string></dict>", "Script[0].Op: unknown step"},
        {"<dict><key>Op</key><string>Unplug</string></dict>", "Script[0].ID: missing"},
        {"<dict><key>Op</key><string>Plug</string></dict>", "Script[0].Display: missing"},
        {"<dict><key>Op</key><string>Move</string><key>ID</key><integer>1</integer></dict>",
         "Script[0]: a Move step needs X and Y"},
        {"<dict><key>Op</key><string>SetMode</string><key>ID</key><integer>1</integer></dict>",
         "Script[0].Mode: missing"},
        {"<dict><key>Op</key><string>Mirror</string><key>ID</key><integer>1</integer></dict>",
         "Script[0].Of: missing"},
        {"<dict><key>Op</key><string>WorkArea</string><key>Time</key><real>2</real></dict>"
         "<dict><key>Op</key><string>WorkArea</string><key>Time</key><real>1</real></dict>",
         "Script[1].Time: expected a number of seconds, not before the step before"},
        {"<dict><key>Op</key><string>WorkArea</string><key>Quirks</key><array>"
         "<string>Loud</string></array></dict>",
         "Script[0].Quirks[0]: expected AddAndRemove"},
        {"<dict><key>Op</key><string>WorkArea</string><key>Replugged</key><array>"
         "<integer>-1</integer></array></dict>",
         "Script[0].Replugged[0]: expected a display ID"},
        {"<dict><key>Op</key><string>Unplug</string><key>ID</key><integer>1</integer>"
         "<key>Display</key><dict/></dict>",
         "Script[0].Display: only a Plug step has one"},
        {"<dict><key>Op</key><string>Plug</string><key>Display</key><dict><key>ID</key>"
         "<integer>2</integer><key>IOService</key><integer>0</integer></dict></dict>",
         "Script[0].Display.IOService: a display plugged in by a script has no registry service"},
        {"<dict><key>Op</key><string>WorkArea</string><key>Colour</key><true/></dict>",
         "Script[0].Colour: unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Every case starts from a fresh world holding only display 77, so one case that wrongly
        // loads cannot upset those after it.
        macsim::reset();
        macsim::addDisplay(77);
        std::string error;
        EXPECT_FALSE(macsim::loadWorldXml(world(c.first), &error));
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
        ASSERT_EQ(macsim::world().displays.size(), 1u);
        // The XML also describes a valid display 1. A loader that stored the displays before
        // checking the script would leave 1 here instead of 77.
        EXPECT_EQ(macsim::world().displays[0].id, 77u);
    }
}

} // namespace
