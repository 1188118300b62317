// UsageTest.cpp - when the command line needs every command declared to the
// parser, and when only the one it names.
#include "commands/Usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace karvo2;

TEST(Usage, OnlyAHelpRequestOrASecondCommandWordNeedsEveryCommand)
{
    const std::vector<std::string> known = {"screens", "edid", "gamma"};
    struct Case {
        std::vector<std::string> args;
        bool every;
    };
    const Case cases[] = {
        {{"edid", "a.bin"}, false},
        {{"--world", "w.plist", "screens", "--json"}, false},
        {{"--trace", "gamma", "0", "--set", "-"}, false},
        {{}, true},          // no command: the parser says which are known
        {{"screnes"}, true}, // unknown: named with the nearest
        {{"--help"}, true},  // help lists every command
        {{"edid", "--help"}, true},
        {{"edid", "-h"}, true},
        {{"--quiet", "-qh", "edid"}, true}, // -h joined with other short flags
        {{"edid", "screens"}, true},        // a file named like a command
        {{"edid", "a.bin", "edid"}, true},
        {{"--world", "screens", "edid", "a.bin"}, true},
    };
    for (const Case& c : cases) {
        const std::string word = commandWord(c.args, {"--world", "--save"});
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(needsEveryCommand(c.args, word, known), c.every) << line;
    }
}
