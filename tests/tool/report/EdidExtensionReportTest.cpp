// EdidExtensionReportTest.cpp - the tool's view of an EDID's extension
// blocks: the VIC table, the names of bit fields, the text sections (one per
// block that exists) and the JSON members with their raw numbers.
#include "report/EdidExtensionReport.h"
#include "report/VideoCodes.h"

#include "EdidBuilder.h"
#include "EdidExtensionBuilder.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace karvo2;
using namespace ka_test;

namespace {

// Builds EDIDs in memory with chosen extension blocks and checks how their contents are reported.
// Bytes from the builder become a KaEdid, readEdidExtensions turns that into facts, and the facts
// are printed as text or converted to JSON. The caller owns the KaEdid edidOf returns and must
// release it; the facts are still used after the release, so they have to stand on their own. The
// tables that name video codes and bits are also tested directly, without an EDID.
KaEdid* edidOf(const std::vector<EdidBlock>& extensions)
{
    EdidBuilder builder;
    builder.manufacturer("APP").detailedTiming(3008, 3384);
    for (const EdidBlock& e : extensions)
        builder.extension(e);
    const Bytes bytes = builder.build();
    return KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string textOf(const EdidExtensionFacts& facts)
{
    std::ostringstream out;
    printExtensionsText(out, facts, "  ");
    return out.str();
}

} // namespace

TEST(VideoCodes, TheTableOfCta861)
{
    struct Case {
        uint32_t vic;
        const char* text;
    };
    // 127 and 193 are the codes on either side of the gap that starts at 128 and ends at 192, and
    // 219 is the last before the undefined 220.
    const Case cases[] = {
        {1, "640x480p 59.94 Hz 4:3"},      {5, "1920x1080i 60 Hz 16:9"},
        {16, "1920x1080p 60 Hz 16:9"},     {32, "1920x1080p 24 Hz 16:9"},
        {64, "1920x1080p 100 Hz 16:9"},    {97, "3840x2160p 60 Hz 16:9"},
        {102, "4096x2160p 60 Hz 256:135"}, {127, "5120x2160p 100 Hz 64:27"},
        {193, "5120x2160p 120 Hz 64:27"},  {199, "7680x4320p 60 Hz 16:9"},
        {217, "10240x4320p 120 Hz 64:27"}, {219, "4096x2160p 120 Hz 256:135"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoFormatText(videoFormatOf(c.vic)), c.text) << "VIC " << c.vic;
    for (uint32_t undefined : {0u, 128u, 129u, 192u, 220u, 255u, 256u})
        EXPECT_EQ(videoFormatOf(undefined), nullptr) << "VIC " << undefined;
}

TEST(EdidExtensionReport, NamesOfTheBits)
{
    // 0x0D has bits 0, 2 and 3 set. Names come out in bit order, and a set bit without a name is
    // still reported by its number, as 0x20 shows below.
    EXPECT_EQ(eotfNames(0x0D),
              (std::vector<std::string>{"traditional SDR", "PQ (SMPTE ST 2084)", "HLG"}));
    EXPECT_EQ(eotfNames(0x20), (std::vector<std::string>{"bit 5"}));
    // Bits 0, 1, 7, 8 and 15 are set, so both bytes of the mask are covered.
    EXPECT_EQ(colorimetryNames(0x8183),
              (std::vector<std::string>{"xvYCC601", "xvYCC709", "BT2020RGB", "MD0", "ST2113RGB"}));
    // Bits 0, 1, 3 and 20 are set; the last lies in the third byte of the mask.
    EXPECT_EQ(speakerNames(0x10000B),
              (std::vector<std::string>{"FL/FR", "LFE1", "BL/BR", "LSd/RSd"}));
    EXPECT_EQ(deepColorNames(0xB), (std::vector<std::string>{"30 bit", "36 bit", "Y444"}));
    EXPECT_EQ(audioFormatName(1), "Linear PCM");
    EXPECT_EQ(audioFormatName(15), "extended");
    EXPECT_EQ(audioFormatName(0), "format 0");
}

TEST(EdidExtensionReport, OneSectionPerBlockThatExists)
{
    KaEdid* plain = edidOf({});
    ASSERT_NE(plain, nullptr);
    // The facts are read before the release, because the KaEdid is gone after it.
    const EdidExtensionFacts none = readEdidExtensions(plain);
    KaReleaseEdid(plain);
    EXPECT_EQ(textOf(none), "");
    // Absent blocks leave no members at all here, unlike hdrToJson at the end of this test, which
    // returns an object either way.
    EXPECT_EQ(extensionsToJson(none).dump(), "{}");

    // The tile keeps its default layout, which is where the 2 x 1 grid and the 3008 x 3384 size
    // expected below come from.
    TileLayout tile;
    KaEdid* edid = edidOf(
        {ctaExtension({hdrBlock({0x07, 0x01, 160, 107, 1}), colorimetryBlock(0x80, 0x00),
                       videoBlock({0x90, 220}), audioBlock({0x09, 0x07, 0x07, 0x15, 0x07, 0x50}),
                       speakerBlock(0x01, 0x00, 0x00), hdmiBlock({0x10, 0x00, 0x38, 60}),
                       hdmiForumBlock(120)}),
         displayIdSection(0x12, {tileBlock(0x12, tile)})});
    ASSERT_NE(edid, nullptr);
    const EdidExtensionFacts facts = readEdidExtensions(edid);
    KaReleaseEdid(edid);

    // The numbers follow from the raw bytes. Luminance code 160 is 50 * 2^(160/32) = 1600 cd/m2.
    // Video byte 0x90 is VIC 16 with the native flag, while 220 is a whole code without one. Audio
    // byte 0x15 holds format 2 and 5 + 1 channels, and 0x50 is 80 * 8 = 640 kb/s. The HDMI clock
    // byte 60 counts steps of 5 MHz, giving 300.
    EXPECT_EQ(textOf(facts),
              "  HDR static metadata\n"
              "    transfer functions  traditional SDR, traditional HDR, PQ (SMPTE ST 2084)\n"
              "    descriptors         static metadata type 1\n"
              "    max luminance       160 (1600.000 cd/m2)\n"
              "    max frame-average   107 (507.620 cd/m2)\n"
              "    min luminance       1 (0.0002461 cd/m2)\n"
              "  colorimetry           BT2020RGB (0x0080)\n"
              "  video codes\n"
              "    VIC 16              1920x1080p 60 Hz 16:9, native\n"
              "    VIC 220             (not in the table)\n"
              "  HDMI\n"
              "    physical address    1.0.0.0\n"
              "    deep colour         30 bit, 36 bit, Y444\n"
              "    max TMDS clock      300 MHz\n"
              "    Forum TMDS rate     600 MHz\n"
              "  audio\n"
              "    Linear PCM          2 channels; 32 44.1 48 kHz; 16 20 24 bit\n"
              "    AC-3                6 channels; 32 44.1 48 kHz; up to 640 kb/s\n"
              "  speakers              FL/FR (0x000001)\n"
              "  tile\n"
              "    tiles               2 x 1\n"
              "    this tile           column 0, row 0, 3008 x 3384\n"
              "    vendor              APP\n"
              "    product             44591\n"
              "    serial              621612546\n");

    const nlohmann::ordered_json j = extensionsToJson(facts);
    EXPECT_EQ(j["hdr"]["eotfs"], 7);
    EXPECT_EQ(j["hdr"]["maxLuminance"]["code"], 160);
    // The value comes from a power of two with a fractional exponent, 50 * 2^(107/32), so it is
    // compared with a tolerance.
    EXPECT_NEAR(j["hdr"]["maxFrameAverageLuminance"]["cdPerM2"].get<double>(), 507.620, 0.001);
    EXPECT_EQ(j["colorimetry"]["value"], 0x80);
    EXPECT_EQ(j["colorimetry"]["names"][0], "BT2020RGB");
    EXPECT_EQ(j["videoCodes"][0]["vic"], 16);
    EXPECT_EQ(j["videoCodes"][0]["native"], true);
    EXPECT_EQ(j["videoCodes"][0]["width"], 1920);
    // A code missing from the table keeps its number but has null for what the table would supply.
    // The key itself must exist, since operator[] on a const JSON object does not add one.
    EXPECT_TRUE(j["videoCodes"][1]["width"].is_null());
    EXPECT_TRUE(j["videoCodes"][1]["aspectRatio"].is_null());
    EXPECT_EQ(j["videoCodes"][1]["vic"], 220);
    EXPECT_EQ(j["hdmi"]["physicalAddress"], "1.0.0.0");
    EXPECT_EQ(j["hdmi"]["physicalAddressValue"], 0x1000);
    // The HDMI byte 0x38 has bits 3, 4 and 5 set, but the reported value is renumbered: 30 bit and
    // 36 bit become bits 0 and 1, and Y444 becomes bit 3, which makes 0xB.
    EXPECT_EQ(j["hdmi"]["deepColor"]["value"], 0xB);
    EXPECT_EQ(j["hdmiForum"]["maxTmdsCharacterRateMHz"], 600);
    EXPECT_EQ(j["audio"][0]["sampleSizesBits"], nlohmann::ordered_json({16, 20, 24}));
    EXPECT_EQ(j["audio"][1]["maxBitRateKbps"], 640);
    EXPECT_EQ(j["speakers"]["names"][0], "FL/FR");
    EXPECT_EQ(j["tile"]["vendor"], "APP");
    EXPECT_TRUE(j["tile"]["oui"].is_null());

    // The screens' hdr object is there whether or not the monitor has the block.
    const nlohmann::ordered_json absent = hdrToJson(none.hdr);
    EXPECT_EQ(absent["present"], false);
    EXPECT_TRUE(absent["maxLuminance"].is_null());
}
