// EdidExtensionComparison.cpp - the library's extension functions against
// edid-decode's words, one kind of data block at a time.
//
// Only extension blocks edid-decode finds sound are compared: a CTA-861
// extension of revision 3 or later, or a DisplayID section, whose checksums
// are right. The library does not read a block whose checksum is wrong;
// edid-decode still prints it, so what it shows there has no counterpart.
#include "EdidExtensionComparison.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string text(unsigned long long v)
{
    // Every integer type passed to same() widens to unsigned long long, so one overload prints
    // them all.
    return std::to_string(v);
}

std::string hex(unsigned long v)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%lx", v);
    return t;
}

std::string number(double v)
{
    char t[32];
    // Three decimals match the tolerance of near().
    std::snprintf(t, sizeof t, "%.3f", v);
    return t;
}

// Collects mismatches in a vector the caller owns and must keep alive. Agreement adds nothing, so
// an empty vector means that every comparison made has matched.
class Comparer {
public:
    explicit Comparer(std::vector<ExtensionDifference>* out) : m_out(out) {}
    // T is deduced from both values, so they must have exactly the same type. That is why call
    // sites cast, for example a uint32_t count to size_t before it meets size().
    template <class T> void same(const std::string& field, T library, T reference)
    {
        if (library != reference)
            m_out->push_back({field, text(library), text(reference)});
    }
    void sameHex(const std::string& field, unsigned long library, unsigned long reference)
    {
        if (library != reference)
            m_out->push_back({field, hex(library), hex(reference)});
    }
    void near(const std::string& field, double library, double reference)
    {
        // Written as a negated "<=" so that a NaN on either side is reported: every ordered
        // comparison with NaN is false, and a plain ">" would let it pass.
        if (!(std::fabs(library - reference) <= 0.001))
            m_out->push_back({field, number(library), number(reference)});
    }
    void sameText(const std::string& field, const std::string& library,
                  const std::string& reference)
    {
        if (library != reference)
            m_out->push_back({field, library, reference});
    }
    // Turns wording the comparison does not know into a difference. A changed or new phrase in the
    // reference text then shows up instead of being dropped.
    void unknown(const std::string& field, const std::string& line)
    {
        m_out->push_back({field, "(no such value)", "unread line '" + line + "'"});
    }

private:
    std::vector<ExtensionDifference>* m_out;
};

// Decides whether an extension takes part at all. A wrong block checksum rules out either kind;
// after that a CTA extension needs its revision and a DisplayID extension a right section
// checksum. Other kinds never take part.
bool sound(const ReferenceExtension& e)
{
    if (e.blockChecksumWrong)
        return false;
    if (e.kind == ReferenceExtension::Kind::Cta)
        return e.ctaRevision >= 3;
    if (e.kind == ReferenceExtension::Kind::DisplayId)
        return !e.sectionChecksumWrong;
    return false;
}

// Serves only to tell whether a skipped extension held something that would have been compared.
// The HDMI prefix covers both the plain HDMI heading and the HDMI Forum one.
bool isCtaHeading(const std::string& h)
{
    return h == "HDR Static Metadata Data Block:" || h == "Colorimetry Data Block:" ||
           h == "Video Data Block:" || h == "Audio Data Block:" ||
           h == "Speaker Allocation Data Block:" ||
           startsWith(h, "Vendor-Specific Data Block (HDMI");
}

bool isTileHeading(const std::string& h)
{
    // The prefix stops before the tag in parentheses, so it fits the 0x12 and the 0x28 heading
    // alike.
    return startsWith(h, "Tiled Display Topology Data Block");
}

// The bit a name stands for in a table, or -1.
int bitOf(const char* const* names, int count, const std::string& name)
{
    // The position in the table is the bit number, so entries must not be reordered or removed. A
    // null entry marks a bit without a name and is skipped; the whole text has to match.
    for (int i = 0; i < count; ++i)
        if (names[i] && name == names[i])
            return i;
    return -1;
}

// "Unknown (5)" / "Reserved (5)": the bit edid-decode had no name for.
int numberedBit(const std::string& t)
{
    // "Unknown (5)" gives 5. Callers try their name table first and come here only when it has no
    // match.
    int bit = -1;
    if (std::sscanf(t.c_str(), "Unknown (%d)", &bit) == 1 ||
        std::sscanf(t.c_str(), "Reserved (%d)", &bit) == 1)
        return bit;
    return -1;
}

