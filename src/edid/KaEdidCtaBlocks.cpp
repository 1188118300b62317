// KaEdidCtaBlocks: the CTA-861 data blocks libkarvo2 reads: HDR static
// metadata, colorimetry, video and audio descriptors, speakers and the two
// HDMI vendor blocks. Byte numbers count from the data block's header byte.
#include <cmath>

#include "edid/EdidExtensionBlocks.h"
#include "edid/EdidExtensions.h"

namespace edid_extensions {

namespace {

constexpr unsigned kTagAudio = 1;
constexpr unsigned kTagVideo = 2;
constexpr unsigned kTagVendorSpecific = 3;
constexpr unsigned kTagSpeakerAllocation = 4;
constexpr uint8_t kExtendedColorimetry = 5;
constexpr uint8_t kExtendedHdrStaticMetadata = 6;

// --- HDR static metadata -------------------------------------------------

constexpr size_t kHdrEotfs = 2;
constexpr size_t kHdrDescriptors = 3;
constexpr size_t kHdrMaxLuminance = 4;
constexpr size_t kHdrMaxFrameAverage = 5;
constexpr size_t kHdrMinLuminance = 6;
constexpr uint8_t kHdrEotfMask = 0x3F; // bits 6-7 are reserved

// cd/m2 of a max or max frame-average code: 50 * 2^(code / 32).
double maxLuminanceOfCode(uint32_t code)
{
    return 50.0 * std::pow(2.0, code / 32.0);
}

// cd/m2 of a min code, relative to the max luminance: max * (code / 255)^2 / 100.
double minLuminanceOfCode(uint32_t code, double maxLuminance)
{
    const double ratio = code / 255.0;
    return maxLuminance * ratio * ratio / 100.0;
}

KaEdidHdrStaticMetadata parseHdrStaticMetadata(const DataBlock& b)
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

// --- Video ---------------------------------------------------------------

// Short video descriptor codes: 0 and 128 are reserved; 129-192 are VICs
// 1-64 with the native bit (bit 7) set; the rest are VICs as written.
constexpr uint8_t kSvdReserved0 = 0;
constexpr uint8_t kSvdReserved128 = 128;
constexpr uint8_t kSvdFirstNative = 129;
constexpr uint8_t kSvdLastNative = 192;
constexpr uint8_t kSvdVicMask = 0x7F;

bool isVideoCode(uint8_t code)
{
    return code != kSvdReserved0 && code != kSvdReserved128;
}

KaEdidVideoCode videoCodeOf(uint8_t code)
{
    KaEdidVideoCode svd = {code, 0};
    if (code >= kSvdFirstNative && code <= kSvdLastNative) {
        svd.vic = code & kSvdVicMask;
        svd.native = 1;
    }
    return svd;
}

// --- Audio ---------------------------------------------------------------

// A short audio descriptor: byte 0 format (bits 6-3) and channels - 1 (bits
// 2-0), byte 1 sample rates, byte 2 format-dependent detail.
constexpr size_t kSadSize = 3;
constexpr unsigned kSadFormatShift = 3;
constexpr uint8_t kSadFormatMask = 0x0F;
constexpr uint8_t kSadChannelsMask = 0x07;
constexpr uint8_t kSadRatesMask = 0x7F;

KaEdidAudioFormat audioFormatOf(const uint8_t* sad)
{
    KaEdidAudioFormat format = {};
    format.format = (sad[0] >> kSadFormatShift) & kSadFormatMask;
    format.maxChannels = (sad[0] & kSadChannelsMask) + 1u;
    format.sampleRates = sad[1] & kSadRatesMask;
    format.detail = sad[2];
    return format;
}

size_t sadCount(const DataBlock& b)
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

uint32_t vendorOui(const DataBlock& b)
{
    return b.bytes[kVendorOui] | (b.bytes[kVendorOui + 1] << 8) |
           (static_cast<uint32_t>(b.bytes[kVendorOui + 2]) << 16);
}

bool isVendorBlock(const DataBlock& b, uint32_t oui, size_t minSize)
{
    return ctaTag(b) == kTagVendorSpecific && b.size >= minSize && vendorOui(b) == oui;
}

// Byte 6: DC_48bit bit 6, DC_36bit bit 5, DC_30bit bit 4, DC_Y444 bit 3.
uint32_t deepColorOf(uint8_t flags)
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

void readHdmi(const DataBlock& b, KaEdidHdmi& hdmi)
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

// --- Sizes each kind needs first -----------------------------------------

constexpr size_t kHdrMinSize = kHdrDescriptors + 1;       // EOTFs and descriptors
constexpr size_t kColorimetryMinSize = 4;                 // bytes 2 and 3
constexpr size_t kSpeakerMinSize = 4;                     // bytes 1-3
constexpr size_t kHdmiMinSize = kHdmiPhysicalAddress + 2; // OUI and physical address
constexpr size_t kForumMinSize = kForumMaxTmdsCharacterRate + 1;

// The first data block for which isKind holds, or {null, 0}.
template <class IsKind> DataBlock firstBlock(const uint8_t* bytes, size_t size, IsKind isKind)
{
    DataBlock found = {nullptr, 0};
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (!isKind(b)) {
            return false;
        }
        found = b;
        return true;
    });
    return found;
}

} // namespace

