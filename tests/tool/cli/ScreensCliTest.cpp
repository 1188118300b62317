// ScreensCliTest.cpp - the screen commands end to end as a subprocess: the
// `screens` table and JSON, `find`, the desktop SVG picture and `--trace`.
#include "ToolFixture.h"
#include "ToolRunner.h"
#include "TwinMonitorWorlds.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

TEST_F(ToolTest, ScreensTableShowsEveryScreen)
{
    // The second screen is 1280 wide and starts at -1280, so it ends where the first begins. It is
    // also the one without a monitor record, which must still get its row.
    const ToolRun run = tool("screens");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Test Mon"), std::string::npos);
    EXPECT_NE(run.out.find("(no monitor data)"), std::string::npos);
    EXPECT_NE(run.out.find("IOKit EDID"), std::string::npos);
    EXPECT_NE(run.out.find("(-1280, 0) 1280x1024"), std::string::npos);
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(ToolDemoWorld, TablesAreWholeInFilesAndKeepToTheTerminal)
{
    ScratchDir dir;
    // The full paths come from the JSON, so the tables are compared with what the tool itself
    // reports and not with fixed text. Two of the five screens have no path and are left out.
    std::vector<std::string> locations;
    const json screens = json::parse(runTool(dir, "screens --json").out)["screens"];
    for (const json& s : screens)
        if (s["location"].is_string())
            locations.push_back(s["location"]);
    // Guards locations[1] below and makes sure that the loop in expectWhole has something to
    // check.
    ASSERT_EQ(locations.size(), 3u);
    // The location is the last cell of its row, so the newline right after it proves that the end
    // was not cut. "..." marks a shortened cell and must not occur anywhere.
    auto expectWhole = [&](const std::string& out) {
        for (const std::string& location : locations)
            EXPECT_NE(out.find("  " + location + "\n"), std::string::npos) << location;
        EXPECT_EQ(out.find("..."), std::string::npos) << out;
    };
    // A file or a pipe gets every value whole, with and without --wide.
    for (const char* args : {"screens", "screens --wide", "find --point 1600,0 --wide"}) {
        SCOPED_TRACE(args);
        const ToolRun run = runTool(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        // find prints only the screen at that point, so just its own path can be expected.
        if (std::string(args).rfind("find", 0) == 0)
            EXPECT_NE(run.out.find("  " + locations[1] + "\n"), std::string::npos) << run.out;
        else
            expectWhole(run.out);
    }
    // A trial run: an empty result means no terminal could be opened. The checks on piped output
    // above have run by then, so a skip here does not lose them.
    if (!runOnTerminal(dir, 80, "screens"))
        GTEST_SKIP() << "script(1) cannot open a terminal here";
    struct Case {
        int columns; // as stty sets them; 0: the terminal cannot say
        std::string args;
        size_t widest; // 0: values whole
    };
    // Twelve columns of 4 characters make 48 and the eleven gaps of two spaces 22, together 70; a
    // terminal of 72 columns is just above that. A terminal that reports 0 columns is held to 100,
    // and at 300 nothing needs cutting.
    const Case cases[] = {
        // The monitor table has 12 columns of at least 4 characters: 70 is its floor.
        {80, "screens", 80}, {72, "find --point 1600,0", 72}, {0, "screens", 100},
        {300, "screens", 0}, {80, "screens --wide", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns: " + c.args);
        const std::optional<std::string> out = runOnTerminal(dir, c.columns, c.args);
        ASSERT_TRUE(out);
        EXPECT_NE(out->find("#  location\n"), std::string::npos) << *out;
        // A width of 0 in the case means no limit, so the same check applies as for a pipe.
        if (c.widest == 0) {
            expectWhole(*out);
        } else {
            EXPECT_LE(longestLine(*out), c.widest) << *out;
            // Something must have been cut. Otherwise the rows would fit anyway and the width
            // check above would prove nothing.
            EXPECT_NE(out->find("..."), std::string::npos) << *out;
            // The display ID is never cut; free text is cut first.
            EXPECT_NE(out->find("  0x00000002  "), std::string::npos) << *out;
        }
    }
}

TEST_F(ToolTest, ColumnsAreExplainedInHelpAndUnderTheMonitorTable)
{
    const ToolRun help = tool("screens --help");
    ASSERT_EQ(help.status, 0) << help.err;
    // Every column heading of the four tables has its line in the help.
    for (const char* column :
         {"#",    "display", "bounds", "pixels",  "scale",  "Hz",        "rot",
          "bpp",  "flags",   "maker",  "product", "serial", "preferred", "size",
          "made", "Zelvo",   "source", "gamma",   "origin", "profile",   "location"}) {
        // An entry is indented by two spaces, then comes the heading, at least one space and an
        // explanation that begins with a small letter or a parenthesis. A heading merely mentioned
        // within a sentence does not match.
        const std::regex line("\n  " + std::regex_replace(column, std::regex("#"), "\\#") +
                              " +[a-z(]");
        EXPECT_TRUE(std::regex_search(help.out, line)) << column;
    }
    for (const char* words : {"library's own maker", "QVA", "infers it", "holds EDID bytes",
                              "CoreDisplay was asked", "class of the registry", "--wide"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    // find prints the same tables and explains them the same way.
    const ToolRun findHelp = tool("find --help");
    // Takes everything from that title to the end of the help and looks for it unchanged in find's
    // help, so the two cannot drift apart. Were the title missing, substr would throw and fail the
    // test.
    EXPECT_NE(findHelp.out.find(help.out.substr(help.out.find("Columns of the tables:"))),
              std::string::npos)
        << findHelp.out;

    // The legend follows the monitor table on a terminal only, when a screen has a
    // record; piped text is data and has none.
    const std::string legend = "Zelvo: made by the library's own maker";
    // This run's output is captured and not shown on a terminal, so the legend has to be absent
    // although screen 0 has a record.
    ToolRun run = tool("screens");
    EXPECT_EQ(run.out.find(legend), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(no monitor data)"), std::string::npos);
    const std::optional<std::string> shown =
        runOnTerminal(dir, 300, "--world " + shellQuote(world) + " screens");
    if (!shown)
        GTEST_SKIP() << "script(1) cannot open a terminal here";
    const size_t at = shown->find(legend);
    ASSERT_NE(at, std::string::npos) << *shown;
    // rfind looks backwards from the legend, so the last row of the monitor table has to come
    // before it. If nothing is found, the result is the largest size_t and the comparison fails.
    EXPECT_LT(shown->rfind("(no monitor data)", at), at);
    // The legend closes with the pointer to the help, and the gamma table starts after that: the
    // text stands between the two tables and not at the end of the output.
    EXPECT_LT(shown->find("see karvo2 screens --help.", at), shown->find("#  gamma"));
    // A world without any record has no legend.
    macsim::reset();
    // Nothing but a bare display, so its row has to read "(no monitor data)".
    macsim::addDisplay(1, 0, 0, 800, 600);
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("bare.plist"), &error)) << error;
    macsim::reset();
    run = runTool(dir, "--world bare.plist screens");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(no monitor data)"), std::string::npos);
    const std::optional<std::string> bare = runOnTerminal(dir, 300, "--world bare.plist screens");
    // A terminal was available a moment ago, so an empty result is a failure here and no reason to
    // skip.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->find(legend), std::string::npos) << *bare;
}

TEST_F(ToolTest, ScreensJsonCarriesEveryField)
{
    const ToolRun run = tool("screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run);
    EXPECT_EQ(j["schemaVersion"], 2);
    ASSERT_EQ(j["screens"].size(), 2u);
    const json& first = j["screens"][0];
    EXPECT_EQ(first["displayId"], 1);
    EXPECT_EQ(first["bounds"], json({{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1200}}));
    EXPECT_EQ(first["primary"], true);
    EXPECT_EQ(first["refreshRate"], 60.0);
    EXPECT_EQ(first["monitor"]["manufacturer"], "KRV");
    EXPECT_EQ(first["monitor"]["productName"], "Test Mon");
    // JSON has no hexadecimal numbers; the output holds 4660 and the comparison is by value.
    EXPECT_EQ(first["monitor"]["productId"], 0x1234);
    EXPECT_EQ(first["monitor"]["preferredResolution"], json({{"width", 1920}, {"height", 1200}}));
    EXPECT_EQ(first["monitor"]["screenSizeMm"], json({{"width", 520.0}, {"height", 320.0}}));
    // 128 bytes are one EDID base block without extensions. HDR data sits in an extension, which
    // is why the hdr object below has nothing to report.
    EXPECT_EQ(first["monitor"]["byteCount"], 128);
    EXPECT_EQ(first["monitor"]["source"], "IOKit EDID");
    // Every monitor has its hdr object; this one's EDID has no HDR block.
    EXPECT_EQ(first["monitor"]["hdr"]["present"], false);
    EXPECT_TRUE(first["monitor"]["hdr"]["maxLuminance"].is_null());
    EXPECT_EQ(first["profile"]["path"], "/Library/ColorSync/Profiles/Displays/Test Mon.icc");
    EXPECT_EQ(first["profile"]["origin"], "factory");
    EXPECT_EQ(first["monitor"]["manufactureDate"]["type"], "week-year");
    EXPECT_EQ(first["gamma"], json({{"supported", true}, {"capacity", 256}}));
    const json& second = j["screens"][1];
    // Unknown values are null under keys that are still there, while the gamma object says
    // outright that it is not supported.
    EXPECT_TRUE(second["monitor"].is_null());
    EXPECT_EQ(second["gamma"]["supported"], false);
    EXPECT_TRUE(second["profile"]["path"].is_null());
    EXPECT_TRUE(second["profile"]["origin"].is_null());
}

TEST_F(ToolTest, FindByPointAndByMonitor)
{
    struct Case {
        std::string args;
        std::vector<int> indices;
    };
    // The left and top edges belong to a screen, the right edge does not: screen 0 covers x from 0
    // to 1919 and screen 1 from -1280 to -1. The product text need not equal the name in the JSON,
    // which is "Test Mon", but a serial that is off by one digit must not match.
    const Case cases[] = {
        {"find --point 10,10 --json", {0}},
        {"find --point -1280,0 --json", {1}},
        {"find --point 1920,0 --json", {}}, // right edge is outside
        {"find --serial MS77 --product 'Test Mon-B' --json", {0}},
        {"find --serial MS78 --product 'Test Mon' --json", {}},
    };
    for (const Case& c : cases) {
        const ToolRun run = tool(c.args);
        // As grep: 0 with a match, 1 with none.
        ASSERT_EQ(run.status, c.indices.empty() ? 1 : 0) << c.args << ": " << run.err;
        std::vector<int> got;
        // The document needs a name of its own. Looping over parse(run)["screens"] directly would
        // leave a reference into a temporary that is gone before the first round.
        const json found = parse(run);
        for (const json& s : found["screens"])
            got.push_back(s["index"]);
        EXPECT_EQ(got, c.indices) << c.args;
    }
    // Without --json, a search with no match is explained on standard output and is not reported
    // as an error.
    const ToolRun none = tool("find --point 5000,5000");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("no screen contains (5000, 5000)"), std::string::npos);
    expectOneErrorLine(tool("find --point 1,2,3"), "--point");
    expectOneErrorLine(tool("find"), "find needs");
}

TEST_F(ToolTest, FindTellsIdenticalMonitorsApartBySerial)
{
    // Monitors that report the same numbers, on each registry source, with
    // as many services as displays and with one display more.
    struct Case {
        ka_test::TwinSource source;
        size_t displays;
        std::vector<std::vector<int>> screensOfSerial; // per service
    };
    // With three displays on two services the third goes with the first service, so serial 0 finds
    // screens 0 and 2 and serial 1 finds just screen 1. With equal counts each serial must lead to
    // one screen, although the monitors look alike otherwise.
    const Case cases[] = {
        {ka_test::TwinSource::DisplayConnect, 2, {{0}, {1}}},
        {ka_test::TwinSource::AppleCLCD2, 2, {{0}, {1}}},
        {ka_test::TwinSource::IOMobileFramebufferShim, 2, {{0}, {1}}},
        {ka_test::TwinSource::DisplayConnect, 3, {{0, 2}, {1}}},
        {ka_test::TwinSource::AppleCLCD2, 3, {{0, 2}, {1}}},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(ka_test::twinSourceName(c.source)) + " x" + std::to_string(c.displays);
        // Without this, the twins of the previous case would stay in the world and shift the
        // screen indices.
        macsim::reset();
        ka_test::addTwinMonitors(c.source, c.displays, 2);
        const std::string path = dir.file("twins.plist");
        std::string error;
        ASSERT_TRUE(macsim::saveWorldFile(path, &error)) << error;
        macsim::reset();
        // Both serials are searched for in the same file. A single search would also pass if the
        // first service were given to all displays.
        for (size_t service = 0; service < 2; ++service) {
            const ToolRun run =
                runTool(dir, "--world " + shellQuote(path) + " find --serial " +
                                 ka_test::twinSerial(service) + " --product 'Twin View 24' --json");
            ASSERT_EQ(run.status, 0) << label << ": " << run.err;
            std::vector<int> got;
            const json found = parse(run);
            for (const json& s : found["screens"])
                got.push_back(s["index"]);
            EXPECT_EQ(got, c.screensOfSerial[service]) << label << " " << service;
        }
    }
}

TEST_F(ToolTest, FindTellsTheSamsungPairApart)
{
    macsim::reset();
    std::string error;
    const size_t services = ka_test::addSamsungS24F350Pair(KA_SHARED_DIR, &error);
    // No services and no error text means that the dumps are not installed, which skips the test.
    // Dumps that are there but cannot be used leave a message and fail at the next check.
    if (services == 0 && error.empty())
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_EQ(services, 2u) << error;
    const std::string path = dir.file("samsung.plist");
    ASSERT_TRUE(macsim::saveWorldFile(path, &error)) << error;
    macsim::reset();
    // In the order of the screens: serial i has to come with the registry path that contains
    // dispext i.
    const char* const serials[] = {"H4ZM501352", "H4ZH900191"};
    for (int i = 0; i < 2; ++i) {
        const ToolRun run = runTool(dir, "--world " + shellQuote(path) + " find --serial " +
                                             serials[i] + " --product S24F350");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(serials[i]), std::string::npos) << run.out;
        // 1 - i is the other monitor. Its serial must not show up, or the search has returned
        // both.
        EXPECT_EQ(run.out.find(serials[1 - i]), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("dispext" + std::to_string(i)), std::string::npos) << run.out;
    }
}

TEST_F(ToolTest, FindPointAllowsSpacesAroundTheNumbers)
{
    // The inner quotes are for the shell, which would otherwise split the point into several
    // arguments. All three forms mean (1, 2), a point on screen 0.
    for (const char* point : {"'1, 2'", "' 1,2'", "'1 , 2 '"}) {
        const ToolRun run = tool(std::string("find --json --point ") + point);
        ASSERT_EQ(run.status, 0) << point << ": " << run.err;
        EXPECT_EQ(parse(run)["screens"][0]["index"], 0) << point;
    }
}

TEST(ToolExampleWorlds, UnknownValuesShowAsDashes)
{
    // The laptop panel's CoreDisplay record carries no date and no preferred mode.
    ScratchDir dir;
    const std::string world =
        std::string(KA_SOURCE_DIR) + "/macsim/worlds/apple-silicon-laptop.plist";
    const ToolRun run = runTool(dir, "--world " + shellQuote(world) + " screens");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    // The body is empty: the loop just moves `line` forward to the first row with the panel's
    // name, past the tables and headings before it.
    while (std::getline(lines, line) && line.find("Color LCD") == std::string::npos) {
    }
    // Cells are split at white space, so the name counts as two. The number of cells and the
    // positions checked below hold only for a name of two words.
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; cells >> cell;)
        row.push_back(cell);
    // #, maker, vendor, model, "Color", "LCD", serial, preferred, size, made, Zelvo, source;
    // the serial 0 is unknown too, not "00000000".
    ASSERT_EQ(row.size(), 12u) << line;
    EXPECT_EQ(row[6], "-") << line;
    EXPECT_EQ(row[7], "-") << line;
    EXPECT_EQ(row[9], "-") << line;
    // Copied and not bound by reference, since the parsed document is a temporary that ends with
    // this statement.
    const json monitor =
        json::parse(runTool(dir, "--world " + shellQuote(world) + " screens --json")
                        .out)["screens"][0]["monitor"];
    // A record without a date says so by null, not by year 0.
    EXPECT_TRUE(monitor["manufactureDate"].is_null()) << monitor;
}

TEST_F(ToolTest, DesktopSvgPlacesEachScreenAtItsBounds)
{
    const ToolRun run = tool("screens --svg desk.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = readText(dir.file("desk.svg"));
    // Whether the file renders as a picture is checked apart from its text, which could contain
    // the right elements and still not be valid SVG.
    ASSERT_TRUE(renders(dir.file("desk.svg"), dir));
    const json screens = parse(tool("screens --json"))["screens"];
    for (const json& s : screens) {
        const std::string rect = elementWithId(svg, "screen-" + std::to_string(int(s["index"])));
        ASSERT_FALSE(rect.empty());
        // Rectangles carry desktop coordinates unscaled, including the x of -1280 for the second
        // screen. A picture with its own origin or scale would have to convert them, and these
        // comparisons would fail.
        EXPECT_EQ(attribute(rect, "x"), double(s["bounds"]["x"]));
        EXPECT_EQ(attribute(rect, "y"), double(s["bounds"]["y"]));
        EXPECT_EQ(attribute(rect, "width"), double(s["bounds"]["width"]));
        EXPECT_EQ(attribute(rect, "height"), double(s["bounds"]["height"]));
        // Compared in both directions: the primary screen is marked and the other is not.
        EXPECT_EQ(rect.find("main") != std::string::npos, bool(s["primary"])) << rect;
    }
}

TEST(ToolDemoWorld, DesktopSvgLabelsIndexRotationAndMain)
{
    ScratchDir dir;
    ASSERT_EQ(runTool(dir, "screens --svg desk.svg").status, 0);
    ASSERT_TRUE(renders(dir.file("desk.svg"), dir));
    const std::string svg = readText(dir.file("desk.svg"));
    const json screens = json::parse(runTool(dir, "screens --json").out)["screens"];
    ASSERT_EQ(screens.size(), 5u);
    for (const json& s : screens) {
        const int index = s["index"];
        SCOPED_TRACE(index);
        // The closing quote is part of the search, so that label-1 would not match label-10.
        const size_t at = svg.find("<text id=\"label-" + std::to_string(index) + "\"");
        ASSERT_NE(at, std::string::npos);
        const std::string label = svg.substr(at, svg.find("</text>", at) - at);
        EXPECT_NE(label.find(">" + std::to_string(index) + ": "), std::string::npos) << label;
        // The tags are cut out of the label first, because a monitor's name could itself contain a
        // word such as "main". A label without tags leaves this empty, and then the screen must be
        // neither main, mirrored nor rotated.
        std::string tags;
        const size_t tagsAt = label.find("class=\"tags\"");
        if (tagsAt != std::string::npos)
            tags = label.substr(label.find('>', tagsAt) + 1);
        EXPECT_EQ(tags.find("main") != std::string::npos, bool(s["primary"])) << label;
        EXPECT_EQ(tags.find("mirror set") != std::string::npos, bool(s["mirroring"])) << label;
        const int rotation = s["rotation"];
        EXPECT_EQ(tags.find("rotated") != std::string::npos, rotation != 0) << label;
        if (rotation != 0)
            EXPECT_NE(tags.find("rotated " + std::to_string(rotation) + "\u00B0"),
                      std::string::npos)
                << label;
    }
}

TEST(ToolWorlds, DesktopSvgOfOddWorldsIsReadable)
{
    ScratchDir dir;
    // No displays: a picture that says so, large enough to read.
    macsim::reset();
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("empty.plist"), &error)) << error;
    // A screen of negative width once made the picture's size a division by zero.
    macsim::addDisplay(1, 0, 0, -100, 990);
    // The world was not cleared after the first save, so this file holds the same empty world with
    // the one display added.
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("negative.plist"), &error)) << error;
    macsim::reset();

    ToolRun run = runTool(dir, "--world empty.plist screens --svg empty.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared, plural included; the world with one display below has to say
    // "1 screen".
    EXPECT_EQ(run.out, "wrote empty.svg (0 screens)\n");
    const std::string svg = readText(dir.file("empty.svg"));
    ASSERT_TRUE(renders(dir.file("empty.svg"), dir));
    EXPECT_NE(elementWithId(svg, "no-displays").find("font-size"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">no displays</text>"), std::string::npos) << svg;
    // Just the opening svg tag, so that the width and height read below are those of the picture
    // and not of an element inside it.
    const std::string root = svg.substr(svg.find("<svg"), svg.find('>', svg.find("<svg")));
    EXPECT_GE(attribute(root, "width"), 200);
    EXPECT_GE(attribute(root, "height"), 100);

    run = runTool(dir, "--world negative.plist screens --svg negative.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote negative.svg (1 screen)\n");
    // The width of -100 does not make the screen disappear: its element is still in the file.
    EXPECT_NE(readText(dir.file("negative.svg")).find("id=\"screen-0\""), std::string::npos);
}

