// ToolHelpersTest.cpp - the tool's pure helpers: hex text, gamma CSV, tables.
#include "GammaCsv.h"
#include "HexText.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace karvo2;

// Checks three helpers without running the tool itself: text goes into a parser or formatter and
// the result is compared in memory. The hex and gamma parsers share one shape, returning a bool
// and filling an output and an error string, so tables of cases drive both through accepted and
// refused spellings. Error texts are compared too, including the line and column they name, so
// rewording a message breaks these tests. The table printer is judged only by the text it writes
// to a stream.
TEST(HexText, AcceptsTheCommonSpellings)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"00ffA5", {0x00, 0xFF, 0xA5}},
        {"00 ff\na5\r\n", {0x00, 0xFF, 0xA5}},
        {"0x00, 0xFF,0Xa5", {0x00, 0xFF, 0xA5}},
        {"0 0f\tf", {0x00, 0xFF}}, // whitespace may split a byte
        {"  \n", {}},
    };
    for (const Case& c : cases) {
        // Starts with a stray byte, so a parse that appends instead of replacing fails, most
        // visibly for the blank input that must give no bytes.
        std::vector<uint8_t> out{1};
        std::string error;
        EXPECT_TRUE(parseHexText(c.text, std::strlen(c.text), &out, &error))
            << c.text << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(HexText, RejectsWhatIsNotHex)
{
    // "abc" leaves half a byte over, and "a0x1" has its x after a completed byte, where it cannot
    // belong to a 0x prefix.
    for (const char* text : {"0g", "abc", "a0x1", "00 ff zz", "0x"}) {
        std::vector<uint8_t> out{1};
        std::string error;
        const bool ok = parseHexText(text, std::strlen(text), &out, &error);
        if (std::string(text) == "0x") { // a lone prefix holds no byte
            EXPECT_TRUE(ok);
            continue;
        }
        EXPECT_FALSE(ok) << text;
        // A refused parse must also drop the byte put in beforehand, so callers never see partial
        // output.
        EXPECT_TRUE(out.empty()) << text;
        EXPECT_EQ(error.rfind("not hex", 0), 0u) << error;
    }
    struct Where {
        const char* text;
        const char* error;
    };
    // Lines and columns count from 1, offsets from 0. In the second text the first line takes
    // offsets 0 to 4 and eight digits follow, so the colon is at column 9, offset 13. The third
    // shows that CR LF is one line end and that an unprintable byte is given as hex.
    const Where places[] = {
        {"00 ff zz", "not hex: unexpected 'z' at line 1, column 7 (offset 6)"},
        {"00ff\n00000010: 00", "not hex: unexpected ':' at line 2, column 9 (offset 13)"},
        {"00\r\n\x7f", "not hex: unexpected byte 0x7F at line 2, column 1 (offset 4)"},
    };
    for (const Where& w : places) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(parseHexText(w.text, std::strlen(w.text), &out, &error));
        EXPECT_EQ(error, w.error);
    }
    const uint8_t binary[] = {0x00, 0xFF, 0x41};
    EXPECT_FALSE(looksLikeText(binary, sizeof binary));
    EXPECT_TRUE(looksLikeText(reinterpret_cast<const uint8_t*>("00 ff\n"), 6));
}

TEST(GammaCsv, RoundTripsAndRejectsMalformedTables)
{
    GammaRamp ramp = identityRamp();
    ramp.red[10] = 0.123456789;
    ramp.blue[255] = 1.5; // no range is imposed
    GammaRamp back;
    std::string error;
    ASSERT_TRUE(parseGammaCsv(formatGammaCsv(ramp), &back, &error)) << error;
    for (int i = 0; i < kRampSize; ++i) {
        EXPECT_DOUBLE_EQ(back.red[i], ramp.red[i]);
        EXPECT_DOUBLE_EQ(back.blue[i], ramp.blue[i]);
    }
    std::string rows;
    for (int i = 0; i < 256; ++i)
        rows += "1,2,3\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case bad[] = {
        {"", "found 0 rows"},
        {rows + "1,2,3\n", "found 257 rows"},
        {rows.substr(6) + "1,2\n", "line 256"},
        {rows.substr(6) + "1,2,3,4\n", "line 256"},
        {rows.substr(6) + "1,2,nan\n", "line 256"},
        {"1,,3\n" + rows.substr(6), "line 1"},
        {"1,2,3,\n" + rows.substr(6),
         "line 1 is not three numbers separated by commas: \"1,2,3,\""},
        {"0x1p-1,0,0\n" + rows.substr(6), "line 1"},
        {"inf,0,0\n" + rows.substr(6), "line 1"},
        {"\"1\",2,3\n" + rows.substr(6), "line 1"},
        {"red;green;blue\n" + rows, "line 1"},
        {"red,green,blue\n", "found 0 rows"},
        {"1,2,3\n", "found 1 row"},
        {rows.substr(6) + "\n\n", "found 255 rows"},
        {"\n\n" + rows.substr(6) + "1,2,x\n", "line 258"}, // blank lines still count as lines
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(parseGammaCsv(c.text, &back, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(GammaCsv, AcceptsTheCommonLineEndsAndMarks)
{
    std::string lf;
    for (int i = 0; i < 256; ++i)
        lf += "0.5, 0.25 ,1\n";
    auto replaced = [&](const std::string& eol) {
        std::string out;
        for (char c : lf)
            out += c == '\n' ? eol : std::string(1, c);
        return out;
    };
    // Each row is 13 characters, so 13 * 128 puts the blank lines between rows 127 and 128, and
    // green[128] below is the first value after the gap.
    const std::string cases[] = {
        lf,
        "red,green,blue\n" + lf,
        " Red, Green, Blue \r\n" + replaced("\r\n"),
        replaced("\r"),                      // classic Mac line ends
        "\xEF\xBB\xBFred,green,blue\n" + lf, // a UTF-8 byte order mark
        "\n\nred,green,blue\n\n" + lf.substr(0, 13 * 128) + "\n \n" + lf.substr(13 * 128) + "\n",
        replaced("\n").substr(0, lf.size() - 1), // no final line end
    };
    for (const std::string& text : cases) {
        GammaRamp ramp;
        std::string error;
        ASSERT_TRUE(parseGammaCsv(text, &ramp, &error)) << error << " in " << text.substr(0, 40);
        // Exact comparison works because 0.5, 0.25 and 1 have exact binary forms.
        EXPECT_EQ(ramp.red[0], 0.5);
        EXPECT_EQ(ramp.green[128], 0.25);
        EXPECT_EQ(ramp.blue[255], 1.0);
    }
}

TEST(TextTable, ShortensTheWidestColumnToFit)
{
    TextTable table({"#", "name"});
    table.add({"0", std::string(120, 'a')});
    std::ostringstream out;
    table.print(out, 40);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 40u) << line;
    // The cut must be marked with dots after some of the original text, not made silently.
    EXPECT_NE(out.str().find("aaa..."), std::string::npos);
}
