// The EDID extension functions on hand-built CTA-861 and DisplayID blocks:
// each kind present, absent, cut short, twice, in a second CTA extension and
// inside DisplayID; lengths that run past their block; luminance codes 0; both
// tile block versions; and the neutral answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EdidBuilder.h"
#include "EdidExtensionBuilder.h"
#include "KaEdid.h"
#include "libkarvo2.h"

using namespace ka_test;

namespace {

// Everything the extension functions say about one record, as one text, so
// a case states all of it and a failure shows expected against actual.
struct Seen {
    // Each field starts at zero, which is also the neutral answer of the extension functions, so a
    // default Seen() states "nothing found".
    KaEdidHdrStaticMetadata hdr = {};
    uint32_t colorimetry = 0;
    // Block order counts here: describe prints the list as it stands, so the same codes in another
    // order are a difference.
    std::vector<KaEdidVideoCode> video;
    KaEdidHdmi hdmi = {};
    std::vector<KaEdidAudioFormat> audio;
    uint32_t speakers = 0;
    // vendor and oui are both kept because the tile block of DisplayID 1.x names its maker by
    // letters and that of 2.0 by an OUI; the one not used stays zero.
    KaEdidTile tile = {};
};

// Comparing texts instead of structs rounds the luminances: maxima agree to three decimals and the
// minimum to five, so the XDR's minimum of 0.000246 prints as 0.00025. Integers are compared
// exactly.
std::string describe(const Seen& s)
{
    // t is overwritten by each snprintf, so its text must be appended to out before the next one.
    // Lists are formatted one entry at a time, so their length is not bound by this buffer.
    char t[1024];
    std::string out;
    std::snprintf(
        t, sizeof t,
        "hdr present %u eotfs %#x descriptors %#x codes %#x raw %u/%u/%u cd %.3f/%.3f/%.5f\n",
        s.hdr.present, s.hdr.eotfs, s.hdr.descriptors, s.hdr.codes, s.hdr.maxLuminanceCode,
        s.hdr.maxFrameAverageLuminanceCode, s.hdr.minLuminanceCode, s.hdr.maxLuminance,
        s.hdr.maxFrameAverageLuminance, s.hdr.minLuminance);
    out += t;
    std::snprintf(t, sizeof t, "colorimetry %#x speakers %#x\nvideo", s.colorimetry, s.speakers);
    out += t;
    // A native code gets an "n": {16, 1} prints as " 16n" and {16, 0} as " 16". An empty list
    // leaves the bare word "video".
    for (const KaEdidVideoCode& v : s.video) {
        std::snprintf(t, sizeof t, " %u%s", v.vic, v.native ? "n" : "");
        out += t;
    }
    std::snprintf(t, sizeof t, "\nhdmi %u pa %#x dc %#x tmds %u forum %u rate %u\naudio",
                  s.hdmi.present, s.hdmi.physicalAddress, s.hdmi.deepColor, s.hdmi.maxTmdsClockMHz,
                  s.hdmi.forumPresent, s.hdmi.maxTmdsCharacterRateMHz);
    out += t;
    for (const KaEdidAudioFormat& a : s.audio) {
        std::snprintf(t, sizeof t, " [%u ch%u rates %#x detail %#x]", a.format, a.maxChannels,
                      a.sampleRates, a.detail);
        out += t;
    }
    // %.4s stops at the fourth character or at a zero byte, so a vendor field without a terminator
    // is not read past its end, and one of zeros prints as ''.
    std::snprintf(
        t, sizeof t,
        "\ntile %u %ux%u at %u,%u size %ux%u vendor '%.4s' oui %#x product %u serial %u\n",
        s.tile.present, s.tile.horizontalTiles, s.tile.verticalTiles, s.tile.column, s.tile.row,
        s.tile.tileWidth, s.tile.tileHeight, s.tile.vendor, s.tile.oui, s.tile.productCode,
        s.tile.serialNumber);
    out += t;
    return out;
}

// Asks each extension function once and walks both lists by their own counts. It also checks the
// list ends itself, so each record passed here, null included, has its out-of-range answers tested
// without a separate case.
Seen observe(KaEdid* edid)
{
    Seen s;
    s.hdr = KaGetEdidHdrStaticMetadata(edid);
    s.colorimetry = KaGetEdidColorimetry(edid);
    const uint32_t videoCount = KaGetEdidVideoCodeCount(edid);
    for (uint32_t i = 0; i < videoCount; ++i)
        s.video.push_back(KaGetEdidVideoCodeAtIndex(edid, i));
    s.hdmi = KaGetEdidHdmi(edid);
    const uint32_t audioCount = KaGetEdidAudioFormatCount(edid);
    for (uint32_t i = 0; i < audioCount; ++i)
        s.audio.push_back(KaGetEdidAudioFormatAtIndex(edid, i));
    s.speakers = KaGetEdidSpeakerAllocation(edid);
    s.tile = KaGetEdidTile(edid);
    // Past the end (and far past it) the lists give zeros.
    for (uint32_t index : {videoCount, videoCount + 1, 0xFFFFFFFFu}) {
        const KaEdidVideoCode v = KaGetEdidVideoCodeAtIndex(edid, index);
        EXPECT_EQ(v.vic | v.native, 0u) << "video code " << index;
    }
    for (uint32_t index : {audioCount, 0xFFFFFFFFu}) {
        const KaEdidAudioFormat a = KaGetEdidAudioFormatAtIndex(edid, index);
        EXPECT_EQ(a.format | a.maxChannels | a.sampleRates | a.detail, 0u) << "audio " << index;
    }
    return s;
}

// The base block is the same for each case, so differences in the answers come from the extensions
// alone. They follow it in the order given, which the "first wins" cases rely on.
Bytes edidWith(const std::vector<EdidBlock>& extensions)
{
    EdidBuilder builder;
    builder.manufacturer("DEL").detailedTiming(1920, 1080);
    for (const EdidBlock& e : extensions)
        builder.extension(e);
    return builder.build();
}

// Luminance of the XDR's HDR block: codes 160, 107, 1.
const Bytes kXdrHdr = hdrBlock({0x07, 0x01, 160, 107, 1});

// A maximum is 50 * 2^(code / 32): 160 gives 50 * 2^5 = 1600, and 107 gives about 507.62. The
// minimum is max * (code / 255)^2 / 100, so it depends on the maximum as well as on its own code
// 1. codes 0x7 says that all three bytes were there.
Seen xdrHdrSeen()
{
    Seen s;
    s.hdr.present = 1;
    s.hdr.eotfs = 0x07;
    s.hdr.descriptors = 0x01;
    s.hdr.codes = 0x7;
    s.hdr.maxLuminanceCode = 160;
    s.hdr.maxFrameAverageLuminanceCode = 107;
    s.hdr.minLuminanceCode = 1;
    s.hdr.maxLuminance = 1600.0;
    s.hdr.maxFrameAverageLuminance = 507.6196;
    s.hdr.minLuminance = 1600.0 / 255 / 255 / 100;
    return s;
}

// expected states the whole answer, not just the kind under test: a block that leaks into another
// kind's fields fails the case too.
struct Case {
    const char* name;
    std::vector<EdidBlock> extensions;
    Seen expected;
};

// Starts from the neutral answer and lets edit set what differs, so each field an edit leaves out
// is asserted to be zero.
template <class Edit> Seen seen(Edit edit)
{
    Seen s;
    edit(s);
    return s;
}

// Where a kind is expected once, its duplicates carry different values, so the expected text shows
// which block was read and that the two were not merged.
std::vector<Case> cases()
{
    std::vector<Case> c;
    c.push_back({"no extension", {}, Seen()});
    c.push_back({"a CTA extension without data blocks", {ctaExtension({})}, Seen()});

    // --- HDR static metadata ---
    c.push_back({"HDR with all three codes", {ctaExtension({kXdrHdr})}, xdrHdrSeen()});
    // codes stays 0 here, which is how a caller tells a missing luminance byte from one whose
    // value is 0.
    c.push_back({"HDR without codes", {ctaExtension({hdrBlock({0x0D, 0x01})})}, seen([](Seen& s) {
                     s.hdr.present = 1, s.hdr.eotfs = 0x0D, s.hdr.descriptors = 1;
                 })});
    // The block may end after any of the optional luminance bytes. Code 96 gives 50 * 2^3 = 400,
    // and the two missing codes leave their luminances at 0.
    c.push_back({"HDR with the max code only",
                 {ctaExtension({hdrBlock({0x05, 0x01, 96})})},
                 seen([](Seen& s) {
                     s.hdr.present = 1, s.hdr.eotfs = 0x05, s.hdr.descriptors = 1;
                     s.hdr.codes = KA_HDR_MAX_LUMINANCE, s.hdr.maxLuminanceCode = 96;
                     s.hdr.maxLuminance = 400.0;
                 })});
    // Zero is a code like any other: all three bits of codes are set, 50 * 2^0 = 50 for both
    // maxima, and the factor (0 / 255)^2 makes the minimum 0.
    c.push_back({"HDR codes 0: 50 cd/m2 for max and frame-average, 0 for min",
                 {ctaExtension({hdrBlock({0x01, 0x00, 0, 0, 0})})},
                 seen([](Seen& s) {
                     s.hdr.present = 1, s.hdr.eotfs = 1, s.hdr.codes = 0x7;
                     s.hdr.maxLuminance = 50.0, s.hdr.maxFrameAverageLuminance = 50.0;
                 })});
    c.push_back({"HDR min code 0 under a real max",
                 {ctaExtension({hdrBlock({0x01, 0x01, 96, 96, 0})})},
                 seen([](Seen& s) {
                     s.hdr.present = 1, s.hdr.eotfs = 1, s.hdr.descriptors = 1, s.hdr.codes = 0x7;
                     s.hdr.maxLuminanceCode = s.hdr.maxFrameAverageLuminanceCode = 96;
                     s.hdr.maxLuminance = s.hdr.maxFrameAverageLuminance = 400.0;
                 })});
    c.push_back(
        {"HDR EOTF bits 6-7 are reserved and dropped",
         {ctaExtension({hdrBlock({0xFF, 0x01})})},
         seen([](Seen& s) { s.hdr.present = 1, s.hdr.eotfs = 0x3F, s.hdr.descriptors = 1; })});
    // The block needs both its EOTF and its descriptors byte; with one missing, present stays 0
    // and the EOTF bits that were there are not reported.
    c.push_back({"HDR cut short (no descriptors byte) is no HDR block",
                 {ctaExtension({hdrBlock({0x07})})},
                 Seen()});
    c.push_back({"HDR twice: the first wins",
                 {ctaExtension({kXdrHdr, hdrBlock({0x01, 0x00})})},
                 xdrHdrSeen()});
    // A block too short to count does not use up the "first" place, so the search goes on to the
    // next one.
    c.push_back({"HDR cut short, then a whole one: the whole one",
                 {ctaExtension({hdrBlock({0x07}), kXdrHdr})},
                 xdrHdrSeen()});
    // The search does not stop at the first CTA extension when that one lacks the kind, and the
    // first extension's video code is still listed.
    c.push_back({"HDR in the second CTA extension",
                 {ctaExtension({videoBlock({16})}), ctaExtension({kXdrHdr})},
                 seen([](Seen& s) {
                     s = xdrHdrSeen();
                     s.video = {{16, 0}};
                 })});
    c.push_back({"HDR inside DisplayID 2.0",
                 {displayIdSection(0x20, {displayIdCta({kXdrHdr})})},
                 xdrHdrSeen()});
    c.push_back({"HDR inside DisplayID 1.3",
                 {displayIdSection(0x13, {displayIdCta({kXdrHdr})})},
                 xdrHdrSeen()});
    // The DisplayID block holds luminance codes the CTA one lacks. They must not fill its gaps:
    // codes stays 0 and eotfs is 1, not 0x07.
    c.push_back({"CTA before DisplayID: block order",
                 {ctaExtension({hdrBlock({0x01, 0x00})}),
                  displayIdSection(0x20, {displayIdCta({kXdrHdr})})},
                 seen([](Seen& s) { s.hdr.present = 1, s.hdr.eotfs = 1; })});
    {
        // The HDR block says 6 payload bytes but the data area (d) ends 2 bytes in.
        EdidBlock b = ctaExtension({kXdrHdr});
        // Data blocks start at byte 4, so d = 9 leaves five bytes, 4 to 8, for a block of seven:
        // its header byte and six of payload.
        b[2] = static_cast<uint8_t>(4 + 5);
        c.push_back({"HDR running past the CTA data area", {b}, Seen()});
    }
    {
        EdidBlock b = ctaExtension({colorimetryBlock(0x80, 0), kXdrHdr});
        b[2] = 0; // d = 0: no data blocks at all
        c.push_back({"CTA d = 0 holds no data blocks", {b}, Seen()});
    }
    // The HDR block itself is whole; the revision alone keeps it from being read.
    c.push_back({"CTA revision 2 holds no data blocks", {ctaExtension({kXdrHdr}, 2)}, Seen()});
    {
        EdidBlock b = displayIdSection(0x20, {displayIdCta({kXdrHdr})});
        // b[2] counts the section's payload, which starts at b[5], so 5 + b[2] is the byte right
        // behind it.
        b[5 + b[2]] ^= 1; // section checksum
        c.push_back({"DisplayID with a wrong section checksum", {b}, Seen()});
    }
    {
        // The 0x81 block claims more payload than the section holds.
        EdidBlock b = displayIdSection(0x20, {displayIdCta({kXdrHdr})});
        // b[5] to b[7] are the tag, revision and payload length of the section's first data block.
        b[7] = 40;
        // The length grew by 40 less the block's own size, so the checksum falls by as much and
        // the section still sums to zero. Without this the case would be rejected for its checksum
        // and the length check would go untested.
        b[5 + b[2]] = static_cast<uint8_t>(b[5 + b[2]] - (40 - kXdrHdr.size()));
        c.push_back({"DisplayID CTA block running past its section", {b}, Seen()});
    }
    {
        // Inside the 0x81 block the CTA block runs past the 0x81 payload.
        Bytes cut(kXdrHdr.begin(), kXdrHdr.end() - 2);
        // cut lost its last two bytes, but its header byte still claims the full payload. The
        // block must be held to the end of the 0x81 payload, not just to the end of the section.
        c.push_back({"CTA block running past its DisplayID block",
                     {displayIdSection(0x20, {displayIdCta({cut})})},
                     Seen()});
    }

    // --- Colorimetry ---
    c.push_back({"colorimetry", {ctaExtension({colorimetryBlock(0xE3, 0x81)})}, seen([](Seen& s) {
                     // The first byte is the low one: 0xE3 | 0x81 << 8 = 0x81E3.
                     s.colorimetry = 0x81E3;
                 })});
    c.push_back({"colorimetry cut short", {ctaExtension({ctaExtendedBlock(5, {0x80})})}, Seen()});
    // The values have no bit in common, so merging them would give 0x181 instead of 0x80.
    c.push_back(
        {"colorimetry twice",
         {ctaExtension({colorimetryBlock(0x80, 0)}), ctaExtension({colorimetryBlock(1, 1)})},
         seen([](Seen& s) { s.colorimetry = 0x80; })});
    c.push_back({"colorimetry inside DisplayID 2.0",
                 {displayIdSection(0x20, {displayIdCta({colorimetryBlock(0, 0x80)})})},
                 seen([](Seen& s) { s.colorimetry = 0x8000; })});

    // --- Video ---
    c.push_back(
        {"video codes: reserved 0 and 128 skipped, 129-192 native, 193+ as written",
         {ctaExtension({videoBlock({0, 16, 128, 129, 0x90, 192, 193, 219, 255, 127})})},
         seen([](Seen& s) {
             // Ten bytes give eight codes. 129 to 192 lose 128 and become native, so 129 is 1,
             // 0x90 is 16 and 192 is 64; 127 and 193 lie just outside that range and keep their
             // value.
             s.video = {{16, 0}, {1, 1}, {16, 1}, {64, 1}, {193, 0}, {219, 0}, {255, 0}, {127, 0}};
         })});
    c.push_back({"video codes of every block and extension, in order",
                 {ctaExtension({videoBlock({95, 16}), audioBlock({}), videoBlock({31})}),
                  displayIdSection(0x20, {displayIdCta({videoBlock({0x84})})}),
                  ctaExtension({videoBlock({4})})},
                 seen([](Seen& s) {
                     // Lists gather from all blocks, unlike the single-valued kinds. Code 4
                     // appears twice, first native and then not, so duplicates are kept.
                     s.video = {{95, 0}, {16, 0}, {31, 0}, {4, 1}, {4, 0}};
                 })});
    c.push_back({"an empty video block", {ctaExtension({videoBlock({})})}, Seen()});

    // --- HDMI ---
    c.push_back({"HDMI with address, deep colour and TMDS clock",
                 {ctaExtension({hdmiBlock({0x10, 0x00, 0x78, 60})})},
                 seen([](Seen& s) {
                     // The address is read high byte first, unlike the colorimetry bytes. 0x78
                     // sets all four deep colour bits, and the clock byte counts steps of 5 MHz:
                     // 60 * 5 = 300.
                     s.hdmi.present = 1, s.hdmi.physicalAddress = 0x1000;
                     s.hdmi.deepColor =
                         KA_HDMI_DC_30BIT | KA_HDMI_DC_36BIT | KA_HDMI_DC_48BIT | KA_HDMI_DC_Y444;
                     s.hdmi.maxTmdsClockMHz = 300;
                 })});
    c.push_back({"HDMI with the address only",
                 {ctaExtension({hdmiBlock({0x21, 0x43})})},
                 seen([](Seen& s) { s.hdmi.present = 1, s.hdmi.physicalAddress = 0x2143; })});
    // Each byte after the address is optional on its own: the deep colour bits are reported even
    // though the block ends before the clock.
    c.push_back({"HDMI without TMDS clock byte",
                 {ctaExtension({hdmiBlock({0x40, 0x00, 0x20})})},
                 seen([](Seen& s) {
                     s.hdmi.present = 1, s.hdmi.physicalAddress = 0x4000;
                     s.hdmi.deepColor = KA_HDMI_DC_36BIT;
                 })});
    // A clock byte of 0 and a missing one give the same answer, 0 MHz.
    c.push_back({"HDMI TMDS byte 0",
                 {ctaExtension({hdmiBlock({0x10, 0x00, 0x00, 0})})},
                 seen([](Seen& s) { s.hdmi.present = 1, s.hdmi.physicalAddress = 0x1000; })});
    c.push_back({"HDMI cut short (no address)", {ctaExtension({hdmiBlock({0x10})})}, Seen()});
    // The HDMI and HDMI Forum blocks share a tag and differ by OUI, and each fills its own fields.
    // The second HDMI block must not replace the address, and the Forum rate is 120 * 5 = 600 MHz.
    c.push_back(
        {"HDMI twice, and a Forum block between",
         {ctaExtension({hdmiBlock({0x10, 0x00}), hdmiForumBlock(120), hdmiBlock({0x20, 0x00})})},
         seen([](Seen& s) {
             s.hdmi.present = 1, s.hdmi.physicalAddress = 0x1000;
             s.hdmi.forumPresent = 1, s.hdmi.maxTmdsCharacterRateMHz = 600;
         })});
    // present stays 0 while forumPresent is 1: neither block implies the other. A rate byte of 0
    // still leaves the Forum block present.
    c.push_back({"HDMI Forum alone, inside DisplayID 2.0",
                 {displayIdSection(0x20, {displayIdCta({hdmiForumBlock(0)})})},
                 seen([](Seen& s) { s.hdmi.forumPresent = 1; })});
    // The OUI is followed by bytes that would pass for an address, so the OUI alone keeps this
    // from being read as HDMI.
    c.push_back({"a vendor block of another OUI",
                 {ctaExtension({ctaDataBlock(3, {0x1A, 0x00, 0x00, 0x01, 0x01})})},
                 Seen()});

    // --- Audio and speakers ---
    c.push_back({"audio: LPCM 2 ch 48/44.1/32 kHz 24/20/16 bit, AC-3 6 ch 640 kb/s",
                 {ctaExtension({audioBlock({0x09, 0x07, 0x07, 0x15, 0x07, 0x50})})},
                 seen([](Seen& s) {
                     // In a descriptor's first byte, bits 3-6 are the format and bits 0-2 the
                     // channels less one: 0x15 is format 2 with 5 + 1 = 6 channels. The third byte
                     // is passed on unchanged, so AC-3's 0x50 stands for 80 * 8 = 640 kb/s.
                     s.audio = {{1, 2, 0x07, 0x07}, {2, 6, 0x07, 0x50}};
                 })});
    // Descriptors are three bytes long, so five bytes hold one, and the two left over are ignored.
    c.push_back({"audio: a trailing partial descriptor is not one",
                 {ctaExtension({audioBlock({0x09, 0x07, 0x07, 0x15, 0x07})})},
                 seen([](Seen& s) {
                     s.audio = {{1, 2, 0x07, 0x07}};
                 })});
    c.push_back({"audio of every block, in order; sample rate bit 7 dropped",
                 {ctaExtension({audioBlock({0x09, 0xFF, 0x01})}),
                  displayIdSection(0x20, {displayIdCta({audioBlock({0xFF, 0x7F, 0x0F})})})},
                 seen([](Seen& s) {
                     // Bit 7 is dropped from the first byte too: 0xFF gives format 15 and 8
                     // channels, the largest values both fields can hold.
                     s.audio = {{1, 2, 0x7F, 0x01}, {15, 8, 0x7F, 0x0F}};
                 })});
    c.push_back({"speakers", {ctaExtension({speakerBlock(0x4F, 0x02, 0x11)})}, seen([](Seen& s) {
                     // Three bytes, lowest first: 0x4F | 0x02 << 8 | 0x11 << 16.
                     s.speakers = 0x11024F;
                 })});
    // A speaker block needs all three bytes; with two, the first byte's 0x01 is not reported.
    c.push_back({"speakers cut short", {ctaExtension({ctaDataBlock(4, {0x01, 0x00})})}, Seen()});
    c.push_back({"speakers twice",
                 {ctaExtension({speakerBlock(1, 0, 0), speakerBlock(7, 0, 0)})},
                 seen([](Seen& s) { s.speakers = 1; })});

    // --- Every CTA kind where it may also lie ---
    const std::vector<Bytes> everyKind = {kXdrHdr,
                                          colorimetryBlock(0x80, 0x40),
                                          videoBlock({0x90, 97}),
                                          hdmiBlock({0x20, 0x00, 0x30, 68}),
                                          hdmiForumBlock(120),
                                          audioBlock({0x09, 0x07, 0x05}),
                                          speakerBlock(0x0B, 0x00, 0x00)};
    const Seen everySeen = seen([](Seen& s) {
        s = xdrHdrSeen();
        s.colorimetry = 0x4080;
        s.video = {{16, 1}, {97, 0}};
        // Values go by the field order of KaEdidHdmi: present, address, deep colour, clock (68 * 5
        // = 340), then the Forum pair.
        s.hdmi = {1, 0x2000, KA_HDMI_DC_30BIT | KA_HDMI_DC_36BIT, 340, 1, 600};
        s.audio = {{1, 2, 0x07, 0x05}};
        s.speakers = 0x0B;
    });
    // The first extension holds only a vendor block of another OUI, so each kind must be looked
    // for beyond it.
    c.push_back({"every CTA kind in a second CTA extension only",
                 {ctaExtension({ctaDataBlock(3, {0x1A, 0x00, 0x00})}), ctaExtension(everyKind)},
                 everySeen});
    // The data block of the first section has a tag that is none of those read here. It has to be
    // stepped over, and the next section read under its own version.
    c.push_back({"every CTA kind inside DisplayID 2.0 only, behind a DisplayID 1.3 section",
                 {displayIdSection(0x13, {displayIdDataBlock(0x7F, {0, 0, 0})}),
                  displayIdSection(0x20, {displayIdCta(everyKind)})},
                 everySeen});
    // The lambda is called on the spot to give a changed copy of the block; everyKind itself stays
    // as it is.
    c.push_back({"an extension of another tag holds no CTA blocks",
                 {[&] {
                     EdidBlock b = ctaExtension(everyKind);
                     b[0] = 0x40; // DI-EXT
                     return b;
                 }()},
                 Seen()});

    // --- Tiles ---
    TileLayout xdr;
    c.push_back({"tile in DisplayID 1.2 (0x12)",
                 {displayIdSection(0x12, {tileBlock(0x12, xdr)})},
                 seen([](Seen& s) {
                     s.tile = {1, 2, 1, 0, 0, 3008, 3384, {'A', 'P', 'P', 0}, 0, 44591, 621612546};
                 })});
    TileLayout big;
    // Counts are stored less one in six bits split over two bytes, so 64 is the largest. 40
    // (stored as 39) and column 33 also need the upper two bits, which a reader of the low four
    // alone would lose.
    big.horizontalTiles = 40, big.verticalTiles = 64, big.column = 33, big.row = 63;
    // Sizes are stored less one as well: 65536 is the largest 16-bit value plus one and must not
    // wrap to 0, and 1 is the smallest.
    big.width = 65536, big.height = 1;
    big.vendor[0] = 0x00, big.vendor[1] = 0x10, big.vendor[2] = 0xFA;
    big.product = 0xFFFF, big.serial = 0xFFFFFFFF;
    c.push_back(
        {"tile in DisplayID 2.0 (0x28): OUI, six-bit counts and locations",
         {displayIdSection(0x20, {tileBlock(0x28, big)})},
         seen([](Seen& s) {
             // The three vendor bytes become the OUI with the first one highest, and the vendor
             // text stays empty.
             s.tile = {1, 40, 64, 33, 63, 65536, 1, {0, 0, 0, 0}, 0x0010FA, 0xFFFF, 0xFFFFFFFF};
         })});
    // Both blocks are whole. Each tag counts only in a section of its own version: 0x12 in 1.x,
    // 0x28 in 2.0.
    c.push_back({"tile 0x28 in a 1.x section and 0x12 in a 2.0 section are not read",
                 {displayIdSection(0x13, {tileBlock(0x28, xdr)}),
                  displayIdSection(0x20, {tileBlock(0x12, xdr)})},
                 Seen()});
    {
        Bytes cut = tileBlock(0x12, xdr);
        cut.resize(cut.size() - 1);
        // The length byte is set to the shortened payload, past the three header bytes, so the
        // block is consistent in itself and only its missing last byte keeps it from being read.
        cut[2] = static_cast<uint8_t>(cut.size() - 3);
        c.push_back({"tile cut short", {displayIdSection(0x12, {cut})}, Seen()});
    }
    TileLayout second = xdr;
    // The changed layout is placed first in the buffer, so column 1 in the answer proves that the
    // first block was taken.
    second.column = 1;
    c.push_back({"tile twice, in two sections: the first wins",
                 {displayIdSection(0x12, {tileBlock(0x12, second)}),
                  displayIdSection(0x12, {tileBlock(0x12, xdr)})},
                 seen([](Seen& s) {
                     s.tile = {1, 2, 1, 1, 0, 3008, 3384, {'A', 'P', 'P', 0}, 0, 44591, 621612546};
                 })});
    {
        // A tile block after a DisplayID block whose length runs past the section.
        EdidBlock b =
            displayIdSection(0x12, {displayIdDataBlock(0x7F, {1, 2}), tileBlock(0x12, xdr)});
        // The length goes from 2 to 100, and the checksum drops by the same 98 so that the section
        // still counts. The tile block behind it is whole, but with a false length before it there
        // is no telling where it starts.
        b[7] = 100;
        b[5 + b[2]] = static_cast<uint8_t>(b[5 + b[2]] - 98);
        c.push_back({"DisplayID block running past its section ends the walk", {b}, Seen()});
    }
    return c;
}

} // namespace

