// ImportCliTest.cpp - `karvo2 --world DUMP...` and `karvo2 import`: the
// support workflow on real dumps, the made-up values said on stderr one line
// each, and one error line with exit 2 for every dump that cannot be used.
#include "ProfilerFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

using nlohmann::json;

namespace {

// Only joins strings, with no check that the file exists, so a test that reads a dump through it
// first asks dumpsPresent() and skips when the answer is no.
std::string dump(const std::string& relative)
{
    return std::string(KA_SHARED_DIR) + "/macos-dumps/" + relative;
}

// One file stands for the whole set: when it is there, the tests take the other dumps to be there
// too, so a partly copied set makes them fail instead of skip.
bool dumpsPresent()
{
    return fileExists(dump("applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt"));
}

// The dump that several tests share. They rely on it giving two screens, the second a DELL P2421DC
// with serial 4S0QR63, so replacing it means changing those expectations too.
const char* const kM1 = "applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt";

// Checks the full form of a refusal: exit 2, a single stderr line with the tool's prefix and the
// given words somewhere in it, and nothing on stdout. The ASSERT on the line count protects
// lines[0], but it returns from this helper only, so a caller's loop goes on to its next case.
void expectOneErrorLine(const ToolRun& run, const std::string& words)
{
    EXPECT_EQ(run.status, 2) << run.err;
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(lines[0].rfind("karvo2: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
    EXPECT_TRUE(run.out.empty()) << run.out;
}

TEST(ToolImport, ADumpShowsItsMonitorsAndSaysWhatWasMadeUp)
{
    if (!dumpsPresent())
        GTEST_SKIP() << "macOS dumps not present";
    ScratchDir dir;
    // The arguments are one string, so the dump's path is quoted to stay one argument even if the
    // shared folder's name holds spaces.
    const ToolRun run = runTool(dir, "--world " + shellQuote(dump(kM1)) + " screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json screens = json::parse(run.out)["screens"];
    // Must be an ASSERT: screens is const, and indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1]["monitor"]["productName"], "DELL P2421DC") << run.out;
    EXPECT_EQ(screens[1]["monitor"]["serialNumber"], "4S0QR63");
    // Every stderr line is one note in words.
    const auto lines = run.errLines();
    // Without this, the loop below would pass on empty stderr without having checked a single
    // note.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("karvo2: note: ", 0), 0u) << line;
    EXPECT_NE(run.err.find("IONameMatched"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("main display"), std::string::npos) << run.err;
}

TEST(ToolImport, RegistryFromOneFileLayoutFromAnother)
{
    if (!dumpsPresent())
        GTEST_SKIP() << "macOS dumps not present";
    ScratchDir dir;
    writeText(dir.file("profiler.json"), ka_fixtures::kProfilerJson);
    const ToolRun run =
        runTool(dir, "--world " + shellQuote(dump(kM1)) + " --world profiler.json screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json screens = json::parse(run.out)["screens"];
    ASSERT_EQ(screens.size(), 2u);
    // The 1440 width and display ID 3 are the layout side of the pair, while the serial number
    // checked last is the one kM1 gives when loaded alone.
    EXPECT_EQ(screens[0]["bounds"]["width"], 1440) << run.out;
    EXPECT_EQ(screens[1]["displayId"], 3) << run.out;
    EXPECT_EQ(screens[1]["monitor"]["serialNumber"], "4S0QR63");
}

TEST(ToolImport, ImportWritesAnOrdinaryWorldThatGivesTheSameScreens)
{
    if (!dumpsPresent())
        GTEST_SKIP() << "macOS dumps not present";
    ScratchDir dir;
    for (const char* file : {kM1, "intel-iodisplay/glpi-agent-resources-AppleDisplay.txt",
                             "intel-iodisplay/lunar-19-ioreg-iodisplayedid-lines.txt"}) {
        SCOPED_TRACE(file);
        // The direct run is the reference: the import's notes, both later exit codes and the
        // reloaded JSON are all measured against it. Each pass overwrites the same w.plist.
        const ToolRun direct =
            runTool(dir, "--world " + shellQuote(dump(file)) + " screens --json");
        // A cut excerpt (the lunar one) answers with a warning and exit 2, both times.
        const bool cut = direct.err.find("karvo2: warning: ") != std::string::npos;
        // Whether a dump is cut is read from the run, not from a list of names, which also ties
        // the two signs together: a warning goes with exit 2, no warning with exit 0.
        ASSERT_EQ(direct.status, cut ? 2 : 0) << direct.err;
        const ToolRun import = runTool(dir, "import " + shellQuote(dump(file)) + " --save w.plist");
        ASSERT_EQ(import.status, direct.status) << import.err;
        // For a cut dump, exit 2 is expected here and would also be the code of a failed import,
        // so this line is what shows that the world was written.
        EXPECT_EQ(import.out.rfind("wrote w.plist: ", 0), 0u) << import.out;
        // The same notes; a cut dump's import also says where its partial
        // world went.
        const std::string written =
            cut ? "karvo2: warning: the partial world was written to w.plist, marked Partial: "
                  "loading it gives the cut warning again\n"
                : "";
        // Compares the whole of stderr, so order counts: first what loading the dump said, then,
        // for a cut dump, the line about the partial world.
        EXPECT_EQ(import.err, direct.err + written) << "the same notes";
        const ToolRun again = runTool(dir, "--world w.plist screens --json");
        // The saved world still says it came from a dump, what it inferred
        // (in the JSON) and, for a cut dump, the cut with exit 2.
        ASSERT_EQ(again.status, direct.status) << again.err;
        EXPECT_NE(again.err.find("karvo2: note: w.plist: built from dumps"), std::string::npos)
            << again.err;
        // The reloaded world words its messages differently from the dump, so only the presence of
        // a warning is compared, while stdout must match byte for byte.
        EXPECT_EQ(again.err.find("karvo2: warning: ") != std::string::npos, cut) << again.err;
        EXPECT_EQ(again.out, direct.out);
    }
}

TEST(ToolImport, UnusableDumpsGiveOneErrorLine)
{
    ScratchDir dir;
    writeText(dir.file("empty.txt"), "");
    writeText(dir.file("prose.txt"), "my screen is broken, please help\n");
    // A hundred thousand opening brackets on one line: the reader has to stop at a depth limit and
    // report it, where unbounded recursion could exhaust the stack.
    writeText(dir.file("nested.txt"), "\"a\" = " + std::string(100000, '(') + "\n");
    writeText(dir.file("garbled.txt"), "\"a\" = 1\n\"b\" = Maybe\n\"c\" = 2\n");
    // The first 100 characters end before any display, so there is nothing to show in part and
    // this is an error. A cut after a display has begun gives a warning and output instead.
    writeText(dir.file("cut.json"), std::string(ka_fixtures::kProfilerJson).substr(0, 100));
    writeText(dir.file("nodisplay.txt"), "+-o IOResources  <class IOResources>\n  {\n  }\n");
    writeText(dir.file("world.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                       "<key>Displays</key><array/></dict></plist>");
    // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so the file
    // type has to be known before reading or the run would hang.
    ASSERT_EQ(std::system(("mkfifo " + shellQuote(dir.file("fifo"))).c_str()), 0);
    ASSERT_EQ(std::system(("mkdir " + shellQuote(dir.file("folder"))).c_str()), 0);
    // A sparse file just over the limit: nothing is read past it.
    ASSERT_EQ(std::system(("truncate -s 65M " + shellQuote(dir.file("huge.txt"))).c_str()), 0);
    const struct {
        std::string args, words;
    } cases[] = {
        {"--world empty.txt screens", "cannot load world empty.txt: not an XML property list"},
        {"--world prose.txt screens", "nor an ioreg or system_profiler dump"},
        {"--world nested.txt screens", "nesting too deep"},
        {"--world garbled.txt screens", "line 2"},
        {"--world cut.json screens", "cut off before its first display"},
        {"--world nodisplay.txt screens", "no display in the dump"},
        {"--world fifo screens", "cannot load world fifo: it is not a regular file"},
        {"--world /dev/null screens", "it is not a regular file"},
        {"--world folder screens", "it is a folder"},
        {"--world huge.txt screens", "larger than 64 MiB"},
        {"--world nodisplay.txt --world world.plist screens", "cannot be combined"},
        {"--world nodisplay.txt --world nodisplay.txt screens", "no display in these dumps"},
        {"import nodisplay.txt", "import needs --save"},
        {"import --save w.plist", "FILE is required"},
        {"--world x import nodisplay.txt --save w.plist", "--world is for the other commands"},
        {"import nodisplay.txt --save w.plist", "no display"},
    };
    for (const auto& c : cases) {
        // The checks sit in a shared helper, so a failure would point at the same lines for each
        // case; the trace adds the arguments that caused it.
        SCOPED_TRACE(c.args);
        expectOneErrorLine(runTool(dir, c.args), c.words);
    }
    // The cases share one folder, so this single check covers each of those above that names
    // w.plist as its target.
    EXPECT_FALSE(fileExists(dir.file("w.plist"))) << "nothing is written for a failed import";
}

TEST(ToolImport, ACutDumpIsReadInPartWithAWarning)
{
    if (!dumpsPresent())
        GTEST_SKIP() << "macOS dumps not present";
    ScratchDir dir;
    const ToolRun run = runTool(
        dir, "--world " +
                 shellQuote(dump("applesilicon-ioreg/hammerspoon-3163-samsung-s24f350-x2.txt")) +
                 " screens --json");
    // What was read is shown; the exit status says the Mac is not whole.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("karvo2: warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cut off"), std::string::npos) << run.err;
    // Exit 2 comes with usable JSON here, unlike the error cases, where stdout has to be empty.
    EXPECT_EQ(json::parse(run.out)["screens"].size(), 1u);

    // import writes the part it read, and says the same.
    const ToolRun saved = runTool(
        dir, "import " +
                 shellQuote(dump("applesilicon-ioreg/hammerspoon-3163-samsung-s24f350-x2.txt")) +
                 " --save " + shellQuote(dir.file("part.plist")));
    // Exit 2 does not mean that the save failed: the file must exist, and the warning must repeat
    // its path as given after --save.
    EXPECT_EQ(saved.status, 2) << saved.err;
    EXPECT_NE(saved.err.find("karvo2: warning: "), std::string::npos) << saved.err;
    EXPECT_TRUE(fileExists(dir.file("part.plist")));
    // The warning says that the partial world was written, and where.
    EXPECT_NE(saved.err.find("karvo2: warning: the partial world was written to " +
                             dir.file("part.plist") + ", marked Partial"),
              std::string::npos)
        << saved.err;
    // Loading it again gives the cut warning and exit 2.
    const ToolRun again = runTool(dir, "--world part.plist screens");
    EXPECT_EQ(again.status, 2) << again.err;
    EXPECT_NE(again.err.find("cut off"), std::string::npos) << again.err;
}

TEST(ToolImport, ACutProfilerPasteAndAMacWithoutScreens)
{
    ScratchDir dir;
    // This variable hides the json type for plain uses of the name, yet json::parse below still
    // compiles, because a name before :: is looked up among types and namespaces only.
    const std::string json = ka_fixtures::kProfilerJson;
    // Keeps everything before the second display's pixel entry. If the fixture lost that text,
    // find would return npos, substr would keep the whole JSON, and the exit 2 check would fail.
    writeText(dir.file("cut.json"),
              json.substr(0, json.find("\"_spdisplays_pixels\" : \"2560 x 1440\"")));
    const ToolRun cut = runTool(dir, "--world cut.json screens --json");
    EXPECT_EQ(cut.status, 2) << cut.err;
    EXPECT_NE(cut.err.find("karvo2: warning: cut.json: the system_profiler JSON is cut off inside "
                           "display \"DELL P2421DC\""),
              std::string::npos)
        << cut.err;
    // The display that the cut runs through still counts, so both screens are listed.
    EXPECT_EQ(json::parse(cut.out)["screens"].size(), 2u);

    // Graphics without a display is a valid answer, with exit 0, an empty list and a note, whereas
    // nodisplay.txt above is refused. The text is also wrapped in a code fence, as a pasted report
    // may be, and must still be read.
    writeText(dir.file("vm.txt"), "```\nGraphics/Displays:\n\n    NVIDIA Chip Model:\n\n"
                                  "      Chipset Model: NVIDIA Chip Model\n      Type: GPU\n```\n");
    const ToolRun vm = runTool(dir, "--world vm.txt screens --json");
    EXPECT_EQ(vm.status, 0) << vm.err;
    EXPECT_EQ(json::parse(vm.out)["screens"].size(), 0u);
    EXPECT_NE(vm.err.find("karvo2: note: vm.txt: it shows graphics but no display"),
              std::string::npos)
        << vm.err;
}

} // namespace
