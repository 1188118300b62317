// EdidExtensionReport.cpp - reading and showing what an EDID's extension
// blocks say. The names are CTA-861-H's and DisplayID's.
#include "report/EdidExtensionReport.h"

#include "report/EdidReport.h"
#include "report/VideoCodes.h"

#include <cstdio>

namespace karvo2 {
namespace {

// Collects what an EDID's extension blocks say into one EdidExtensionFacts and shows it as JSON or
// as indented text. readEdidExtensions does all the reading through the Ka calls; extensionsToJson
// and printExtensionsText then work from the facts alone. Both take their bit names from the same
// functions, which rest on namesOfBits, so the two outputs agree on names. A section whose data is
// absent is left out of both. The JSON keeps raw values beside the names, while the text is
// shorter and puts words in place of some nulls.
std::vector<std::string> namesOfBits(uint32_t bits, const char* const* names, size_t count)
{
    std::vector<std::string> out;
    // All 32 bits are tested, lowest first, so the names come out in bit order and a set bit
    // without a name is still reported.
    for (size_t i = 0; i < 32; ++i) {
        if (!(bits & (1u << i)))
            continue;
        // The count is tested before the table is read, and a null entry counts as unnamed. With
        // the four transfer function names, 0x11 gives "traditional SDR" and "bit 4".
        if (i < count && names[i])
            out.push_back(names[i]);
        else
            out.push_back("bit " + std::to_string(i));
    }
    return out;
}

// An empty list gives an empty string, so callers that want a word such as "none" or "no rates"
// choose it themselves.
std::string joined(const std::vector<std::string>& words, const char* separator = ", ")
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : separator) + w;
    return out;
}

// digits is a minimum, filled with zeros: 0x80 with 4 digits gives "0x0080". A larger value is
// printed in full, and even eight digits fit the buffer.
std::string hexValue(uint32_t v, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

// Three decimals, as edid-decode prints them; a dim minimum keeps four digits.
std::string cdText(double cd)
{
    char text[32];
    // 0.01234 would shrink to 0.012 with three decimals, so values below 1 get four significant
    // digits instead. Zero is kept on the fixed form and reads "0.000".
    std::snprintf(text, sizeof text, cd >= 1.0 || cd == 0.0 ? "%.3f cd/m2" : "%.4g cd/m2", cd);
    return text;
}

// a.b.c.d from 0xabcd.
std::string physicalAddressText(uint32_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 12) & 0xF, (address >> 8) & 0xF,
                  (address >> 4) & 0xF, address & 0xF);
    return text;
}

// The index is the bit number in sampleRates, so bit 2 means 48 kHz. This table serves the text
// and the next one the JSON; they must keep the same order and length, and the loops over them use
// a literal 7.
const char* const kSampleRates[] = {"32", "44.1", "48", "88.2", "96", "176.4", "192"};
const double kSampleRatesKHz[] = {32, 44.1, 48, 88.2, 96, 176.4, 192};
// Indexed by the bit number in the detail byte of Linear PCM. The JSON computes the same sizes as
// 16 + 4 * i, so a change here needs one there.
const char* const kSampleSizes[] = {"16", "20", "24"};
constexpr uint32_t kLinearPcm = 1;
// Formats 2-8 give their maximum bit rate in byte 2, in units of 8 kb/s.
bool hasMaxBitRate(uint32_t format)
{
    return format >= 2 && format <= 8;
}

// Prints the low 24 bits as three bytes, highest first: 0x123456 gives "12-34-56".
std::string ouiText(uint32_t oui)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X", (oui >> 16) & 0xFF, (oui >> 8) & 0xFF,
                  oui & 0xFF);
    return text;
}

// Null marks a luminance the block does not carry, which keeps it distinct from one that is
// present with code 0. Callers pass a masked bit of codes as present.
nlohmann::ordered_json luminanceJson(bool present, uint32_t code, double cd)
{
    if (!present)
        return nullptr;
    return {{"code", code}, {"cdPerM2", cd}};
}

