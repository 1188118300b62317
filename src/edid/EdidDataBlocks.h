// EdidDataBlocks.h - what one data block says: the tests that tell a block's
// kind (each with the size its kind needs first) and the reads of its fields,
// for the CTA-861 blocks libkarvo2 reads and DisplayID's tiled topology
// block. Shared by the walks that answer one question and the one walk that
// gathers every answer. Byte numbers count from the data block's header byte.
#ifndef KA_EDID_DATA_BLOCKS_H
#define KA_EDID_DATA_BLOCKS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "edid/EdidExtensionBlocks.h"
#include "libkarvo2.h"

namespace edid_extensions {

constexpr unsigned kTagAudio = 1;
constexpr unsigned kTagVideo = 2;
constexpr unsigned kTagVendorSpecific = 3;
constexpr unsigned kTagSpeakerAllocation = 4;
constexpr uint8_t kExtendedColorimetry = 5;
constexpr uint8_t kExtendedHdrStaticMetadata = 6;

// The CTA data block whose header byte is at p, its length read from that byte.
inline DataBlock ctaDataBlockAt(const uint8_t* p)
{
    return DataBlock{p, 1 + static_cast<size_t>(p[0] & kCtaLengthMask)};
}

// --- HDR static metadata -------------------------------------------------

constexpr size_t kHdrEotfs = 2;
constexpr size_t kHdrDescriptors = 3;
constexpr size_t kHdrMaxLuminance = 4;
constexpr size_t kHdrMaxFrameAverage = 5;
constexpr size_t kHdrMinLuminance = 6;
constexpr uint8_t kHdrEotfMask = 0x3F;              // bits 6-7 are reserved
constexpr size_t kHdrMinSize = kHdrDescriptors + 1; // EOTFs and descriptors

inline bool isHdrStaticMetadataBlock(const DataBlock& d)
{
    return isCtaExtended(d, kExtendedHdrStaticMetadata) && d.size >= kHdrMinSize;
}

// cd/m2 of a max or max frame-average code: 50 * 2^(code / 32).
inline double maxLuminanceOfCode(uint32_t code)
{
    return 50.0 * std::pow(2.0, code / 32.0);
}

// cd/m2 of a min code, relative to the max luminance: max * (code / 255)^2 / 100.
inline double minLuminanceOfCode(uint32_t code, double maxLuminance)
{
    const double ratio = code / 255.0;
    return maxLuminance * ratio * ratio / 100.0;
}

inline KaEdidHdrStaticMetadata parseHdrStaticMetadata(const DataBlock& b)
{
    KaEdidHdrStaticMetadata hdr = {};
    hdr.present = 1;
    hdr.eotfs = b.bytes[kHdrEotfs] & kHdrEotfMask;
    hdr.descriptors = b.bytes[kHdrDescriptors];
    if (b.size > kHdrMaxLuminance) {
        hdr.codes |= KA_HDR_MAX_LUMINANCE;
        hdr.maxLuminanceCode = b.bytes[kHdrMaxLuminance];
        hdr.maxLuminance = maxLuminanceOfCode(hdr.maxLuminanceCode);
    }
    if (b.size > kHdrMaxFrameAverage) {
        hdr.codes |= KA_HDR_MAX_FRAME_AVG_LUMINANCE;
        hdr.maxFrameAverageLuminanceCode = b.bytes[kHdrMaxFrameAverage];
        hdr.maxFrameAverageLuminance = maxLuminanceOfCode(hdr.maxFrameAverageLuminanceCode);
    }
    if (b.size > kHdrMinLuminance) {
        hdr.codes |= KA_HDR_MIN_LUMINANCE;
        hdr.minLuminanceCode = b.bytes[kHdrMinLuminance];
        hdr.minLuminance = minLuminanceOfCode(hdr.minLuminanceCode, hdr.maxLuminance);
    }
    return hdr;
}

// --- Colorimetry and speakers --------------------------------------------

constexpr size_t kColorimetryMinSize = 4; // bytes 2 and 3
constexpr size_t kSpeakerMinSize = 4;     // bytes 1-3

inline bool isColorimetryBlock(const DataBlock& d)
{
    return isCtaExtended(d, kExtendedColorimetry) && d.size >= kColorimetryMinSize;
}

inline uint32_t colorimetryOf(const DataBlock& b)
{
    return b.bytes[2] | (b.bytes[3] << 8);
}

inline bool isSpeakerAllocationBlock(const DataBlock& d)
{
    return ctaTag(d) == kTagSpeakerAllocation && d.size >= kSpeakerMinSize;
}

inline uint32_t speakerAllocationOf(const DataBlock& b)
{
    return b.bytes[1] | (b.bytes[2] << 8) | (static_cast<uint32_t>(b.bytes[3]) << 16);
}

// --- Video ---------------------------------------------------------------

// Short video descriptor codes: 0 and 128 are reserved; 129-192 are VICs
// 1-64 with the native bit (bit 7) set; the rest are VICs as written.
constexpr uint8_t kSvdReserved0 = 0;
constexpr uint8_t kSvdReserved128 = 128;
constexpr uint8_t kSvdFirstNative = 129;
constexpr uint8_t kSvdLastNative = 192;
constexpr uint8_t kSvdVicMask = 0x7F;

inline bool isVideoCode(uint8_t code)
{
    return code != kSvdReserved0 && code != kSvdReserved128;
}

inline KaEdidVideoCode videoCodeOf(uint8_t code)
{
    KaEdidVideoCode svd = {code, 0};
    if (code >= kSvdFirstNative && code <= kSvdLastNative) {
        svd.vic = code & kSvdVicMask;
        svd.native = 1;
    }
    return svd;
}

// How many of a video data block's codes are video codes.
inline uint32_t videoCodesIn(const DataBlock& b)
{
    uint32_t count = 0;
    for (size_t i = 1; i < b.size; ++i) {
        count += isVideoCode(b.bytes[i]) ? 1 : 0;
    }
    return count;
}

// --- Audio ---------------------------------------------------------------

// A short audio descriptor: byte 0 format (bits 6-3) and channels - 1 (bits
// 2-0), byte 1 sample rates, byte 2 format-dependent detail.
constexpr size_t kSadSize = 3;
constexpr unsigned kSadFormatShift = 3;
constexpr uint8_t kSadFormatMask = 0x0F;
constexpr uint8_t kSadChannelsMask = 0x07;
constexpr uint8_t kSadRatesMask = 0x7F;

inline KaEdidAudioFormat audioFormatOf(const uint8_t* sad)
{
    KaEdidAudioFormat format = {};
    format.format = (sad[0] >> kSadFormatShift) & kSadFormatMask;
    format.maxChannels = (sad[0] & kSadChannelsMask) + 1u;
    format.sampleRates = sad[1] & kSadRatesMask;
    format.detail = sad[2];
    return format;
}

inline size_t sadCount(const DataBlock& b)
{
    return (b.size - 1) / kSadSize;
}

// --- Vendor-specific (HDMI) ----------------------------------------------

// Bytes 1-3: the IEEE OUI, least significant byte first.
constexpr size_t kVendorOui = 1;
constexpr uint32_t kOuiHdmi = 0x000C03;
constexpr uint32_t kOuiHdmiForum = 0xC45DD8;

constexpr size_t kHdmiPhysicalAddress = 4; // bytes 4-5: a.b and c.d
constexpr size_t kHdmiDeepColor = 6;
constexpr size_t kHdmiMaxTmdsClock = 7;
constexpr size_t kForumMaxTmdsCharacterRate = 5;
constexpr uint32_t kTmdsUnitMHz = 5;

constexpr size_t kHdmiMinSize = kHdmiPhysicalAddress + 2; // OUI and physical address
constexpr size_t kForumMinSize = kForumMaxTmdsCharacterRate + 1;

inline uint32_t vendorOui(const DataBlock& b)
{
    return b.bytes[kVendorOui] | (b.bytes[kVendorOui + 1] << 8) |
           (static_cast<uint32_t>(b.bytes[kVendorOui + 2]) << 16);
}

inline bool isVendorBlock(const DataBlock& b, uint32_t oui, size_t minSize)
{
    return ctaTag(b) == kTagVendorSpecific && b.size >= minSize && vendorOui(b) == oui;
}

inline bool isHdmiBlock(const DataBlock& b)
{
    return isVendorBlock(b, kOuiHdmi, kHdmiMinSize);
}

inline bool isHdmiForumBlock(const DataBlock& b)
{
    return isVendorBlock(b, kOuiHdmiForum, kForumMinSize);
}

// Byte 6: DC_48bit bit 6, DC_36bit bit 5, DC_30bit bit 4, DC_Y444 bit 3.
inline uint32_t deepColorOf(uint8_t flags)
{
    uint32_t deepColor = 0;
    if (flags & 0x10) {
        deepColor |= KA_HDMI_DC_30BIT;
    }
    if (flags & 0x20) {
        deepColor |= KA_HDMI_DC_36BIT;
    }
    if (flags & 0x40) {
        deepColor |= KA_HDMI_DC_48BIT;
    }
    if (flags & 0x08) {
        deepColor |= KA_HDMI_DC_Y444;
    }
    return deepColor;
}

// The HDMI block's fields into hdmi.
inline void readHdmi(const DataBlock& b, KaEdidHdmi& hdmi)
{
    hdmi.present = 1;
    hdmi.physicalAddress = (b.bytes[kHdmiPhysicalAddress] << 8) | b.bytes[kHdmiPhysicalAddress + 1];
    if (b.size > kHdmiDeepColor) {
        hdmi.deepColor = deepColorOf(b.bytes[kHdmiDeepColor]);
    }
    if (b.size > kHdmiMaxTmdsClock) {
        hdmi.maxTmdsClockMHz = b.bytes[kHdmiMaxTmdsClock] * kTmdsUnitMHz;
    }
}

// The HDMI Forum block's field into hdmi.
inline void readHdmiForum(const DataBlock& b, KaEdidHdmi& hdmi)
{
    hdmi.forumPresent = 1;
    hdmi.maxTmdsCharacterRateMHz = b.bytes[kForumMaxTmdsCharacterRate] * kTmdsUnitMHz;
}

// --- DisplayID tiled display topology ------------------------------------

// Block 0x12 in DisplayID 1.x sections, 0x28 in 2.x: the same 22-byte
// payload, with a PNP vendor id in 1.x and an OUI in 2.x.
constexpr uint8_t kTileTagVersion1 = 0x12;
constexpr uint8_t kTileTagVersion2 = 0x28;

// Payload offsets (after the three header bytes).
constexpr size_t kTilePayloadSize = 22;
constexpr size_t kTileCounts = 1;   // totals - 1: horizontal bits 7-4, vertical bits 3-0
constexpr size_t kTileLocation = 2; // column bits 7-4, row bits 3-0
constexpr size_t kTileHighBits = 3; // bits 5-4 of the four: 7-6, 5-4, 3-2, 1-0
constexpr size_t kTileWidth = 4;    // pixels - 1, little-endian
constexpr size_t kTileHeight = 6;   // lines - 1, little-endian
constexpr size_t kTileVendor = 13;  // 1.x: three letters; 2.x: OUI, first byte highest
constexpr size_t kTileProduct = 16; // little-endian
constexpr size_t kTileSerial = 18;  // little-endian

// Six bits: the low nibble given, and two high bits from the high-bits byte.
inline uint32_t sixBits(uint8_t lowNibble, uint8_t highBits, unsigned highShift)
{
    return (((highBits >> highShift) & 3u) << 4) | lowNibble;
}

inline bool isTileBlock(uint8_t version, const DataBlock& d)
{
    const unsigned major = displayIdMajorVersion(version);
    const uint8_t tag = d.bytes[0];
    return d.size >= kDisplayIdBlockHeader + kTilePayloadSize &&
           ((major == 1 && tag == kTileTagVersion1) || (major == 2 && tag == kTileTagVersion2));
}

// The tile block's fields from its payload p, in a section of the version given.
inline KaEdidTile parseTile(uint8_t version, const uint8_t* p)
{
    KaEdidTile t = {};
    t.present = 1;
    const uint8_t high = p[kTileHighBits];
    t.horizontalTiles = sixBits(p[kTileCounts] >> 4, high, 6) + 1;
    t.verticalTiles = sixBits(p[kTileCounts] & 0x0F, high, 4) + 1;
    t.column = sixBits(p[kTileLocation] >> 4, high, 2);
    t.row = sixBits(p[kTileLocation] & 0x0F, high, 0);
    t.tileWidth = edid_layout::readLe16(p + kTileWidth) + 1u;
    t.tileHeight = edid_layout::readLe16(p + kTileHeight) + 1u;
    if (displayIdMajorVersion(version) == 1) {
        for (size_t i = 0; i < 3; ++i) {
            t.vendor[i] = static_cast<char>(p[kTileVendor + i]);
        }
    } else {
        t.oui = (static_cast<uint32_t>(p[kTileVendor]) << 16) | (p[kTileVendor + 1] << 8) |
                p[kTileVendor + 2];
    }
    t.productCode = edid_layout::readLe16(p + kTileProduct);
    t.serialNumber = edid_layout::readLe32(p + kTileSerial);
    return t;
}

} // namespace edid_extensions

#endif // KA_EDID_DATA_BLOCKS_H