KaEdidHdrStaticMetadata hdrStaticMetadata(const uint8_t* bytes, size_t size)
{
    const DataBlock b = firstBlock(bytes, size, [](const DataBlock& d) {
        return isCtaExtended(d, kExtendedHdrStaticMetadata) && d.size >= kHdrMinSize;
    });
    if (b.bytes == nullptr) {
        const KaEdidHdrStaticMetadata none = {};
        return none;
    }
    return parseHdrStaticMetadata(b);
}

uint32_t colorimetry(const uint8_t* bytes, size_t size)
{
    const DataBlock b = firstBlock(bytes, size, [](const DataBlock& d) {
        return isCtaExtended(d, kExtendedColorimetry) && d.size >= kColorimetryMinSize;
    });
    return b.bytes == nullptr ? 0 : b.bytes[2] | (b.bytes[3] << 8);
}

uint32_t videoCodeCount(const uint8_t* bytes, size_t size)
{
    uint32_t count = 0;
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (ctaTag(b) == kTagVideo) {
            for (size_t i = 1; i < b.size; ++i) {
                count += isVideoCode(b.bytes[i]) ? 1 : 0;
            }
        }
        return false;
    });
    return count;
}

KaEdidVideoCode videoCodeAt(const uint8_t* bytes, size_t size, uint32_t index)
{
    KaEdidVideoCode found = {0, 0};
    uint32_t remaining = index;
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (ctaTag(b) != kTagVideo) {
            return false;
        }
        for (size_t i = 1; i < b.size; ++i) {
            if (!isVideoCode(b.bytes[i])) {
                continue;
            }
            if (remaining == 0) {
                found = videoCodeOf(b.bytes[i]);
                return true;
            }
            --remaining;
        }
        return false;
    });
    return found;
}

KaEdidHdmi hdmi(const uint8_t* bytes, size_t size)
{
    KaEdidHdmi result = {};
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (!result.present && isVendorBlock(b, kOuiHdmi, kHdmiMinSize)) {
            readHdmi(b, result);
        } else if (!result.forumPresent && isVendorBlock(b, kOuiHdmiForum, kForumMinSize)) {
            result.forumPresent = 1;
            result.maxTmdsCharacterRateMHz = b.bytes[kForumMaxTmdsCharacterRate] * kTmdsUnitMHz;
        }
        return result.present && result.forumPresent;
    });
    return result;
}

uint32_t audioFormatCount(const uint8_t* bytes, size_t size)
{
    uint32_t count = 0;
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (ctaTag(b) == kTagAudio) {
            count += static_cast<uint32_t>(sadCount(b));
        }
        return false;
    });
    return count;
}

KaEdidAudioFormat audioFormatAt(const uint8_t* bytes, size_t size, uint32_t index)
{
    KaEdidAudioFormat found = {};
    uint32_t remaining = index;
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (ctaTag(b) != kTagAudio) {
            return false;
        }
        const size_t count = sadCount(b);
        if (remaining >= count) {
            remaining -= static_cast<uint32_t>(count);
            return false;
        }
        found = audioFormatOf(b.bytes + 1 + remaining * kSadSize);
        return true;
    });
    return found;
}

uint32_t speakerAllocation(const uint8_t* bytes, size_t size)
{
    const DataBlock b = firstBlock(bytes, size, [](const DataBlock& d) {
        return ctaTag(d) == kTagSpeakerAllocation && d.size >= kSpeakerMinSize;
    });
    return b.bytes == nullptr
               ? 0
               : b.bytes[1] | (b.bytes[2] << 8) | (static_cast<uint32_t>(b.bytes[3]) << 16);
}

} // namespace edid_extensions