// The number stays beside the names so a reader can test bits without parsing text. A brace list
// of pairs that start with a string becomes a JSON object.
nlohmann::ordered_json namedBits(uint32_t value, const std::vector<std::string>& names)
{
    return {{"value", value}, {"names", names}};
}

// An empty vendor string and an OUI of 0 become null, but ouiValue still gives the number. The
// vendor text goes through printableText because it comes from the EDID.
nlohmann::ordered_json tileToJson(const KaEdidTile& t)
{
    return {{"horizontalTiles", t.horizontalTiles},
            {"verticalTiles", t.verticalTiles},
            {"column", t.column},
            {"row", t.row},
            {"tileWidth", t.tileWidth},
            {"tileHeight", t.tileHeight},
            {"vendor", t.vendor[0] ? nlohmann::ordered_json(printableText(t.vendor)) : nullptr},
            {"oui", t.oui ? nlohmann::ordered_json(ouiText(t.oui)) : nullptr},
            {"ouiValue", t.oui},
            {"productCode", t.productCode},
            {"serialNumber", t.serialNumber}};
}

} // namespace

// Gathers everything in one pass and does not release the handle. The facts start
// value-initialised only as far as their type provides, so each member is assigned or filled here.
EdidExtensionFacts readEdidExtensions(KaEdid* edid)
{
    EdidExtensionFacts f;
    f.hdr = KaGetEdidHdrStaticMetadata(edid);
    f.colorimetry = KaGetEdidColorimetry(edid);
    const uint32_t videoCount = KaGetEdidVideoCodeCount(edid);
    for (uint32_t i = 0; i < videoCount; ++i)
        f.videoCodes.push_back(KaGetEdidVideoCodeAtIndex(edid, i));
    f.hdmi = KaGetEdidHdmi(edid);
    const uint32_t audioCount = KaGetEdidAudioFormatCount(edid);
    for (uint32_t i = 0; i < audioCount; ++i)
        f.audioFormats.push_back(KaGetEdidAudioFormatAtIndex(edid, i));
    f.speakers = KaGetEdidSpeakerAllocation(edid);
    f.tile = KaGetEdidTile(edid);
    return f;
}

// Bit 0 is the first name, so 0x5 gives "traditional SDR" and "PQ (SMPTE ST 2084)". The count
// passed below must follow the table's length.
std::vector<std::string> eotfNames(uint32_t eotfs)
{
    static const char* const names[] = {"traditional SDR", "traditional HDR", "PQ (SMPTE ST 2084)",
                                        "HLG"};
    return namesOfBits(eotfs, names, 4);
}

// The null entries hold the places of bits 12 and 13, so that ICtCp stays on bit 14. Those two
// bits show as "bit 12" and "bit 13" when set.
std::vector<std::string> colorimetryNames(uint32_t colorimetry)
{
    static const char* const names[16] = {"xvYCC601", "xvYCC709",   "sYCC601",   "opYCC601",
                                          "opRGB",    "BT2020cYCC", "BT2020YCC", "BT2020RGB",
                                          "MD0",      "MD1",        "MD2",       "MD3",
                                          nullptr,    nullptr,      "ICtCp",     "ST2113RGB"};
    return namesOfBits(colorimetry, names, 16);
}

// The names cover bits 0 to 20 in order, and the count comes from the table itself, so a new name
// can simply be appended. 0xF gives FL/FR, LFE1, FC and BL/BR.
std::vector<std::string> speakerNames(uint32_t speakers)
{
    static const char* const names[] = {
        "FL/FR",   "LFE1",        "FC",        "BL/BR", "BC",        "FLc/FRc",   "RLC/RRC",
        "FLw/FRw", "TpFL/TpFR",   "TpC",       "TpFC",  "LS/RS",     "LFE2",      "TpBC",
        "SiL/SiR", "TpSiL/TpSiR", "TpBL/TpBR", "BtFC",  "BtFL/BtFR", "TpLS/TpRS", "LSd/RSd"};
    return namesOfBits(speakers, names, sizeof names / sizeof names[0]);
}

