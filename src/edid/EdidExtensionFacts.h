// EdidExtensionFacts.h - every answer of the extension functions for one
// EDID, gathered by one walk over its blocks so that a record can keep them:
// the HDR block decoded, where the first block of each other kind sits, and
// where the video and audio blocks sit, so that the index-th code or format
// is found without a walk. Small on purpose (the record holds it inline):
// offsets are 16 bits, so only buffers of at most kMaxFactsBufferSize bytes
// have facts (real EDIDs hold at most 256 blocks: 32 KiB).
#ifndef KA_EDID_EXTENSION_FACTS_H
#define KA_EDID_EXTENSION_FACTS_H

#include <cstddef>
#include <cstdint>

#include "edid/EdidDataBlocks.h"
#include "edid/EdidExtensions.h"
#include "libkarvo2.h"

namespace edid_extensions {

constexpr size_t kMaxFactsBufferSize = 0xFFFF;
// Video and audio blocks whose places are kept; an EDID with more of either
// kind keeps only the count, and its codes or formats are found by a walk.
constexpr uint8_t kKeptListBlocks = 4;
constexpr uint8_t kListNotKept = 0xFF;

struct ExtensionFacts {
    KaEdidHdrStaticMetadata hdr;
    // Offsets from the buffer's first byte of the first block of each kind
    // (its header byte); 0, the base block's first byte, when there is none.
    uint16_t colorimetry;
    uint16_t speakerAllocation;
    uint16_t hdmi;
    uint16_t hdmiForum;
    uint16_t tile;
    uint8_t tileVersion; // the version byte of the tile block's DisplayID section
    // The video and audio data blocks holding at least one code or format,
    // in block order, and how many codes each video block holds.
    uint8_t videoBlockCount; // kListNotKept when there are more than kKeptListBlocks
    uint8_t audioBlockCount;
    uint8_t videoCodesInBlock[kKeptListBlocks];
    uint16_t videoBlocks[kKeptListBlocks];
    uint16_t audioBlocks[kKeptListBlocks];
    uint16_t videoCodeCount;
    uint16_t audioFormatCount;
};

// The facts of bytes[0, size), size at most kMaxFactsBufferSize.
void gatherExtensionFacts(const uint8_t* bytes, size_t size, ExtensionFacts& facts);

// The answers from the facts of bytes[0, size), the bytes they were gathered
// from; inline, as each C function is little more than one of them. The
// lists fall back to a walk when the facts do not keep their blocks' places.
inline uint32_t colorimetry(const ExtensionFacts& facts, const uint8_t* bytes)
{
    return facts.colorimetry == 0 ? 0 : colorimetryOf(ctaDataBlockAt(bytes + facts.colorimetry));
}

inline uint32_t speakerAllocation(const ExtensionFacts& facts, const uint8_t* bytes)
{
    return facts.speakerAllocation == 0
               ? 0
               : speakerAllocationOf(ctaDataBlockAt(bytes + facts.speakerAllocation));
}

inline KaEdidHdmi hdmi(const ExtensionFacts& facts, const uint8_t* bytes)
{
    KaEdidHdmi result = {};
    if (facts.hdmi != 0) {
        readHdmi(ctaDataBlockAt(bytes + facts.hdmi), result);
    }
    if (facts.hdmiForum != 0) {
        readHdmiForum(ctaDataBlockAt(bytes + facts.hdmiForum), result);
    }
    return result;
}

inline KaEdidTile tile(const ExtensionFacts& facts, const uint8_t* bytes)
{
    if (facts.tile == 0) {
        const KaEdidTile none = {};
        return none;
    }
    return parseTile(facts.tileVersion, bytes + facts.tile + kDisplayIdBlockHeader);
}

inline KaEdidVideoCode videoCodeAt(const ExtensionFacts& facts, const uint8_t* bytes, size_t size,
                                   uint32_t index)
{
    if (index >= facts.videoCodeCount) {
        const KaEdidVideoCode none = {0, 0};
        return none;
    }
    if (facts.videoBlockCount == kListNotKept) {
        return videoCodeAt(bytes, size, index);
    }
    uint32_t remaining = index;
    for (uint8_t k = 0; k < facts.videoBlockCount; ++k) {
        const uint32_t codes = facts.videoCodesInBlock[k];
        if (remaining >= codes) {
            remaining -= codes;
            continue;
        }
        const DataBlock b = ctaDataBlockAt(bytes + facts.videoBlocks[k]);
        if (codes == b.size - 1) {
            return videoCodeOf(b.bytes[1 + remaining]); // no reserved code in between
        }
        for (size_t i = 1; i < b.size; ++i) {
            if (isVideoCode(b.bytes[i]) && remaining-- == 0) {
                return videoCodeOf(b.bytes[i]);
            }
        }
    }
    const KaEdidVideoCode none = {0, 0};
    return none;
}

inline KaEdidAudioFormat audioFormatAt(const ExtensionFacts& facts, const uint8_t* bytes,
                                       size_t size, uint32_t index)
{
    if (index >= facts.audioFormatCount) {
        const KaEdidAudioFormat none = {};
        return none;
    }
    if (facts.audioBlockCount == kListNotKept) {
        return audioFormatAt(bytes, size, index);
    }
    uint32_t remaining = index;
    for (uint8_t k = 0; k < facts.audioBlockCount; ++k) {
        const DataBlock b = ctaDataBlockAt(bytes + facts.audioBlocks[k]);
        const size_t formats = sadCount(b);
        if (remaining < formats) {
            return audioFormatOf(b.bytes + 1 + remaining * kSadSize);
        }
        remaining -= static_cast<uint32_t>(formats);
    }
    const KaEdidAudioFormat none = {};
    return none;
}

} // namespace edid_extensions

#endif // KA_EDID_EXTENSION_FACTS_H
