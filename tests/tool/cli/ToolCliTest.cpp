// ToolCliTest.cpp - every karvo2 command end to end as a subprocess: exit
// status, key lines, JSON documents, error lines and the SVG pictures.
#include "ToolRunner.h"
#include "TwinMonitorWorlds.h"
#include "libkarvo2.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Two displays: a monitor with its EDID on an IODisplayConnect service (main,
// gamma table of 256, factory profile), and a display at a negative origin that
// reports nothing (no record, no gamma table).
std::string writeSmallWorld(const ScratchDir& dir)
{
    // The macsim world is shared state in this process, so it is cleared before building and again
    // after saving. Without the second reset, a test that builds its own world would start with
    // these two displays in it.
    macsim::reset();
    // The arguments come back in ScreensJsonCarriesEveryField: 52 and 32 are centimetres and are
    // reported as 520 and 320 mm, and 1920x1200 is the preferred mode. Several EDID tests build
    // the same bytes, so their expected values match this world.
    const std::vector<uint8_t> edid =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    // The maker, product and serial are repeated here as the numbers of the display itself. 0x2E56
    // is KRV packed five bits a letter, as EDID does it: (11 << 10) + (18 << 5) + 22.
    macsim::Display& monitor =
        macsim::addIntelMonitor(1, edid, 0x2E56, 0x1234, 77, 0, 0, 1920, 1200);
    monitor.refresh(60).gamma(256);
    monitor.profiles("/Library/ColorSync/Profiles/Displays/Test Mon.icc");
    // This display spans x from -1280 up to 0, so it ends where the monitor begins. No point lies
    // on both, which lets the find tests expect a single index.
    macsim::Display& bare = macsim::addDisplay(2, -1280, 0, 1280, 1024);
    // A gamma size of 0 makes the tool report the table as unsupported, and tests use screen 1 to
    // reach the "no graphics-card gamma table" error.
    bare.numbers(5, 6, 7).gamma(0);
    const std::string path = dir.file("small.plist");
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(macsim::saveWorldFile(path, &error)) << error;
    macsim::reset();
    return path;
}