// --- HDR -----------------------------------------------------------------

void compareHdr(KaEdid* edid, const ReferenceDataBlock* b, Comparer& c)
{
    const KaEdidHdrStaticMetadata hdr = KaGetEdidHdrStaticMetadata(edid);
    // Presence is compared before anything else. If only one side has the block, this single
    // difference is reported and the fields are left alone.
    c.same("hdr.present", hdr.present, b ? 1u : 0u);
    if (!b || !hdr.present)
        return;
    static const char* const eotfNames[] = {"Traditional gamma - SDR luminance range",
                                            "Traditional gamma - HDR luminance range",
                                            "SMPTE ST2084", "Hybrid Log-Gamma"};
    static const char* const descriptorNames[] = {"Static metadata type 1"};
    // Remembers which heading the following names belong to, since a name line does not say so
    // itself. A luminance line ends the list; a bare name after it is reported as unread.
    enum { None, Eotfs, Descriptors } list = None;
    uint32_t eotfs = 0, descriptors = 0, codes = 0;
    unsigned maxCode = 0, frameCode = 0, minCode = 0;
    double maxCd = 0, frameCd = 0, minCd = 0;
    for (const ReferenceLine& l : b->lines) {
        // The luminance patterns read the code and then the number after the parenthesis: "Desired
        // content max luminance: 96 (400.000" gives code 96 and 400 cd/m2. They are tried before
        // the list branches, otherwise such a line would be looked up as a name of the open list.
        unsigned code = 0;
        double cd = 0;
        if (l.text == "Electro optical transfer functions:") {
            list = Eotfs;
        } else if (l.text == "Supported static metadata descriptors:") {
            list = Descriptors;
        } else if (std::sscanf(l.text.c_str(), "Desired content max luminance: %u (%lf", &code,
                               &cd) == 2) {
            // The bit records that the line was printed, which the code alone cannot show, as 0 is
            // also the starting value.
            codes |= KA_HDR_MAX_LUMINANCE, maxCode = code, maxCd = cd, list = None;
        } else if (std::sscanf(l.text.c_str(),
                               "Desired content max frame-average luminance: %u (%lf", &code,
                               &cd) == 2) {
            codes |= KA_HDR_MAX_FRAME_AVG_LUMINANCE, frameCode = code, frameCd = cd, list = None;
        } else if (std::sscanf(l.text.c_str(), "Desired content min luminance: %u (%lf", &code,
                               &cd) == 2) {
            codes |= KA_HDR_MIN_LUMINANCE, minCode = code, minCd = cd, list = None;
        } else if (list == Eotfs) {
            // "Hybrid Log-Gamma" is entry 3 and sets 0x8. A bit without a name falls back to its
            // printed number: "Unknown (5)" sets 0x20.
            int bit = bitOf(eotfNames, 4, l.text);
            if (bit < 0)
                bit = numberedBit(l.text);
            if (bit < 0)
                c.unknown("hdr.eotfs", l.text);
            else
                eotfs |= 1u << bit;
        } else if (list == Descriptors) {
            int bit = bitOf(descriptorNames, 1, l.text);
            if (bit < 0)
                bit = numberedBit(l.text);
            if (bit < 0)
                c.unknown("hdr.descriptors", l.text);
            else
                descriptors |= 1u << bit;
        } else {
            c.unknown("hdr", l.text);
        }
    }
    // Masks and codes are compared even for luminances that were not printed. Their locals are
    // still 0, so the library has to report 0 as well.
    c.sameHex("hdr.eotfs", hdr.eotfs, eotfs);
    c.sameHex("hdr.descriptors", hdr.descriptors, descriptors);
    c.sameHex("hdr.codes", hdr.codes, codes);
    c.same("hdr.maxLuminanceCode", hdr.maxLuminanceCode, maxCode);
    c.same("hdr.maxFrameAverageLuminanceCode", hdr.maxFrameAverageLuminanceCode, frameCode);
    c.same("hdr.minLuminanceCode", hdr.minLuminanceCode, minCode);
    // A luminance in cd/m2 is compared only when edid-decode printed one; without the line there
    // is no reference value.
    if (codes & KA_HDR_MAX_LUMINANCE)
        c.near("hdr.maxLuminance", hdr.maxLuminance, maxCd);
    if (codes & KA_HDR_MAX_FRAME_AVG_LUMINANCE)
        c.near("hdr.maxFrameAverageLuminance", hdr.maxFrameAverageLuminance, frameCd);
    if (codes & KA_HDR_MIN_LUMINANCE)
        c.near("hdr.minLuminance", hdr.minLuminance, minCd);
}

