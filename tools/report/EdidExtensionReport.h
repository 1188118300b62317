// EdidExtensionReport.h - what the tool shows of an EDID's extension blocks
// (HDR, colorimetry, video codes, HDMI, audio, speakers, tile), read through
// the C interface, as text sections or as JSON with the raw numbers beside
// the names.
#ifndef KARVO2_TOOL_EDIDEXTENSIONREPORT_H
#define KARVO2_TOOL_EDIDEXTENSIONREPORT_H

#include "libkarvo2.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace karvo2 {

// A plain copy of what the extension functions answer for one record.
struct EdidExtensionFacts {
    KaEdidHdrStaticMetadata hdr{};
    uint32_t colorimetry = 0;
    std::vector<KaEdidVideoCode> videoCodes;
    KaEdidHdmi hdmi{};
    std::vector<KaEdidAudioFormat> audioFormats;
    uint32_t speakers = 0;
    KaEdidTile tile{};
};

EdidExtensionFacts readEdidExtensions(KaEdid* edid);

// The names of the set bits of each bit field, in bit order.
std::vector<std::string> eotfNames(uint32_t eotfs);
std::vector<std::string> colorimetryNames(uint32_t colorimetry);
std::vector<std::string> speakerNames(uint32_t speakers);
std::vector<std::string> deepColorNames(uint32_t deepColor);
// "Linear PCM", "AC-3", ...; "format N" for a code without a name.
std::string audioFormatName(uint32_t format);

// {"present", "eotfs", "eotfNames", "descriptors", "staticMetadataType1",
// "maxLuminance", "maxFrameAverageLuminance", "minLuminance"}, each luminance
// {"code", "cdPerM2"} or null when the block does not hold it.
nlohmann::ordered_json hdrToJson(const KaEdidHdrStaticMetadata& hdr);
// One member per block the EDID has: "hdr", "colorimetry", "videoCodes",
// "hdmi", "hdmiForum", "audio", "speakers", "tile".
nlohmann::ordered_json extensionsToJson(const EdidExtensionFacts& facts);
// One section per block the EDID has, each line starting with `indent`.
void printExtensionsText(std::ostream& out, const EdidExtensionFacts& facts,
                         const std::string& indent);

} // namespace karvo2

#endif
