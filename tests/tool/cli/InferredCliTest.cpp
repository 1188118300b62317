// A guess never passes for a fact: over a world built from dumps every output
// marks what was inferred ("inferred" per screen in JSON, "~" in tables, a
// dashed arrangement in SVG), says what a dump cannot record (gamma, profile),
// and keeps both, with a cut dump's warning, through `import --save`.
#include "ProfilerFixtures.h"
#include "cli/ToolFixture.h"
#include "cli/ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

using nlohmann::json;

namespace {

// True only when one entry carries both the member and the reason; a match split over two entries
// does not count. The screen must have an "inferred" member, since looking up a missing key in a
// const JSON object is undefined.
bool hasInferred(const json& screen, const std::string& member, const std::string& reason)
{
    for (const json& i : screen["inferred"])
        if (i["member"] == member && i["reason"] == reason)
            return true;
    return false;
}

TEST(ToolInferred, JsonMarksEachGuessAndWhatADumpCannotKnow)
{
    ScratchDir dir;
    writeText(dir.file("sp.txt"), ka_fixtures::kProfilerText);
    const ToolRun run = runTool(dir, "--world sp.txt screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json screens = json::parse(run.out)["screens"];
    ASSERT_EQ(screens.size(), 2u);
    for (const json& s : screens) {
        EXPECT_TRUE(hasInferred(s, "bounds", "layout")) << s.dump();
        EXPECT_TRUE(hasInferred(s, "displayId", "displayId")) << s.dump();
        // JSON arrays compare in order, so this fixes the sequence gamma, profile as well as the
        // content.
        EXPECT_EQ(s["notRecorded"], json({"gamma", "profile"}));
        // The members stay in the output as null, so a reader of the JSON finds the same keys
        // whether or not the value is known.
        EXPECT_TRUE(s["gamma"].is_null());
        EXPECT_TRUE(s["profile"].is_null());
    }
    // The Retina panel without "UI Looks like": points and scale are guessed;
    // the DELL's mode is shown, so it is not.
    EXPECT_TRUE(hasInferred(screens[0], "renderingSize", "mode"));
    EXPECT_TRUE(hasInferred(screens[0], "scale", "scale"));
    EXPECT_FALSE(hasInferred(screens[1], "renderingSize", "mode"));
    EXPECT_FALSE(hasInferred(screens[0], "primary", "main")) << "system_profiler names it";

    // A world that is not from dumps infers nothing and records everything.
    const ToolRun demo = runTool(dir, "screens --json");
    ASSERT_EQ(demo.status, 0) << demo.err;
    const json demoScreens = json::parse(demo.out)["screens"];
    for (const json& s : demoScreens) {
        // Nothing inferred is written as an empty array, not as null or a missing key.
        EXPECT_EQ(s["inferred"], json::array());
        EXPECT_EQ(s["notRecorded"], json::array());
        EXPECT_TRUE(s["gamma"].is_object());
    }
}

TEST(ToolInferred, MarksSurviveImportAndALaterLoad)
{
    ScratchDir dir;
    writeText(dir.file("sp.json"), ka_fixtures::kProfilerJson);
    const ToolRun direct = runTool(dir, "--world sp.json screens --json");
    ASSERT_EQ(direct.status, 0) << direct.err;
    const ToolRun import = runTool(dir, "import sp.json --save w.plist");
    ASSERT_EQ(import.status, 0) << import.err;
    // Looks into the saved text itself, to show that the marks are stored in the file and not
    // merely worked out again at load.
    const std::string saved = readText(dir.file("w.plist"));
    EXPECT_NE(saved.find("<key>Source</key>"), std::string::npos);
    EXPECT_NE(saved.find("<key>Inferred</key>"), std::string::npos);
    const ToolRun again = runTool(dir, "--world w.plist screens --json");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, direct.out);
    // A reloaded world says where it came from in a single note; the separate guesses are then
    // found in the JSON, which the line above compares in full.
    ASSERT_EQ(again.errLines().size(), 1u) << again.err;
    EXPECT_NE(again.err.find("built from dumps"), std::string::npos) << again.err;
    // Saved again from the loaded world, nothing is lost.
    ASSERT_EQ(runTool(dir, "--world w.plist screens --save w2.plist").status, 0);
    // Compared with the first run rather than the reload before it, so a loss in either of the two
    // saves would show.
    EXPECT_EQ(runTool(dir, "--world w2.plist screens --json").out, direct.out);
}

TEST(ToolInferred, TablesMarkInferredCellsAndProfileAndGammaSaySo)
{
    ScratchDir dir;
    writeText(dir.file("sp.txt"), ka_fixtures::kProfilerText);
    const ToolRun table = runTool(dir, "--world sp.txt screens");
    ASSERT_EQ(table.status, 0) << table.err;
    // Piped output keeps the marks; the legend is for a terminal only.
    EXPECT_NE(table.out.find("~(0, 0) 1280x800"), std::string::npos) << table.out;
    // The guessed layout puts the screens side by side: the first starts at 0 and is 1280 wide, so
    // the second starts at x = 1280.
    EXPECT_NE(table.out.find("~(1280, 0) 2560x1440"), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find("~: inferred"), std::string::npos) << table.out;
    // --quiet drops the notes, never the marks.
    const ToolRun quiet = runTool(dir, "--quiet --world sp.txt screens");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    // Identical stdout proves that --quiet acts on stderr alone.
    EXPECT_EQ(quiet.out, table.out);
    // The result is optional; when it is empty, the terminal checks are skipped and the test goes
    // on with the piped output.
    const std::optional<std::string> shown = runOnTerminal(dir, 300, "--world sp.txt screens");
    if (shown) {
        EXPECT_NE(shown->find("~(0, 0) 1280x800"), std::string::npos) << *shown;
        // Checks presence as well as order: if the legend were missing, find would return npos,
        // the largest value, and the comparison would fail.
        EXPECT_LT(shown->find("~: inferred"), shown->find("#  maker")) << *shown;
    }
    EXPECT_NE(table.out.find("not recorded"), std::string::npos) << table.out;

    const ToolRun profile = runTool(dir, "--world sp.txt profile 1");
    EXPECT_EQ(profile.status, 0) << profile.err;
    // For profile, a value that the dump does not hold is an ordinary answer on stdout with exit
    // 0. The gamma command below treats the same gap as an error, with exit 2 and empty stdout.
    EXPECT_EQ(profile.out, "not recorded in the dump\n");
    const ToolRun profileJson = runTool(dir, "--world sp.txt profile 1 --json");
    ASSERT_EQ(profileJson.status, 0) << profileJson.err;
    EXPECT_TRUE(json::parse(profileJson.out)["profile"].is_null());
    // Lists the profile alone, although gamma is not recorded either: this command reports only on
    // the member it shows, while screens lists both.
    EXPECT_EQ(json::parse(profileJson.out)["notRecorded"], json({"profile"}));

    const ToolRun gamma = runTool(dir, "--world sp.txt gamma 1");
    EXPECT_EQ(gamma.status, 2);
    EXPECT_TRUE(gamma.out.empty());
    // Protects the front() call below, which is undefined on an empty list.
    ASSERT_FALSE(gamma.errLines().empty());
    // The error line first, then what loading the dump said.
    EXPECT_NE(gamma.errLines().front().find("not recorded in the dump"), std::string::npos)
        << gamma.err;
}

TEST(ToolInferred, TheSvgDrawsAnInferredArrangementDashed)
{
    ScratchDir dir;
    writeText(dir.file("sp.txt"), ka_fixtures::kProfilerText);
    ASSERT_EQ(runTool(dir, "--world sp.txt screens --svg d.svg").status, 0);
    const std::string svg = readText(dir.file("d.svg"));
    // The marker is added to the screen's other classes, so an inferred main screen keeps its
    // "main" class.
    EXPECT_NE(svg.find("class=\"screen main inferred\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(svg.find("id=\"inferred-arrangement\""), std::string::npos);
    // The demo Mac's arrangement is its own: drawn solid, no caption.
    ASSERT_EQ(runTool(dir, "screens --svg demo.svg").status, 0);
    // Searching for the bare word covers both the class and the caption's id in one check.
    EXPECT_EQ(readText(dir.file("demo.svg")).find("inferred"), std::string::npos);
}

TEST(ToolInferred, AWorldSavedFromACutDumpStaysPartial)
{
    ScratchDir dir;
    const std::string json = ka_fixtures::kProfilerJson;
    // Ends the JSON just before the first rotation entry. As find gives npos for a missing key, a
    // fixture without it would be saved whole and the exit 2 check would fail.
    writeText(dir.file("cut.json"), json.substr(0, json.find("\"spdisplays_rotation\"")));
    const ToolRun import = runTool(dir, "import cut.json --save w.plist");
    EXPECT_EQ(import.status, 2) << import.err;
    // The saved plist is complete as a file, so this key is what carries the cut forward: the next
    // load warns and exits with 2 because of it.
    EXPECT_NE(readText(dir.file("w.plist")).find("<key>Partial</key>"), std::string::npos);
    const ToolRun again = runTool(dir, "--world w.plist screens --json");
    EXPECT_EQ(again.status, 2) << again.err;
    EXPECT_NE(again.err.find("karvo2: warning: w.plist: built from a dump that was cut off"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(json::parse(again.out)["screens"].size(), 2u);
}

TEST(ToolInferred, AWorldFileGivesOnlyKnownReasons)
{
    ScratchDir dir;
    // The reason is the one value at fault in an otherwise plain world, so the error must come
    // from checking it against the known reasons. The second file does the same for Source.
    writeText(dir.file("w.plist"),
              "<plist version=\"1.0\"><dict><key>Displays</key><array><dict>"
              "<key>ID</key><integer>1</integer><key>Inferred</key><array><dict>"
              "<key>Key</key><string>Bounds</string><key>Reason</key><string>hunch</string>"
              "</dict></array></dict></array></dict></plist>");
    expectOneToolError(runTool(dir, "--world w.plist screens"), "\"hunch\" is not a reason");
    writeText(dir.file("s.plist"), "<plist version=\"1.0\"><dict><key>Source</key>"
                                   "<string>guess</string></dict></plist>");
    expectOneToolError(runTool(dir, "--world s.plist screens"), "\"guess\" is not a source");
}

// Shows the order of choice by output: the variable replaces the demo, --world wins over the
// variable, and a variable naming an absent file is an error, not a return to the demo.
TEST(ToolMacsimWorld, WorldBeatsMacsimWorldWhichBeatsTheDemo)
{
    ScratchDir dir;
    writeText(dir.file("sp.txt"), ka_fixtures::kProfilerText);
    // One display here against two in sp.txt, so the screen count alone tells which world was
    // loaded.
    writeText(dir.file("one.txt"), "Displays:\niMac:\n  Resolution:\t2560 x 1440\n"
                                   "  Mirror:\tOff\n");
    // Taken before the variable is set, because the tool inherits this process's environment and
    // would otherwise show sp.txt.
    const std::string demo = runTool(dir, "screens --json").out;
    setenv("MACSIM_WORLD", dir.file("sp.txt").c_str(), 1);
    const ToolRun fromEnvironment = runTool(dir, "screens --json");
    const ToolRun fromWorld = runTool(dir, "--world one.txt screens --json");
    // Replaces the earlier value with the path of a file that is never created; the last argument,
    // 1, is what allows the overwrite.
    setenv("MACSIM_WORLD", dir.file("missing.txt").c_str(), 1);
    const ToolRun missing = runTool(dir, "screens");
    // Cleared before the first ASSERT: a failed one returns at once, and a variable still set
    // would change the world seen by later tests in this process.
    unsetenv("MACSIM_WORLD");

    ASSERT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
    EXPECT_EQ(json::parse(fromEnvironment.out)["screens"].size(), 2u);
    // The count of two might also fit the demo, so the output itself must differ from it.
    EXPECT_NE(fromEnvironment.out, demo);
    EXPECT_NE(fromEnvironment.err.find("karvo2: note: showing the world MACSIM_WORLD names"),
              std::string::npos)
        << fromEnvironment.err;
    ASSERT_EQ(fromWorld.status, 0) << fromWorld.err;
    EXPECT_EQ(json::parse(fromWorld.out)["screens"].size(), 1u);
    // When both are given, the run still succeeds, but a note says that the world from the
    // variable was passed over.
    EXPECT_NE(fromWorld.err.find("karvo2: note: --world is shown; the world MACSIM_WORLD names"),
              std::string::npos)
        << fromWorld.err;
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot load world"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
}

} // namespace