// --- Colorimetry ---------------------------------------------------------

void compareColorimetry(KaEdid* edid, const ReferenceDataBlock* b, Comparer& c)
{
    // The index is the bit in the library's mask: "BT2020RGB" at 7 stands for 0x80 and "ICtCp" at
    // 14 for 0x4000. The two null entries keep the last two names at their places.
    static const char* const names[16] = {
        "xvYCC601",  "xvYCC709",  "sYCC601",      "opYCC601",     "opRGB",        "BT2020cYCC",
        "BT2020YCC", "BT2020RGB", "Reserved MD0", "Reserved MD1", "Reserved MD2", "Reserved MD3",
        nullptr,     nullptr,     "ICtCp",        "ST2113RGB"};
    uint32_t expected = 0;
    // Without a block the expected mask stays 0. There is no separate presence flag here, so the
    // library must return 0 for a display that has no such block.
    if (b) {
        for (const ReferenceLine& l : b->lines) {
            const int bit = bitOf(names, 16, l.text);
            if (bit < 0)
                c.unknown("colorimetry", l.text);
            else
                expected |= 1u << bit;
        }
    }
    c.sameHex("colorimetry", KaGetEdidColorimetry(edid), expected);
}

// --- Video ---------------------------------------------------------------

void compareVideo(KaEdid* edid, const std::vector<const ReferenceDataBlock*>& blocks, Comparer& c)
{
    // The codes of all video blocks form one list in print order, because the library's index also
    // runs across blocks.
    std::vector<KaEdidVideoCode> expected;
    for (const ReferenceDataBlock* b : blocks)
        for (const ReferenceLine& l : b->lines) {
            unsigned vic = 0;
            if (std::sscanf(l.text.c_str(), "VIC %u:", &vic) == 1 ||
                std::sscanf(l.text.c_str(), "Unknown (VIC %u)", &vic) == 1) {
                // A line such as "VIC  16: ... (native)" becomes {16, 1}; without the marker the
                // second value is 0.
                const bool native = l.text.find("(native)") != std::string::npos;
                expected.push_back({vic, native ? 1u : 0u});
            } else if (l.indent == 4) {
                // Only lines at the indent of the entries count as unread. Deeper or shallower
                // lines that are no video code are passed over.
                c.unknown("video", l.text);
            }
        }
    const uint32_t count = KaGetEdidVideoCodeCount(edid);
    c.same("video.count", static_cast<size_t>(count), expected.size());
    // Stops at the shorter list, so a length mismatch is reported by the count above and never
    // indexes past either end. One entry missing in the middle still makes the later ones differ,
    // as they are paired by position.
    for (uint32_t i = 0; i < count && i < expected.size(); ++i) {
        const KaEdidVideoCode v = KaGetEdidVideoCodeAtIndex(edid, i);
        c.same("video[" + text(i) + "].vic", v.vic, expected[i].vic);
        c.same("video[" + text(i) + "].native", v.native, expected[i].native);
    }
    // The index equal to the count is the first one past the end. Both fields are joined by OR, so
    // the result is 0 only if the library returned an empty entry.
    const KaEdidVideoCode past = KaGetEdidVideoCodeAtIndex(edid, count);
    c.same("video.pastTheEnd", past.vic | past.native, 0u);
}

// --- HDMI ----------------------------------------------------------------