std::vector<std::string> deepColorNames(uint32_t deepColor)
{
    static const char* const names[] = {"30 bit", "36 bit", "48 bit", "Y444"};
    return namesOfBits(deepColor, names, 4);
}

// The range test must come before the lookup. Code 0 has a null entry and 16 lies past the end, so
// they give "format 0" and "format 16".
std::string audioFormatName(uint32_t format)
{
    static const char* const names[] = {nullptr,     "Linear PCM",    "AC-3",          "MPEG-1",
                                        "MP3",       "MPEG-2",        "AAC LC",        "DTS",
                                        "ATRAC",     "One Bit Audio", "Enhanced AC-3", "DTS-HD",
                                        "MAT (MLP)", "DST",           "WMA Pro",       "extended"};
    if (format < sizeof names / sizeof names[0] && names[format])
        return names[format];
    return "format " + std::to_string(format);
}

// The three luminance keys are written in every case, with null where the matching bit of codes is
// clear, so readers can rely on the keys.
nlohmann::ordered_json hdrToJson(const KaEdidHdrStaticMetadata& h)
{
    return {{"present", h.present != 0},
            {"eotfs", h.eotfs},
            {"eotfNames", eotfNames(h.eotfs)},
            {"descriptors", h.descriptors},
            {"staticMetadataType1", (h.descriptors & 1u) != 0},
            {"maxLuminance",
             luminanceJson(h.codes & KA_HDR_MAX_LUMINANCE, h.maxLuminanceCode, h.maxLuminance)},
            {"maxFrameAverageLuminance",
             luminanceJson(h.codes & KA_HDR_MAX_FRAME_AVG_LUMINANCE, h.maxFrameAverageLuminanceCode,
                           h.maxFrameAverageLuminance)},
            {"minLuminance",
             luminanceJson(h.codes & KA_HDR_MIN_LUMINANCE, h.minLuminanceCode, h.minLuminance)}};
}

nlohmann::ordered_json extensionsToJson(const EdidExtensionFacts& f)
{
    // Starting from an explicit object makes an EDID without any of this data give {} and not
    // null. The members keep the order in which they are added.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (f.hdr.present)
        j["hdr"] = hdrToJson(f.hdr);
    if (f.colorimetry)
        j["colorimetry"] = namedBits(f.colorimetry, colorimetryNames(f.colorimetry));
    if (!f.videoCodes.empty()) {
        nlohmann::ordered_json codes = nlohmann::ordered_json::array();
        for (const KaEdidVideoCode& v : f.videoCodes) {
            nlohmann::ordered_json code = {{"vic", v.vic}, {"native", v.native != 0}};
            // The format's members are null for a code the table does not define.
            const VideoFormat* format = videoFormatOf(v.vic);
            // The argument is evaluated before the lambda looks at format, so each call below must
            // guard its own access through the pointer. For an unknown code those guards supply a
            // throwaway value and the lambda returns null.
            auto known = [&](nlohmann::ordered_json value) {
                return format ? value : nlohmann::ordered_json(nullptr);
            };
            code["width"] = known(format ? format->width : 0);
            code["height"] = known(format ? format->height : 0);
            code["interlaced"] = known(format && format->interlaced);
            code["refreshRate"] = known(format ? format->hertz : 0.0);
            code["aspectRatio"] = known(format ? format->aspect : "");
            codes.push_back(std::move(code));
        }
        j["videoCodes"] = std::move(codes);
    }
    if (f.hdmi.present)
        j["hdmi"] = {{"physicalAddress", physicalAddressText(f.hdmi.physicalAddress)},
                     {"physicalAddressValue", f.hdmi.physicalAddress},
                     {"deepColor", namedBits(f.hdmi.deepColor, deepColorNames(f.hdmi.deepColor))},
                     // 0: the block does not give a maximum.
                     {"maxTmdsClockMHz", f.hdmi.maxTmdsClockMHz
                                             ? nlohmann::ordered_json(f.hdmi.maxTmdsClockMHz)
                                             : nlohmann::ordered_json(nullptr)}};
    // A key of its own, because either HDMI block can be present without the other. A rate of 0
    // becomes null.
    if (f.hdmi.forumPresent)
        j["hdmiForum"] = {
            {"maxTmdsCharacterRateMHz", f.hdmi.maxTmdsCharacterRateMHz
                                            ? nlohmann::ordered_json(f.hdmi.maxTmdsCharacterRateMHz)
                                            : nlohmann::ordered_json(nullptr)}};
    if (!f.audioFormats.empty()) {
        nlohmann::ordered_json formats = nlohmann::ordered_json::array();
        for (const KaEdidAudioFormat& a : f.audioFormats) {
            nlohmann::ordered_json rates = nlohmann::ordered_json::array();
            // A mask of 0x07 gives 32, 44.1 and 48. Bits above the seventh rate are not listed but
            // remain visible in the raw sampleRates.
            for (size_t i = 0; i < 7; ++i)
                if (a.sampleRates & (1u << i))
                    rates.push_back(kSampleRatesKHz[i]);
            nlohmann::ordered_json format = {
                {"format", a.format},           {"name", audioFormatName(a.format)},
                {"maxChannels", a.maxChannels}, {"sampleRates", a.sampleRates},
                {"sampleRatesKHz", rates},      {"detail", a.detail}};
            // The meaning of detail depends on the format: size bits for Linear PCM, a bit rate
            // for formats 2 to 8. For others only the raw number is given.
            if (a.format == kLinearPcm) {
                nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
                // A detail of 0x05 has bits 0 and 2 set and gives 16 and 24.
                for (int i = 0; i < 3; ++i)
                    if (a.detail & (1u << i))
                        sizes.push_back(16 + 4 * i);
                format["sampleSizesBits"] = sizes;
            } else if (hasMaxBitRate(a.format)) {
                // A detail of 80 gives 640 kb/s.
                format["maxBitRateKbps"] = a.detail * 8;
            }
            formats.push_back(std::move(format));
        }
        j["audio"] = std::move(formats);
    }
    if (f.speakers)
        j["speakers"] = namedBits(f.speakers, speakerNames(f.speakers));
    if (f.tile.present)
        j["tile"] = tileToJson(f.tile);
    return j;
}

