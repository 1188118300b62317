// EdidExtensionBlocks.h - walks the data blocks of an EDID's extension
// blocks: the CTA-861 data blocks of every CTA extension and of the CTA
// blocks a DisplayID section carries, and the DisplayID data blocks of every
// DisplayID section, in block order. Pointers into the caller's buffer only:
// nothing is copied or allocated, and no byte outside a block's own data area
// is read.
#ifndef KA_EDID_EXTENSION_BLOCKS_H
#define KA_EDID_EXTENSION_BLOCKS_H

#include <cstddef>
#include <cstdint>

#include "edid/EdidDecoding.h"

namespace edid_extensions {

using edid_decoding::byteSum;
using edid_decoding::hasValidDisplayIdSection;
using edid_layout::kBlockSize;
using edid_layout::kChecksumOffset;

// One data block: its header byte (or bytes) included, so that byte numbers
// count from the header as the standards number them.
struct DataBlock {
    const uint8_t* bytes;
    size_t size;
};

// --- CTA-861 -------------------------------------------------------------

constexpr uint8_t kCtaExtensionTag = 0x02;
constexpr size_t kCtaRevision = 1;
constexpr uint8_t kCtaFirstRevisionWithDataBlocks = 3;
// Byte 2 is d, where the detailed timings begin; data blocks fill 4 to d - 1.
constexpr size_t kCtaDetailedTimingsOffset = 2;
constexpr size_t kCtaFirstDataBlock = 4;

// A data block's header: tag in bits 7-5, payload length in bits 4-0.
constexpr unsigned kCtaTagShift = 5;
constexpr uint8_t kCtaLengthMask = 0x1F;
constexpr uint8_t kCtaTagExtended = 7; // byte 1 holds the extended tag

inline unsigned ctaTag(const DataBlock& block)
{
    return block.bytes[0] >> kCtaTagShift;
}

// Whether the block has the extended tag given in its byte 1.
inline bool isCtaExtended(const DataBlock& block, uint8_t extendedTag)
{
    return ctaTag(block) == kCtaTagExtended && block.size >= 2 && block.bytes[1] == extendedTag;
}

// Visits the CTA data blocks of [p, end) in order until visit returns true
// (then true). A block whose length runs past end ends the walk unread.
template <class Visit> bool walkCtaDataBlocks(const uint8_t* p, const uint8_t* end, Visit& visit)
{
    while (p < end) {
        const size_t size = 1 + static_cast<size_t>(p[0] & kCtaLengthMask);
        if (size > static_cast<size_t>(end - p)) {
            return false;
        }
        if (visit(DataBlock{p, size})) {
            return true;
        }
        p += size;
    }
    return false;
}

// --- DisplayID -----------------------------------------------------------

constexpr uint8_t kDisplayIdExtensionTag = 0x70;
// Section header: byte 1 version (0x12, 0x13, 0x20 ...), byte 2 payload length N.
constexpr size_t kDisplayIdVersion = 1;
constexpr size_t kDisplayIdPayloadLength = 2;
constexpr size_t kDisplayIdFirstDataBlock = 5;
// A DisplayID data block: tag, revision, payload length, then the payload.
constexpr size_t kDisplayIdBlockHeader = 3;
constexpr size_t kDisplayIdBlockPayloadLength = 2;
constexpr uint8_t kDisplayIdCtaDataBlock = 0x81;

inline unsigned displayIdMajorVersion(uint8_t version)
{
    return version >> 4;
}

// Visits the data blocks of the DisplayID section of a valid extension block
// until visit(version, block) returns true (then true). The section's data
// ends at its payload length, and never past the block's checksum byte; a
// data block running past that end ends the walk unread.
template <class Visit> bool walkDisplayIdDataBlocks(const uint8_t* block, Visit& visit)
{
    const uint8_t version = block[kDisplayIdVersion];
    size_t end = kDisplayIdFirstDataBlock + block[kDisplayIdPayloadLength];
    if (end > kChecksumOffset) {
        end = kChecksumOffset;
    }
    size_t offset = kDisplayIdFirstDataBlock;
    while (end - offset >= kDisplayIdBlockHeader) {
        const uint8_t* d = block + offset;
        const size_t size = kDisplayIdBlockHeader + d[kDisplayIdBlockPayloadLength];
        if (size > end - offset) {
            return false;
        }
        if (visit(version, DataBlock{d, size})) {
            return true;
        }
        offset += size;
    }
    return false;
}

// --- Extension blocks ----------------------------------------------------

enum class ExtensionKind { Other, Cta, DisplayId };

// What the whole extension block at block (available bytes to the buffer's
// end) is: a CTA extension with data blocks or a DisplayID section, each with
// right checksums, or something not read.
inline ExtensionKind extensionKind(const uint8_t* block, size_t available)
{
    if (block[0] == kCtaExtensionTag) {
        return block[kCtaRevision] >= kCtaFirstRevisionWithDataBlocks &&
                       byteSum(block, kBlockSize) == 0
                   ? ExtensionKind::Cta
                   : ExtensionKind::Other;
    }
    if (block[0] == kDisplayIdExtensionTag) {
        return byteSum(block, kBlockSize) == 0 && hasValidDisplayIdSection(block, available)
                   ? ExtensionKind::DisplayId
                   : ExtensionKind::Other;
    }
    return ExtensionKind::Other;
}

// Visits every CTA data block of bytes[0, size) (visitCta(block)) and every
// DisplayID data block (visitDisplayId(version, block), before the CTA data
// blocks a 0x81 block carries) in block order, until a visit returns true.
// The walk goes by the buffer's size; the base block's extension count is not
// consulted, and a trailing partial block is not read.
template <class VisitCta, class VisitDisplayId>
void forEachDataBlock(const uint8_t* bytes, size_t size, VisitCta& visitCta,
                      VisitDisplayId& visitDisplayId)
{
    auto inDisplayId = [&visitCta, &visitDisplayId](uint8_t version, const DataBlock& d) {
        if (visitDisplayId(version, d)) {
            return true;
        }
        if (d.bytes[0] != kDisplayIdCtaDataBlock) {
            return false;
        }
        return walkCtaDataBlocks(d.bytes + kDisplayIdBlockHeader, d.bytes + d.size, visitCta);
    };
    for (size_t start = kBlockSize; start < size && size - start >= kBlockSize;
         start += kBlockSize) {
        const uint8_t* block = bytes + start;
        switch (extensionKind(block, size - start)) {
        case ExtensionKind::Cta: {
            // d = 0: no data blocks; 1-3 cannot be; past 127 the data stops at the checksum.
            size_t end = block[kCtaDetailedTimingsOffset];
            if (end > kChecksumOffset) {
                end = kChecksumOffset;
            }
            if (end > kCtaFirstDataBlock &&
                walkCtaDataBlocks(block + kCtaFirstDataBlock, block + end, visitCta)) {
                return;
            }
            break;
        }
        case ExtensionKind::DisplayId:
            if (walkDisplayIdDataBlocks(block, inDisplayId)) {
                return;
            }
            break;
        case ExtensionKind::Other:
            break;
        }
    }
}

// Visits every CTA data block of bytes[0, size) in block order until visit
// returns true (forEachDataBlock, DisplayID's own blocks passed over).
template <class Visit> void forEachCtaDataBlock(const uint8_t* bytes, size_t size, Visit visit)
{
    auto passOver = [](uint8_t, const DataBlock&) { return false; };
    forEachDataBlock(bytes, size, visit, passOver);
}

// Visits every DisplayID data block of bytes[0, size) in block order until
// visit(version, block) returns true.
template <class Visit>
void forEachDisplayIdDataBlock(const uint8_t* bytes, size_t size, Visit visit)
{
    for (size_t start = kBlockSize; start < size && size - start >= kBlockSize;
         start += kBlockSize) {
        const uint8_t* block = bytes + start;
        // The tag first: the sums of the other kinds' blocks are not needed here.
        if (block[0] == kDisplayIdExtensionTag &&
            extensionKind(block, size - start) == ExtensionKind::DisplayId &&
            walkDisplayIdDataBlocks(block, visit)) {
            return;
        }
    }
}

} // namespace edid_extensions

#endif // KA_EDID_EXTENSION_BLOCKS_H