void compareHdmi(KaEdid* edid, const ReferenceDataBlock* vsdb, const ReferenceDataBlock* forum,
                 Comparer& c)
{
    // The two HDMI blocks are independent: each has its own presence flag and is compared in
    // detail only when both sides have it.
    const KaEdidHdmi hdmi = KaGetEdidHdmi(edid);
    c.same("hdmi.present", hdmi.present, vsdb ? 1u : 0u);
    if (vsdb && hdmi.present) {
        // Lines that match no pattern are ignored here, unlike in the HDR block. A value without a
        // line stays 0, and the library must then report 0 too.
        uint32_t address = 0, deepColor = 0, tmds = 0;
        for (const ReferenceLine& l : vsdb->lines) {
            unsigned a = 0, b = 0, cc = 0, d = 0, mhz = 0;
            if (std::sscanf(l.text.c_str(), "Source physical address: %u.%u.%u.%u", &a, &b, &cc,
                            &d) == 4)
                address = (a << 12) | (b << 8) | (cc << 4) | d;
            else if (std::sscanf(l.text.c_str(), "Maximum TMDS clock: %u MHz", &mhz) == 1)
                tmds = mhz;
            else if (l.text == "DC_30bit")
                deepColor |= KA_HDMI_DC_30BIT;
            else if (l.text == "DC_36bit")
                deepColor |= KA_HDMI_DC_36BIT;
            else if (l.text == "DC_48bit")
                deepColor |= KA_HDMI_DC_48BIT;
            else if (l.text == "DC_Y444")
                deepColor |= KA_HDMI_DC_Y444;
        }
        c.sameHex("hdmi.physicalAddress", hdmi.physicalAddress, address);
        c.sameHex("hdmi.deepColor", hdmi.deepColor, deepColor);
        c.same("hdmi.maxTmdsClockMHz", hdmi.maxTmdsClockMHz, tmds);
    }
    c.same("hdmi.forumPresent", hdmi.forumPresent, forum ? 1u : 0u);
    if (forum && hdmi.forumPresent) {
        // Stays 0 when the Forum block prints no rate, which the library has to match.
        uint32_t rate = 0;
        for (const ReferenceLine& l : forum->lines) {
            unsigned mhz = 0;
            if (std::sscanf(l.text.c_str(), "Maximum TMDS Character Rate: %u MHz", &mhz) == 1)
                rate = mhz;
        }
        c.same("hdmi.maxTmdsCharacterRateMHz", hdmi.maxTmdsCharacterRateMHz, rate);
    }
}

// --- Audio ---------------------------------------------------------------

struct ReferenceSad {
    // The heading as printed, with its colon, since the format is later looked up by the full
    // text.
    std::string name;
    int channels = -1;  // -1: not printed
    int rates = -1;     // bit mask
    int sizes = -1;     // LPCM bit mask
    int bitRate = -1;   // kb/s
    int dependent = -1; // "Audio Format Code dependent value"
};

int rateBit(const std::string& khz)
{
    // Rates are matched as text, so "44.1" needs no floating-point comparison. It is entry 1 and
    // sets 0x2.
    static const char* const rates[] = {"32", "44.1", "48", "88.2", "96", "176.4", "192"};
    return bitOf(rates, 7, khz);
}

int sizeBit(const std::string& bits)
{
    // The same scheme for sample sizes: "16" is bit 0, "24" is bit 2.
    static const char* const sizes[] = {"16", "20", "24"};
    return bitOf(sizes, 3, bits);
}

// Each word after the colon through a table of bits.
int wordsToBits(const std::string& list, int (*bit)(const std::string&))
{
    // "32 44.1 48" gives 1 | 2 | 4 = 7, and an empty list gives 0. An unknown word gives -2, apart
    // from the -1 of a line that was not printed. compareAudio skips only -1, so the -2 is
    // compared and comes out as a difference.
    std::istringstream in(list);
    std::string word;
    int mask = 0;
    while (in >> word) {
        const int b = bit(word);
        if (b < 0)
            return -2;
        mask |= 1 << b;
    }
    return mask;
}

