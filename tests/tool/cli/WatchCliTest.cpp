// `karvo2 watch` end to end: a world's script replayed, its JSON lines held
// to a golden file; --replay of whole worlds; --poll, which also sees a change
// made while asleep; the demo Mac's own script; SIGINT; and the errors.
#include "ToolFixture.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the watch command as a real process and holds its output to known changes, in JSON and in
// text. Worlds come from the fixture folder in the source tree or are built with macsim and saved
// in a scratch folder. Most tests go through runTool and split its output into lines, and
// changesOf folds a JSON document into one short string to compare. The SIGINT test forks by
// itself, because it must signal the tool while it is still running.
std::string fixture(const std::string& name)
{
    return std::string(KA_SOURCE_DIR) + "/tests/tool/cli/watch/" + name;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// "2:ADDED 0:MOVED|PARAMETERS_CHANGED" for one document's changes.
std::string changesOf(const json& document)
{
    std::string text;
    // Changes and flags keep the document's order, so a comparison with the result also tests that
    // order.
    for (const json& change : document["changes"]) {
        text +=
            (text.empty() ? "" : " ") + std::to_string(change["displayId"].get<uint32_t>()) + ":";
        std::string flags;
        for (const json& flag : change["flags"])
            flags += (flags.empty() ? "" : "|") + flag.get<std::string>();
        text += flags;
    }
    return text;
}

TEST(WatchCli, AReplayedScriptGivesTheGoldenJsonLines)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "--world " + shellQuote(fixture("plug-unplug-mirror.plist")) +
                                         " watch --json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string golden = fixture("plug-unplug-mirror.jsonl");
    // With this variable set the golden file in the source tree is rewritten first, so the
    // comparison below then compares the run with itself. The checks on each line still apply.
    if (std::getenv("KA_UPDATE_GOLDEN") != nullptr)
        writeText(golden, run.out);
    EXPECT_EQ(run.out, readText(golden));
    for (const std::string& line : lines(run.out)) {
        const json document = json::parse(line, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << line;
        // The raw text is checked here because a parsed document no longer shows which key was
        // written first.
        EXPECT_EQ(line.rfind("{\"schemaVersion\":", 0), 0u) << line;
        EXPECT_EQ(document["source"], "callback");
    }
}

TEST(WatchCli, EachReplayedWorldIsOneReconfiguration)
{
    ScratchDir dir;
    macsim::reset();
    macsim::addDisplay(1, 0, 0, 1920, 1080).main();
    macsim::addScreen(1);
    std::string error;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("one.plist"), &error)) << error;
    // There is no reset between the saves: each world builds on the one before, so two.plist holds
    // displays 1 and 2.
    macsim::addDisplay(2, 1920, 0, 2560, 1440);
    macsim::addScreen(2, 2.0);
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("two.plist"), &error)) << error;
    // Index 1 is the display added second, ID 2. It goes from the right of the main display to its
    // left, at minus its own width of 2560.
    macsim::world().displays[1].x = -2560;
    ASSERT_TRUE(macsim::saveWorldFile(dir.file("moved.plist"), &error)) << error;
    macsim::reset();

    // one.plist is both the starting world and the last one replayed. The start gives no line, so
    // three replayed files give three documents: display 2 comes, moves and goes.
    const ToolRun run = runTool(
        dir, "--world " + shellQuote(dir.file("one.plist")) + " watch --json --replay " +
                 shellQuote(dir.file("two.plist")) + " " + shellQuote(dir.file("moved.plist")) +
                 " " + shellQuote(dir.file("one.plist")));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    const char* expected[] = {"2:ADDED 0:MOVED|PARAMETERS_CHANGED",
                              "2:MOVED 0:MOVED|PARAMETERS_CHANGED",
                              "2:REMOVED 0:MOVED|PARAMETERS_CHANGED"};
    // Screens left after each step: the move keeps both, and the return to one.plist leaves one.
    const size_t screens[] = {2, 2, 1};
    for (size_t i = 0; i < out.size(); ++i) {
        const json document = json::parse(out[i]);
        // Replayed worlds are one second apart, so the documents carry the times 1, 2 and 3.
        EXPECT_EQ(document["time"], static_cast<double>(i + 1));
        EXPECT_EQ(changesOf(document), expected[i]);
        EXPECT_EQ(document["screens"].size(), screens[i]);
    }
    EXPECT_EQ(json::parse(out[1])["screens"][1]["bounds"]["x"], -2560);
}

TEST(WatchCli, PollingSeesEveryChangeEvenOneMadeAsleep)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "--world " + shellQuote(fixture("plug-unplug-mirror.plist")) +
                                         " watch --poll 0");
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the heading of each change holds " s: ", so this filter drops the tables printed under
    // it.
    std::vector<std::string> heads;
    for (const std::string& line : lines(run.out))
        if (line.find(" s: ") != std::string::npos)
            heads.push_back(line);
    // The work-area step changes nothing KaHaveScreensChanged compares.
    EXPECT_EQ(heads, (std::vector<std::string>{"0.500 s: the displays changed (polled)",
                                               "1.250 s: the displays changed (polled)",
                                               "2.000 s: the displays changed (polled)",
                                               "3.000 s: the displays changed (polled)",
                                               "5.000 s: the displays changed (polled)",
                                               "6.000 s: the displays changed (polled)"}));
    // The headings do not say which display came, so its ID is looked for in the whole output.
    EXPECT_NE(run.out.find("0x00000003"), std::string::npos) << "the display plugged in asleep";
}

