// The system_profiler SPDisplaysDataType readers: text, XML and JSON, and the
// clear errors for cut, garbled and foreign input.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include "DumpTexts.h"
#include "ProfilerFixtures.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using dump_texts::plist;
using macsim::ProfiledDisplay;

// Holds the expectations shared by the text and JSON fixtures, which describe the same two
// monitors. withNumbers selects what the JSON gives, such as numeric IDs and the date of
// manufacture; without it the text's serial string and retina flag are checked.
void expectFixtureDisplays(const std::vector<ProfiledDisplay>& d, bool withNumbers)
{
    // This must come before the indexing below. A failed ASSERT returns from this helper only, and
    // the calling test goes on.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].name, "Color LCD");
    EXPECT_EQ(d[0].gpu, "Apple M1");
    // The fallback is the opposite of the expected value, so an unset field fails here.
    EXPECT_TRUE(d[0].builtin.value_or(false));
    EXPECT_TRUE(d[0].main.value_or(false));
    EXPECT_EQ(d[0].pixelWidth, 2560u);
    EXPECT_EQ(d[0].pixelHeight, 1600u);
    EXPECT_EQ(d[1].name, "DELL P2421DC");
    // Here an absent value passes as well as false, while the mirror check below falls back to
    // true and so demands an explicit false.
    EXPECT_FALSE(d[1].builtin.value_or(false));
    EXPECT_FALSE(d[1].mirror.value_or(true));
    EXPECT_EQ(d[1].pointWidth, 2560u);
    EXPECT_EQ(d[1].pointHeight, 1440u);
    if (withNumbers) {
        // The expected numbers are all nonzero, so the fallback 0 makes a missing field fail.
        EXPECT_EQ(d[1].vendorId.value_or(0), 4268u);
        EXPECT_EQ(d[1].productId.value_or(0), 53496u);
        EXPECT_EQ(d[1].serialNumber.value_or(0), 825642060u);
        EXPECT_EQ(d[1].year.value_or(0), 2021u);
        EXPECT_EQ(d[1].week.value_or(0), 36u);
        EXPECT_EQ(d[1].displayId.value_or(0), 3u);
        // The two formats give different rates for this monitor, 59.95 here and 60.0 in the text.
        EXPECT_DOUBLE_EQ(d[1].refreshRate, 59.95);
        EXPECT_EQ(d[0].pointWidth, 1440u);
    } else {
        EXPECT_EQ(d[1].serialText, "4S0QR63");
        EXPECT_DOUBLE_EQ(d[1].refreshRate, 60.0);
        EXPECT_TRUE(d[0].retina);
    }
}

TEST(SystemProfiler, PlainText)
{
    std::vector<ProfiledDisplay> d;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerText(ka_fixtures::kProfilerText, &d, &error)) << error;
    expectFixtureDisplays(d, false);
}

TEST(SystemProfiler, TextOfAFullRunOrCopiedWithoutIndentation)
{
    // The fixture sits between two other sections. The "Displays:" inside Memory is bait: a reader
    // that looked for that word anywhere would return Ghost as a third display and fail the size
    // check.
    const std::string full = std::string("Hardware:\n\n    Hardware Overview:\n\n      Model Name: "
                                         "MacBook Air\n      Chip: Apple M1\n\n") +
                             ka_fixtures::kProfilerText +
                             "Memory:\n\n    Memory: 8 GB\n    Displays:\n      Ghost:\n"
                             "        Resolution: 1 x 1\n";
    std::vector<ProfiledDisplay> d;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerText(full, &d, &error)) << error;
    expectFixtureDisplays(d, false);

    // What System Information copies: a tab after each colon, no indentation.
    std::string flat;
    // A last line without a newline ends at the terminating zero, which also stops the loop.
    for (const char* p = ka_fixtures::kProfilerText; *p;) {
        const char* end = std::strchr(p, '\n');
        std::string line(p, end ? end : p + std::strlen(p));
        // p has to advance before the line is trimmed, since line.size() is the distance to the
        // end when no newline is left.
        p = end ? end + 1 : p + line.size();
        line.erase(0, line.find_first_not_of(' ') == std::string::npos
                          ? line.size()
                          : line.find_first_not_of(' '));
        // Only the first ": " changes, so "Resolution: 1 x 1" becomes "Resolution:\t1 x 1". A
        // heading that ends in its colon has no space after it and stays as it is.
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            line.replace(colon, 2, ":\t");
        flat += line + "\n";
    }
    // d still holds the two displays of the first parse, so the size check also proves that the
    // reader replaces the list instead of adding to it.
    ASSERT_TRUE(macsim::parseSystemProfilerText(flat, &d, &error)) << error;
    expectFixtureDisplays(d, false);
}

