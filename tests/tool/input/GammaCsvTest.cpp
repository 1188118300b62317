// GammaCsvTest.cpp - gamma tables as CSV: read and written back, line ends
// and marks, values outside 0..1 refused with the scale named.
#include "input/GammaCsv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace karvo2;

// Checks three layers of gamma table input. parseGammaCsv judges only the shape of the text, so
// 1.5 passes; readGammaCsv also divides by a scale and holds the results to 0..1; parseGammaScale
// reads that scale from a string. The tests are driven by tables of cases, and the wording of a
// refusal is checked as closely as the refusal itself, since it has to lead the user to the right
// line and scale.
TEST(GammaCsv, RoundTripsAndRejectsMalformedTables)
{
    GammaRamp ramp = identityRamp();
    // Nine decimals must survive the trip: a formatter that stopped at six significant digits
    // would give back 0.123457 and fail the comparison below.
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
        // The reason is looked for inside the message, so a case need give only the part that
        // matters to it.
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
    // A row of lf is 13 bytes, so the cut at 13 * 128 falls between entries 127 and 128. The check
    // of green[128] below then reads the first row after the blank lines.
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
        // 0.5, 0.25 and 1 have exact binary forms, so plain equality is enough.
        EXPECT_EQ(ramp.red[0], 0.5);
        EXPECT_EQ(ramp.green[128], 0.25);
        EXPECT_EQ(ramp.blue[255], 1.0);
    }
}

// 256 rows "f(i),g(i),h(i)" from a function of the row.
static std::string csvOf(std::string (*row)(int))
{
    std::string text = "red,green,blue\n";
    for (int i = 0; i < kRampSize; ++i)
        text += row(i) + "\n";
    return text;
}

TEST(GammaCsv, RefusesValuesOutsideZeroToOneAndNamesTheScale)
{
    const std::string bytes = csvOf([](int i) { return std::to_string(i) + ",0,0"; });
    // 257 * 255 is 65535, so the green column spans the whole 16-bit range. Entry 1 is already
    // 257, too large for a scale of 255.
    const std::string words =
        csvOf([](int i) { return "0," + std::to_string(i * 257) + "," + std::to_string(i % 2); });
    const std::string mixed = csvOf([](int i) { return std::to_string(i) + ",0.5,0"; });
    // The return type has to be spelled out: two string literals would make the lambda return
    // const char*, and it would no longer convert to the function pointer csvOf takes.
    const std::string negative =
        csvOf([](int i) -> std::string { return i == 9 ? "0,0,-0.25" : "0,0,0"; });
    const std::string huge =
        csvOf([](int i) -> std::string { return i == 3 ? "70000,0,0" : "0,0,0"; });
    struct Case {
        std::string text;
        double scale;
        std::string error; // empty: accepted
    };
    // A scale larger than needed is accepted, as with bytes at 65535. At 200, entry 200 gives
    // exactly 1 and still passes, so entry 201 is the first one refused.
    const Case cases[] = {
        // The line counts the header; the entry is the ramp index.
        {bytes, 1,
         "line 4, entry 2: red 2 is outside 0 to 1; the table looks like a 0\u2013255 scale "
         "(give --scale 255)"},
        {bytes, 255, ""},
        {bytes, 65535, ""},
        {bytes, 200,
         "line 203, entry 201: red 201 / 200 = 1.005 is outside 0 to 1; the table looks like a "
         "0\u2013255 scale (give --scale 255)"},
        {words, 1,
         "line 3, entry 1: green 257 is outside 0 to 1; the table looks like a 0\u201365535 scale "
         "(give --scale 65535)"},
        {words, 255,
         "line 3, entry 1: green 257 / 255 = 1.007843137254902 is outside 0 to 1; "
         "the table looks like a 0\u201365535 scale (give --scale 65535)"},
        {words, 65535, ""},
        // Fractions or negative values are no integer scale: no hint.
        {mixed, 1, "line 4, entry 2: red 2 is outside 0 to 1"},
        {negative, 1, "line 11, entry 9: blue -0.25 is outside 0 to 1"},
        {negative, 255, "line 11, entry 9: blue -0.25 / 255 = -0.000980392156862745 is outside"},
        {huge, 1, "line 5, entry 3: red 70000 is outside 0 to 1"},
        // Malformed tables keep their own reasons.
        {"1,2,3\n", 1, "found 1 row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        GammaRamp ramp;
        std::string error;
        const bool ok = readGammaCsv(c.text, c.scale, &ramp, &error);
        EXPECT_EQ(ok, c.error.empty()) << error;
        if (c.error.empty())
            continue;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Finding the expected text would not notice a hint added after it, so the cases that
        // expect none check for its absence here.
        if (c.error.find("give") == std::string::npos)
            EXPECT_EQ(error.find("looks like"), std::string::npos) << error;
    }
    GammaRamp ramp;
    std::string error;
    ASSERT_TRUE(readGammaCsv(words, 65535, &ramp, &error)) << error;
    EXPECT_EQ(ramp.green[255], 1.0);
    EXPECT_EQ(ramp.blue[1], 1 / 65535.0);
    ASSERT_TRUE(readGammaCsv(formatGammaCsv(identityRamp()), 1, &ramp, &error)) << error;
    EXPECT_EQ(ramp.red[255], 1.0);
    EXPECT_EQ(ramp.red[0], 0.0);
}

TEST(GammaCsv, ScaleIsAPositivePlainNumber)
{
    for (const char* good : {"255", "65535", "1", "0.5", "1e3"}) {
        double scale = 0;
        std::string error;
        EXPECT_TRUE(parseGammaScale(good, &scale, &error)) << good << ": " << error;
        // strtod serves as the reference value for the accepted spellings only; it would also read
        // 0x10, inf and nan, which the next loop expects to be refused.
        EXPECT_EQ(scale, std::strtod(good, nullptr));
    }
    for (const char* bad : {"", "0", "-255", "-0", "inf", "nan", "0x10", "255x", "1e999"}) {
        // The 7 is a marker: a refused scale must leave the caller's value as it was.
        double scale = 7;
        std::string error;
        EXPECT_FALSE(parseGammaScale(bad, &scale, &error)) << bad;
        EXPECT_EQ(error,
                  std::string("--scale takes a number above 0, such as 255 or 65535, not \"") +
                      bad + "\"");
        EXPECT_EQ(scale, 7);
    }
}
