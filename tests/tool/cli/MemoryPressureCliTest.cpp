// MemoryPressureCliTest.cpp - the three saves (`import --save`, `screens
// --save`, `capture --save`) under an address-space limit, swept upward from
// just above the limit at which the tool starts at all. At every limit a save
// either writes the whole world (the same bytes as without a limit) and exits
// 0, or leaves the old file as it was, no temporary file beside it, and exits
// 2 with a "karvo2:" line first; never a crash, never an empty file reported
// as written. Only builds without sanitizers run it (they need the address
// space themselves).
#include "TestFiles.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kOld = "the old file\n";
// At most this many limits are tried, evenly spread over the window.
const long kSteps = 180;

std::string limited(long kib)
{
    return "prlimit --as=" + std::to_string(kib * 1024) + " --";
}

// The lowest limit in KiB (within 16 KiB) at which `args` exits 0.
long lowestPassingKiB(const ScratchDir& dir, const std::string& args)
{
    long low = 1024, high = 1024 * 1024; // 1 GiB is always enough
    while (high - low > 16) {
        const long mid = (low + high) / 2;
        if (runTool(dir, args, "", limited(mid)).status == 0)
            high = mid;
        else
            low = mid;
    }
    return high;
}

struct Save {
    const char* name;
    std::string args; // with W for the target
};

void sweep(const Save& save, const std::vector<std::string>& inputs)
{
    ScratchDir dir;
    const std::string target = dir.file("W.plist");
    std::string args = save.args;
    args.replace(args.find('W'), 1, shellQuote(target));

    const ToolRun whole = runTool(dir, args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string expected = readText(target);
    ASSERT_FALSE(expected.empty());

    // From the limit at which the tool starts at all to a little above the one
    // at which this save goes through.
    const long start = lowestPassingKiB(dir, "--version");
    const long end = lowestPassingKiB(dir, args) + 256;
    const long stepKiB = std::max(16L, (end - start) / kSteps);
    int written = 0, refused = 0;
    for (long kib = start; kib <= end; kib += stepKiB) {
        writeText(target, kOld);
        const ToolRun run = runTool(dir, args, "", limited(kib));
        SCOPED_TRACE(std::string(save.name) + " at " + std::to_string(kib) + " KiB: " + run.err);
        std::vector<std::string> left = ka_test::namesInFolder(dir.path());
        std::vector<std::string> wanted = inputs;
        wanted.insert(wanted.end(), {"W.plist", "stdout.txt", "stderr.txt"});
        std::sort(left.begin(), left.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(left, wanted) << "a temporary file is left";
        if (run.status == 0) {
            ++written;
            EXPECT_EQ(readText(target), expected);
            continue;
        }
        ++refused;
        ASSERT_EQ(run.status, 2) << "neither written nor refused (a crash?)";
        if (::testing::Test::HasFailure())
            return;
        EXPECT_EQ(readText(target), kOld);
        const std::vector<std::string> lines = run.errLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("karvo2: ", 0), 0u) << lines[0];
    }
    EXPECT_GT(written, 0) << "no limit in the sweep let the save through";
    EXPECT_GT(refused, 0) << "no limit in the sweep refused the save";
}

TEST(MemoryPressure, ScreensSaveOfTheDemoMac)
{
    sweep({"screens --save", "screens --save W"}, {});
}

TEST(MemoryPressure, CaptureSaveOfTheDemoMac)
{
    sweep({"capture --save", "capture --save W"}, {});
}

TEST(MemoryPressure, ImportSaveOfADump)
{
    const std::string dump =
        std::string(KA_SHARED_DIR) +
        "/macos-dumps/applesilicon-ioreg/glpi-agent-resources-AppleCLCD2-2.txt";
    if (!fileExists(dump))
        GTEST_SKIP() << "no " << dump;
    sweep({"import --save", "import " + shellQuote(dump) + " --save W"}, {});
}

// One node with a name of a megabyte and a thousand short children, and a
// display below them (1.1 MB of text): read node by node, without a copy of
// the name in every child's path, it imports within 256 MiB of address space
// (copying it took 2 GB).
TEST(MemoryPressure, ImportOfALongNameOverManyChildren)
{
    ScratchDir dir;
    std::string text = "+-o " + std::string(1 << 20, 'N') + "  <class IOService, id 0x1>\n";
    for (int i = 0; i < 1000; ++i)
        text += "  +-o child" + std::to_string(i) + "  <class IOService, id 0x2>\n";
    std::string edid;
    for (uint8_t byte : macsim::makeEdid("KRV", 0x1234, 77, "Long Name"))
        edid += "0123456789abcdef"[byte >> 4], edid += "0123456789abcdef"[byte & 15];
    text += "  +-o display0  <class IODisplayConnect, id 0x3, registered>\n"
            "    +-o AppleDisplay  <class AppleDisplay, id 0x4, registered>\n"
            "        {\n"
            "          \"IODisplayEDID\" = <" +
            edid + ">\n        }\n";
    writeText(dir.file("long.txt"), text);
    const ToolRun run = runTool(dir, "import long.txt --save W.plist", "", limited(256 * 1024));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 display"), std::string::npos) << run.out;
}

} // namespace
