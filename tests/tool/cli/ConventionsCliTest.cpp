// ConventionsCliTest.cpp - the command-line conventions: an unknown command
// named with the nearest one, usage errors pointing to the command's help,
// the demo Mac's note and --quiet, exit statuses in their precedence, and
// `edid` over an Apple Silicon ioreg dump.
#include "ProfilerFixtures.h"
#include "ToolFixture.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using nlohmann::json;

namespace {

const char* const kDemoNote = "karvo2: note: no --world given: this is the built-in demo Mac";

TEST_F(ToolTest, UnknownCommandNamesItselfAndTheNearestCommand)
{
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"screnes", "karvo2: unknown command 'screnes' (did you mean 'screens'?)"},
        {"sceerns", "karvo2: unknown command 'sceerns' (did you mean 'screens'?)"},
        {"gamm 0", "karvo2: unknown command 'gamm' (did you mean 'gamma'?)"},
        {"gamu 0", "karvo2: unknown command 'gamu' (did you mean 'gamut'?)"},
        {"scr", "karvo2: unknown command 'scr' (did you mean 'screens'?)"},
        {"--quiet edit x.bin", "karvo2: unknown command 'edit' (did you mean 'edid'?)"},
        {"frobnicate", "karvo2: unknown command 'frobnicate' (see karvo2 --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errLines(), std::vector<std::string>{c.line}) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// The help names what is installed: the manual page, not the source tree's macsim/README.md.
TEST_F(ToolTest, HelpPointsToTheManualPage)
{
    const ToolRun top = tool("--help");
    EXPECT_NE(top.out.find("see man karvo2"), std::string::npos) << top.out;
    for (const char* args :
         {"--help", "screens --help", "find --help", "profile --help", "gamma --help",
          "gamut --help", "edid --help", "import --help", "capture --help"}) {
        const ToolRun run = tool(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out.find("macsim/README"), std::string::npos) << args << "\n" << run.out;
    }
    // find's help says what its statuses mean.
    EXPECT_NE(tool("find --help").out.find("1 when none does"), std::string::npos);
}

TEST_F(ToolTest, UsageErrorsPointToTheCommandsOwnHelp)
{
    const struct {
        const char* args;
        const char* words;
    } cases[] = {
        {"edid", "(see karvo2 edid --help)"},
        {"find", "(see karvo2 find --help)"},
        {"find --serial S", "(see karvo2 find --help)"},
        {"gamma 0 --scale 255", "(see karvo2 gamma --help)"},
        {"profile 0 --set a --clear", "(see karvo2 profile --help)"},
        {"screens --bogus", "(see karvo2 screens --help)"},
        {"gamut", "(see karvo2 gamut --help)"},
        {"--bogus", "(see karvo2 --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        expectOneErrorLine(tool(c.args), c.words);
    }
}

TEST(ToolDemoWorld, SaysTheDemoMacIsShownAndQuietLeavesNotesOut)
{
    ScratchDir dir;
    const ToolRun shown = runTool(dir, "screens");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.errLines(), std::vector<std::string>{kDemoNote});
    const ToolRun json = runTool(dir, "screens --json");
    EXPECT_EQ(json.errLines(), std::vector<std::string>{kDemoNote});
    EXPECT_FALSE(json::parse(json.out, nullptr, false).is_discarded());
    // --quiet leaves the note out and nothing else, in either place.
    for (const char* args : {"--quiet screens", "screens --quiet"}) {
        const ToolRun quiet = runTool(dir, args);
        EXPECT_EQ(quiet.status, 0) << args;
        EXPECT_EQ(quiet.err, "") << args;
        EXPECT_EQ(quiet.out, shown.out) << args;
    }
    // A command that failed gave no answer to mistake: its one error line only.
    const ToolRun failed = runTool(dir, "profile 9");
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.errLines().size(), 1u) << failed.err;
    // No match is an answer about the demo Mac too.
    EXPECT_EQ(runTool(dir, "find --point 99999,0").errLines(), std::vector<std::string>{kDemoNote});
    // edid reads no world.
    EXPECT_EQ(runTool(dir, "edid --json " + std::string(KA_SOURCE_DIR) +
                               "/fuzz/starting-corpus/edid/basic.bin")
                  .err,
              "");
}

TEST_F(ToolTest, AWorldFileGetsNoDemoNote)
{
    const ToolRun run = tool("screens");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// A dump cut off in its last display: its warning stays under --quiet, and its
// status 2 comes before find's 1.
TEST(ToolDumps, ExitStatusesKeepTheirPrecedence)
{
    ScratchDir dir;
    const std::string whole = ka_fixtures::kProfilerText;
    const std::string cut = whole.substr(
        0, whole.find("          Mirror: Off\n          Online: Yes\n          Rotation"));
    writeText(dir.file("whole.txt"), whole);
    writeText(dir.file("cut.txt"), cut);
    const struct {
        const char* args;
        int status;
    } cases[] = {
        {"--world whole.txt find --point 0,0", 0},
        {"--world whole.txt find --point 99999,0", 1},
        {"--world cut.txt find --point 0,0", 2},
        {"--world cut.txt find --point 99999,0", 2},
        {"--world cut.txt --quiet find --point 99999,0 --json", 2},
        {"--world whole.txt profile 9", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
    }
    const ToolRun quiet = runTool(dir, "--quiet --world cut.txt screens");
    EXPECT_EQ(quiet.status, 2);
    ASSERT_FALSE(quiet.errLines().empty());
    for (const std::string& line : quiet.errLines())
        EXPECT_EQ(line.rfind("karvo2: warning: ", 0), 0u) << line;
    // The marks of inferred values are data, not notes.
    EXPECT_NE(quiet.out.find("~"), std::string::npos) << quiet.out;
    const ToolRun noisy = runTool(dir, "--world cut.txt screens");
    EXPECT_GT(noisy.errLines().size(), quiet.errLines().size());
    EXPECT_EQ(noisy.out, quiet.out);
}

TEST(ToolEdidForms, AnAppleSiliconIoregDumpPointsToTheWorld)
{
    ScratchDir dir;
    writeText(dir.file("m1.txt"),
              "+-o AppleCLCD2  <class AppleCLCD2, id 0x100000abc, registered, matched, active>\n"
              "    {\n"
              "      \"DisplayAttributes\" = {\"ProductAttributes\"={\"ManufacturerID\"=\"DEL\","
              "\"ProductName\"=\"DELL P2421DC\"}}\n"
              "    }\n");
    const ToolRun run = runTool(dir, "edid m1.txt");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    const std::string line = run.errLines()[0];
    EXPECT_EQ(
        line.rfind("karvo2: m1.txt: no EDID: an ioreg dump of Apple Silicon display services", 0),
        0u)
        << line;
    EXPECT_NE(line.find("read it with karvo2 --world m1.txt screens"), std::string::npos) << line;
    // The same file's EDID-less text of another kind keeps its own reason.
    writeText(dir.file("words.txt"), "hello world\n");
    EXPECT_EQ(runTool(dir, "edid words.txt").errLines()[0].find("Apple Silicon"),
              std::string::npos);
}

} // namespace
