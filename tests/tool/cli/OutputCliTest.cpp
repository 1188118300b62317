// OutputCliTest.cpp - what every command shares on the way out: versions, one
// error line and status 2, files written without replacing what should stay,
// JSON documents that open with their schema version, no leak under valgrind.
#include "ToolFixture.h"
#include "ToolRunner.h"
#include "libkarvo2.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

// The tool's version is the one it was built as; the library's comes from
// KaLibraryVersion(). Neither needs a command or loads a world.
TEST_F(ToolTest, VersionNamesTheToolAndTheLibrary)
{
    const ToolRun run = runTool(dir, "--version");
    ASSERT_EQ(run.status, 0) << run.err;
    char word[16];
    // "0x" and eight digits with the terminating null take 11 of the 16 bytes. The number comes
    // from the library linked into this test, so the comparison also ties the tool to the same
    // library version.
    std::snprintf(word, sizeof word, "0x%08X", KaLibraryVersion());
    EXPECT_EQ(run.out,
              std::string("karvo2 " KA_VERSION_STRING "\nlibkarvo2 " KA_VERSION_STRING " (") +
                  word + ")\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
    // The world file does not exist, so status 0 shows that the version is answered before a world
    // is loaded.
    EXPECT_EQ(runTool(dir, "--world missing.plist --version").status, 0);
}

TEST_F(ToolTest, ErrorsGiveOneLineAndStatusTwo)
{
    // The fixture's small world has two screens, 0 and 1, so 7 is past the end. -1 and x must be
    // refused as screens too, not taken for options or read as 0.
    expectOneErrorLine(tool("profile 7"), "no screen 7");
    expectOneErrorLine(tool("gamma -1"), "no screen -1");
    expectOneErrorLine(tool("gamut x --svg g.svg"), "no screen x");
    // Screen 1 exists but has no monitor record, so the lookup passes and the missing colour data
    // is what gets reported.
    expectOneErrorLine(tool("gamut 1 --svg g.svg"), "no monitor chromaticity");
    expectOneErrorLine(runTool(dir, "--world missing.plist screens"),
                       "cannot load world missing.plist");
    writeText(dir.file("junk.plist"), "<plist><dict><key>");
    expectOneErrorLine(runTool(dir, "--world junk.plist screens"), "cannot load world junk.plist");
    expectOneErrorLine(tool("frobnicate"), "see karvo2 --help");
    // Setting and clearing contradict each other. The hint names the help of the subcommand, where
    // an unknown command gets the general help.
    expectOneErrorLine(tool("profile 0 --set a --clear"), "see karvo2 profile --help");
    // Unwritable outputs leave nothing behind.
    expectOneErrorLine(tool("screens --svg no/such/dir/d.svg"), "cannot write no/such/dir/d.svg");
    expectOneErrorLine(tool("profile 0 --set /x.icc --save no/such/w.plist"),
                       "cannot write no/such/w.plist");
    // `test -z` succeeds when the pipeline prints nothing, so status 0 means that no name in the
    // folder contains "tmp".
    EXPECT_EQ(std::system(("test -z \"$(ls " + shellQuote(dir.path()) + " | grep tmp)\"").c_str()),
              0);
}

TEST_F(ToolTest, BadArgumentsAndInputsGiveOneLine)
{
    // An empty file and a folder serve several cases below, the folder both as an input and as an
    // output.
    writeText(dir.file("empty.plist"), "");
    std::system(("mkdir " + shellQuote(dir.file("folder"))).c_str());
    struct Case {
        std::string args;
        std::string words;
    };
    // The arguments go through a shell, hence the quotes around empty and spaced values. 1e3 and
    // 0x1 are numbers to many parsers and must still be refused, and 99999999999 is above the
    // 2147483647 of a 32-bit int. The expected words may be just a part of the message, as with
    // the long screen index.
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
        // Names the arguments in any failure below, since all cases share the same checks.
        SCOPED_TRACE(c.args);
        // Each case runs on the small world unless it names its own.
        const ToolRun run = c.args.rfind("--world", 0) == 0 ? runTool(dir, c.args) : tool(c.args);
        expectOneErrorLine(run, c.words);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // The refused writes must leave the folder in place, with nothing put inside it and no
    // temporary file next to it.
    EXPECT_EQ(std::system(("test -d " + shellQuote(dir.file("folder"))).c_str()), 0);
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + shellQuote(dir.file("folder")) + " ; ls " +
                           shellQuote(dir.path()) + " | grep tmp)\"")
                              .c_str()),
              0);
}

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
    // The third case gives a valid scale, so what is left to refuse is the screen without a gamma
    // table. The next one has a readable file and a bad scale.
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
        // The name is made a full path only when there is one; an empty string means no input
        // file.
        const ToolRun run = tool(c.args, c.stdinFile.empty() ? "" : dir.file(c.stdinFile));
        expectOneErrorLine(run, c.words);
        // Even with --json a refused command prints no partial document, so a reader of standard
        // output cannot take it for data.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // Data goes to standard output and nothing to standard error.
    for (const char* args : {"screens --wide", "find --point 1,1 --wide --json", "gamut 0",
                             "gamut 0 --json", "profile 0 --json", "gamma 0 --json"}) {
        SCOPED_TRACE(args);
        const ToolRun run = tool(args);
        // Not an ASSERT, so one failing command does not hide the results of the others.
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.out.empty());
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

