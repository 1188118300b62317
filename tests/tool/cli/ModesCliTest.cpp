// ModesCliTest.cpp - what the tool shows of a screen's modes, work area, safe
// area, headroom, physical size and identity: `screens` (JSON, --wide) and
// `modes N`, over the demo world and small worlds of the edge cases.
#include "ToolFixture.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes whatever world `args` selects; without `--world` that is the demo world. The status check
// is an EXPECT because ASSERT macros need a function that returns void. json::parse throws on
// output that is not JSON, which gtest reports as a failure of the calling test.
json demoJson(ScratchDir& dir, const std::string& args)
{
    const ToolRun run = runTool(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
}

TEST(ToolDemoWorld, ScreensJsonCarriesAreasHeadroomAndIdentity)
{
    ScratchDir dir;
    const json screens = demoJson(dir, "screens --json")["screens"];
    ASSERT_EQ(screens.size(), 5u);
    const json& panel = screens[0];
    EXPECT_EQ(panel["builtin"], true);
    EXPECT_EQ(panel["name"], "Built-in Retina Display");
    // 32 hex digits and four hyphens; the value itself is not pinned.
    EXPECT_EQ(panel["uuid"].get<std::string>().size(), 36u);
    // The notch: the work area starts below the 32-point menu bar, above the Dock.
    EXPECT_EQ(panel["workArea"], json({{"x", 0}, {"y", 32}, {"width", 1512}, {"height", 880}}));
    // The top inset equals the work area's y. The panel is 982 points high, so 982 - 32 - 880
    // leaves 70 points at the bottom for the Dock, which belongs to the work area and not to these
    // insets.
    EXPECT_EQ(panel["safeAreaInsets"],
              json({{"top", 32}, {"left", 0}, {"bottom", 0}, {"right", 0}}));
    // A reference of 0.0 is a reported number, unlike the null an unknown headroom gives further
    // down.
    EXPECT_EQ(panel["edr"], json({{"current", 1.0}, {"potential", 16.0}, {"reference", 0.0}}));
    EXPECT_EQ(panel["modeCount"], 9);
    EXPECT_EQ(panel["currentMode"]["pixelSize"], json({{"width", 3024}, {"height", 1964}}));
    EXPECT_EQ(panel["currentMode"]["refreshRate"], 120.0);
    EXPECT_EQ(panel["physicalSize"]["differsFromEdid"], false);

    // Above the panel: a negative work area y, below its own menu bar.
    EXPECT_EQ(screens[1]["workArea"]["y"], -175);
    EXPECT_EQ(screens[1]["edr"]["reference"], 4.0);
    EXPECT_EQ(screens[1]["builtin"], false);
    // A 72 dpi guess, far from what the monitor says of itself.
    EXPECT_EQ(screens[2]["physicalSize"]["differsFromEdid"], true);
    EXPECT_EQ(screens[2]["edr"]["potential"], 1.0);
    // The capture device has no AppKit screen: nothing known, nothing made up.
    const json& capture = screens[4];
    // These are const references, where operator[] needs the key to exist. The keys must therefore
    // be written with null, not left out.
    EXPECT_TRUE(capture["name"].is_null());
    EXPECT_TRUE(capture["edr"]["current"].is_null());
    EXPECT_TRUE(capture["workArea"].is_null());
    EXPECT_TRUE(capture["physicalSize"].is_null());
}

TEST(ToolDemoWorld, WideTablesShowNameUuidAndMarkedPhysicalSize)
{
    ScratchDir dir;
    const ToolRun narrow = runTool(dir, "screens");
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    EXPECT_NE(narrow.out.find("main built-in"), std::string::npos) << narrow.out;
    EXPECT_EQ(narrow.out.find("UUID"), std::string::npos);
    const ToolRun wide = runTool(dir, "screens --wide");
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_NE(wide.out.find("Built-in Retina Display"), std::string::npos) << wide.out;
    EXPECT_NE(wide.out.find("UUID"), std::string::npos);
    // 1080 points at 72 dpi are 15 inches or 381 mm, and 1920 points are 677 mm. The star is the
    // table's form of differsFromEdid.
    EXPECT_NE(wide.out.find("381x677mm *"), std::string::npos) << wide.out;
    // The newline right after the size proves that a matching size carries no star.
    EXPECT_NE(wide.out.find("302x196mm\n"), std::string::npos) << wide.out;
    EXPECT_NE(runTool(dir, "screens --help").out.find("physical"), std::string::npos);
}

TEST(ToolDemoWorld, ModesTableMarksTheCurrentMode)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "modes 0");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // One heading and the nine modes that the JSON gives as modeCount.
    ASSERT_EQ(lines.size(), 10u) << run.out;
    EXPECT_NE(lines[1].find("3024x1964  3024x1964  1.0"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("*", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("1512x982   3024x1964  2.0    120.00"), std::string::npos) << lines[2];
    // The heading is counted too, so it must not begin with a star either.
    size_t marked = 0;
    for (const std::string& line : lines)
        marked += line.rfind("*", 0) == 0;
    EXPECT_EQ(marked, 1u);
}

TEST(ToolDemoWorld, ModesJsonOfThe4kProjector)
{
    ScratchDir dir;
    const json j = demoJson(dir, "modes 3 --json");
    EXPECT_EQ(j["index"], 3);
    const json& modes = j["modes"];
    ASSERT_EQ(modes.size(), 5u);
    EXPECT_EQ(modes[0]["bitsPerPixel"], 30); // the 30-bit twin first
    EXPECT_EQ(modes[1]["bitsPerPixel"], 24);
    // Braces around plain strings build a JSON array, and arrays compare in order, so the order of
    // the flags is part of the format.
    EXPECT_EQ(modes[4]["flags"], json({"usable", "interlaced"}));
    EXPECT_EQ(modes[3]["flags"], json({"usable", "default", "current"}));
    // The current mode stands at position 3 but has the ID 4: an ID is not an index into the list.
    EXPECT_EQ(j["current"]["ioModeId"], 4);
}

TEST(ToolDemoWorld, ModesOfAnUnknownScreenIsOneErrorLine)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "modes 9");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_EQ(run.errLines()[0].rfind("karvo2: ", 0), 0u);
    EXPECT_EQ(runTool(dir, "modes").status, 2);
}

