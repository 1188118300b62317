// ColourCliTest.cpp - the colour commands end to end: `profile` shows, sets,
// clears and saves; `gamma` prints, sets and refuses; `gamut` gives its numbers
// and its SVG picture.
#include "ToolFixture.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using nlohmann::json;

namespace {

// Each run is a separate process, so a profile set in one run reaches the next through the saved
// world file alone. tool() reads the fixture's world; the runTool calls name the saved one.
TEST_F(ToolTest, ProfileShowSetClearAndSave)
{
    ToolRun run = tool("profile 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");

    const std::string saved = dir.file("saved.plist");
    // After a change the command prints the profile now in force, so the output is the new path.
    run = tool("profile 0 --set /tmp/custom.icc --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/tmp/custom.icc\n");
    run = runTool(dir, "--world " + shellQuote(saved) + " profile 0 --json");
    ASSERT_EQ(run.status, 0) << run.err;
    // The "profile" object is the one screens --json gives each screen.
    EXPECT_EQ(
        parse(run),
        json({{"schemaVersion", 2},
              {"index", 0},
              {"profile", {{"supported", true}, {"path", "/tmp/custom.icc"}, {"origin", "custom"}}},
              {"notRecorded", json::array()}}));
    // run still holds the profile --json output checked above, so the two commands are compared
    // with each other and not with a second copy of the expected object.
    EXPECT_EQ(parse(runTool(dir, "--world " + shellQuote(saved) +
                                     " screens --json"))["screens"][0]["profile"],
              parse(run)["profile"]);
    // Back on the fixture's world, the same screen reports its own profile as "factory", where the
    // path that was set reported "custom".
    run = tool("profile 0 --json");
    EXPECT_EQ(parse(run)["profile"]["origin"], "factory");
    // Screen 1 supports profiles but has none: "supported" stays true while path and origin are
    // null, which keeps this case apart from a screen without profile support.
    run = tool("profile 1 --json");
    EXPECT_EQ(parse(run),
              json({{"schemaVersion", 2},
                    {"index", 1},
                    {"profile", {{"supported", true}, {"path", nullptr}, {"origin", nullptr}}},
                    {"notRecorded", json::array()}}));

    // A path outside ASCII is the same UTF-8 text in every JSON document.
    const std::string accented = "/Users/Jos\xC3\xA9/Profiles/caf\xC3\xA9.icc";
    // The bytes C3 A9 are the UTF-8 form of U+00E9. They pass through the shell, the plist and the
    // JSON, and the parser gives UTF-8 back, so the comparison holds whether or not the output
    // escapes them.
    run = tool("profile 0 --set " + shellQuote(accented) + " --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parse(runTool(dir, "--world " + shellQuote(saved) +
                                     " profile 0 --json"))["profile"]["path"],
              accented);
    EXPECT_EQ(parse(runTool(dir, "--world " + shellQuote(saved) +
                                     " screens --json"))["screens"][0]["profile"]["path"],
              accented);
    // The saved file now holds the accented path; this overwrites it with the plain custom one,
    // which the --clear below then removes.
    run = tool("profile 0 --set /tmp/custom.icc --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;

    // Clearing does not leave the screen without a profile: it falls back to the factory one,
    // whose path is printed.
    run = runTool(dir, "--world " + shellQuote(saved) + " profile 0 --clear");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");
    // The world file itself is unchanged without --save.
    EXPECT_EQ(tool("profile 0").out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");
}

TEST_F(ToolTest, GammaPrintsSetsAndRejects)
{
    ToolRun run = tool("gamma 0");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // One header row and 256 entries, so entry n is rows[n + 1] and the last, entry 255, is
    // rows[256].
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows[0], "red,green,blue");
    EXPECT_EQ(rows[1], "0,0,0");
    EXPECT_EQ(rows[256], "1,1,1");

    // The table is written unlike the tool's own output, with no header, a space after the first
    // comma and CRLF line ends, so reading it also tests those. Red rises to half, green to full,
    // and blue stays at 0.25.
    std::string csv;
    for (int i = 0; i < 256; ++i)
        csv +=
            std::to_string(i / 255.0 * 0.5) + ", " + std::to_string(i / 255.0) + "," + "0.25\r\n";
    writeText(dir.file("ramp.csv"), csv);
    const std::string saved = dir.file("gamma.plist");
    run = tool("gamma 0 --set ramp.csv --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;
    run = runTool(dir, "--world " + shellQuote(saved) + " gamma 0");
    ASSERT_EQ(run.status, 0) << run.err;
    // The last entry was written as 0.500000, 1.000000,0.25 and is printed in the shortest form.
    // The newlines on both sides make the match a whole row.
    EXPECT_NE(run.out.find("\n0.5,1,0.25\n"), std::string::npos)
        << run.out.substr(run.out.size() - 80);

    run = runTool(dir, "--world " + shellQuote(saved) + " gamma 0 --identity");
    ASSERT_EQ(run.status, 0) << run.err;
    // The saved ramp has blue at 0.25 throughout, so a row of 1,1,1 can come just from the
    // identity ramp.
    EXPECT_NE(run.out.find("\n1,1,1\n"), std::string::npos);

    writeText(dir.file("short.csv"), "0,0,0\n1,1,1\n");
    expectOneErrorLine(tool("gamma 0 --set short.csv"), "256 rows");
    writeText(dir.file("words.csv"), csv.substr(0, csv.size() - 6) + "x\r\n");
    expectOneErrorLine(tool("gamma 0 --set words.csv"), "line 256");
    expectOneErrorLine(tool("gamma 0 --set missing.csv"), "missing.csv");
    // Screen 1 of the fixture has no table, so even printing is refused.
    expectOneErrorLine(tool("gamma 1"), "no graphics-card gamma table");
}

TEST_F(ToolTest, GammaSetRefusesOtherScalesAndReadsStandardInput)
{
    std::string bytes = "red,green,blue\n", words;
    for (int i = 0; i < 256; ++i) {
        bytes += std::to_string(i) + "," + std::to_string(i) + "," + std::to_string(255 - i) + "\n";
        // 255 * 257 = 65535, so these 256 steps span the 16-bit range exactly.
        words += std::to_string(i * 257) + ",0,0\n";
    }
    writeText(dir.file("bytes.csv"), bytes);
    writeText(dir.file("words.csv"), words);
    // An empty stdinFile gives the tool empty standard input, which is how the case with 0 rows
    // comes about.
    struct Case {
        std::string args;
        std::string stdinFile;
        std::string error;   // empty: accepted
        std::string lastRow; // the ramp printed after it is set
    };
    // The first value out of range is the one reported. In bytes.csv that is blue in entry 0, 255
    // - 0 = 255. In words.csv entry 0 is all zeros, so it is red in entry 1, and with --scale 255
    // that is 257 / 255 = 1.0078. With the right scale the last rows, 255,255,0 and 65535,0,0,
    // become 1,1,0 and 1,0,0.
    const Case cases[] = {
        {"gamma 0 --set bytes.csv", "",
         "bytes.csv: line 2, entry 0: blue 255 is outside 0 to 1; the table looks like a "
         "0\u2013255 scale (give --scale 255)",
         ""},
        {"gamma 0 --set words.csv --scale 255", "",
         "words.csv: line 2, entry 1: red 257 / 255 = 1.007843137254902 is outside 0 to 1; the "
         "table looks like a 0\u201365535 scale (give --scale 65535)",
         ""},
        {"gamma 0 --set bytes.csv --scale 255", "", "", "1,1,0"},
        {"gamma 0 --set words.csv --scale 65535", "", "", "1,0,0"},
        {"gamma 0 --set - --scale 255", "bytes.csv", "", "1,1,0"},
        {"gamma 0 --set -", "bytes.csv", "<stdin>: line 2, entry 0: blue 255 is outside", ""},
        {"gamma 0 --set -", "", "<stdin>: expected 256 rows of three numbers, found 0 rows", ""},
        {"gamma 0 --set - --scale 0", "bytes.csv",
         "--scale takes a number above 0, such as 255 or 65535, not \"0\"", ""},
        {"gamma 0 --set bytes.csv --scale -255", "", "--scale takes a number above 0", ""},
        {"gamma 0 --scale 255", "", "--scale requires --set", ""},
        {"gamma 0 --identity --scale 255", "", "--scale requires --set", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = tool(c.args, c.stdinFile.empty() ? "" : dir.file(c.stdinFile));
        if (!c.error.empty()) {
            expectOneErrorLine(run, c.error);
            // A refused table must not print a ramp, not even the old one.
            EXPECT_TRUE(run.out.empty()) << run.out;
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        // Takes the last row: the search starts at size - 2 to step over the final newline and
        // finds the one before it. For "a\nb\n" it starts at 2, finds 1 and leaves "b\n".
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), c.lastRow + "\n");
    }
}

// A table from a pipe that no one writes to is empty, said at once rather than
// waited for (the test's time limit is CTest's).
TEST_F(ToolTest, GammaTableFromAPipeWithoutWriterDoesNotWait)
{
    // A blocking open of a FIFO for reading waits until some process opens it for writing, and
    // here none does. The tool has to reach end of file without that, and then report the missing
    // rows as for an empty file.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    expectOneErrorLine(tool("gamma 0 --set pipe"), "pipe: expected 256 rows");
}

TEST_F(ToolTest, GammaJsonHoldsThreeTablesOf256)
{
    const ToolRun run = tool("gamma 0 --identity --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run);
    // Checked on the raw text, because the order of keys and the two-space indent are lost once
    // the JSON is parsed.
    EXPECT_EQ(run.out.rfind("{\n  \"schemaVersion\": 2,\n", 0), 0u) << run.out.substr(0, 40);
    EXPECT_EQ(j["index"], 0);
    for (const char* channel : {"red", "green", "blue"}) {
        ASSERT_EQ(j[channel].size(), 256u) << channel;
        EXPECT_EQ(j[channel][0], 0.0);
        // Entry 51 of the identity ramp is 51 / 255 = 0.2. The tolerance allows for rounding
        // there, while the ends must be exactly 0 and 1.
        EXPECT_NEAR(double(j[channel][51]), 0.2, 1e-6);
        EXPECT_EQ(j[channel][255], 1.0);
    }
    expectOneErrorLine(tool("gamma 1 --json"), "no graphics-card gamma table");
}

TEST(ToolDemoWorld, GamutSvgKeepsEveryTriangleVisible)
{
    ScratchDir dir;
    // The external monitor's triangle lies almost on sRGB's, the panel's on Display P3's.
    for (const char* index : {"1", "0"}) {
        SCOPED_TRACE(index);
        const std::string file = std::string("gamut") + index + ".svg";
        // No --world is given, so the tool draws the screens of the built-in demo Mac. The file
        // name is relative to the scratch folder.
        ASSERT_EQ(runTool(dir, std::string("gamut ") + index + " --svg " + file).status, 0);
        ASSERT_TRUE(renders(dir.file(file), dir));
        const std::string svg = readText(dir.file(file));
        const std::string monitor = elementWithId(svg, "monitor");
        // The monitor goes under both references: wide, lightly filled, solid.
        for (const char* reference : {"srgb", "display-p3"}) {
            const std::string outline = elementWithId(svg, reference);
            ASSERT_FALSE(outline.empty()) << reference;
            // SVG paints elements in document order, so the one that comes first in the text lies
            // underneath.
            EXPECT_LT(svg.find(monitor), svg.find(outline)) << reference;
            // Where two outlines coincide, a line more than twice as wide still shows on both
            // sides of the one above it: with a reference of width 2, the monitor's line exceeds 4
            // and leaves over 1 on either side.
            EXPECT_GT(attribute(monitor, "stroke-width"), 2 * attribute(outline, "stroke-width"))
                << reference;
            // The gaps between the dashes let the monitor's line show through, and having no fill
            // keeps a reference from covering what is beneath it.
            EXPECT_NE(outline.find("stroke-dasharray"), std::string::npos) << outline;
            EXPECT_NE(outline.find("fill=\"none\""), std::string::npos) << outline;
        }
        EXPECT_EQ(monitor.find("stroke-dasharray"), std::string::npos) << monitor;
        // A weak fill leaves the diagram behind the monitor's triangle readable.
        EXPECT_LT(attribute(monitor, "fill-opacity"), 0.5) << monitor;
        // A legend row for each, drawn the same way, and what the monitor covers.
        for (const char* row : {"legend-monitor", "legend-display-p3", "legend-srgb"})
            EXPECT_NE(svg.find(std::string("<g id=\"") + row + "\""), std::string::npos) << row;
        EXPECT_NE(svg.find("% of sRGB</tspan>"), std::string::npos);
        EXPECT_NE(svg.find("% of Display P3</tspan>"), std::string::npos);
    }
}

TEST(ToolDemoWorld, GamutSvgPutsPrimariesWhereTheNumbersSay)
{
    ScratchDir dir;
    ToolRun run = runTool(dir, "gamut 0 --svg gamut.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(renders(dir.file("gamut.svg"), dir));
    const std::string svg = readText(dir.file("gamut.svg"));
    // The expected coordinates come from the screens command, so the picture is checked against
    // numbers that gamut itself did not print.
    const json monitor = json::parse(runTool(dir, "screens --json").out)["screens"][0]["monitor"];
    // The mapping the diagram documents: (60 + 700 x, 20 + 700 (0.9 - y)).
    auto sx = [](double x) { return 60 + 700 * x; };
    // y is flipped because SVG counts downwards. sRGB red at (0.64, 0.33) lands on 60 + 448 = 508
    // and 20 + 700 * 0.57 = 419, the point looked for in the srgb outline below.
    auto sy = [](double y) { return 20 + 700 * (0.9 - y); };
    const std::string polygon = elementWithId(svg, "monitor");
    std::smatch m;
    // The match refers into polygon and does not copy it, so polygon must be a named string that
    // outlives m.
    ASSERT_TRUE(std::regex_search(polygon, m, std::regex("points=\"([^\"]+)\"")));
    std::istringstream points(m[1].str());
    for (const char* primary : {"red", "green", "blue"}) {
        double x = 0, y = 0;
        char comma = 0;
        // The corners are read in the order they were written, so this also fixes their order:
        // red, green, blue. The comma goes into a char and the space between pairs is skipped by
        // the stream.
        ASSERT_TRUE(points >> x >> comma >> y) << polygon;
        EXPECT_NEAR(x, sx(monitor["chromaticity"][primary]["x"]), 0.01) << primary;
        EXPECT_NEAR(y, sy(monitor["chromaticity"][primary]["y"]), 0.01) << primary;
    }
    const std::string white = elementWithId(svg, "white-point");
    // A tolerance of 0.01 is about 0.000014 in chromaticity, since one unit spans 700; it leaves
    // room for coordinates rounded to three decimals.
    EXPECT_NEAR(attribute(white, "cx"), sx(monitor["chromaticity"]["white"]["x"]), 0.01);
    EXPECT_NEAR(attribute(white, "cy"), sy(monitor["chromaticity"]["white"]["y"]), 0.01);
    // The match begins at the attribute itself, so red must be the first corner of the reference
    // too.
    EXPECT_NE(elementWithId(svg, "srgb").find("points=\"508.000,419.000"), std::string::npos);
    EXPECT_FALSE(elementWithId(svg, "locus").empty());
    EXPECT_FALSE(elementWithId(svg, "display-p3").empty());
}

TEST(ToolDemoWorld, GamutNumbersCompareWithSrgbAndDisplayP3)
{
    ScratchDir dir;
    // The relative figures are a ratio of areas and can exceed 1; coverage is the share of the
    // reference that the monitor's triangle overlaps, and cannot. Screen 0 has 1.3568 times sRGB's
    // area yet covers 1.0 of it. Screen 1 has 0.9987 of the area but covers 0.9976, so a sliver
    // lies outside sRGB; against Display P3 both are 0.7362, as its triangle lies inside.
    struct Case {
        int index;
        double relativeSrgb, relativeP3, coverSrgb, coverP3;
    };
    // The panel has the Display P3 primaries; the external monitor about sRGB's.
    const Case cases[] = {
        {0, 1.3568, 1.0, 1.0, 1.0},
        {1, 0.9987, 0.7362, 0.9976, 0.7362},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ToolRun run = runTool(dir, "gamut " + std::to_string(c.index) + " --json");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("{\n  \"schemaVersion\": 2,\n", 0), 0u);
        const json g = json::parse(run.out);
        const json monitor =
            json::parse(runTool(dir, "screens --json").out)["screens"][c.index]["monitor"];
        // Both outputs must carry the very same numbers, so this is an exact comparison;
        // tolerances are kept for the computed areas.
        for (const char* primary : {"red", "green", "blue"})
            EXPECT_EQ(g["chromaticity"][primary], monitor["chromaticity"][primary]) << primary;
        EXPECT_EQ(g["chromaticity"]["white"], monitor["chromaticity"]["white"]);
        EXPECT_EQ(g["productName"], monitor["productName"]);
        EXPECT_NEAR(double(g["relativeArea"]["sRGB"]), c.relativeSrgb, 1e-3);
        EXPECT_NEAR(double(g["relativeArea"]["displayP3"]), c.relativeP3, 1e-3);
        EXPECT_NEAR(double(g["coverage"]["sRGB"]), c.coverSrgb, 1e-3);
        EXPECT_NEAR(double(g["coverage"]["displayP3"]), c.coverP3, 1e-3);
        // Dividing the area by its ratio to sRGB gives back the area of the sRGB triangle in xy.
        // From corners (0.64, 0.33), (0.30, 0.60) and (0.15, 0.06) that is (0.0918 + 0.1323) / 2 =
        // 0.11205, whichever monitor is measured.
        EXPECT_NEAR(double(g["area"]) / double(g["relativeArea"]["sRGB"]), 0.1121, 1e-4);
        // Without --json or --svg the same numbers as text.
        run = runTool(dir, "gamut " + std::to_string(c.index));
        ASSERT_EQ(run.status, 0) << run.err;
        char covers[96];
        // The expected line is built from the JSON values, so the text and JSON outputs cannot
        // drift apart. A coverage of 0.9976 must read 99.8%, and 0.7362 must read 73.6%.
        std::snprintf(covers, sizeof covers, "covers        %.1f%% of sRGB, %.1f%% of Display P3\n",
                      100 * double(g["coverage"]["sRGB"]),
                      100 * double(g["coverage"]["displayP3"]));
        EXPECT_NE(run.out.find(covers), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("area          "), std::string::npos) << run.out;
    }
    // With both options the picture goes to the file and the JSON to standard output. The parse
    // below would fail if anything else were printed there.
    const ToolRun both = runTool(dir, "gamut 1 --svg g.svg --json");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(json::parse(both.out)["index"], 1);
    EXPECT_NE(readText(dir.file("g.svg")).find("<svg"), std::string::npos);
}

} // namespace
