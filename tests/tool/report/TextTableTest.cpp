// TextTableTest.cpp - the text tables the tool prints: fitted to a width,
// whole values on request, notes wrapped at spaces.
#include "report/TextTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace karvo2;

TEST(TextTable, ShortensTheWidestColumnToFit)
{
    TextTable table({"#", "name"});
    table.add({"0", std::string(120, 'a')});
    std::ostringstream out;
    table.print(out, 40);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 40u) << line;
    EXPECT_NE(out.str().find("aaa..."), std::string::npos);
}

TEST(TextTable, WholeValuesCutNothing)
{
    TextTable table({"#", "name"});
    table.add({"0", std::string(300, 'a')});
    std::ostringstream out;
    table.print(out, kWholeValues);
    EXPECT_EQ(out.str(), "#  name\n0  " + std::string(300, 'a') + "\n");
}

TEST(TextTable, WrapsNotesAtSpaces)
{
    struct Case {
        std::string text;
        size_t width;
        std::string lines;
    };
    const Case cases[] = {
        {"one two three", kWholeValues, "one two three\n"},
        {"one two three", 7, "one two\nthree\n"},
        {"one two three", 6, "one\ntwo\nthree\n"},
        {"a verylongword b", 4, "a\nverylongword\nb\n"}, // a long word stays whole
        {"  spaced   out  ", 20, "spaced out\n"},
        {"", 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

// On a narrow terminal free text gives way first, then the other values; an
// identifier never, even when the line stays too wide.
TEST(TextTable, CutsFreeTextFirstAndNeverAnIdentifier)
{
    struct Case {
        size_t width;
        std::string line; // the data line printed
    };
    const Case cases[] = {
        {80, "0x00000001  IOService:/a/long/path/to/a/display  1920x1080"},
        {40, "0x00000001  IOService:/a/l...  1920x1080"},
        {30, "0x00000001  IOSe...  1920x1080"},
        {20, "0x00000001  I...  1..."},
        {10, "0x00000001  I...  1..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TextTable table({"display", "location", "pixels"});
        table.setCut(0, TextTable::Cut::Never);
        table.setCut(1, TextTable::Cut::FreeText);
        table.add({"0x00000001", "IOService:/a/long/path/to/a/display", "1920x1080"});
        std::ostringstream out;
        table.print(out, c.width);
        const std::string text = out.str();
        EXPECT_EQ(text.substr(text.find('\n') + 1), c.line + "\n") << text;
    }
}