// Runs each case on two kinds of record that must give the same answers. Damaged extensions do not
// stop the decoding: each case expects a record, and the damage shows only in the extension
// answers.
TEST(EdidExtensions, EveryCaseOfTheTable)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = edidWith(c.extensions);
        KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // A record that fails to decode ends the whole test here, as the calls below need one.
        ASSERT_NE(edid, nullptr);
        EXPECT_EQ(describe(observe(edid)), describe(c.expected));
        KaReleaseEdid(edid);
        // A caller's own record of the same bytes, which walks them on every call.
        KaEdid own(bytes);
        EXPECT_EQ(describe(observe(&own)), describe(c.expected));
    }
}

TEST(EdidExtensions, ABlockWithAWrongChecksumIsNotRead)
{
    Bytes bytes = edidWith({ctaExtension({kXdrHdr, videoBlock({16})})});
    // Byte 127 of the second block is its checksum. The base block is untouched, so the EDID still
    // decodes and only the extension's content is gone.
    bytes[128 + 127] ^= 1;
    std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
    ASSERT_TRUE(edid);
    EXPECT_EQ(describe(observe(edid.get())), describe(Seen()));
}

TEST(EdidExtensions, TheWalkGoesByTheBufferNotTheExtensionCount)
{
    Bytes bytes = edidWith({ctaExtension({videoBlock({16})}), ctaExtension({videoBlock({4})})});
    // The base block says no extensions; both blocks are read all the same.
    bytes[126] = 0;
    // The count is part of the base block's sum, so the checksum has to follow the change.
    FixBlockChecksum(bytes, 0);
    std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
    ASSERT_TRUE(edid);
    EXPECT_EQ(KaGetEdidVideoCodeCount(edid.get()), 2u);
    // A trailing partial block is not read.
    Bytes partial = edidWith({ctaExtension({videoBlock({16})})});
    // The video block lies in the 100 bytes that remain, but the block's checksum byte does not,
    // so none of it is used. The base block still decodes.
    partial.resize(128 + 100);
    edid.reset(KaEdid::NewEdidFromBytes(partial));
    ASSERT_TRUE(edid);
    EXPECT_EQ(describe(observe(edid.get())), describe(Seen()));
}

TEST(EdidExtensions, NullAndByteLessRecordsGiveTheNeutralValue)
{
    // observe also asks for list entries here, so the indexed functions are called with a null
    // record too.
    EXPECT_EQ(describe(observe(nullptr)), describe(Seen()));
    // Records built from system attributes hold no bytes.
    KaEdid attributes{std::vector<uint8_t>()};
    EXPECT_EQ(describe(observe(&attributes)), describe(Seen()));
}

TEST(EdidExtensions, ACloneAnswersLikeItsSource)
{
    // Clone keeps the bytes, so the clone answers the same.
    const Bytes bytes = edidWith({ctaExtension({kXdrHdr, videoBlock({16, 0x84})})});
    std::unique_ptr<KaEdid> edid(KaEdid::NewEdidFromBytes(bytes));
    ASSERT_TRUE(edid);
    std::unique_ptr<KaEdid> copy(edid->clone());
    // Two records that both lost their extensions would also be equal; the count below rules that
    // out.
    EXPECT_EQ(describe(observe(copy.get())), describe(observe(edid.get())));
    EXPECT_EQ(KaGetEdidVideoCodeCount(copy.get()), 2u);
}