// Builds one entry per line at indent 4 and lets the deeper lines below fill in the newest entry.
// The entries of all audio blocks go into one list, in print order.
std::vector<ReferenceSad> referenceSads(const std::vector<const ReferenceDataBlock*>& blocks)
{
    std::vector<ReferenceSad> sads;
    for (const ReferenceDataBlock* b : blocks)
        for (const ReferenceLine& l : b->lines) {
            const std::string& t = l.text;
            unsigned v = 0;
            if (l.indent == 4) {
                ReferenceSad sad;
                sad.name = t;
                // "Linear PCM, max channels 12": the extended channel count of CTA-861-H.
                if (std::sscanf(t.c_str(), "Linear PCM, max channels %u", &v) == 1)
                    sad.name = "Linear PCM:", sad.channels = static_cast<int>(v);
                sads.push_back(sad);
            } else if (sads.empty()) {
                // Detail lines before the first heading have no entry to belong to; without this
                // check back() would be called on an empty vector.
                continue;
            } else if (std::sscanf(t.c_str(), "Max channels: %u", &v) == 1) {
                sads.back().channels = static_cast<int>(v);
            } else if (startsWith(t, "Supported sample rates (kHz):")) {
                // 29 is the length of the label with its colon, so only the values reach the table
                // lookup. The sizes below use 30 for the same reason.
                sads.back().rates = wordsToBits(t.substr(29), rateBit);
            } else if (startsWith(t, "Supported sample sizes (bits):")) {
                sads.back().sizes = wordsToBits(t.substr(30), sizeBit);
            } else if (std::sscanf(t.c_str(), "Maximum bit rate: %u kb/s", &v) == 1) {
                sads.back().bitRate = static_cast<int>(v);
            } else if (std::sscanf(t.c_str(), "Audio Format Code dependent value: %x", &v) == 1) {
                // Read as hexadecimal, unlike the other values.
                sads.back().dependent = static_cast<int>(v);
            }
        }
    return sads;
}

// The heading edid-decode gives each basic audio format code (1-14).
int formatOfHeading(const std::string& heading)
{
    // The null at index 0 makes the index equal the format code: "DTS:" is entry 7. A heading that
    // is not in the table gives -1.
    static const char* const names[] = {nullptr,
                                        "Linear PCM:",
                                        "AC-3:",
                                        "MPEG 1 (Layers 1 & 2):",
                                        "MPEG 1 Layer 3 (MP3):",
                                        "MPEG2 (multichannel):",
                                        "AAC LC:",
                                        "DTS:",
                                        "ATRAC:",
                                        "One Bit Audio:",
                                        "Enhanced AC-3 (DD+):",
                                        "DTS-HD:",
                                        "MAT (MLP):",
                                        "DST:",
                                        "WMA Pro:"};
    return bitOf(names, 15, heading);
}

void compareAudio(KaEdid* edid, const std::vector<const ReferenceDataBlock*>& blocks, Comparer& c)
{
    // Entries are paired with the library's formats by position, after the counts have been
    // compared. Details that edid-decode did not print are skipped rather than expected to be 0.
    const std::vector<ReferenceSad> sads = referenceSads(blocks);
    const uint32_t count = KaGetEdidAudioFormatCount(edid);
    c.same("audio.count", static_cast<size_t>(count), sads.size());
    for (uint32_t i = 0; i < count && i < sads.size(); ++i) {
        const KaEdidAudioFormat f = KaGetEdidAudioFormatAtIndex(edid, i);
        const ReferenceSad& r = sads[i];
        const std::string at = "audio[" + text(i) + "].";
        const int format = formatOfHeading(r.name);
        if (format > 0) {
            // Three cases by heading: a name in the table gives its code, the reserved heading
            // gives 0, and anything else is expected to be 15. A new spelling of a basic format
            // would therefore appear as a format difference.
            c.same(at + "format", f.format, static_cast<uint32_t>(format));
        } else if (r.name == "Reserved (0x00)") {
            c.same(at + "format", f.format, 0u);
        } else {
            // Extended formats (code 15) are named by their extension type.
            c.same(at + "format", f.format, 15u);
        }
        // The channel count is not compared for format 15.
        if (r.channels >= 0 && f.format != 15)
            c.same(at + "maxChannels", f.maxChannels, static_cast<uint32_t>(r.channels));
        if (r.rates != -1)
            c.sameHex(at + "sampleRates", f.sampleRates, static_cast<unsigned long>(r.rates));
        // Only the low three bits of detail hold the sample sizes, and only for format 1: "20 24"
        // gives 6.
        if (r.sizes != -1 && f.format == 1)
            c.sameHex(at + "detail", f.detail & 7u, static_cast<unsigned long>(r.sizes));
        // The library keeps the bit rate in units of 8 kb/s, so a detail of 80 matches a printed
        // 640 kb/s.
        if (r.bitRate != -1)
            c.same(at + "detail", f.detail * 8u, static_cast<uint32_t>(r.bitRate));
        // For the extended formats edid-decode prints bits 0-2 of byte 2 as
        // the dependent value (the rest of the byte belongs to the format).
        if (r.dependent != -1)
            c.sameHex(at + "detail", f.format == 15 ? f.detail & 7u : f.detail,
                      static_cast<unsigned long>(r.dependent));
    }
    // One index past the end has to give an entry whose fields are all 0; the OR checks the four
    // of them at once.
    const KaEdidAudioFormat past = KaGetEdidAudioFormatAtIndex(edid, count);
    c.same("audio.pastTheEnd", past.format | past.maxChannels | past.sampleRates | past.detail, 0u);
}