TEST_F(ToolTest, SpecialOutputFilesAreNotReplaced)
{
    // A pipe stands for /dev/null and the like: a rename would replace the device.
    const std::string fifo = dir.file("pipe");
    // Nobody reads this pipe, so a plain open for writing would wait for a reader. The refusal has
    // to come from looking at the file type before opening it.
    ASSERT_EQ(std::system(("mkfifo " + shellQuote(fifo)).c_str()), 0);
    for (const std::string args :
         {"screens --svg pipe", "gamut 0 --svg pipe", "profile 0 --set /x.icc --save pipe"}) {
        SCOPED_TRACE(args);
        expectOneErrorLine(tool(args), "cannot write pipe: it is not a regular file");
        // Still a pipe, not a regular file that was renamed over it.
        EXPECT_EQ(std::system(("test -p " + shellQuote(fifo)).c_str()), 0);
    }
}

TEST_F(ToolTest, WrittenFilesKeepLinksAndUsualPermissions)
{
    // umask() can be read only by setting it, so the old value is put back at once. With a mask of
    // 022 the new file below is expected to have 0666 & ~022 = 0644.
    const mode_t mask = umask(022);
    umask(mask);
    // A new file gets the permissions any new file gets, not owner-only.
    ASSERT_EQ(tool("screens --svg new.svg").status, 0);
    struct stat st;
    ASSERT_EQ(stat(dir.file("new.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // An existing file keeps its own permissions.
    ASSERT_EQ(chmod(dir.file("new.svg").c_str(), 0640), 0);
    // The saved world replaces the picture here; the name's extension does not matter. Mode 0640
    // differs from the usual 0644, so a file created afresh without copying the mode would be
    // noticed.
    ASSERT_EQ(tool("profile 0 --set /x.icc --save new.svg").status, 0);
    ASSERT_EQ(stat(dir.file("new.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A symbolic link stays a link and the file it names is written, existing or not.
    for (const char* target : {"new.svg", "later.svg"}) {
        SCOPED_TRACE(target);
        // symlink() fails when the name exists, so the link of the previous round has to go. This
        // removes the link and not its target; in the first round there is nothing to remove.
        std::remove(dir.file("link.svg").c_str());
        ASSERT_EQ(symlink(target, dir.file("link.svg").c_str()), 0);
        ASSERT_EQ(tool("screens --svg link.svg").status, 0);
        // lstat() looks at the link itself; stat() would follow it and report a regular file in
        // both cases.
        ASSERT_EQ(lstat(dir.file("link.svg").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // new.svg held a saved world until now, so finding "<svg" proves that the write went
        // through the link.
        EXPECT_NE(readText(dir.file(target)).find("<svg"), std::string::npos);
    }
}

TEST_F(ToolTest, OutputThatCannotBeWrittenIsAnError)
{
    // /dev/full can be opened but fails writes with "no space left". Buffered output may meet that
    // error only when it is flushed, so a tool that checks its prints alone would miss it.
    if (!fileExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The wrapper sends the tool's standard output to a full disk.
    const std::string full = "sh -c 'exec \"$0\" \"$@\" >/dev/full'";
    for (const char* args : {"screens", "screens --json", "gamma 0", "profile 0"}) {
        SCOPED_TRACE(args);
        // The wrapper stands before the tool's command: sh takes the tool's path as $0 and the
        // rest as $@, so exec runs it with its arguments unchanged.
        const ToolRun run = runTool(dir, "--world " + shellQuote(world) + " " + args, "", full);
        expectOneErrorLine(run, "cannot write standard output");
    }
    // A command that failed already says so once.
    expectOneErrorLine(runTool(dir, "--world " + shellQuote(world) + " profile 9", "", full),
                       "no screen 9");
}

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
        // Without this, the file of the previous command would hide one that saved nothing.
        std::remove(dir.file("w.plist").c_str());
        const ToolRun run = tool(std::string("--save w.plist ") + command);
        // A find without a match saves too, and says so by its status.
        ASSERT_EQ(run.status, std::string(command) == "find --point 9999,9999" ? 1 : 0) << run.err;
        // Reads the saved world back in a second process. None of the commands gives screen 0
        // another profile, and --clear leaves it on the factory one, so the same path is expected
        // after each.
        const ToolRun again = runTool(dir, "--world w.plist profile 0");
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, "/Library/ColorSync/Profiles/Displays/Test Mon.icc\n");
    }
    // Nothing is printed when the world cannot be saved.
    const ToolRun run = tool("--save no/such/w.plist gamma 0");
    expectOneErrorLine(run, "cannot write no/such/w.plist");
    EXPECT_TRUE(run.out.empty());
}

TEST_F(ToolTest, OddBytesInNamesKeepOneLineAndValidJson)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    // The byte FF occurs nowhere in valid UTF-8, while C3 A9 is a complete character. JSON text
    // must be UTF-8, so the first is to be replaced without swallowing the two bytes after it.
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
    // The expected text holds a backslash, an x and two hex digits in place of the raw byte. An
    // unescaped ESC [2J would clear the terminal of whoever reads the error.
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

TEST_F(ToolTest, EveryJsonDocumentOpensWithItsSchemaVersion)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    writeText(dir.file("good.bin"), std::string(bytes.begin(), bytes.end()));
    for (const char* args :
         {"screens --json", "screens --json --svg d.svg", "find --point 1,1 --json",
          "find --point 9999,9999 --json", "find --serial x --product y --json", "profile 0 --json",
          "profile 0 --clear --json", "gamma 0 --json", "gamma 0 --identity --json",
          "gamut 0 --json", "edid good.bin --json", "edid missing.bin --json"}) {
        SCOPED_TRACE(args);
        const ToolRun run = tool(args);
        const std::string a = args;
        // A missing file gives 2 and a search without a match 1, where " x " picks out the serial
        // search. Both must still print a complete document.
        EXPECT_EQ(run.status,
                  a.find("missing") != std::string::npos                                      ? 2
                  : a.find("9999") != std::string::npos || a.find(" x ") != std::string::npos ? 1
                                                                                              : 0);
        // Compares the raw text, as a parsed object would no longer show which key came first. It
        // fixes the indentation as well.
        EXPECT_EQ(run.out.rfind("{\n  \"schemaVersion\": 2,\n", 0), 0u) << run.out.substr(0, 60);
        // With exceptions turned off, a syntax error gives a discarded value, so the loop goes on
        // to the next command.
        EXPECT_FALSE(json::parse(run.out, nullptr, false).is_discarded());
    }
}

TEST(ToolDemoWorld, LeaksNothingUnderValgrind)
{
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += std::to_string(i) + "," + std::to_string(i) + ",0\n";
    writeText(dir.file("bytes.csv"), bytes);
    // Success and failure paths are mixed, since early exits are where memory is easily lost.
    // Every run gets the CSV as standard input, and `edid -` thereby reads bytes that are no EDID.
    for (const char* args :
         {"screens --json --svg d.svg", "gamut 1 --svg g.svg --json", "gamma 2 --set - --scale 255",
          "profile 0 --json", "profile 9", "edid - missing.bin --json"}) {
        const ToolRun run =
            runTool(dir, args, dir.file("bytes.csv"),
                    "valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect "
                    "--error-exitcode=99");
        // 99 is reserved for valgrind's findings, apart from the tool's own 0, 1 and 2. The tool's
        // status is not compared with 0, because `profile 9` and the missing file are meant to
        // fail. Memory that is still reachable at exit does not count as a leak here.
        EXPECT_NE(run.status, 99) << args << ": " << run.err;
        EXPECT_NE(run.status, -1) << args;
    }
}

} // namespace
