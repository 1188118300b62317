// KaEdidExtensionFacts: one walk over an EDID's extension blocks (CTA and
// DisplayID data blocks together) that gathers what every extension function
// answers, with the same block tests as the one-question walks, so the
// answers are the same.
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
    CtaGatherer cta{bytes, facts};
    // The first tile block; the walk goes on for the CTA blocks after it.
    auto displayId = [&](uint8_t version, const DataBlock& d) {
        if (facts.tile == 0 && isTileBlock(version, d)) {
            facts.tile = static_cast<uint16_t>(d.bytes - bytes);
            facts.tileVersion = version;
        }
        return false;
    };
    forEachDataBlock(bytes, size, cta, displayId);
}

} // namespace edid_extensions
