// EdidExtensionAnswers.h - everything the extension functions answer for one
// record as one text (the lists whole, and the zeros past their ends), so that
// two records, or two threads, can be compared on all of it at once.
#ifndef KA_TEST_EDID_EXTENSION_ANSWERS_H
#define KA_TEST_EDID_EXTENSION_ANSWERS_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "libkarvo2.h"

namespace ka_test {

// Asks the library for each kind of extension data in a fixed order and appends every answer to
// one string as labelled text, so equal answers give equal strings and the label shows where two
// differ.
inline std::string extensionAnswers(KaEdid* edid)
{
    // Reused for every piece, so each must be appended to out before the next snprintf overwrites
    // it.
    char t[512];
    std::string out;
    const KaEdidHdrStaticMetadata h = KaGetEdidHdrStaticMetadata(edid);
    // %a writes the luminances in hexadecimal floating point, which loses no bits, so even a
    // last-bit difference shows.
    std::snprintf(t, sizeof t, "hdr %u %#x %#x %#x %u/%u/%u %a/%a/%a\n", h.present, h.eotfs,
                  h.descriptors, h.codes, h.maxLuminanceCode, h.maxFrameAverageLuminanceCode,
                  h.minLuminanceCode, h.maxLuminance, h.maxFrameAverageLuminance, h.minLuminance);
    out += t;
    std::snprintf(t, sizeof t, "colorimetry %#x speakers %#x\nvideo", KaGetEdidColorimetry(edid),
                  KaGetEdidSpeakerAllocation(edid));
    out += t;
    const uint32_t videoCount = KaGetEdidVideoCodeCount(edid);
    // Runs two indexes past the end: a count of 3 reads 0 to 4, and an empty list still reads 0
    // and 1.
    for (uint32_t i = 0; i < videoCount + 2; ++i) {
        const KaEdidVideoCode v = KaGetEdidVideoCodeAtIndex(edid, i);
        std::snprintf(t, sizeof t, " %u%s", v.vic, v.native ? "n" : "");
        out += t;
    }
    const KaEdidHdmi m = KaGetEdidHdmi(edid);
    // The leading newline ends the video list's line.
    std::snprintf(t, sizeof t, "\nhdmi %u %#x %#x %u forum %u %u\naudio", m.present,
                  m.physicalAddress, m.deepColor, m.maxTmdsClockMHz, m.forumPresent,
                  m.maxTmdsCharacterRateMHz);
    out += t;
    const uint32_t audioCount = KaGetEdidAudioFormatCount(edid);
    for (uint32_t i = 0; i < audioCount + 2; ++i) {
        const KaEdidAudioFormat a = KaGetEdidAudioFormatAtIndex(edid, i);
        std::snprintf(t, sizeof t, " [%u %u %#x %#x]", a.format, a.maxChannels, a.sampleRates,
                      a.detail);
        out += t;
    }
    const KaEdidTile g = KaGetEdidTile(edid);
    // %.4s reads at most four characters of vendor, so it needs no terminator when all four are
    // used.
    std::snprintf(t, sizeof t, "\ntile %u %ux%u %u,%u %ux%u '%.4s' %#x %u %u\n", g.present,
                  g.horizontalTiles, g.verticalTiles, g.column, g.row, g.tileWidth, g.tileHeight,
                  g.vendor, g.oui, g.productCode, g.serialNumber);
    out += t;
    return out;
}

} // namespace ka_test

#endif // KA_TEST_EDID_EXTENSION_ANSWERS_H