// Fixture for tests on the small world. googletest builds a new object for each test, so each
// starts with its own directory and a newly written world file. Tests that need another world, or
// none, call runTool() directly instead of tool().
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { world = writeSmallWorld(dir); }
    // The arguments are shell text: a caller quotes any value with spaces or odd bytes itself, as
    // in "--product 'Test Mon'". The --world option goes in front, so options in `args` that
    // precede the command still work.
    ToolRun tool(const std::string& args, const std::string& stdinFile = "")
    {
        return runTool(dir, "--world " + shellQuote(world) + " " + args, stdinFile);
    }
    // Exceptions are turned off in the parser, so output that is not JSON fails the test with the
    // raw text in the message instead of throwing from here. The whole output has to be one
    // document, since text after it is a parse error too.
    static json parse(const ToolRun& run)
    {
        json j = json::parse(run.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << run.out;
        return j;
    }
    // A failure: exit status 2 and exactly one "karvo2: ..." line on stderr containing `words`.
    static void expectOneErrorLine(const ToolRun& run, const std::string& words)
    {
        // The status is checked with EXPECT so that the error line is still examined when the
        // status is wrong.
        EXPECT_EQ(run.status, 2) << run.err;
        const auto lines = run.errLines();
        // The lines below index lines[0], so a wrong count has to stop here. ASSERT leaves only
        // this helper; the calling test goes on with its next check.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        // rfind with position 0 can match only at the start, so this is a "starts with" test. The
        // same idiom is used throughout these tests.
        EXPECT_EQ(lines[0].rfind("karvo2: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
    }
    // The tool runs in this directory, so a bare name such as ramp.csv in the arguments is the
    // same file as dir.file("ramp.csv").
    ScratchDir dir;
    // Path of the small world file. The tool changes it only if --save names it, so several runs
    // in one test all see the same starting state.
    std::string world;
};

// Runs the tool on a terminal `columns` wide (through script(1)); the output
// with its carriage returns removed, or nullopt when no terminal can be made.
std::optional<std::string> runOnTerminal(const ScratchDir& dir, int columns,
                                         const std::string& args)
{
    // Each call overwrites this file, so the text has to be read before the next run, as is done
    // below.
    const std::string out = dir.file("terminal.txt");
    // stty sets the width on the new terminal before the tool starts, and && keeps the tool from
    // running at an unknown width if that fails. No --world is given, so the tool shows its
    // built-in demo world.
    const std::string inner =
        "stty cols " + std::to_string(columns) + " && " + shellQuote(KARVO2_TOOL) + " " + args;
    // `inner` is quoted a second time because two shells read it: the one std::system starts and
    // the one script starts. With -e, script exits with the status of the command, and its own
    // transcript goes to /dev/null since the output is taken from the redirection.
    const std::string command = "cd " + shellQuote(dir.path()) + " && script -qec " +
                                shellQuote(inner) + " /dev/null </dev/null >" + shellQuote(out) +
                                " 2>&1";
    // A failure of cd, script, stty or the tool all end up here as nullopt. Callers therefore
    // first probe with a command known to work before they take nullopt as a failure.
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    std::string text = readText(out);
    // A terminal turns each newline into a carriage return and a newline. Left in, they would
    // break searches such as "location\n" and add one to each line length.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Length in bytes of the longest line, without its newline; 0 for empty text. "ab\nabcd\n" gives
// 4. A character that takes several bytes in UTF-8 counts as several.
size_t longestLine(const std::string& text)
{
    size_t longest = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        longest = std::max(longest, line.size());
    return longest;
}

// One row with a monitor record and one without: the bare display has to appear with a placeholder
// and its negative origin, not be dropped from the tables.
TEST_F(ToolTest, ScreensTableShowsEveryScreen)
{
    const ToolRun run = tool("screens");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Test Mon"), std::string::npos);
    EXPECT_NE(run.out.find("(no monitor data)"), std::string::npos);
    EXPECT_NE(run.out.find("IOKit EDID"), std::string::npos);
    EXPECT_NE(run.out.find("(-1280, 0) 1280x1024"), std::string::npos);
    EXPECT_TRUE(run.err.empty()) << run.err;
}

// The JSON output supplies the full location strings, and the tables are then compared with them:
// whole in a file, shortened with "..." when a terminal is too narrow.
TEST(ToolDemoWorld, TablesAreWholeInFilesAndKeepToTheTerminal)
{
    ScratchDir dir;
    std::vector<std::string> locations;
    const json screens = json::parse(runTool(dir, "screens --json").out)["screens"];
    // Screens without a location give an empty string in the JSON and are left out, since an empty
    // value would match any table.
    for (const json& s : screens)
        if (!std::string(s["location"]).empty())
            locations.push_back(s["location"]);
    // Three of the demo world's five screens have a location. The count also guards the use of
    // locations[1] below.
    ASSERT_EQ(locations.size(), 3u);
    // Location is the last column, so a whole value is preceded by the two-space column gap and
    // followed directly by the newline. A shortened value fails the first check and its "..."
    // fails the second.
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
        // find prints only the screens at the given point, so just the location of the screen at
        // 1600,0 can be asked for; the screens tables must hold all three.
        if (std::string(args).rfind("find", 0) == 0)
            EXPECT_NE(run.out.find("  " + locations[1] + "\n"), std::string::npos) << run.out;
        else
            expectWhole(run.out);
    }
    // Asked only after the file checks, so those still run where no terminal can be opened.
    if (!runOnTerminal(dir, 80, "screens"))
        GTEST_SKIP() << "script(1) cannot open a terminal here";
    struct Case {
        int columns; // as stty sets them; 0: the terminal cannot say
        std::string args;
        size_t widest; // 0: values whole
    };
    // Up to 80 and 60 columns the tables must fit the terminal. A width of 0 falls back to 100. At
    // 300 columns there is room for everything, and --wide turns shortening off even at 80.
    const Case cases[] = {
        {80, "screens", 80}, {60, "find --point 1600,0", 60}, {0, "screens", 100},
        {300, "screens", 0}, {80, "screens --wide", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns: " + c.args);
        const std::optional<std::string> out = runOnTerminal(dir, c.columns, c.args);
        // The probe above already opened a terminal, so nullopt here means that this command
        // itself failed.
        ASSERT_TRUE(out);
        // The location column must stay, and stay last, at each width: a table may shorten its
        // values but not drop the column.
        EXPECT_NE(out->find("#  location\n"), std::string::npos) << *out;
        if (c.widest == 0) {
            expectWhole(*out);
        } else {
            EXPECT_LE(longestLine(*out), c.widest) << *out;
            // Being narrow enough is not sufficient: something must really have been shortened, or
            // the case would show nothing about the limit.
            EXPECT_NE(out->find("..."), std::string::npos) << *out;
        }
    }
}

// Keeps three texts in step: the column headings, their explanations in the help of screens and
// find, and the legend printed under the monitor table. A new or renamed column needs its line in
// the help and in the list here.
TEST_F(ToolTest, ColumnsAreExplainedInHelpAndUnderTheMonitorTable)
{
    const ToolRun help = tool("screens --help");
    ASSERT_EQ(help.status, 0) << help.err;
    // Every column heading of the four tables has its line in the help.
    for (const char* column :
         {"#",    "display", "bounds", "pixels",  "scale",  "Hz",        "rot",
          "bpp",  "flags",   "maker",  "product", "serial", "preferred", "size",
          "made", "Zelvo",   "source", "gamma",   "origin", "profile",   "location"}) {
        // The name must stand at the start of a help line, indented by two, and be followed by an
        // explanation starting with a small letter or a parenthesis. For "maker" the pattern is
        // "\n  maker +[a-z(]", so a mention of the word inside another explanation does not count.
        const std::regex line("\n  " + std::regex_replace(column, std::regex("#"), "\\#") +
                              " +[a-z(]");
        EXPECT_TRUE(std::regex_search(help.out, line)) << column;
    }
    // Phrases from the explanations themselves, for the facts a reader cannot work out from a
    // heading alone.
    for (const char* words : {"library's own maker", "QVA", "infers it", "holds EDID bytes",
                              "CoreDisplay was asked", "class of the registry", "--wide"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    // find prints the same tables and explains them the same way.
    const ToolRun findHelp = tool("find --help");
    // Everything from this heading to the end of the screens help must appear unchanged in the
    // find help, so text added after the column list in one of them has to be added to the other.
    EXPECT_NE(findHelp.out.find(help.out.substr(help.out.find("Columns of the tables:"))),
              std::string::npos)
        << findHelp.out;

    // The legend follows the monitor table when a screen has a record, on one line in a file.
    const std::string legend = "Zelvo: made by the library's own maker";
    ToolRun run = tool("screens");
    const size_t at = run.out.find(legend);
    ASSERT_NE(at, std::string::npos) << run.out;
    // rfind looks backwards from the legend. If the bare display's row is not above it, the result
    // is npos, the largest size_t, and the comparison fails.
    EXPECT_LT(run.out.rfind("(no monitor data)", at), at);
    // "see karvo2 screens --help." is 26 characters long, so the right side is the position of the
    // newline that ends it. Equality means that the first newline after the legend's start is that
    // one, which is to say the legend was not wrapped.
    EXPECT_EQ(run.out.find('\n', at), run.out.find("see karvo2 screens --help.\n", at) + 26);
    EXPECT_LT(run.out.find('\n', at), run.out.find("#  gamma"));
    // A world without any record has no legend.
    macsim::reset();
    // A single display without any monitor record, so the monitor table has nothing for the legend
    // to explain.
    macsim::addDisplay(1, 0, 0, 800, 600);
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("bare.plist"), &error)) << error;
    macsim::reset();
    // runTool() directly, because tool() would put the small world's --world option in front.
    run = runTool(dir, "--world bare.plist screens");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(no monitor data)"), std::string::npos);
    EXPECT_EQ(run.out.find(legend), std::string::npos) << run.out;
}

// Pins the names, types and units of the JSON fields on a world where each value is known. Whole
// objects are compared where possible, so a field added to bounds, gamma or the size objects fails
// here as well as one removed.
TEST_F(ToolTest, ScreensJsonCarriesEveryField)
{
    const ToolRun run = tool("screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run);
    EXPECT_EQ(j["schemaVersion"], 1);
    ASSERT_EQ(j["screens"].size(), 2u);
    const json& first = j["screens"][0];
    EXPECT_EQ(first["displayId"], 1);
    EXPECT_EQ(first["bounds"], json({{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1200}}));
    EXPECT_EQ(first["primary"], true);
    EXPECT_EQ(first["refreshRate"], 60.0);
    EXPECT_EQ(first["monitor"]["manufacturer"], "KRV");
    EXPECT_EQ(first["monitor"]["productName"], "Test Mon");
    EXPECT_EQ(first["monitor"]["productId"], 0x1234);
    EXPECT_EQ(first["monitor"]["preferredResolution"], json({{"width", 1920}, {"height", 1200}}));
    EXPECT_EQ(first["monitor"]["screenSizeMm"], json({{"width", 520.0}, {"height", 320.0}}));
    // 128 bytes is one EDID base block, with no extension blocks after it.
    EXPECT_EQ(first["monitor"]["byteCount"], 128);
    EXPECT_EQ(first["monitor"]["source"], "IOKit EDID");
    EXPECT_EQ(first["profile"]["path"], "/Library/ColorSync/Profiles/Displays/Test Mon.icc");
    EXPECT_EQ(first["profile"]["origin"], "factory");
    EXPECT_EQ(first["monitor"]["manufactureDate"]["type"], "week-year");
    EXPECT_EQ(first["gamma"], json({{"supported", true}, {"capacity", 256}}));
    const json& second = j["screens"][1];
    // Missing data is an explicit null, not an absent key or an empty string, so readers of the
    // JSON can rely on the keys being there. Gamma differs: it stays an object and says supported:
    // false.
    EXPECT_TRUE(second["monitor"].is_null());
    EXPECT_EQ(second["gamma"]["supported"], false);
    EXPECT_TRUE(second["profile"]["path"].is_null());
    EXPECT_TRUE(second["profile"]["origin"].is_null());
}

// Finding nothing is a normal answer with status 0 and an empty list; only arguments that cannot
// be understood are errors with status 2.
TEST_F(ToolTest, FindByPointAndByMonitor)
{
    struct Case {
        std::string args;
        std::vector<int> indices;
    };
    // Bounds include the left edge and exclude the right: -1280 belongs to screen 1, while 1920 is
    // one past the monitor's last column, 1919. By monitor, serial and product are taken together:
    // MS77 with 'Test Mon-B' finds the monitor whose EDID holds 77 and "Test Mon", but MS78 finds
    // nothing even with the right name.
    const Case cases[] = {
        {"find --point 10,10 --json", {0}},
        {"find --point -1280,0 --json", {1}},
        {"find --point 1920,0 --json", {}}, // right edge is outside
        {"find --serial MS77 --product 'Test Mon-B' --json", {0}},
        {"find --serial MS78 --product 'Test Mon' --json", {}},
    };
    for (const Case& c : cases) {
        const ToolRun run = tool(c.args);
        ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
        std::vector<int> got;
        const json found = parse(run);
        for (const json& s : found["screens"])
            got.push_back(s["index"]);
        EXPECT_EQ(got, c.indices) << c.args;
    }
    // The text form says in words what the JSON form shows as an empty list.
    EXPECT_NE(tool("find --point 5000,5000").out.find("no screen contains (5000, 5000)"),
              std::string::npos);
    expectOneErrorLine(tool("find --point 1,2,3"), "--point");
    expectOneErrorLine(tool("find"), "find needs");
}

// Builds one world for each case and asks for both serials, so a wrong pairing of displays and
// registry services shows up as the wrong index.
TEST_F(ToolTest, FindTellsIdenticalMonitorsApartBySerial)
{
    // Monitors that report the same numbers, on each registry source, with
    // as many services as displays and with one display more.
    struct Case {
        ka_test::TwinSource source;
        size_t displays;
        // The outer position is the service whose serial is searched for, the inner list the
        // screen indices expected, in order.
        std::vector<std::vector<int>> screensOfSerial; // per service
    };
    // With two displays, each service has its own. With three displays for two services, the third
    // goes with the first service again, so the first serial finds screens 0 and 2 and the second
    // still finds only 1.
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
        // addTwinMonitors() adds to the current world, so without this reset the displays of the
        // previous case would still be there.
        macsim::reset();
        ka_test::addTwinMonitors(c.source, c.displays, 2);
        const std::string path = dir.file("twins.plist");
        std::string error;
        ASSERT_TRUE(macsim::saveWorldFile(path, &error)) << error;
        macsim::reset();
        // Both serials are searched in the same saved world, since a pairing that is right for one
        // service could still be swapped or doubled for the other.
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

// The same question as the twin test, on a world built from recorded macOS dumps instead of
// generated records.
TEST_F(ToolTest, FindTellsTheSamsungPairApart)
{
    macsim::reset();
    std::string error;
    // Zero services has two meanings here: with an empty error the dumps are absent and the test
    // is skipped, and with a message loading failed and the ASSERT below reports it.
    const size_t services = ka_test::addSamsungS24F350Pair(KA_SHARED_DIR, &error);
    if (services == 0 && error.empty())
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_EQ(services, 2u) << error;
    const std::string path = dir.file("samsung.plist");
    ASSERT_TRUE(macsim::saveWorldFile(path, &error)) << error;
    macsim::reset();
    // The order matters: serial i is expected on the output whose registry location holds
    // "dispext" followed by i.
    const char* const serials[] = {"H4ZM501352", "H4ZH900191"};
    for (int i = 0; i < 2; ++i) {
        const ToolRun run = runTool(dir, "--world " + shellQuote(path) + " find --serial " +
                                             serials[i] + " --product S24F350");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(serials[i]), std::string::npos) << run.out;
        // 1 - i is the other serial of the pair. Its absence shows that one screen was printed,
        // not both.
        EXPECT_EQ(run.out.find(serials[1 - i]), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("dispext" + std::to_string(i)), std::string::npos) << run.out;
    }
}

// Follows a profile change through a saved world: set and save, read back from the saved file,
// clear, and check that the starting world never changed. Later steps depend on what earlier ones
// saved.
TEST_F(ToolTest, ProfileShowSetClearAndSave)
{
    ToolRun run = tool("profile 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");

    const std::string saved = dir.file("saved.plist");
    // --save writes the changed world to another file. The tool loads a world afresh on each run,
    // so without it the change would end with this process.
    run = tool("profile 0 --set /tmp/custom.icc --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "/tmp/custom.icc\n");
    run = runTool(dir, "--world " + shellQuote(saved) + " profile 0 --json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parse(run), json({{"schemaVersion", 1},
                                {"index", 0},
                                {"supported", true},
                                {"path", "/tmp/custom.icc"},
                                {"origin", "custom"}}));
    // tool() reads the original world, where the profile is still the factory one although the run
    // above set a custom path.
    run = tool("profile 0 --json");
    EXPECT_EQ(parse(run)["origin"], "factory");
    run = tool("profile 1 --json");
    // A screen can support profiles and have none: supported is true while path and origin are
    // null.
    EXPECT_EQ(parse(run), json({{"schemaVersion", 1},
                                {"index", 1},
                                {"supported", true},
                                {"path", nullptr},
                                {"origin", nullptr}}));

    // A path outside ASCII is the same UTF-8 text in every JSON document.
    const std::string accented = "/Users/Jos\xC3\xA9/Profiles/caf\xC3\xA9.icc";
    // C3 A9 is one e-acute in UTF-8. The path goes through the command line, the saved plist and
    // two different JSON documents, and must come out of both with the same bytes.
    run = tool("profile 0 --set " + shellQuote(accented) + " --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parse(runTool(dir, "--world " + shellQuote(saved) + " profile 0 --json"))["path"],
              accented);
    EXPECT_EQ(parse(runTool(dir, "--world " + shellQuote(saved) +
                                     " screens --json"))["screens"][0]["profile"]["path"],
              accented);
    // Puts the plain custom path back, so that --clear below starts from a world that really has a
    // custom profile to remove.
    run = tool("profile 0 --set /tmp/custom.icc --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;

    run = runTool(dir, "--world " + shellQuote(saved) + " profile 0 --clear");
    ASSERT_EQ(run.status, 0) << run.err;
    // Once the custom profile is cleared, the factory profile takes effect again, and the command
    // prints it in the same run.
    EXPECT_EQ(run.out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");
    // The world file itself is unchanged without --save.
    EXPECT_EQ(tool("profile 0").out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");
}

// Goes from the untouched ramp through a set table and back to identity, then through the ways a
// table can be refused.
TEST_F(ToolTest, GammaPrintsSetsAndRejects)
{
    ToolRun run = tool("gamma 0");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    // One heading line and 256 rows, so row n of the table is rows[n + 1] and the last is
    // rows[256].
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows[0], "red,green,blue");
    EXPECT_EQ(rows[1], "0,0,0");
    EXPECT_EQ(rows[256], "1,1,1");

    // The input is untidy on purpose: no heading line, spaces after the first comma and CRLF line
    // ends. The reader has to accept all of it. Red rises to 0.5, green to 1, and blue stays at
    // 0.25, so swapped channels would show.
    std::string csv;
    for (int i = 0; i < 256; ++i)
        csv +=
            std::to_string(i / 255.0 * 0.5) + ", " + std::to_string(i / 255.0) + "," + "0.25\r\n";
    writeText(dir.file("ramp.csv"), csv);
    const std::string saved = dir.file("gamma.plist");
    run = tool("gamma 0 --set ramp.csv --save " + shellQuote(saved));
    ASSERT_EQ(run.status, 0) << run.err;
    // Reading the saved world in a new process shows that the table was stored, not just echoed.
    run = runTool(dir, "--world " + shellQuote(saved) + " gamma 0");
    ASSERT_EQ(run.status, 0) << run.err;
    // The last row is written as 0.500000, 1.000000,0.25 and comes back in its shortest form. The
    // newlines on both sides make this match a whole row.
    EXPECT_NE(run.out.find("\n0.5,1,0.25\n"), std::string::npos)
        << run.out.substr(run.out.size() - 80);

    run = runTool(dir, "--world " + shellQuote(saved) + " gamma 0 --identity");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n1,1,1\n"), std::string::npos);

    // Two rows in range, so it is the row count alone that is refused.
    writeText(dir.file("short.csv"), "0,0,0\n1,1,1\n");
    expectOneErrorLine(tool("gamma 0 --set short.csv"), "256 rows");
    writeText(dir.file("words.csv"), csv.substr(0, csv.size() - 6) + "x\r\n");
    expectOneErrorLine(tool("gamma 0 --set words.csv"), "line 256");
    expectOneErrorLine(tool("gamma 0 --set missing.csv"), "missing.csv");
    expectOneErrorLine(tool("gamma 1"), "no graphics-card gamma table");
}

// A table in 0 to 255 or 0 to 65535 must not be clipped silently: it is refused with a hint naming
// the likely scale, and accepted once --scale gives it.
TEST_F(ToolTest, GammaSetRefusesOtherScalesAndReadsStandardInput)
{
    // bytes.csv has a heading and a blue column that falls from 255, so its first entry is already
    // out of range. words.csv has no heading and rises by 257 a row, which ends at 255 * 257 =
    // 65535.
    std::string bytes = "red,green,blue\n", words;
    for (int i = 0; i < 256; ++i) {
        bytes += std::to_string(i) + "," + std::to_string(i) + "," + std::to_string(255 - i) + "\n";
        words += std::to_string(i * 257) + ",0,0\n";
    }
    writeText(dir.file("bytes.csv"), bytes);
    writeText(dir.file("words.csv"), words);
    struct Case {
        std::string args;
        std::string stdinFile;
        std::string error;   // empty: accepted
        std::string lastRow; // the ramp printed after it is set
    };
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
        // The case holds a bare file name, while standard input is given to runTool() as a full
        // path. An empty name is passed on as it is.
        const ToolRun run = tool(c.args, c.stdinFile.empty() ? "" : dir.file(c.stdinFile));
        if (!c.error.empty()) {
            expectOneErrorLine(run, c.error);
            // A refused table prints no ramp, so a script reading standard output does not mistake
            // the old ramp for the new one.
            EXPECT_TRUE(run.out.empty()) << run.out;
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        // The output ends in a newline, so the search starts at size - 2 to skip it and find the
        // newline before the last row. In "0,0,1\n1,1,0\n" that is position 5, and the text from
        // position 6 is "1,1,0\n".
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), c.lastRow + "\n");
    }
}

// The JSON form holds one array for each channel, unlike the CSV form with one row for each entry.
TEST_F(ToolTest, GammaJsonHoldsThreeTablesOf256)
{
    const ToolRun run = tool("gamma 0 --identity --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run);
    // Checked on the raw text because parsing sorts the keys and drops the layout. The fixed
    // opening lets a reader see the version before anything else.
    EXPECT_EQ(run.out.rfind("{\n  \"schemaVersion\": 1,\n", 0), 0u) << run.out.substr(0, 40);
    EXPECT_EQ(j["index"], 0);
    for (const char* channel : {"red", "green", "blue"}) {
        ASSERT_EQ(j[channel].size(), 256u) << channel;
        EXPECT_EQ(j[channel][0], 0.0);
        // Entry 51 of 255 is exactly a fifth of the way, hence 0.2. It gets a tolerance because
        // 0.2 has no exact binary form; the two ends are compared exactly.
        EXPECT_NEAR(double(j[channel][51]), 0.2, 1e-6);
        EXPECT_EQ(j[channel][255], 1.0);
    }
    expectOneErrorLine(tool("gamma 1 --json"), "no graphics-card gamma table");
}

// The tool's version is the one it was built as; the library's comes from
// KaLibraryVersion(). Neither needs a command or loads a world.
TEST_F(ToolTest, VersionNamesTheToolAndTheLibrary)
{
    const ToolRun run = runTool(dir, "--version");
    ASSERT_EQ(run.status, 0) << run.err;
    // Ten characters for 0x and eight digits, plus the terminating zero, fit in 16 bytes.
    char word[16];
    std::snprintf(word, sizeof word, "0x%08X", KaLibraryVersion());
    // The literals around KA_VERSION_STRING are joined by the compiler, so both lines follow the
    // build's version by themselves. The number in parentheses has to equal what the library
    // returns at run time.
    EXPECT_EQ(run.out,
              std::string("karvo2 " KA_VERSION_STRING "\nlibkarvo2 " KA_VERSION_STRING " (") +
                  word + ")\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
    // The world file does not exist, so status 0 shows that --version is answered before any world
    // is loaded.
    EXPECT_EQ(runTool(dir, "--world missing.plist --version").status, 0);
}

// One example of each kind of failure: a screen that does not exist, a screen without the data
// asked for, an input that does not load, a wrong command line and an output that cannot be
// written.
TEST_F(ToolTest, ErrorsGiveOneLineAndStatusTwo)
{
    expectOneErrorLine(tool("profile 7"), "no screen 7");
    // -1 is taken as a screen index and refused as such, not as an unknown option.
    expectOneErrorLine(tool("gamma -1"), "no screen -1");
    expectOneErrorLine(tool("gamut x --svg g.svg"), "no screen x");
    expectOneErrorLine(tool("gamut 1 --svg g.svg"), "no monitor chromaticity");
    expectOneErrorLine(runTool(dir, "--world missing.plist screens"),
                       "cannot load world missing.plist");
    // The plist stops inside a key, so the file is there and readable but is not a complete
    // document.
    writeText(dir.file("junk.plist"), "<plist><dict><key>");
    expectOneErrorLine(runTool(dir, "--world junk.plist screens"), "cannot load world junk.plist");
    expectOneErrorLine(tool("frobnicate"), "see karvo2 --help");
    expectOneErrorLine(tool("profile 0 --set a --clear"), "see karvo2 --help");
    // Unwritable outputs leave nothing behind.
    expectOneErrorLine(tool("screens --svg no/such/dir/d.svg"), "cannot write no/such/dir/d.svg");
    expectOneErrorLine(tool("profile 0 --set /x.icc --save no/such/w.plist"),
                       "cannot write no/such/w.plist");
    // The shell test succeeds only if no name in the directory contains "tmp". A failed write must
    // not leave its temporary file there.
    EXPECT_EQ(std::system(("test -z \"$(ls " + shellQuote(dir.path()) + " | grep tmp)\"").c_str()),
              0);
}

// A table of refused command lines. Each must end in one error line and no output, and the
// directory must be as it was at the end.
TEST_F(ToolTest, BadArgumentsAndInputsGiveOneLine)
{
    writeText(dir.file("empty.plist"), "");
    // Stands for a folder given where a file is expected, both as input and as output. It must
    // still be there, and still be empty, after the last case.
    std::system(("mkdir " + shellQuote(dir.file("folder"))).c_str());
    struct Case {
        std::string args;
        std::string words;
    };
    // Numbers are read strictly: no exponent, hex prefix, plus sign or trailing text, and a value
    // too large is refused instead of wrapped. In "no screen  1" the second space is the
    // argument's own. /dev/zero has no end, so a gamma table is given up at 1 MiB, and a world
    // from it is refused because it is not a regular file.
    const Case cases[] = {
        // An empty file name is not the same as no option at all.
        {"--world '' screens", "--world needs a file name"},
        {"--save '' profile 0 --set /x.icc", "--save needs a file name"},
        {"screens --svg ''", "--svg needs a file name"},
        {"profile 0 --set ''", "--set needs a file name"},
        {"gamma 0 --set ''", "--set needs a file name"},
        {"gamut 0 --svg ''", "--svg needs a file name"},
        {"find --point ''", "--point takes X,Y"},
        {"find --point ,", "--point takes X,Y"},
        {"find --point 1e3,0", "--point takes X,Y"},
        {"find --point 0x1,0", "--point takes X,Y"},
        {"find --point 1,2x", "--point takes X,Y"},
        {"find --point 99999999999,0", "--point takes X,Y"},
        // Screen indices are plain decimal numbers.
        {"profile ''", "no screen \"\": the world has 2 screens"},
        {"profile ' 1'", "no screen  1"},
        {"profile +1", "no screen +1"},
        {"profile 0x1", "no screen 0x1"},
        {"profile 1e3", "no screen 1e3"},
        {"profile 99999999999999999999999", "no screen 9999"},
        {"profile 0 1", "not expected: 1"},
        {"edid", "FILE is required"},
        {"--save w.plist edid x.bin", "--save needs a world command"},
        // World files that do not load, named once with the reason.
        {"--world empty.plist screens", "cannot load world empty.plist: not an XML"},
        {"--world folder screens", "cannot load world folder: it is a folder"},
        {"--world /dev/zero screens", "cannot load world /dev/zero: it is not a regular file"},
        {"--world nothere.plist screens",
         "cannot load world nothere.plist: No such file or directory"},
        // Gamma tables that cannot be read.
        {"gamma 0 --set folder", "cannot read folder: it is a folder"},
        {"gamma 0 --set /dev/zero", "larger than 1 MiB"},
        // Outputs that are not plain files are not replaced.
        {"screens --svg folder", "cannot write folder: it is a folder"},
        {"gamut 0 --svg folder", "cannot write folder: it is a folder"},
        {"profile 0 --set /x.icc --save folder", "cannot write folder: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Each case runs on the small world unless it names its own.
        const ToolRun run = c.args.rfind("--world", 0) == 0 ? runTool(dir, c.args) : tool(c.args);
        // Only part of the message is compared, which is why "no screen 9999" is enough for the
        // index of 23 digits.
        expectOneErrorLine(run, c.words);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_EQ(std::system(("test -d " + shellQuote(dir.file("folder"))).c_str()), 0);
    // Two listings are joined: what is inside the folder, and names with "tmp" beside it. Both
    // must be empty, so nothing was written into the folder and no temporary file was left next to
    // it.
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + shellQuote(dir.file("folder")) + " ; ls " +
                           shellQuote(dir.path()) + " | grep tmp)\"")
                              .c_str()),
              0);
}

// Separates the two streams when options are combined: --json does not turn an error into a
// document, and a command that succeeds writes nothing to standard error.
TEST_F(ToolTest, NewFormsKeepOneErrorLineAndDataOnStandardOutput)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += std::to_string(i) + ",0,0\n";
    writeText(dir.file("bytes.csv"), bytes);
    struct Case {
        std::string args;
        std::string stdinFile;
        std::string words; // the one error line
    };
    // Several cases have more than one thing to notice, such as a table given for a screen without
    // gamma, or --wide with a find that has no criterion. Still, only one line may come out.
    const Case errors[] = {
        {"gamma 0 --json --set bytes.csv", "", "looks like a 0\u2013255 scale"},
        {"gamma 0 --json --set -", "bytes.csv", "<stdin>: line 3, entry 2"},
        {"gamma 1 --json --set bytes.csv --scale 255", "", "no graphics-card gamma table"},
        {"gamma 0 --scale x --set bytes.csv", "", "--scale takes a number above 0"},
        {"gamut 1 --json", "", "no monitor chromaticity"},
        {"gamut 9", "", "no screen 9"},
        {"profile 9 --json", "", "no screen 9"},
        {"screens --wide --json --svg no/such/d.svg", "", "cannot write no/such/d.svg"},
        {"find --wide", "", "find needs"},
        {"gamut 0 --wide", "", "--wide"},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.args);
        const ToolRun run = tool(c.args, c.stdinFile.empty() ? "" : dir.file(c.stdinFile));
        expectOneErrorLine(run, c.words);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // Data goes to standard output and nothing to standard error.
    for (const char* args : {"screens --wide", "find --point 1,1 --wide --json", "gamut 0",
                             "gamut 0 --json", "profile 0 --json", "gamma 0 --json"}) {
        SCOPED_TRACE(args);
        const ToolRun run = tool(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.out.empty());
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

// Output goes to a temporary name and is renamed into place, which would put a plain file where
// the special file was. The tool therefore has to look at the target first and refuse.
TEST_F(ToolTest, SpecialOutputFilesAreNotReplaced)
{
    // A pipe stands for /dev/null and the like: a rename would replace the device.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(std::system(("mkfifo " + shellQuote(fifo)).c_str()), 0);
    for (const std::string args :
         {"screens --svg pipe", "gamut 0 --svg pipe", "profile 0 --set /x.icc --save pipe"}) {
        SCOPED_TRACE(args);
        // Opening a pipe for writing waits until something reads it. Nothing reads this one, so
        // the refusal has to come before any attempt to open it.
        expectOneErrorLine(tool(args), "cannot write pipe: it is not a regular file");
        // The name must still be a pipe after each of the three commands.
        EXPECT_EQ(std::system(("test -p " + shellQuote(fifo)).c_str()), 0);
    }
}

// Writing through a temporary file and a rename could change the permissions and replace a link
// with a file. The three parts check a new file, an existing file and a symbolic link in turn; the
// second works on the file the first one made.
TEST_F(ToolTest, WrittenFilesKeepLinksAndUsualPermissions)
{
    // The mask can be read only by setting another, so it is changed and put back at once. The
    // tool inherits it from this process.
    const mode_t mask = umask(022);
    umask(mask);
    // A new file gets the permissions any new file gets, not owner-only.
    ASSERT_EQ(tool("screens --svg new.svg").status, 0);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.svg").c_str(), &st), 0);
    // With the usual mask of 022 this is 0644. The expected value is worked out so that the test
    // passes under other masks as well.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // An existing file keeps its own permissions.
    ASSERT_EQ(chmod(dir.file("new.svg").c_str(), 0640), 0);
    // A world is saved over the picture because only the permissions matter here. It is
    // overwritten again with a picture through the link below.
    ASSERT_EQ(tool("profile 0 --set /x.icc --save new.svg").status, 0);
    ASSERT_EQ(stat(dir.file("new.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A symbolic link stays a link and the file it names is written, existing or not.
    for (const char* target : {"new.svg", "later.svg"}) {
        SCOPED_TRACE(target);
        // Removes the link of the previous round and not its target; symlink() fails if the name
        // is taken.
        std::remove(dir.file("link.svg").c_str());
        // The target is a bare name, which is resolved from the link's own directory. later.svg
        // does not exist yet, so the second round writes through a link that points at nothing.
        ASSERT_EQ(symlink(target, dir.file("link.svg").c_str()), 0);
        ASSERT_EQ(tool("screens --svg link.svg").status, 0);
        // lstat() looks at the link itself, where stat() would follow it and report the target.
        ASSERT_EQ(lstat(dir.file("link.svg").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_NE(readText(dir.file(target)).find("<svg"), std::string::npos);
    }
}

// A full disk may show up only when buffered output is flushed. The commands range from one short
// line to 257 rows, so both the small and the large case have to be noticed.
TEST_F(ToolTest, OutputThatCannotBeWrittenIsAnError)
{
    if (!fileExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The wrapper sends the tool's standard output to a full disk.
    const std::string full = "sh -c 'exec \"$0\" \"$@\" >/dev/full'";
    for (const char* args : {"screens", "screens --json", "gamma 0", "profile 0"}) {
        SCOPED_TRACE(args);
        // The wrapper goes in front of the command. sh takes the first word after its script as
        // $0, here the tool, and the rest as "$@". exec then replaces the shell, so the status
        // checked is the tool's own.
        const ToolRun run = runTool(dir, "--world " + shellQuote(world) + " " + args, "", full);
        expectOneErrorLine(run, "cannot write standard output");
    }
    // A command that failed already says so once.
    expectOneErrorLine(runTool(dir, "--world " + shellQuote(world) + " profile 9", "", full),
                       "no screen 9");
}

// --save is an option of any command that loads a world, including those that only read it and a
// find that finds nothing.
TEST_F(ToolTest, EveryWorldCommandSavesWhenAsked)
{
    const char* commands[] = {"screens",
                              "screens --json",
                              "find --point 1,1",
                              "find --point 9999,9999",
                              "profile 0",
                              "profile 0 --clear",
                              "gamma 0",
                              "gamma 0 --identity",
                              "gamut 0 --svg g.svg",
                              "gamut 0 --json"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        // Removes the file of the previous command, which would otherwise let a command that saves
        // nothing pass.
        std::remove(dir.file("w.plist").c_str());
        const ToolRun run = tool(std::string("--save w.plist ") + command);
        ASSERT_EQ(run.status, 0) << run.err;
        // Loading the file again shows that it is a complete world. The listed commands leave the
        // factory profile in force, so the same path is expected after each.
        const ToolRun again = runTool(dir, "--world w.plist profile 0");
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");
    }
    // Nothing is printed when the world cannot be saved.
    const ToolRun run = tool("--save no/such/w.plist gamma 0");
    // The world is saved before the ramp is printed, so a failed save gives an error and no output
    // that looks like success.
    expectOneErrorLine(run, "cannot write no/such/w.plist");
    EXPECT_TRUE(run.out.empty());
}

// File names and arguments are arbitrary bytes, while JSON must be valid UTF-8 and an error must
// stay on one line. The first half covers the document, the second the error lines.
TEST_F(ToolTest, OddBytesInNamesKeepOneLineAndValidJson)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    // FF can never occur in UTF-8, and C3 A9 is a valid e-acute. The two stand side by side to
    // show that only the invalid byte is replaced and the character after it survives.
    const std::string oddName = "odd\xFF\xC3\xA9.bin";
    writeText(dir.file(oddName), std::string(bytes.begin(), bytes.end()));
    ToolRun run = runTool(dir, "edid " + shellQuote(oddName) + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run)["files"];
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["file"], "odd\xEF\xBF\xBD\xC3\xA9.bin"); // U+FFFD, then the valid e-acute
    // A newline or other control character in an argument stays inside the one error line.
    struct Case {
        std::string args;
        std::string words;
    };
    // Control characters are written as \x and two hex digits. A raw newline would split the
    // message in two, and a raw 1B would start a terminal command: 1B [2J clears the screen.
    const Case cases[] = {
        {"profile " + shellQuote("1\n2"), "no screen 1\\x0A2"},
        {"find --point " + shellQuote("1,2\nx"), "not \"1,2\\x0Ax\""},
        {"edid " + shellQuote("two\nlines"), "two\\x0Alines: unreadable"},
        {"screens --svg " + shellQuote("no/\x1b[2J.svg"), "cannot write no/\\x1B[2J.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        expectOneErrorLine(tool(c.args), c.words);
    }
}

// The quotes are for the shell, so the spaces reach the tool inside one argument. Spaces are
// allowed before and after each number; a screen index, by contrast, does not accept them.
TEST_F(ToolTest, FindPointAllowsSpacesAroundTheNumbers)
{
    for (const char* point : {"'1, 2'", "' 1,2'", "'1 , 2 '"}) {
        const ToolRun run = tool(std::string("find --json --point ") + point);
        ASSERT_EQ(run.status, 0) << point << ": " << run.err;
        // Each of the three forms means the point 1,2, which lies on the main monitor, screen 0.
        EXPECT_EQ(parse(run)["screens"][0]["index"], 0) << point;
    }
}

// Standard input can be read to its end only once, so a second - would see no data. The tool says
// so instead of calling the input too short.
TEST_F(ToolTest, EdidReadsStandardInputOnce)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    writeText(dir.file("good.bin"), std::string(bytes.begin(), bytes.end()));
    const ToolRun run = runTool(dir, "edid - '' - good.bin --json", dir.file("good.bin"));
    // One failure among the files makes the status 2, although the other files are decoded and
    // printed.
    EXPECT_EQ(run.status, 2);
    const json j = parse(run)["files"];
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0]["file"], "<stdin>");
    EXPECT_EQ(j[0]["manufacturer"], "KRV");
    // Files that fail keep their place, as {"file", "error"}.
    EXPECT_EQ(j[1], json({{"file", "\"\""}, {"error", "unreadable: No such file or directory"}}));
    // The failure belongs to the second - alone: the first keeps its result, and good.bin after it
    // is still read.
    EXPECT_EQ(j[2], json({{"file", "<stdin>"},
                          {"error", "standard input was already read (give - once)"}}));
    EXPECT_EQ(j[3]["file"], "good.bin");
    const auto lines = run.errLines();
    // Failures go to standard error as well as into the document, in the order of the arguments.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "karvo2: \"\": unreadable: No such file or directory");
    EXPECT_EQ(lines[1], "karvo2: <stdin>: standard input was already read (give - once)");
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
    // Reads on until the row of the panel, leaving it in `line`. If it is never found, the count
    // of ten cells below fails.
    while (std::getline(lines, line) && line.find("Color LCD") == std::string::npos) {
    }
    // Splitting at white space makes two cells of "Color LCD", which moves the later columns by
    // one: preferred is cell 5 and made is cell 7.
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; cells >> cell;)
        row.push_back(cell);
    // #, maker, "Color", "LCD", serial, preferred, size, made, Zelvo, source
    ASSERT_EQ(row.size(), 10u) << line;
    EXPECT_EQ(row[5], "-") << line;
    EXPECT_EQ(row[7], "-") << line;
    // The JSON form uses the word "unknown" for the date where the table has a dash.
    const json monitor =
        json::parse(runTool(dir, "--world " + shellQuote(world) + " screens --json")
                        .out)["screens"][0]["monitor"];
    EXPECT_EQ(monitor["manufactureDate"]["text"], "unknown");
}

// One valid EDID is turned into a hex text and into one damaged file for each kind of defect. The
// same seven arguments are then run as text and as JSON, and the two reports must agree.
TEST_F(ToolTest, EdidCommandDecodesFilesAndNamesDefects)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    writeText(dir.file("good.bin"), std::string(bytes.begin(), bytes.end()));
    std::string hex;
    // Even bytes are written as "ff " and odd ones as "0xFF" and a newline, so small and capital
    // digits, both with and without the prefix, and line breaks are all covered.
    for (size_t i = 0; i < bytes.size(); ++i) {
        char pair[8];
        std::snprintf(pair, sizeof pair, i % 2 ? "0x%02X\n" : "%02x ", bytes[i]);
        hex += pair;
    }
    writeText(dir.file("good.txt"), hex);
    std::string bad(bytes.begin(), bytes.end());
    // The bytes of a block must add up to 0 modulo 256. Adding 1 to the last one breaks the sum
    // and leaves the rest valid.
    bad[127] = static_cast<char>(bad[127] + 1);
    writeText(dir.file("checksum.bin"), bad);
    // Cut from the damaged copy, so it is both short and wrong in content; the length is what must
    // be named.
    writeText(dir.file("short.bin"), bad.substr(0, 100));
    // A block starts with 00, so 01 spoils the header. The sum is wrong here too, because the copy
    // already had a changed last byte, yet the header must be the defect reported.
    writeText(dir.file("header.bin"), "\x01" + bad.substr(1));
    writeText(dir.file("words.txt"), "00 ff zz\n");

    // Standard input gets the hex text, which shows that the form is recognised from the content
    // there as well.
    ToolRun run = runTool(dir, "edid good.bin good.txt - --json", dir.file("good.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run)["files"];
    ASSERT_EQ(j.size(), 3u);
    for (const json& e : j) {
        EXPECT_EQ(e["manufacturer"], "KRV");
        EXPECT_EQ(e["serialId"], 77);
        EXPECT_EQ(e["byteCount"], 128);
    }
    EXPECT_EQ(j[2]["file"], "<stdin>");

    // The final argument is the directory itself, which exists but cannot be read as a file.
    run = runTool(dir, "edid good.bin checksum.bin short.bin header.bin words.txt nothere.bin .");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("product name          \"Test Mon\""), std::string::npos) << run.out;
    // Kept for the JSON run below, which compares each of its errors with these lines.
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 6u) << run.err;
    EXPECT_NE(lines[0].find("checksum.bin: bad checksum"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("short.bin: too short"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("header.bin: wrong header"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("words.txt: not hex"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("nothere.bin: unreadable"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find(".: unreadable"), std::string::npos) << lines[5];

    // The same in JSON: every file in its place, the failures with their reasons.
    run = runTool(dir, "edid good.bin checksum.bin short.bin header.bin words.txt nothere.bin . "
                       "--json");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errLines().size(), 6u) << run.err;
    const json files = parse(run)["files"];
    ASSERT_EQ(files.size(), 7u);
    EXPECT_EQ(files[0]["productName"], "Test Mon");
    const char* reasons[] = {"bad checksum", "too short",  "wrong header",
                             "not hex",      "unreadable", "unreadable"};
    // Starts at 1 because files[0] is the good one and has no error. File i therefore goes with
    // lines[i - 1] and reasons[i - 1].
    for (size_t i = 1; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // A failed file has exactly "file" and "error", with no half-decoded fields beside them.
        EXPECT_EQ(files[i].size(), 2u) << files[i];
        // Joining the two JSON values must give the error line of the text run character by
        // character, so both forms have to use the same wording.
        EXPECT_EQ(lines[i - 1], "karvo2: " + std::string(files[i]["file"]) + ": " +
                                    std::string(files[i]["error"]));
        EXPECT_EQ(std::string(files[i]["error"]).rfind(reasons[i - 1], 0), 0u) << files[i];
    }
}

// EDID byte 16 holds the week of manufacture, and 255 marks a model year instead. The test changes
// this one byte and checks the word that the tool gives for the kind of date.
TEST_F(ToolTest, ManufactureDateTypeIsAWord)
{
    struct Case {
        uint8_t weekByte; // EDID byte 16
        const char* type;
        const char* text;
    };
    const Case cases[] = {
        {12, "week-year", "week 12 of "},
        {0, "week-year", ""}, // a year without its week
        {255, "model-year", "model year "},
        {55, "none", "unknown"}, // no such week: no date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<uint8_t> bytes =
            macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
        bytes[16] = c.weekByte;
        // The changed byte breaks the checksum, and the tool refuses such a block, so the last
        // byte is worked out again. With a sum of 200 modulo 256 it becomes 56; with 0 the outer
        // modulo turns 256 into 0.
        unsigned sum = 0;
        for (size_t i = 0; i < 127; ++i)
            sum += bytes[i];
        bytes[127] = static_cast<uint8_t>((256 - sum % 256) % 256);
        writeText(dir.file("dated.bin"), std::string(bytes.begin(), bytes.end()));
        ToolRun run = runTool(dir, "edid dated.bin --json");
        ASSERT_EQ(run.status, 0) << run.err;
        const json date = parse(run)["files"][0]["manufactureDate"];
        EXPECT_EQ(date["type"], c.type);
        // Only the beginning is compared, because the year that follows is chosen by makeEdid()
        // and not by this test.
        EXPECT_EQ(std::string(date["text"]).rfind(c.text, 0), 0u) << date;
        // The text form ends the date line with the same word in parentheses.
        run = runTool(dir, "edid dated.bin");
        EXPECT_NE(run.out.find(std::string("(") + c.type + ")\n"), std::string::npos) << run.out;
    }
}

// The numbers after `attr="` in an SVG element's tag.
double attribute(const std::string& element, const std::string& attr)
{
    // The \b keeps a short name from matching the end of a longer word: "x" does not match in
    // cx="5". The number must fill the quotes, so a value with a unit such as 10px is not
    // accepted.
    const std::regex re("\\b" + attr + "=\"(-?[0-9.]+)\"");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(element, m, re)) << attr << " in " << element;
    // With no match the function returns NAN, for which comparisons are false, so a check that
    // uses the result fails as well instead of passing on a made-up number.
    return m.empty() ? NAN : std::stod(m[1]);
}

// Returns just the opening tag of the element, from < to >, or an empty string if there is no such
// id. Text and child elements are not included.
std::string elementWithId(const std::string& svg, const std::string& id)
{
    // The closing quote is part of the search, so "screen-1" does not find "screen-10".
    const size_t at = svg.find("id=\"" + id + "\"");
    if (at == std::string::npos)
        return std::string();
    // The id may stand anywhere among the attributes, so the start of the tag is looked for
    // backwards. This relies on attribute values that hold no < or >.
    const size_t start = svg.rfind('<', at);
    return svg.substr(start, svg.find('>', at) - start + 1);
}

// Takes the path of a picture, not its text. Without rsvg-convert on the machine it returns true,
// so the tests go on with their checks of the text alone.
bool renders(const std::string& svg, const ScratchDir& dir)
{
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        return true;
    // The renderer must both report success and leave a PNG, so a picture that it cannot parse
    // fails the test.
    return std::system(
               ("rsvg-convert " + shellQuote(svg) + " -o " + shellQuote(dir.file("out.png")))
                   .c_str()) == 0 &&
           fileExists(dir.file("out.png"));
}

// Rectangles are placed in desktop coordinates without scaling or shifting, so the numbers in the
// SVG equal the bounds in the JSON, including the x of -1280.
TEST_F(ToolTest, DesktopSvgPlacesEachScreenAtItsBounds)
{
    const ToolRun run = tool("screens --svg desk.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = readText(dir.file("desk.svg"));
    ASSERT_TRUE(renders(dir.file("desk.svg"), dir));
    const json screens = parse(tool("screens --json"))["screens"];
    for (const json& s : screens) {
        const std::string rect = elementWithId(svg, "screen-" + std::to_string(int(s["index"])));
        ASSERT_FALSE(rect.empty());
        EXPECT_EQ(attribute(rect, "x"), double(s["bounds"]["x"]));
        EXPECT_EQ(attribute(rect, "y"), double(s["bounds"]["y"]));
        EXPECT_EQ(attribute(rect, "width"), double(s["bounds"]["width"]));
        EXPECT_EQ(attribute(rect, "height"), double(s["bounds"]["height"]));
        // Both directions are checked: the main screen is marked, and no other screen is.
        EXPECT_EQ(rect.find("main") != std::string::npos, bool(s["primary"])) << rect;
    }
}

// Ties each label to the state of its screen. The demo world has a mirrored, a rotated and a main
// screen, so each tag is seen both present and absent.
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
        // The quote after the index ends the id, and the text is then cut at its own </text>, so
        // the tag of a neighbouring screen cannot be taken for this one's.
        const size_t at = svg.find("<text id=\"label-" + std::to_string(index) + "\"");
        ASSERT_NE(at, std::string::npos);
        const std::string label = svg.substr(at, svg.find("</text>", at) - at);
        EXPECT_NE(label.find(">" + std::to_string(index) + ": "), std::string::npos) << label;
        // Only the tags part is searched, because a monitor's name could contain a word such as
        // "main". A label without that part leaves this empty, and all three properties must then
        // be false.
        std::string tags;
        const size_t tagsAt = label.find("class=\"tags\"");
        if (tagsAt != std::string::npos)
            tags = label.substr(label.find('>', tagsAt) + 1);
        EXPECT_EQ(tags.find("main") != std::string::npos, bool(s["primary"])) << label;
        EXPECT_EQ(tags.find("mirror set") != std::string::npos, bool(s["mirroring"])) << label;
        const int rotation = s["rotation"];
        EXPECT_EQ(tags.find("rotated") != std::string::npos, rotation != 0) << label;
        // The angle itself is checked too, followed by a degree sign; a screen that is not rotated
        // must not show one.
        if (rotation != 0)
            EXPECT_NE(tags.find("rotated " + std::to_string(rotation) + "\u00B0"),
                      std::string::npos)
                << label;
    }
}

// Worlds where the size of the picture cannot simply be taken from the screens: one has none, the
// other has a screen whose width is negative.
TEST(ToolWorlds, DesktopSvgOfOddWorldsIsReadable)
{
    ScratchDir dir;
    // No displays: a picture that says so, large enough to read.
    macsim::reset();
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("empty.plist"), &error)) << error;
    // A screen of negative width once made the picture's size a division by zero.
    macsim::addDisplay(1, 0, 0, -100, 990);
    // No reset is needed since the first world, as the world so far was empty; this file holds the
    // one negative screen.
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("negative.plist"), &error)) << error;
    macsim::reset();

    ToolRun run = runTool(dir, "--world empty.plist screens --svg empty.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    // With --svg and without --json, the command prints only this line. The count is worded to
    // match: "0 screens" here, "1 screen" below.
    EXPECT_EQ(run.out, "wrote empty.svg (0 screens)\n");
    const std::string svg = readText(dir.file("empty.svg"));
    ASSERT_TRUE(renders(dir.file("empty.svg"), dir));
    EXPECT_NE(elementWithId(svg, "no-displays").find("font-size"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">no displays</text>"), std::string::npos) << svg;
    // The opening tag of the picture, without its >, to read the overall size from. With no
    // screens to measure, the size has to come from a minimum.
    const std::string root = svg.substr(svg.find("<svg"), svg.find('>', svg.find("<svg")));
    EXPECT_GE(attribute(root, "width"), 200);
    EXPECT_GE(attribute(root, "height"), 100);

    run = runTool(dir, "--world negative.plist screens --svg negative.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote negative.svg (1 screen)\n");
    // The screen is not left out: it still has its element under the usual id.
    EXPECT_NE(readText(dir.file("negative.svg")).find("id=\"screen-0\""), std::string::npos);
}

// When triangles nearly coincide, the one drawn last would hide the others. The checks cover what
// prevents that: drawing order, line width, dashes and fill.
TEST(ToolDemoWorld, GamutSvgKeepsEveryTriangleVisible)
{
    ScratchDir dir;
    // The external monitor's triangle lies almost on sRGB's, the panel's on Display P3's.
    for (const char* index : {"1", "0"}) {
        SCOPED_TRACE(index);
        const std::string file = std::string("gamut") + index + ".svg";
        ASSERT_EQ(runTool(dir, std::string("gamut ") + index + " --svg " + file).status, 0);
        ASSERT_TRUE(renders(dir.file(file), dir));
        const std::string svg = readText(dir.file(file));
        const std::string monitor = elementWithId(svg, "monitor");
        // The monitor goes under both references: wide, lightly filled, solid.
        for (const char* reference : {"srgb", "display-p3"}) {
            const std::string outline = elementWithId(svg, reference);
            ASSERT_FALSE(outline.empty()) << reference;
            // SVG paints in document order, so an element that comes earlier in the text lies
            // underneath.
            EXPECT_LT(svg.find(monitor), svg.find(outline)) << reference;
            // More than twice the width leaves the monitor's line visible on both sides of a
            // reference drawn exactly over it.
            EXPECT_GT(attribute(monitor, "stroke-width"), 2 * attribute(outline, "stroke-width"))
                << reference;
            EXPECT_NE(outline.find("stroke-dasharray"), std::string::npos) << outline;
            EXPECT_NE(outline.find("fill=\"none\""), std::string::npos) << outline;
        }
        EXPECT_EQ(monitor.find("stroke-dasharray"), std::string::npos) << monitor;
        // The attribute must be there at all, since a missing one gives NAN and fails. Below 0.5
        // the fill lets what lies beneath show through.
        EXPECT_LT(attribute(monitor, "fill-opacity"), 0.5) << monitor;
        // A legend row for each, drawn the same way, and what the monitor covers.
        for (const char* row : {"legend-monitor", "legend-display-p3", "legend-srgb"})
            EXPECT_NE(svg.find(std::string("<g id=\"") + row + "\""), std::string::npos) << row;
        // The closing tag right after the words ties the percentages to the end of their piece of
        // text.
        EXPECT_NE(svg.find("% of sRGB</tspan>"), std::string::npos);
        EXPECT_NE(svg.find("% of Display P3</tspan>"), std::string::npos);
    }
}

// Protects the demo world as a showcase: other tests and the default output rely on it having each
// record source and each special state. A change to that world has to be matched here.
TEST(ToolDemoWorld, ShowsEverySourceAndPath)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "screens --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json screens = json::parse(run.out)["screens"];
    std::vector<std::string> sources;
    bool mirror = false, rotated = false, negative = false, custom = false, scale2 = false;
    std::vector<int> capacities;
    for (const json& s : screens) {
        // The record is tested first, because a null has no source to read.
        sources.push_back(s["monitor"].is_null() ? "none" : std::string(s["monitor"]["source"]));
        // Each flag collects over all screens: it is enough that one screen of the world has the
        // property.
        mirror |= bool(s["mirroring"]);
        rotated |= int(s["rotation"]) != 0;
        negative |= int(s["bounds"]["x"]) < 0;
        scale2 |= double(s["scale"]["x"]) == 2.0;
        // The type is tested before the conversion, since a screen without a profile has null here
        // and null does not convert to a string.
        custom |= s["profile"]["path"].is_string() &&
                  std::string(s["profile"]["path"]).find("/Users/") == 0;
        capacities.push_back(s["gamma"]["capacity"]);
    }
    // The order is that of the screen indices, which other tests use by number: 0 is the panel and
    // 1 the external monitor.
    EXPECT_EQ(sources, (std::vector<std::string>{"AppleCLCD2", "IOKit EDID", "CoreDisplay",
                                                 "IOKit EDID", "none"}));
    EXPECT_TRUE(mirror && rotated && negative && custom && scale2);
    EXPECT_EQ(capacities, (std::vector<int>{1024, 256, 256, 256, 0}));
    // The external monitor's preferred timing comes from its DisplayID block.
    EXPECT_EQ(screens[1]["monitor"]["preferredResolution"],
              json({{"width", 2560}, {"height", 1440}}));
}

// Works out the place of each primary and the white point from the JSON numbers and compares it
// with what was drawn. The scale is the same in both directions, so shapes are not distorted.
TEST(ToolDemoWorld, GamutSvgPutsPrimariesWhereTheNumbersSay)
{
    ScratchDir dir;
    ToolRun run = runTool(dir, "gamut 0 --svg gamut.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(renders(dir.file("gamut.svg"), dir));
    const std::string svg = readText(dir.file("gamut.svg"));
    const json monitor = json::parse(runTool(dir, "screens --json").out)["screens"][0]["monitor"];
    // The mapping the diagram documents: (60 + 700 x, 20 + 700 (0.9 - y)).
    auto sx = [](double x) { return 60 + 700 * x; };
    // y is subtracted because SVG coordinates grow downwards and chromaticity y grows upwards: y =
    // 0.9 lies at 20, the top, and y = 0 at 650.
    auto sy = [](double y) { return 20 + 700 * (0.9 - y); };
    const std::string polygon = elementWithId(svg, "monitor");
    std::smatch m;
    // The pattern picks the list of corners out of the tag; attribute() cannot be used, since it
    // reads a single number.
    ASSERT_TRUE(std::regex_search(polygon, m, std::regex("points=\"([^\"]+)\"")));
    std::istringstream points(m[1].str());
    for (const char* primary : {"red", "green", "blue"}) {
        double x = 0, y = 0;
        char comma = 0;
        // Each corner is "x,y" with white space between corners, which >> skips. Fewer than three
        // corners make the read fail and stop the test.
        ASSERT_TRUE(points >> x >> comma >> y) << polygon;
        // Coordinates are written with three decimals, so they can differ slightly from the
        // computed ones. The order of the corners is red, green, blue.
        EXPECT_NEAR(x, sx(monitor["chromaticity"][primary]["x"]), 0.01) << primary;
        EXPECT_NEAR(y, sy(monitor["chromaticity"][primary]["y"]), 0.01) << primary;
    }
    const std::string white = elementWithId(svg, "white-point");
    EXPECT_NEAR(attribute(white, "cx"), sx(monitor["chromaticity"]["white"]["x"]), 0.01);
    EXPECT_NEAR(attribute(white, "cy"), sy(monitor["chromaticity"]["white"]["y"]), 0.01);
    // sRGB red is at (0.64, 0.33): 60 + 700 * 0.64 = 508 and 20 + 700 * 0.57 = 419. This pins the
    // mapping to fixed numbers, apart from the formulas above.
    EXPECT_NE(elementWithId(svg, "srgb").find("points=\"508.000,419.000"), std::string::npos);
    EXPECT_FALSE(elementWithId(svg, "locus").empty());
    EXPECT_FALSE(elementWithId(svg, "display-p3").empty());
}

// Compares the numbers of gamut with expected values, with the chromaticities in screens --json
// and with its own text form.
TEST(ToolDemoWorld, GamutNumbersCompareWithSrgbAndDisplayP3)
{
    ScratchDir dir;
    struct Case {
        int index;
        // The relative values are areas divided by the area of the reference, and may be above 1.
        // The cover values are the part of the reference inside the monitor's triangle, and cannot
        // be.
        double relativeSrgb, relativeP3, coverSrgb, coverP3;
    };
    // The panel has the Display P3 primaries; the external monitor about sRGB's.
    const Case cases[] = {
        {0, 1.3568, 1.0, 1.0, 1.0},
        {1, 0.9987, 0.7362, 0.9976, 0.7362},
    };
    // The two measures differ for both screens: the panel has 1.3568 times the area of sRGB but
    // covers 1.0 of it, and the external monitor has 0.9987 of the area but covers 0.9976, so a
    // small part of its triangle lies outside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ToolRun run = runTool(dir, "gamut " + std::to_string(c.index) + " --json");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("{\n  \"schemaVersion\": 1,\n", 0), 0u);
        const json g = json::parse(run.out);
        const json monitor =
            json::parse(runTool(dir, "screens --json").out)["screens"][c.index]["monitor"];
        for (const char* primary : {"red", "green", "blue"})
            EXPECT_EQ(g["primaries"][primary], monitor["chromaticity"][primary]) << primary;
        EXPECT_EQ(g["whitePoint"], monitor["chromaticity"]["white"]);
        EXPECT_EQ(g["productName"], monitor["productName"]);
        EXPECT_NEAR(double(g["relativeArea"]["sRGB"]), c.relativeSrgb, 1e-3);
        EXPECT_NEAR(double(g["relativeArea"]["displayP3"]), c.relativeP3, 1e-3);
        EXPECT_NEAR(double(g["coverage"]["sRGB"]), c.coverSrgb, 1e-3);
        EXPECT_NEAR(double(g["coverage"]["displayP3"]), c.coverP3, 1e-3);
        // Area divided by relative area gives back the area of the sRGB triangle. Its corners
        // (0.64, 0.33), (0.30, 0.60) and (0.15, 0.06) enclose 0.11205, which is within the
        // tolerance of 0.1121.
        EXPECT_NEAR(double(g["area"]) / double(g["relativeArea"]["sRGB"]), 0.1121, 1e-4);
        // Without --json or --svg the same numbers as text.
        run = runTool(dir, "gamut " + std::to_string(c.index));
        ASSERT_EQ(run.status, 0) << run.err;
        char covers[96];
        // The expected line is built from the JSON values and rounded to one decimal, so both
        // forms must come from the same numbers.
        std::snprintf(covers, sizeof covers, "covers        %.1f%% of sRGB, %.1f%% of Display P3\n",
                      100 * double(g["coverage"]["sRGB"]),
                      100 * double(g["coverage"]["displayP3"]));
        EXPECT_NE(run.out.find(covers), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("area          "), std::string::npos) << run.out;
    }
    // The two options work together: the picture goes to its file and standard output stays pure
    // JSON, which the parse would otherwise reject.
    const ToolRun both = runTool(dir, "gamut 1 --svg g.svg --json");
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(json::parse(both.out)["index"], 1);
    EXPECT_NE(readText(dir.file("g.svg")).find("<svg"), std::string::npos);
}

// A new command or option that prints JSON belongs in this list, so that its document opens the
// same way as the rest.
TEST_F(ToolTest, EveryJsonDocumentOpensWithItsSchemaVersion)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    writeText(dir.file("good.bin"), std::string(bytes.begin(), bytes.end()));
    // The list includes documents with nothing in them, such as a find without a match, and one
    // where the only file is missing. These must still be complete documents with the version in
    // front.
    for (const char* args :
         {"screens --json", "screens --json --svg d.svg", "find --point 1,1 --json",
          "find --point 9999,9999 --json", "find --serial x --product y --json", "profile 0 --json",
          "profile 0 --clear --json", "gamma 0 --json", "gamma 0 --identity --json",
          "gamut 0 --json", "edid good.bin --json", "edid missing.bin --json"}) {
        SCOPED_TRACE(args);
        const ToolRun run = tool(args);
        // The missing EDID file is the one case with status 2, and it still has to print its
        // document.
        EXPECT_EQ(run.status, std::string(args).find("missing") == std::string::npos ? 0 : 2);
        EXPECT_EQ(run.out.rfind("{\n  \"schemaVersion\": 1,\n", 0), 0u) << run.out.substr(0, 60);
        // The opening alone could be right in a document that breaks off, so the whole output is
        // parsed as well.
        EXPECT_FALSE(json::parse(run.out, nullptr, false).is_discarded());
    }
}

// The trace goes to standard error, which keeps the tables on standard output usable with --trace
// on. Without the option that stream must stay empty.
TEST(ToolDemoWorld, TraceShowsTheEnumeration)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "--trace screens");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("Screen update begin"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Screen update end, 5 screen(s) detected"), std::string::npos)
        << run.err;
    EXPECT_TRUE(runTool(dir, "screens").err.empty());
}

// Runs commands that succeed and commands that fail, because the error paths have to release their
// memory too.
TEST(ToolDemoWorld, LeaksNothingUnderValgrind)
{
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    ScratchDir dir;
    // Used as standard input for each command, though only those given - read it: for gamma it is
    // a valid table at --scale 255, and for edid it is input that is not an EDID.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += std::to_string(i) + "," + std::to_string(i) + ",0\n";
    writeText(dir.file("bytes.csv"), bytes);
    for (const char* args :
         {"screens --json --svg d.svg", "gamut 1 --svg g.svg --json", "gamma 2 --set - --scale 255",
          "profile 0 --json", "profile 9", "edid - missing.bin --json"}) {
        const ToolRun run =
            runTool(dir, args, dir.file("bytes.csv"),
                    "valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect "
                    "--error-exitcode=99");
        // valgrind exits with 99 when it finds an error or a leak of the listed kinds, and
        // otherwise passes on the tool's own status. That is 0 or 2 in these tests, so 99 cannot
        // be confused with it, and the failing commands need no separate treatment.
        EXPECT_NE(run.status, 99) << args << ": " << run.err;
        // A process exits with 0 to 255, so -1 can come only from runTool() itself and not from
        // the tool or valgrind.
        EXPECT_NE(run.status, -1) << args;
    }
}

} // namespace