TEST(WatchCli, TheDemoMacPlaysItsOwnScript)
{
    ScratchDir dir;
    // Without --world the tool plays its built-in demo.
    const ToolRun run = runTool(dir, "watch --json");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> changes;
    for (const std::string& line : lines(run.out))
        changes.push_back(changesOf(json::parse(line)));
    // Each entry ends with display ID 0, the desktop as a whole. The two equal mirror lines are
    // separate steps, and the comparison needs both.
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "6:ADDED 0:MOVED|PARAMETERS_CHANGED",
                           "1:MIRROR_CHANGED 6:MIRROR_CHANGED 0:MOVED|PARAMETERS_CHANGED",
                           "1:MIRROR_CHANGED 6:MIRROR_CHANGED 0:MOVED|PARAMETERS_CHANGED",
                           "6:REMOVED 0:MOVED|PARAMETERS_CHANGED", "0:PARAMETERS_CHANGED"}));
}

TEST(WatchCli, TheTextFormNamesEachDisplayAndItsFlags)
{
    ScratchDir dir;
    const ToolRun run = runTool(dir, "watch");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = lines(run.out);
    ASSERT_FALSE(out.empty());
    // The text form calls ID 0 "desktop" and puts spaces between flags, where changesOf would give
    // "6:ADDED 0:MOVED|PARAMETERS_CHANGED" for the same step.
    EXPECT_EQ(out[0], "1.000 s: display 6 ADDED; desktop MOVED PARAMETERS_CHANGED");
    EXPECT_NE(run.out.find("5.000 s: desktop PARAMETERS_CHANGED\n"), std::string::npos);
}

// SIGINT while the watch waits: the output so far is out, and the exit is 0.
TEST(WatchCli, SigintEndsTheWatchWithItsOutputFlushed)
{
    ScratchDir dir;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard output becomes the pipe. Both original descriptors are then closed,
        // so that only standard output keeps the write end open.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string world = fixture("plug-unplug-mirror.plist");
        execl(KARVO2_TOOL, "karvo2", "--world", world.c_str(), "watch", "--poll", "60",
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers, and 127 fails the status check in the parent.
        _exit(127);
    }
    // While the parent held its own write end, the reads below would never see the end of the
    // output.
    close(out[1]);
    std::string text;
    char c = 0;
    // One byte at a time stops right at the blank line, with no further blocking read. If the tool
    // ends early, read returns 0 and the loop ends too.
    while (read(out[0], &c, 1) == 1) {
        text += c;
        if (text.find("\n\n") != std::string::npos)
            break; // the first change and its tables are out; the tool now waits 60 s
    }
    ASSERT_EQ(kill(child, SIGINT), 0);
    char chunk[4096];
    ssize_t n = 0;
    // Reading on until the pipe closes collects what the tool writes after the signal, and comes
    // before waitpid so that a full pipe cannot block the child.
    while ((n = read(out[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A process killed by SIGINT's default action would fail here, so passing shows that the tool
    // handled the signal.
    ASSERT_TRUE(WIFEXITED(status)) << "the tool did not exit by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(text.rfind("0.500 s: the displays changed (polled)\n", 0), 0u) << text;
    // The script's next change must not appear: the signal came during the 60 second wait before
    // the next poll.
    EXPECT_EQ(text.find("1.250 s"), std::string::npos);
}

TEST(WatchCli, BadUseGetsOneErrorLine)
{
    ScratchDir dir;
    writeText(dir.file("not-a-world.plist"), "hello");
    // A well-formed world with no displays, whose script unplugs display 9. It loads, and the
    // error comes from step 0 of the script.
    writeText(dir.file("bad-step.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Script</key><array>"
              "<dict><key>Op</key><string>Unplug</string><key>ID</key><integer>9</integer>"
              "</dict></array></dict></plist>");
    // Each case pairs the arguments with words that the error line must contain. The quoted ''
    // reaches the tool as an empty argument, not as a missing one.
    const std::pair<std::string, std::string> cases[] = {
        {"watch --replay " + shellQuote(dir.file("missing.plist")), "cannot replay world"},
        {"watch --replay " + shellQuote(dir.file("not-a-world.plist")), "cannot replay world"},
        {"--world " + shellQuote(dir.file("bad-step.plist")) + " watch",
         "script step 0: no online display 9"},
        {"watch --poll -1", "--poll"},
        {"watch --poll soon", "--poll"},
        {"watch --replay ''", "--replay needs file names"},
        {"--save " + shellQuote(dir.file("out.plist")) + " watch", "--save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const ToolRun run = runTool(dir, c.first);
        EXPECT_EQ(run.status, 2);
        // This is an assertion because the line count has to hold before the text of the error
        // means anything; it ends the whole test, not just this case.
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.second), std::string::npos) << run.err;
    }
}

} // namespace
