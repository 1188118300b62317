// CaptureCliTest.cpp - `karvo2 capture` end to end: every example world and
// the demo world, captured and replayed, give what the original gives; a
// capture of a replay is the capture itself; usage errors get one line.
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <dirent.h>

namespace {

// The example worlds beside the demo world ("" = the built-in demo).
std::vector<std::string> worldsToCapture()
{
    std::vector<std::string> worlds{""};
    const std::string folder = std::string(KA_SOURCE_DIR) + "/macsim/worlds";
    // A folder that cannot be opened leaves just the demo world in the list; the size check in
    // ReplayShowsWhatTheCapturedWorldShows turns that into a failure.
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The size test comes first because the subtraction is unsigned and would wrap for a
            // name shorter than the tail. For "demo.xml" and ".xml" the comparison starts at 8 - 4
            // = 4. A file named just ".xml" does not count.
            auto endsWith = [&](const std::string& tail) {
                return name.size() > tail.size() &&
                       name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (endsWith(".plist") || endsWith(".xml"))
                worlds.push_back(folder + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order, so sorting makes runs repeatable. The empty string sorts first,
    // which puts the demo world at the front.
    std::sort(worlds.begin(), worlds.end());
    return worlds;
}

// Gives the global option that selects a world, ending in a space so that a command can follow
// directly. The demo world gives no option at all, which is how the tool is told to use it.
std::string worldArgument(const std::string& world)
{
    return world.empty() ? std::string() : "--world " + shellQuote(world) + " ";
}

TEST(ToolCapture, ReplayShowsWhatTheCapturedWorldShows)
{
    const std::vector<std::string> worlds = worldsToCapture();
    // 1 + 6 = 7. Without this check an empty or unreadable folder would let the test pass on the
    // demo world alone.
    ASSERT_GE(worlds.size(), 7u) << "the demo world and the six example worlds";
    for (const std::string& world : worlds) {
        SCOPED_TRACE(world.empty() ? "demo world" : world);
        // A new folder for each world, so capture.plist and again.plist cannot be left over from
        // the one before.
        ScratchDir dir;
        const ToolRun capture = runTool(dir, worldArgument(world) + "capture --save capture.plist");
        ASSERT_EQ(capture.status, 0) << capture.err;
        // rfind with position 0 can match just at the start, so this asks whether the output
        // begins with "captured ".
        EXPECT_EQ(capture.out.rfind("captured ", 0), 0u) << capture.out;
        // The demo Mac's capture says what it captured.
        EXPECT_EQ(capture.err,
                  world.empty() ? "karvo2: note: no --world given: this is the built-in demo Mac\n"
                                : "");

        const ToolRun original = runTool(dir, worldArgument(world) + "screens --json");
        const ToolRun replay = runTool(dir, "--world capture.plist screens --json");
        ASSERT_EQ(original.status, 0) << original.err;
        ASSERT_EQ(replay.status, 0) << replay.err;
        // The whole JSON text is compared, so a value that changed, vanished or moved in the
        // capture shows here without the test naming it.
        EXPECT_EQ(replay.out, original.out);

        // The ramps and the mode lists, which the screen list does not show.
        const nlohmann::json screens = nlohmann::json::parse(original.out)["screens"];
        for (const nlohmann::json& s : screens) {
            const std::string index = std::to_string(s["index"].get<int>());
            EXPECT_EQ(runTool(dir, "--world capture.plist modes --json " + index).out,
                      runTool(dir, worldArgument(world) + "modes --json " + index).out)
                << "modes of screen " << index;
            // Screens without a gamma table have no ramp to compare. The null test must come
            // first, as a null has no "supported" member to look up.
            if (s["gamma"].is_null() || !s["gamma"]["supported"].get<bool>())
                continue;
            const std::string n = std::to_string(s["index"].get<int>());
            EXPECT_EQ(runTool(dir, "--world capture.plist gamma " + n).out,
                      runTool(dir, worldArgument(world) + "gamma " + n).out)
                << "screen " << n;
        }

        // Nothing is lost or invented on the way: capturing the replay gives the same file.
        const ToolRun again = runTool(dir, "--world capture.plist capture --save again.plist");
        ASSERT_EQ(again.status, 0) << again.err;
        // The replayed world is the input here, so the first capture must already be in the form
        // the tool itself writes, down to the order of entries.
        EXPECT_EQ(readText(dir.file("again.plist")), readText(dir.file("capture.plist")));
    }
}

TEST(ToolCapture, ReplayOfACapturedRealDumpShowsTheSame)
{
    // Real registries: 64-bit numbers, long data, deep property trees.
    const std::string dumps = std::string(KA_SHARED_DIR) + "/macos-dumps/";
    const std::string files[] = {dumps + "applesilicon-ioreg/glpi-agent-resources-AppleCLCD2-2.txt",
                                 dumps + "intel-iodisplay/glpi-agent-resources-AppleDisplay.txt"};
    // The dumps lie outside the test's own sources, so their absence skips the test and does not
    // fail it. The first file decides for both.
    if (!fileExists(files[0]))
        GTEST_SKIP() << "no shared macOS dumps at " << dumps;
    for (const std::string& dump : files) {
        SCOPED_TRACE(dump);
        ScratchDir dir;
        // A dump goes in through the same --world option as a world file; from here on the steps
        // are those of the example worlds.
        const ToolRun capture = runTool(dir, worldArgument(dump) + "capture --save capture.plist");
        ASSERT_EQ(capture.status, 0) << capture.err;
        const ToolRun original = runTool(dir, worldArgument(dump) + "screens --json");
        const ToolRun replay = runTool(dir, "--world capture.plist screens --json");
        ASSERT_EQ(replay.status, 0) << replay.err;
        // The JSON also carries the "inferred" marks, so a value the tool inferred from the dump
        // must still be marked after the capture and not come back as a recorded one.
        EXPECT_EQ(replay.out, original.out);
        // The capture keeps saying the world came from a dump, in one note.
        EXPECT_EQ(replay.err, "karvo2: note: capture.plist: built from dumps; the values they do "
                              "not show are inferred and marked so (~ in tables, \"inferred\" in "
                              "JSON)\n");
    }
}

TEST(ToolCapture, WhatIsNotRecordedIsNotedOneLineEach)
{
    // A table too large to read: the capture says so and keeps the identity ramp.
    ScratchDir dir;
    // A world with a single display and nothing else but its huge gamma capacity, so no other note
    // can be expected.
    writeText(dir.file("big.plist"), "<plist version=\"1.0\"><dict><key>Displays</key><array><dict>"
                                     "<key>ID</key><integer>1</integer>"
                                     "<key>GammaCapacity</key><integer>100000</integer>"
                                     "</dict></array></dict></plist>");
    const ToolRun capture = runTool(dir, "--world big.plist capture --save capture.plist");
    ASSERT_EQ(capture.status, 0) << capture.err;
    // Comparing the full list of lines also proves that there is no second note.
    EXPECT_EQ(capture.errLines(),
              std::vector<std::string>{"karvo2: note: display 0x00000001: a gamma table of "
                                       "100000 entries is not read; the capture holds the "
                                       "identity ramp"});
    // Replacing the ramp by the identity must not alter what the screen list says about the
    // display.
    EXPECT_EQ(runTool(dir, "--world capture.plist screens --json").out,
              runTool(dir, "--world big.plist screens --json").out);
}

TEST(ToolCapture, HelpSaysTheCaptureHoldsSerialNumbers)
{
    ScratchDir dir;
    // Both the general help and the command's own must mention it, so a user who reads either one
    // learns it before sharing a capture.
    for (const char* args : {"--help", "capture --help"}) {
        const ToolRun run = runTool(dir, args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_NE(run.out.find("capture"), std::string::npos) << args;
        EXPECT_NE(run.out.find("serial numbers"), std::string::npos) << args << "\n" << run.out;
    }
}

TEST(ToolCapture, UsageAndOutputErrorsGetOneLine)
{
    ScratchDir dir;
    // The text stops inside the dictionary, so it cannot be parsed as a property list.
    writeText(dir.file("broken.plist"), "<plist><dict><key>Displays</key>");
    // The words are fragments to be found in the error line, not the full message. The quoted ''
    // passes an empty file name, which is a different error from leaving --save out.
    const struct {
        const char* args;
        const char* words;
    } cases[] = {
        {"capture", "capture needs --save WORLD"},
        {"capture --save ''", "--save needs a file name"},
        {"capture --save no/such/folder/w.plist", "no/such/folder/w.plist"},
        {"--world broken.plist capture --save w.plist", "cannot load world broken.plist"},
        {"capture --save w.plist extra", "extra"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.err;
        const std::vector<std::string> lines = run.errLines();
        // An ASSERT, since the checks below read lines[0].
        ASSERT_EQ(lines.size(), 1u) << c.args << "\n" << run.err;
        EXPECT_EQ(lines[0].rfind("karvo2: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.words), std::string::npos) << lines[0];
        // Standard output stays empty on an error, so a script that reads it gets nothing it could
        // take for a result.
        EXPECT_TRUE(run.out.empty()) << c.args << "\n" << run.out;
    }
    // Two cases name w.plist, the broken world and the extra argument. Both must be refused before
    // the output file is created; one shared folder lets a single check cover them.
    EXPECT_FALSE(fileExists(dir.file("w.plist")));
}

} // namespace
