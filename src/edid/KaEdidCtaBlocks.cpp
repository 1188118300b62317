// KaEdidCtaBlocks: the CTA-861 data blocks libkarvo2 reads (HDR static
// metadata, colorimetry, video and audio descriptors, speakers and the two
// HDMI vendor blocks), each answer from a walk of its own over the bytes.
#include "edid/EdidDataBlocks.h"
#include "edid/EdidExtensionBlocks.h"
#include "edid/EdidExtensions.h"

namespace edid_extensions {

namespace {

// The first data block for which isKind holds, or {null, 0}.
template <class IsKind> DataBlock firstBlock(const uint8_t* bytes, size_t size, IsKind isKind)
{
    // The null pointer is the "not found" signal that callers test before parsing. A found block
    // still points into the caller's buffer.
    DataBlock found = {nullptr, 0};
    // The walk takes its visitor by value, so the result has to leave through the reference
    // capture.
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (!isKind(b)) {
            return false;
        }
        found = b;
        // Returning true ends the walk over all extension blocks, so a later block of the same
        // kind is ignored.
        return true;
    });
    return found;
}

} // namespace

KaEdidHdrStaticMetadata hdrStaticMetadata(const uint8_t* bytes, size_t size)
{
    const DataBlock b = firstBlock(bytes, size, isHdrStaticMetadataBlock);
    if (b.bytes == nullptr) {
        const KaEdidHdrStaticMetadata none = {};
        return none;
    }
    return parseHdrStaticMetadata(b);
}

uint32_t colorimetry(const uint8_t* bytes, size_t size)
{
    const DataBlock b = firstBlock(bytes, size, isColorimetryBlock);
    return b.bytes == nullptr ? 0 : colorimetryOf(b);
}

uint32_t videoCodeCount(const uint8_t* bytes, size_t size)
{
    uint32_t count = 0;
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        if (ctaTag(b) == kTagVideo) {
            count += videoCodesIn(b);
        }
        // Never true, so the count covers the video blocks of every extension.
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
        // Starts past the header byte, which b.size includes; a block with no payload has size 1
        // and is skipped.
        for (size_t i = 1; i < b.size; ++i) {
            // A byte that is no video code does not use up an index. For index 2 and a payload of
            // code, other, code, code, remaining goes 2, 1, 1, 0 and the fourth payload byte is
            // returned.
            if (!isVideoCode(b.bytes[i])) {
                continue;
            }
            if (remaining == 0) {
                found = videoCodeOf(b.bytes[i]);
                return true;
            }
            --remaining;
        }
        // What is left of remaining carries over to the next video block.
        return false;
    });
    return found;
}

KaEdidHdmi hdmi(const uint8_t* bytes, size_t size)
{
    KaEdidHdmi result = {};
    forEachCtaDataBlock(bytes, size, [&](const DataBlock& b) {
        // The present flags also keep the first block of each kind: once one is set, its reader is
        // not called again. The two kinds may come in either order.
        if (!result.present && isHdmiBlock(b)) {
            readHdmi(b, result);
        } else if (!result.forumPresent && isHdmiForumBlock(b)) {
            readHdmiForum(b, result);
        }
        // Stops early only when both kinds have been read; otherwise the walk runs to the end.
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
        // Whole blocks are skipped by their descriptor count. With blocks of 3 and 2 descriptors,
        // index 4 becomes 1 after the first and picks the second descriptor of the next. A block
        // with none is passed over unchanged.
        if (remaining >= count) {
            remaining -= static_cast<uint32_t>(count);
            return false;
        }
        // The 1 steps over the header byte.
        found = audioFormatOf(b.bytes + 1 + remaining * kSadSize);
        return true;
    });
    return found;
}

uint32_t speakerAllocation(const uint8_t* bytes, size_t size)
{
    const DataBlock b = firstBlock(bytes, size, isSpeakerAllocationBlock);
    return b.bytes == nullptr ? 0 : speakerAllocationOf(b);
}

} // namespace edid_extensions
