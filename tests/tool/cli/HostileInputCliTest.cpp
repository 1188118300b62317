// HostileInputCliTest.cpp - the tool against inputs and outputs that attack
// it: pipes and devices as worlds, nesting deep enough to overflow a parser,
// full disks, link loops, two outputs naming one file, values a world may hold
// but cannot hand back. Every one ends in one "karvo2:" line and status 2, or
// in a world that saves and loads again unchanged.
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs each command under `timeout`, so that a tool that blocks fails the test
// instead of hanging it.
const char* const kTimeout = "timeout -s KILL 30";

// The names in `folder` that look like the tool's temporary files.
std::string temporaryFilesIn(const std::string& folder)
{
    std::string names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name).find(".tmp.") != std::string::npos)
                names += std::string(e->d_name) + " ";
        closedir(d);
    }
    return names;
}

// Runs the tool with the failing-disk library preloaded (WriteFaults.c).
// AddressSanitizer would refuse a library loaded before its own runtime.
std::string faultWrapper(const std::string& fault)
{
    return std::string("env LD_PRELOAD=") + KA_WRITE_FAULTS + " KA_WRITE_FAULT=" + fault +
           " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 " + kTimeout;
}

bool isLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

class ToolHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One monitor with a gamma table and a factory profile.
        macsim::reset();
        macsim::Display& monitor = macsim::addIntelMonitor(
            1, macsim::makeEdid("KRV", 0x42, 9, "Hostile"), 0x2E56, 0x42, 9);
        monitor.gamma(256).profiles("/Library/ColorSync/Profiles/Displays/Hostile.icc");
        std::string error;
        EXPECT_TRUE(macsim::saveWorldFile(dir.file("world.plist"), &error)) << error;
        macsim::reset();
    }
    ToolRun tool(const std::string& args)
    {
        return runTool(dir, "--world world.plist " + args, "", kTimeout);
    }
    ToolRun bare(const std::string& args) { return runTool(dir, args, "", kTimeout); }
    ScratchDir dir;
};

TEST_F(ToolHostile, PipesAndDevicesAsWorldsAreRefusedWithoutBlocking)
{
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    writeText(dir.file("dumps-pipe.plist"),
              plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
                    "<key>PropertiesFromIoreg</key><dict><key>File</key><string>pipe</string>"
                    "</dict></dict></array></dict>"));
    writeText(dir.file("dumps-zero.plist"),
              plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
                    "<key>PropertiesFromIoreg</key><dict><key>File</key><string>/dev/zero</string>"
                    "</dict></dict></array></dict>"));
    struct Case {
        const char* args;
        const char* words;
    };
    const Case cases[] = {
        {"--world pipe screens", "cannot load world pipe: it is not a regular file"},
        {"--world dumps-pipe.plist screens", "PropertiesFromIoreg.File: cannot read"},
        {"--world dumps-zero.plist screens", "/dev/zero\": it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        expectOneToolError(bare(c.args), c.words);
    }
}

TEST_F(ToolHostile, DeepNestingIsAnErrorNotACrash)
{
    std::string open, close;
    for (int i = 0; i < 200000; ++i) {
        open += "<array>";
        close += "</array>";
    }
    const std::string head = "<dict><key>Services</key><array><dict><key>Class</key><string>X"
                             "</string><key>Properties</key><dict><key>A</key>";
    writeText(dir.file("deep.plist"), plist(head + open + close + "</dict></dict></array></dict>"));
    writeText(dir.file("unclosed.plist"), plist(head + open + open));
    for (const char* world : {"deep.plist", "unclosed.plist"}) {
        SCOPED_TRACE(world);
        expectOneToolError(bare(std::string("--world ") + world + " screens"),
                           "nested deeper than 200 levels");
    }
}

