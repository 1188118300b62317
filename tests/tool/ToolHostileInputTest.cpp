// ToolHostileInputTest.cpp - the tool against inputs and outputs that attack
// it: pipes and devices as worlds, nesting deep enough to overflow a parser,
// full disks, link loops, two outputs naming one file, values a world may hold
// but cannot hand back. Every one ends in one "karvo2:" line and status 2, or
// in a world that saves and loads again unchanged.
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs each command under `timeout`, so that a tool that blocks fails the test
// instead of hanging it.
const char* const kTimeout = "timeout -s KILL 30";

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

} // namespace