// --- Speakers ------------------------------------------------------------

void compareSpeakers(KaEdid* edid, const ReferenceDataBlock* b, Comparer& c)
{
    // Byte 1 bits 0-7, byte 2 bits 0-7, byte 3 bits 0-7, as CTA-861-H names them.
    static const char* const names[24] = {
        "FL/FR - Front Left/Right",
        "LFE1 - Low Frequency Effects 1",
        "FC - Front Center",
        "BL/BR - Back Left/Right",
        "BC - Back Center",
        "FLc/FRc - Front Left/Right of Center",
        "RLC/RRC - Rear Left/Right of Center (Deprecated)",
        "FLw/FRw - Front Left/Right Wide",
        "TpFL/TpFR - Top Front Left/Right",
        "TpC - Top Center",
        "TpFC - Top Front Center",
        "LS/RS - Left/Right Surround",
        "LFE2 - Low Frequency Effects 2",
        "TpBC - Top Back Center",
        "SiL/SiR - Side Left/Right",
        "TpSiL/TpSiR - Top Side Left/Right",
        "TpBL/TpBR - Top Back Left/Right",
        "BtFC - Bottom Front Center",
        "BtFL/BtFR - Bottom Front Left/Right",
        "TpLS/TpRS - Top Left/Right Surround (Deprecated for CTA-861)",
        "LSd/RSd - Left/Right Surround Direct (HDMI only)",
        nullptr,
        nullptr,
        nullptr};
    // Built like the colorimetry mask: the position in the table is the bit, so FL/FR with LFE1
    // gives 0x3, and TpFL/TpFR, the first name of byte 2, gives 0x100. With no block it stays 0,
    // which the library must return as well.
    uint32_t expected = 0;
    if (b) {
        for (const ReferenceLine& l : b->lines) {
            const int bit = bitOf(names, 24, l.text);
            if (bit < 0)
                c.unknown("speakers", l.text);
            else
                expected |= 1u << bit;
        }
    }
    c.sameHex("speakers", KaGetEdidSpeakerAllocation(edid), expected);
}

// --- Tile ----------------------------------------------------------------

void compareTile(KaEdid* edid, const ReferenceDataBlock* b, Comparer& c)
{
    const KaEdidTile tile = KaGetEdidTile(edid);
    // A block found by one side only is reported once, here, without comparing the fields.
    c.same("tile.present", tile.present, b ? 1u : 0u);
    if (!b || !tile.present)
        return;
    // All values start at 0 and keep that when their line is absent; apart from the serial number
    // they are compared regardless.
    unsigned h = 0, v = 0, col = 0, row = 0, w = 0, ht = 0, product = 0;
    unsigned long long serial = 0;
    unsigned o1 = 0, o2 = 0, o3 = 0;
    char vendor[8] = {};
    bool sawSerial = false;
    // Each line is tried against the patterns in turn, and lines that fit none are ignored. The
    // patterns start with different words, so a line fills only the variables of its own field.
    for (const ReferenceLine& l : b->lines) {
        const char* t = l.text.c_str();
        if (std::sscanf(t, "Num horizontal tiles: %u Num vertical tiles: %u", &h, &v) == 2 ||
            std::sscanf(t, "Tile location: %u, %u", &col, &row) == 2 ||
            std::sscanf(t, "Tile resolution: %ux%u", &w, &ht) == 2 ||
            std::sscanf(t, "Tiled Display Product ID Code: %u", &product) == 1)
            continue;
        // %3s writes at most three characters and a terminator, which fits the buffer.
        if (std::sscanf(t, "Tiled Display Manufacturer/Vendor ID: %3s", vendor) == 1)
            continue;
        if (std::sscanf(t, "Tiled Display Manufacturer/Vendor OUI: %x-%x-%x", &o1, &o2, &o3) == 3)
            continue;
        if (std::sscanf(t, "Tiled Display Serial Number: %llu", &serial) == 1)
            sawSerial = true;
    }
    c.same("tile.horizontalTiles", tile.horizontalTiles, h);
    c.same("tile.verticalTiles", tile.verticalTiles, v);
    c.same("tile.column", tile.column, col);
    c.same("tile.row", tile.row, row);
    c.same("tile.tileWidth", tile.tileWidth, w);
    c.same("tile.tileHeight", tile.tileHeight, ht);
    // edid-decode may name the vendor by letters or by OUI. Both fields are compared, so the one
    // not printed must be empty or 0 in the library too.
    c.sameText("tile.vendor", tile.vendor, vendor);
    // The three printed bytes are joined with the first one highest: 00-0c-03 becomes 0x000c03.
    c.sameHex("tile.oui", tile.oui, (o1 << 16) | (o2 << 8) | o3);
    c.same("tile.productCode", tile.productCode, product);
    // A serial number without a line is not compared, so a value the library gives there raises no
    // difference.
    if (sawSerial)
        c.same("tile.serialNumber", static_cast<unsigned long long>(tile.serialNumber), serial);
}

} // namespace