// What a failing disk does to --save and to a picture: one line, status 2,
// the old file as it was and no temporary file left. The failures are
// injected into the tool's own system calls (WriteFaults.c), so this runs
// everywhere; FullTmpfs below shows a real full file system where it can.
TEST_F(ToolHostile, FailingDiskKeepsTheOldFile)
{
    writeText(dir.file("old.svg"), "<svg>old</svg>");
    writeText(dir.file("tiny.plist"), plist("<dict/>"));
    const std::string world = readText(dir.file("world.plist"));
    struct Case {
        const char* fault;
        const char* words;
    };
    const Case cases[] = {
        {"write", "No space left on device"},
        {"partial", "No space left on device"},
        {"fsync", "Input/output error"},
        {"close", "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string wrapper = faultWrapper(c.fault);
        expectOneToolError(
            runTool(dir, "--world world.plist --save world.plist profile 0 --clear", "", wrapper),
            std::string("cannot write world.plist: ") + c.words);
        EXPECT_EQ(readText(dir.file("world.plist")), world);
        // A world small enough to sit in a stream's buffer until it is closed.
        expectOneToolError(
            runTool(dir, "--world tiny.plist --save world.plist screens", "", wrapper),
            std::string("cannot write world.plist: ") + c.words);
        EXPECT_EQ(readText(dir.file("world.plist")), world);
        expectOneToolError(runTool(dir, "--world world.plist screens --svg old.svg", "", wrapper),
                           std::string("cannot write old.svg: ") + c.words);
        EXPECT_EQ(readText(dir.file("old.svg")), "<svg>old</svg>");
        EXPECT_EQ(temporaryFilesIn(dir.path()), "");
    }
    // A folder that does not take the new name to the disk: the file is whole
    // and in place, so the command goes on and says what it could not make
    // sure of in one warning.
    const std::string wrapper = faultWrapper("dirsync");
    const ToolRun run = runTool(dir, "--world world.plist screens --svg old.svg", "", wrapper);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_EQ(run.errLines()[0], "karvo2: warning: wrote old.svg, but its folder did not reach "
                                 "the disk: Input/output error");
    EXPECT_NE(readText(dir.file("old.svg")).find("<svg"), std::string::npos);
    EXPECT_EQ(temporaryFilesIn(dir.path()), "");
}

// A mounted tmpfs is the real full disk; without the right to mount, the
// injected failures above stand in for it.
class FullTmpfs {
public:
    explicit FullTmpfs(const std::string& folder) : m_folder(folder)
    {
        if (std::system(("mkdir -p " + shellQuote(folder) +
                         " && mount -t tmpfs -o size=256k tmpfs " + shellQuote(folder) +
                         " 2>/dev/null")
                            .c_str()) == 0)
            m_mounted = true;
    }
    ~FullTmpfs()
    {
        if (m_mounted)
            std::system(("umount -l " + shellQuote(m_folder)).c_str());
    }
    bool mounted() const { return m_mounted; }
    // Takes every free block with a file of zeros.
    void fill() const
    {
        std::system(
            ("dd if=/dev/zero of=" + shellQuote(m_folder + "/filler") + " bs=4096 2>/dev/null")
                .c_str());
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

TEST_F(ToolHostile, SaveOntoAFullTmpfsKeepsTheOldFile)
{
    const FullTmpfs full(dir.file("full"));
    if (!full.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root); FailingDiskKeepsTheOldFile "
                        "injects the same failures";
    const std::string world = readText(dir.file("world.plist"));
    writeText(dir.file("tiny.plist"), plist("<dict/>"));
    writeText(dir.file("full/world.plist"), world);
    writeText(dir.file("full/old.svg"), "<svg>old</svg>");
    full.fill();
    expectOneToolError(tool("--save full/world.plist profile 0 --clear"),
                       "cannot write full/world.plist: No space left on device");
    EXPECT_EQ(readText(dir.file("full/world.plist")), world);
    expectOneToolError(bare("--world tiny.plist --save full/world.plist screens"),
                       "cannot write full/world.plist: No space left on device");
    EXPECT_EQ(readText(dir.file("full/world.plist")), world);
    expectOneToolError(tool("screens --svg full/old.svg"),
                       "cannot write full/old.svg: No space left on device");
    EXPECT_EQ(readText(dir.file("full/old.svg")), "<svg>old</svg>");
    EXPECT_EQ(temporaryFilesIn(dir.file("full")), "");
}

TEST_F(ToolHostile, LinkChainsAreFollowedToTheirEndAndLoopsRefused)
{
    // a -> b -> c, c missing: c is created, both links stay links.
    ASSERT_EQ(symlink("b", dir.file("a").c_str()), 0);
    ASSERT_EQ(symlink("c", dir.file("b").c_str()), 0);
    const ToolRun run = tool("--save a profile 0 --clear");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(isLink(dir.file("a")));
    EXPECT_TRUE(isLink(dir.file("b")));
    EXPECT_NE(readText(dir.file("c")).find("<plist"), std::string::npos);
    // A chain through a folder link: the file is written where the chain ends.
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
    ASSERT_EQ(symlink("real", dir.file("alias").c_str()), 0);
    ASSERT_EQ(symlink("alias/d", dir.file("e").c_str()), 0);
    ASSERT_EQ(tool("screens --svg e").status, 0);
    EXPECT_NE(readText(dir.file("real/d")).find("<svg"), std::string::npos);
    EXPECT_TRUE(isLink(dir.file("e")));

    // loop1 -> loop2 -> loop1, and a link to itself.
    ASSERT_EQ(symlink("loop2", dir.file("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", dir.file("loop2").c_str()), 0);
    ASSERT_EQ(symlink("self", dir.file("self").c_str()), 0);
    for (const char* name : {"loop1", "self"}) {
        SCOPED_TRACE(name);
        expectOneToolError(tool(std::string("--save ") + name + " profile 0 --clear"),
                           std::string("cannot write ") + name +
                               ": Too many levels of symbolic links");
        expectOneToolError(tool(std::string("screens --svg ") + name),
                           "Too many levels of symbolic links");
    }
    EXPECT_TRUE(isLink(dir.file("loop1")));
    EXPECT_TRUE(isLink(dir.file("loop2")));
    EXPECT_TRUE(isLink(dir.file("self")));
    EXPECT_EQ(temporaryFilesIn(dir.path()), "");
}

TEST_F(ToolHostile, TwoOutputsNamingOneFileAreRefused)
{
    writeText(dir.file("kept.svg"), "kept");
    ASSERT_EQ(symlink("kept.svg", dir.file("link.svg").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    struct Case {
        const char* args;
    };
    const Case cases[] = {
        {"--save same.svg screens --svg same.svg"},          // neither exists yet
        {"--save ./same.svg screens --svg sub/../same.svg"}, // two spellings
        {"--save kept.svg screens --svg link.svg"},          // through a link
        {"--save same.svg gamut 0 --svg same.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        expectOneToolError(tool(c.args), "name the same file");
    }
    EXPECT_FALSE(fileExists(dir.file("same.svg")));
    EXPECT_EQ(readText(dir.file("kept.svg")), "kept");
    // Different files are fine.
    const ToolRun run = tool("--save w.plist screens --svg d.svg");
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(ToolHostile, SavingOverAnotherUsersFileKeepsItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can keep another user's ownership";
    const std::string path = dir.file("theirs.plist");
    writeText(path, readText(dir.file("world.plist")));
    ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(tool("--save theirs.plist profile 0 --clear").status, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// What a world may spell but the tool could not save and load again, or would
// read as something else: one line each, naming the place.
TEST_F(ToolHostile, ValuesThatCannotComeBackAreRefused)
{
    const std::string gamma = "<key>GammaCapacity</key><integer>1</integer><key>Gamma</key><dict>"
                              "<key>Red</key><array><real>nan</real></array><key>Green</key>"
                              "<array><real>0</real></array><key>Blue</key><array><real>0</real>"
                              "</array></dict>";
    auto display = [](const std::string& id, const std::string& more) {
        return plist("<dict><key>Displays</key><array><dict><key>ID</key><integer>" + id +
                     "</integer>" + more + "</dict></array></dict>");
    };
    const std::string property = "<dict><key>Services</key><array><dict><key>Class</key><string>X"
                                 "</string><key>Properties</key><dict><key>P</key>";
    const std::string end = "</dict></dict></array></dict>";
    struct Case {
        const char* name;
        std::string xml;
        const char* words;
    };
    const Case cases[] = {
        {"zero.plist", plist(property + std::string("<string>a\0b</string>", 20) + end),
         "Services[0].Properties.P: a string holding a zero byte"},
        {"date.plist", plist(property + "<date>2024-01-01T00:00:00Z</date>" + end), "a <date>"},
        {"nan.plist", display("1", gamma), "Displays[0].Gamma.Red[0]: expected a finite number"},
        {"huge.plist", display("18446744073709551615", ""),
         "integer -1 (or 18446744073709551615) out of range"},
        {"half.plist", display("1.5", ""), "<integer>1.5</integer> is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file(c.name), c.xml);
        expectOneToolError(bare(std::string("--world ") + c.name + " --save out.plist screens"),
                           c.words);
    }
    // A profile path the library cannot hand back is not saved.
    const std::string longPath = "/" + std::string(65535, 'p');
    expectOneToolError(tool("--save out.plist profile 0 --set " + longPath),
                       "a profile path of 65536 bytes was accepted but cannot be read back");
    EXPECT_FALSE(fileExists(dir.file("out.plist")));
}

// Under an address-space limit every run ends with a line of its own or a
// result, never in libplist's assert or a crash. Not under a sanitizer, which
// needs address space of its own.
TEST_F(ToolHostile, LowMemoryLimitGivesOneLine)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds cannot run under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "sanitizer builds cannot run under an address-space limit";
#endif
#endif
    // 500,000 empty dictionaries: 3.5 MB of text, a few hundred MB parsed.
    std::string items;
    for (int i = 0; i < 500000; ++i)
        items += "<dict/>";
    writeText(dir.file("big.plist"),
              plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
                    "<key>Properties</key><dict><key>A</key><array>" +
                    items + "</array></dict></dict></array></dict>"));
    for (int kib : {40000, 60000, 80000, 120000}) {
        SCOPED_TRACE(kib);
        const ToolRun run = runTool(dir, "--world big.plist screens", "",
                                    "sh -c 'ulimit -v " + std::to_string(kib) + " && exec " +
                                        kTimeout + " \"$0\" \"$@\"'");
        if (run.status == 0)
            continue;
        expectOneToolError(run, "big.plist");
    }
}

} // namespace

namespace {

// The longest names a folder takes: the temporary name beside the target
// stays within the same limit, so a save to them works.
TEST_F(ToolHostile, LongestFileNamesCanBeSaved)
{
    for (size_t length : {240u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 6, 'w') + ".plist";
        const ToolRun run = tool("--save " + name + " screens");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readText(dir.file(name)).find("<plist"), std::string::npos);
        EXPECT_EQ(temporaryFilesIn(dir.path()), "");
        std::remove(dir.file(name).c_str());
    }
}

// What a save killed part way left behind goes at the next save of the same
// target: only files of the tool's own temporary pattern, older than the run.
TEST_F(ToolHostile, StaleTemporaryFilesOfTheTargetAreRemoved)
{
    struct Left {
        const char* name;
        bool stale; // older than the run
        bool removed;
    };
    const Left left[] = {
        {"out.plist.tmp.Ab3xYz", true, true},
        {"out.plist.tmp.Q9w8e7", true, true},
        {"out.plist.tmp.Zz1Zz1", false, false}, // a save running beside this one
        {"out.plist.tmp.ab", true, false},      // not the tool's pattern
        {"out.plist.tmp.Ab3xYz.keep", true, false},
        {"other.plist.tmp.Ab3xYz", true, false}, // another target's
        {"out.plistX.tmp.Ab3xYz", true, false},
    };
    for (const Left& l : left) {
        writeText(dir.file(l.name), "left\n");
        // An hour old, or an hour ahead for the one being written now.
        const std::string when = l.stale ? "-1 hour" : "+1 hour";
        ASSERT_EQ(std::system(("touch -d '" + when + "' " + shellQuote(dir.file(l.name))).c_str()),
                  0);
    }
    const ToolRun run = tool("--save out.plist screens");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const Left& l : left)
        EXPECT_EQ(fileExists(dir.file(l.name)), !l.removed) << l.name;
}

} // namespace

namespace {

// A failed import: its error is the first line (what `head -n1` shows), the
// notes of the dump's reading follow.
TEST(ToolErrorFirst, AFailedImportSaysWhyFirstThenItsNotes)
{
    const std::string dump = std::string(KA_SHARED_DIR) +
                             "/macos-dumps/applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt";
    if (!fileExists(dump))
        GTEST_SKIP() << "no " << dump;
    ScratchDir dir;
    const ToolRun run =
        runTool(dir, "import " + shellQuote(dump) + " --save no-such-folder/w.plist");
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = run.errLines();
    ASSERT_GT(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("karvo2: cannot write no-such-folder/w.plist", 0), 0u) << run.err;
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].rfind("karvo2: note: ", 0) == 0 ||
                    lines[i].rfind("karvo2: warning: ", 0) == 0)
            << lines[i];
}

} // namespace