// A current mode the list lacks, and a display with no modes at all.
TEST(ToolWorlds, ModesSayWhenTheCurrentModeIsNotListed)
{
    ScratchDir dir;
    // The simulated world is state of this process. It is cleared before building and after
    // saving, and the tool sees nothing but the saved file.
    macsim::reset();
    macsim::Display& d = macsim::addDisplay(1, 0, 0, 2560, 1440);
    d.addMode(3840, 2160, 3840, 2160, 60, 1);
    d.mode->modeId = 7; // current: 2560 x 1440, not in the list
    // No addMode and an emptied current mode: screen 1 has neither a list nor a current entry.
    macsim::addDisplay(2, 2560).mode.reset();
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("w.plist"), &error)) << error;
    macsim::reset();
    const ToolRun absent = runTool(dir, "--world w.plist modes 0");
    // A current mode outside the list is worth a sentence in the output but is not an error.
    ASSERT_EQ(absent.status, 0) << absent.err;
    EXPECT_NE(absent.out.find("the current mode, 2560x1440 (2560x1440 pixels), is not in the list"),
              std::string::npos)
        << absent.out;
    const ToolRun none = runTool(dir, "--world w.plist modes 1");
    EXPECT_EQ(none.out, "no modes\n");
    const json j = json::parse(runTool(dir, "--world w.plist modes 1 --json").out);
    EXPECT_TRUE(j["current"].is_null());
    EXPECT_EQ(j["modes"].size(), 0u);
}

TEST(ToolWorlds, A1011MacGivesNoNameAndOnlyTheCurrentHeadroom)
{
    ScratchDir dir;
    macsim::reset();
    macsim::addDisplay(1, 0, 0, 1440, 900);
    // The name, the top inset of 10 and the potential headroom of 2.0 are set on purpose: the tool
    // must not show them once the world poses as 10.11, so a value that leaks through fails the
    // test.
    macsim::addScreen(1, 2.0).named("Color LCD").insets(10, 0, 0, 0).headroom(1.0, 2.0, 0.0);
    macsim::poseAsMacOS(10, 11);
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("old.plist"), &error)) << error;
    macsim::reset();
    const json s = demoJson(dir, "--world old.plist screens --json")["screens"][0];
    EXPECT_TRUE(s["name"].is_null());
    EXPECT_EQ(s["edr"], json({{"current", 1.0}, {"potential", nullptr}, {"reference", nullptr}}));
    // A missing inset reads as the number 0, while a missing name or headroom reads as null.
    EXPECT_EQ(s["safeAreaInsets"]["top"], 0);
}

} // namespace
