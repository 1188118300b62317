// ToolFixture.h - what the end-to-end tests of the commands share: a small
// world of two displays, the ToolTest fixture over it, runs on a terminal and
// readings of SVG elements.
#ifndef KA_TESTS_TOOLFIXTURE_H
#define KA_TESTS_TOOLFIXTURE_H

#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

using nlohmann::json;

// Two displays: a monitor with its EDID on an IODisplayConnect service (main,
// gamma table of 256, factory profile), and a display at a negative origin that
// reports nothing (no record, no gamma table).
inline std::string writeSmallWorld(const ScratchDir& dir)
{
    macsim::reset();
    const std::vector<uint8_t> edid =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    macsim::Display& monitor =
        macsim::addIntelMonitor(1, edid, 0x2E56, 0x1234, 77, 0, 0, 1920, 1200);
    monitor.refresh(60).gamma(256);
    monitor.profiles("/Library/ColorSync/Profiles/Displays/Test Mon.icc");
    macsim::Display& bare = macsim::addDisplay(2, -1280, 0, 1280, 1024);
    bare.numbers(5, 6, 7).gamma(0);
    const std::string path = dir.file("small.plist");
    std::string error;
    EXPECT_TRUE(macsim::saveWorldFile(path, &error)) << error;
    macsim::reset();
    return path;
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { world = writeSmallWorld(dir); }
    ToolRun tool(const std::string& args, const std::string& stdinFile = "")
    {
        return runTool(dir, "--world " + shellQuote(world) + " " + args, stdinFile);
    }
    static json parse(const ToolRun& run)
    {
        json j = json::parse(run.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << run.out;
        return j;
    }
    // A failure: exit status 2 and exactly one "karvo2: ..." line on stderr containing `words`.
    static void expectOneErrorLine(const ToolRun& run, const std::string& words)
    {
        EXPECT_EQ(run.status, 2) << run.err;
        const auto lines = run.errLines();
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("karvo2: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
    }
    ScratchDir dir;
    std::string world;
};

// Runs the tool on a terminal `columns` wide (through script(1)); the output
// with its carriage returns removed, or nullopt when no terminal can be made.
inline std::optional<std::string> runOnTerminal(const ScratchDir& dir, int columns,
                                                const std::string& args)
{
    const std::string out = dir.file("terminal.txt");
    const std::string inner =
        "stty cols " + std::to_string(columns) + " && " + shellQuote(KARVO2_TOOL) + " " + args;
    const std::string command = "cd " + shellQuote(dir.path()) + " && script -qec " +
                                shellQuote(inner) + " /dev/null </dev/null >" + shellQuote(out) +
                                " 2>&1";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    std::string text = readText(out);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

inline size_t longestLine(const std::string& text)
{
    size_t longest = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        longest = std::max(longest, line.size());
    return longest;
}

// The numbers after `attr="` in an SVG element's tag.
inline double attribute(const std::string& element, const std::string& attr)
{
    const std::regex re("\\b" + attr + "=\"(-?[0-9.]+)\"");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(element, m, re)) << attr << " in " << element;
    return m.empty() ? NAN : std::stod(m[1]);
}

inline std::string elementWithId(const std::string& svg, const std::string& id)
{
    const size_t at = svg.find("id=\"" + id + "\"");
    if (at == std::string::npos)
        return std::string();
    const size_t start = svg.rfind('<', at);
    return svg.substr(start, svg.find('>', at) - start + 1);
}

inline bool renders(const std::string& svg, const ScratchDir& dir)
{
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        return true;
    return std::system(
               ("rsvg-convert " + shellQuote(svg) + " -o " + shellQuote(dir.file("out.png")))
                   .c_str()) == 0 &&
           fileExists(dir.file("out.png"));
}

#endif