TEST(ToolDemoWorld, ShowsEverySourceAndPath)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json screens = json::parse(run.out)["screens"];
    std::vector<std::string> sources;
    // Each flag records a feature seen on at least one screen. Together they keep the demo world
    // varied enough for the other tests that rely on it.
    bool mirror = false, rotated = false, negative = false, custom = false, scale2 = false;
    std::vector<int> capacities;
    for (const json& s : screens) {
        // The explicit std::string gives both branches a common type and copies the text out of
        // the document; a null monitor has no "source" to read.
        sources.push_back(s["monitor"].is_null() ? "none" : std::string(s["monitor"]["source"]));
        mirror |= bool(s["mirroring"]);
        rotated |= int(s["rotation"]) != 0;
        negative |= int(s["bounds"]["x"]) < 0;
        scale2 |= double(s["scale"]["x"]) == 2.0;
        // The string check comes first because a path may be null, and converting null to a string
        // throws.
        custom |= s["profile"]["path"].is_string() &&
                  std::string(s["profile"]["path"]).find("/Users/") == 0;
        // No table: capacity unknown (null), not 0.
        capacities.push_back(s["gamma"]["capacity"].is_null() ? 0 : int(s["gamma"]["capacity"]));
    }
    // The order is that of the screen indices, so this also fixes which source each screen of the
    // demo world uses.
    EXPECT_EQ(sources, (std::vector<std::string>{"AppleCLCD2", "IOKit EDID", "CoreDisplay",
                                                 "IOKit EDID", "none"}));
    EXPECT_TRUE(mirror && rotated && negative && custom && scale2);
    EXPECT_EQ(capacities, (std::vector<int>{1024, 256, 256, 256, 0}));
    // The external monitor's preferred timing comes from its DisplayID block.
    EXPECT_EQ(screens[1]["monitor"]["preferredResolution"],
              json({{"width", 2560}, {"height", 1440}}));
}

TEST(ToolDemoWorld, TraceShowsTheEnumeration)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "--trace screens");
    // Tracing writes to standard error and must not change the status of the command.
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("Screen update begin"), std::string::npos) << run.err;
    // The count is written by the enumeration itself and agrees with the five screens that the
    // JSON lists.
    EXPECT_NE(run.err.find("Screen update end, 5 screen(s) detected"), std::string::npos)
        << run.err;
    // The opposite switch: a run that succeeds leaves standard error empty.
    EXPECT_TRUE(runTool(dir, "--quiet screens").err.empty());
}

} // namespace