void printExtensionsText(std::ostream& out, const EdidExtensionFacts& f, const std::string& indent)
{
    auto line = [&](const std::string& in, const std::string& label, const std::string& value) {
        char head[40];
        // Pads the label so that values line up across both indents: 22 columns at the outer level
        // and 20 for lines two spaces deeper. in must be at least as long as indent, or the
        // unsigned subtraction wraps. The buffer limits a label to 39 characters.
        std::snprintf(head, sizeof head, "%-*s", static_cast<int>(22 - (in.size() - indent.size())),
                      label.c_str());
        out << in << head << value << '\n';
    };
    const std::string sub = indent + "  ";
    if (f.hdr.present) {
        const KaEdidHdrStaticMetadata& h = f.hdr;
        out << indent << "HDR static metadata\n";
        line(sub, "transfer functions", h.eotfs ? joined(eotfNames(h.eotfs)) : "none");
        // With bit 0 set only the type 1 text appears, even if further bits are set; otherwise the
        // raw byte is shown, such as 0x02.
        line(sub, "descriptors",
             (h.descriptors & 1u) ? "static metadata type 1" : hexValue(h.descriptors, 2));
        // A luminance that is not present gets no line here, where the JSON has null. The line
        // shows the stored code first, then the value in cd/m2.
        if (h.codes & KA_HDR_MAX_LUMINANCE)
            line(sub, "max luminance",
                 std::to_string(h.maxLuminanceCode) + " (" + cdText(h.maxLuminance) + ")");
        if (h.codes & KA_HDR_MAX_FRAME_AVG_LUMINANCE)
            line(sub, "max frame-average",
                 std::to_string(h.maxFrameAverageLuminanceCode) + " (" +
                     cdText(h.maxFrameAverageLuminance) + ")");
        if (h.codes & KA_HDR_MIN_LUMINANCE)
            line(sub, "min luminance",
                 std::to_string(h.minLuminanceCode) + " (" + cdText(h.minLuminance) + ")");
    }
    // The hex value follows the names, for example "BT2020RGB (0x0080)".
    if (f.colorimetry)
        line(indent, "colorimetry",
             joined(colorimetryNames(f.colorimetry)) + " (" + hexValue(f.colorimetry, 4) + ")");
    if (!f.videoCodes.empty()) {
        out << indent << "video codes\n";
        for (const KaEdidVideoCode& v : f.videoCodes) {
            // The lookup can give null for a code the table lacks. An empty text is taken to mean
            // just that, and the line is still printed so the code itself is not lost.
            std::string text = videoFormatText(videoFormatOf(v.vic));
            if (text.empty())
                text = "(not in the table)";
            if (v.native)
                text += ", native";
            line(sub, "VIC " + std::to_string(v.vic), text);
        }
    }
    // Both HDMI blocks share one heading, so it is printed when either is present, and each then
    // adds only its own lines.
    if (f.hdmi.present || f.hdmi.forumPresent) {
        out << indent << "HDMI\n";
        if (f.hdmi.present) {
            line(sub, "physical address", physicalAddressText(f.hdmi.physicalAddress));
            line(sub, "deep colour",
                 f.hdmi.deepColor ? joined(deepColorNames(f.hdmi.deepColor)) : "none");
            line(sub, "max TMDS clock",
                 f.hdmi.maxTmdsClockMHz ? std::to_string(f.hdmi.maxTmdsClockMHz) + " MHz"
                                        : "not given");
        }
        // A rate of 0 is put into words here, where the JSON gives null.
        if (f.hdmi.forumPresent)
            line(sub, "Forum TMDS rate",
                 f.hdmi.maxTmdsCharacterRateMHz
                     ? std::to_string(f.hdmi.maxTmdsCharacterRateMHz) + " MHz"
                     : "not above 340 MHz");
    }
    if (!f.audioFormats.empty()) {
        out << indent << "audio\n";
        for (const KaEdidAudioFormat& a : f.audioFormats) {
            std::vector<std::string> rates;
            for (size_t i = 0; i < 7; ++i)
                if (a.sampleRates & (1u << i))
                    rates.push_back(kSampleRates[i]);
            // Two channels with rate bits 0x07 and PCM size bits 0x07 read "2 channels; 32 44.1 48
            // kHz; 16 20 24 bit".
            std::string text = std::to_string(a.maxChannels) + " channels; " +
                               (rates.empty() ? "no rates" : joined(rates, " ") + " kHz");
            if (a.format == kLinearPcm) {
                std::vector<std::string> sizes;
                for (size_t i = 0; i < 3; ++i)
                    if (a.detail & (1u << i))
                        sizes.push_back(kSampleSizes[i]);
                text +=
                    "; " + (sizes.empty() ? std::string("no sizes") : joined(sizes, " ") + " bit");
            } else if (hasMaxBitRate(a.format)) {
                text += "; up to " + std::to_string(a.detail * 8) + " kb/s";
            }
            line(sub, audioFormatName(a.format), text);
        }
    }
    // Six hex digits hold the 21 named bits: 0xF is shown as 0x00000F after its names.
    if (f.speakers)
        line(indent, "speakers",
             joined(speakerNames(f.speakers)) + " (" + hexValue(f.speakers, 6) + ")");
    if (f.tile.present) {
        const KaEdidTile& t = f.tile;
        out << indent << "tile\n";
        line(sub, "tiles",
             std::to_string(t.horizontalTiles) + " x " + std::to_string(t.verticalTiles));
        line(sub, "this tile",
             "column " + std::to_string(t.column) + ", row " + std::to_string(t.row) + ", " +
                 std::to_string(t.tileWidth) + " x " + std::to_string(t.tileHeight));
        // The vendor text wins when there is one; the OUI is printed only in its place, while the
        // JSON carries both.
        line(sub, "vendor", t.vendor[0] ? printableText(t.vendor) : "OUI " + ouiText(t.oui));
        line(sub, "product", std::to_string(t.productCode));
        line(sub, "serial", std::to_string(t.serialNumber));
    }
}

} // namespace karvo2
