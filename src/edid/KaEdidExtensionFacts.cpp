// KaEdidExtensionFacts: one walk over an EDID's extension blocks that gathers
// what every extension function answers, and the answers read back from it.
// The same block tests and reads as the one-question walks, so the answers
// are the same.
#include "edid/EdidDataBlocks.h"
#include "edid/EdidExtensionBlocks.h"
#include "edid/EdidExtensionFacts.h"
#include "edid/EdidExtensions.h"

namespace edid_extensions {

namespace {

// Keeps the place of one more list block, or marks the list as not kept.
void keepListBlock(uint16_t* blocks, uint8_t& kept, uint16_t offset)
{
    if (kept == kListNotKept) {
        return;
    }
    if (kept == kKeptListBlocks) {
        kept = kListNotKept;
        return;
    }
    blocks[kept++] = offset;
}

// Gathers from the CTA data blocks, in block order; the first of a kind wins.
struct CtaGatherer {
    const uint8_t* bytes;
    ExtensionFacts& facts;

    uint16_t offsetOf(const DataBlock& b) const { return static_cast<uint16_t>(b.bytes - bytes); }

    bool operator()(const DataBlock& b) const
    {
        if (!facts.hdr.present && isHdrStaticMetadataBlock(b)) {
            facts.hdr = parseHdrStaticMetadata(b);
        } else if (facts.colorimetry == 0 && isColorimetryBlock(b)) {
            facts.colorimetry = offsetOf(b);
        } else if (facts.speakerAllocation == 0 && isSpeakerAllocationBlock(b)) {
            facts.speakerAllocation = offsetOf(b);
        } else if (facts.hdmi == 0 && isHdmiBlock(b)) {
            facts.hdmi = offsetOf(b);
        } else if (facts.hdmiForum == 0 && isHdmiForumBlock(b)) {
            facts.hdmiForum = offsetOf(b);
        } else if (ctaTag(b) == kTagVideo) {
            const uint32_t codes = videoCodesIn(b);
            if (codes != 0) {
                keepListBlock(facts.videoBlocks, facts.videoBlockCount, offsetOf(b));
                if (facts.videoBlockCount != kListNotKept) {
                    facts.videoCodesInBlock[facts.videoBlockCount - 1] =
                        static_cast<uint8_t>(codes);
                }
                facts.videoCodeCount = static_cast<uint16_t>(facts.videoCodeCount + codes);
            }
        } else if (ctaTag(b) == kTagAudio) {
            const size_t formats = sadCount(b);
            if (formats != 0) {
                keepListBlock(facts.audioBlocks, facts.audioBlockCount, offsetOf(b));
                facts.audioFormatCount = static_cast<uint16_t>(facts.audioFormatCount + formats);
            }
        }
        return false;
    }
};

} // namespace

void gatherExtensionFacts(const uint8_t* bytes, size_t size, ExtensionFacts& facts)
{
    facts = ExtensionFacts();
    forEachCtaDataBlock(bytes, size, CtaGatherer{bytes, facts});
    forEachDisplayIdDataBlock(bytes, size, [&](uint8_t version, const DataBlock& d) {
        if (!isTileBlock(version, d)) {
            return false;
        }
        facts.tile = static_cast<uint16_t>(d.bytes - bytes);
        facts.tileVersion = version;
        return true;
    });
}

uint32_t colorimetry(const ExtensionFacts& facts, const uint8_t* bytes)
{
    return facts.colorimetry == 0 ? 0 : colorimetryOf(ctaDataBlockAt(bytes + facts.colorimetry));
}

uint32_t speakerAllocation(const ExtensionFacts& facts, const uint8_t* bytes)
{
    return facts.speakerAllocation == 0
               ? 0
               : speakerAllocationOf(ctaDataBlockAt(bytes + facts.speakerAllocation));
}

KaEdidHdmi hdmi(const ExtensionFacts& facts, const uint8_t* bytes)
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

KaEdidTile tile(const ExtensionFacts& facts, const uint8_t* bytes)
{
    if (facts.tile == 0) {
        const KaEdidTile none = {};
        return none;
    }
    return parseTile(facts.tileVersion, bytes + facts.tile + kDisplayIdBlockHeader);
}

KaEdidVideoCode videoCodeAt(const ExtensionFacts& facts, const uint8_t* bytes, size_t size,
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

KaEdidAudioFormat audioFormatAt(const ExtensionFacts& facts, const uint8_t* bytes, size_t size,
                                uint32_t index)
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