std::vector<ExtensionDifference>
compareExtensions(KaEdid* edid, const std::vector<ReferenceExtension>& ref, ExtensionKinds* kinds)
{
    // These point into ref, which is not modified while they are in use. A null pointer means that
    // no sound extension held such a block.
    const ReferenceDataBlock *hdr = nullptr, *colorimetry = nullptr, *hdmi = nullptr,
                             *forum = nullptr, *speakers = nullptr, *tile = nullptr;
    std::vector<const ReferenceDataBlock*> video, audio;
    for (const ReferenceExtension& e : ref) {
        // The flag is raised only if the skipped extension held a block of a compared kind. It is
        // never cleared here, so the caller has to pass kinds with it already false.
        if (!sound(e)) {
            for (const ReferenceDataBlock& b : e.blocks)
                if (isCtaHeading(b.heading) || isTileHeading(b.heading))
                    kinds->brokenBlockSkipped = true;
            continue;
        }
        // The first block of a kind wins and later ones are ignored, except for video and audio,
        // where every block is collected. A tile heading must also fit its DisplayID version: 0x12
        // with major 1, 0x28 with major 2. Inside a CTA extension the major is 0, so no tile is
        // taken from there.
        for (const ReferenceDataBlock& b : e.blocks) {
            const std::string& h = b.heading;
            if (h == "HDR Static Metadata Data Block:" && !hdr)
                hdr = &b;
            else if (h == "Colorimetry Data Block:" && !colorimetry)
                colorimetry = &b;
            else if (h == "Video Data Block:")
                video.push_back(&b);
            else if (h == "Audio Data Block:")
                audio.push_back(&b);
            else if (h == "Speaker Allocation Data Block:" && !speakers)
                speakers = &b;
            else if (h == "Vendor-Specific Data Block (HDMI), OUI 00-0C-03:" && !hdmi)
                hdmi = &b;
            else if (h == "Vendor-Specific Data Block (HDMI Forum), OUI C4-5D-D8:" && !forum)
                forum = &b;
            else if (!tile &&
                     ((b.displayIdMajor == 1 && h == "Tiled Display Topology Data Block (0x12):") ||
                      (b.displayIdMajor == 2 && h == "Tiled Display Topology Data Block (0x28):")))
                tile = &b;
        }
    }
    // Records which kinds the reference contained, so that the caller can tell a match from a kind
    // that never occurred. The pointers are used for their null state only.
    kinds->hdr = hdr, kinds->colorimetry = colorimetry, kinds->video = !video.empty();
    kinds->hdmi = hdmi, kinds->hdmiForum = forum, kinds->audio = !audio.empty();
    kinds->speakers = speakers, kinds->tile = tile;

    std::vector<ExtensionDifference> out;
    Comparer c(&out);
    // Every comparison runs even when its block is missing. Null or an empty list then means
    // "expected absent", and a block only the library reports is caught as well. The calls fix the
    // order of the differences.
    compareHdr(edid, hdr, c);
    compareColorimetry(edid, colorimetry, c);
    compareVideo(edid, video, c);
    compareHdmi(edid, hdmi, forum, c);
    compareAudio(edid, audio, c);
    compareSpeakers(edid, speakers, c);
    compareTile(edid, tile, c);
    return out;
}