TEST(SystemProfiler, JsonAndXml)
{
    std::vector<ProfiledDisplay> d;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerJson(ka_fixtures::kProfilerJson, &d, &error)) << error;
    expectFixtureDisplays(d, true);

    // -xml holds the same items in a property list.
    const std::string xml = plist(R"(<array><dict>
  <key>_dataType</key><string>SPDisplaysDataType</string>
  <key>_items</key><array><dict>
    <key>_name</key><string>Apple M1</string>
    <key>spdisplays_ndrvs</key><array><dict>
      <key>_name</key><string>DELL P2421DC</string>
      <key>_spdisplays_display-vendor-id</key><string>10ac</string>
      <key>_spdisplays_display-product-id</key><string>d0f8</string>
      <key>_spdisplays_display-serial-number</key><string>31364c4c</string>
      <key>_spdisplays_edid</key><string>0x00ffffffffffff00</string>
      <key>_spdisplays_pixels</key><string>2560 x 1440</string>
      <key>_spdisplays_resolution</key><string>2560 x 1440 @ 60.00Hz</string>
      <key>spdisplays_main</key><string>spdisplays_yes</string>
      <key>spdisplays_online</key><string>spdisplays_yes</string>
    </dict></array>
  </dict></array>
</dict></array>)");
    ASSERT_TRUE(macsim::parseSystemProfilerXml(xml, &d, &error)) << error;
    ASSERT_EQ(d.size(), 1u);
    // The IDs are hexadecimal without a prefix: 10ac is 4268, and the serial number 31364c4c is
    // 825642060.
    EXPECT_EQ(d[0].vendorId.value_or(0), 4268u);
    EXPECT_EQ(d[0].serialNumber.value_or(0), 825642060u);
    // Sixteen hex digits follow the 0x, which makes 8 bytes.
    EXPECT_EQ(d[0].edid.size(), 8u);
    EXPECT_TRUE(d[0].main.value_or(false));
    EXPECT_EQ(d[0].pixelWidth, 2560u);
}

// Input that ends early but shows a display is kept and marked as cut. Input that shows none,
// breaks the syntax or belongs to another data type is refused.
TEST(SystemProfiler, CutGarbledOrForeignInputIsRefused)
{
    const std::string json = ka_fixtures::kProfilerJson;
    const std::string text = ka_fixtures::kProfilerText;
    // The brackets are never closed, so this input is both too deep and cut off. The error has to
    // name the nesting, which means the depth is noticed before the missing end is reported.
    std::string deep = "{\"SPDisplaysDataType\":";
    for (int i = 0; i < 10000; ++i)
        deep += "[";
    std::vector<ProfiledDisplay> d;
    std::string error;
    // Cut in half, the JSON keeps what it shows, its last display marked.
    ASSERT_TRUE(macsim::parseSystemProfilerJson(json.substr(0, json.size() / 2), &d, &error))
        << error;
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(d.empty());
    EXPECT_TRUE(d.back().cut);
    // Cut before its first display, it is refused: the screens may be in
    // what was lost.
    EXPECT_FALSE(
        macsim::parseSystemProfilerJson(json.substr(0, json.find("spdisplays_ndrvs")), &d, &error));
    EXPECT_NE(error.find("cut off before its first display"), std::string::npos) << error;
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPDisplaysDataType\" : [ {\"_name\" : \"Ap",
                                                 &d, &error));
    // A bracket that closes nothing is a syntax error rather than a cut, so nothing is salvaged
    // from it.
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPDisplaysDataType\":]", &d, &error));
    EXPECT_NE(error.find("not a JSON document"), std::string::npos) << error;
    EXPECT_FALSE(macsim::parseSystemProfilerJson(deep, &d, &error));
    EXPECT_NE(error.find("nested"), std::string::npos) << error;
    // Well-formed JSON is still refused when it lacks the displays key, and the next case when its
    // one item lists no display.
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPUSBDataType\":[]}", &d, &error));
    EXPECT_FALSE(macsim::parseSystemProfilerJson("{\"SPDisplaysDataType\":[{}]}", &d, &error));
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    // Text cut right after a display's name keeps that display, marked.
    macsim::ProfilerReading r;
    // The name and its colon are 13 characters, so 14 keeps one more and drops all of the
    // monitor's properties. readSystemProfilerText is used because its reading also carries the
    // cut message checked below.
    ASSERT_TRUE(
        macsim::readSystemProfilerText(text.substr(0, text.find("DELL P2421DC:") + 14), &r, &error))
        << error;
    ASSERT_EQ(r.displays.size(), 2u);
    // The mark belongs to the display where the text ends, not to the complete one before it.
    EXPECT_FALSE(r.displays[0].cut);
    EXPECT_TRUE(r.displays[1].cut);
    EXPECT_NE(r.cut.find("DELL P2421DC"), std::string::npos) << r.cut;
    // The section heading alone is not enough: with no display under it the text is refused, as is
    // a property list with an empty array.
    EXPECT_FALSE(macsim::parseSystemProfilerText("Graphics/Displays:\n\n", &d, &error));
    EXPECT_FALSE(macsim::parseSystemProfilerXml(plist("<array/>"), &d, &error));
}

} // namespace
