// KaEdidParser: the preferred resolution, from the base block's detailed
// timings and the first Type I timing of a DisplayID 1.x extension block.
#include "KaEdidParser.h"
#include "edid/EdidLayout.h"

using namespace edid_layout;

namespace {

// Detailed timing descriptor: active pixels and lines, low 8 bits in bytes
// 2 and 5, high 4 bits in the upper nibbles of bytes 4 and 7.
constexpr size_t kDtdHActiveLow = 2;
constexpr size_t kDtdHActiveHigh = 4;
constexpr size_t kDtdVActiveLow = 5;
constexpr size_t kDtdVActiveHigh = 7;

// DisplayID extension block, offsets from the block's first byte.
constexpr uint8_t kDisplayIdExtensionTag = 0x70;
constexpr size_t kExtensionTag = 0;
constexpr size_t kSectionPayloadLength = 2; // N: payload bytes of the section
constexpr size_t kSectionChecksumBase = 5;  // the section checksum is at 5 + N
constexpr size_t kSectionFirstByte = 1;
constexpr size_t kDataBlockTag = 5;
constexpr size_t kDataBlockPayloadLength = 7;
constexpr uint8_t kTypeITimingTag = 0x03;
constexpr size_t kTypeITimingSize = 20;
constexpr size_t kTypeIFlags = 11; // bit 7: preferred timing
constexpr uint8_t kTypeIPreferredBit = 0x80;
constexpr size_t kTypeIHActiveMinus1 = 12;
constexpr size_t kTypeIVActiveMinus1 = 20;

int32_t detailed_timing_width(const uint8_t* d)
{
    return d[kDtdHActiveLow] + ((d[kDtdHActiveHigh] & 0xF0) << 4);
}

int32_t detailed_timing_height(const uint8_t* d)
{
    return d[kDtdVActiveLow] + ((d[kDtdVActiveHigh] & 0xF0) << 4);
}

// Sum of count bytes from p, modulo 256.
unsigned byte_sum(const uint8_t* p, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += p[i];
    }
    return sum & 0xFF;
}

int64_t area(const KaEdidParser::Resolution& r)
{
    return static_cast<int64_t>(r.width) * static_cast<int64_t>(r.height);
}

} // namespace

KaSize KaEdidParser::parse_resolution(const std::vector<uint8_t>& bytes) const
{
    // One candidate per descriptor slot and one from DisplayID: one allocation.
    std::vector<Resolution> candidates;
    candidates.reserve(sizeof(kDescriptorOffsets) / sizeof(kDescriptorOffsets[0]) + 1);
    parse_detailed_timing_resolution(bytes, candidates);
    parse_display_id_extension_block_resolution(bytes, candidates);

    // A timing marked preferred wins at once; otherwise the largest area,
    // the earlier candidate on ties. Areas are 64-bit: DisplayID sizes reach
    // 65536 x 65536.
    Resolution choice = {0, 0, false};
    for (const Resolution& candidate : candidates) {
        if (candidate.preferred) {
            choice = candidate;
            break;
        }
        if (area(candidate) > area(choice)) {
            choice = candidate;
        }
    }
    return KaSizeMake(choice.width, choice.height);
}

bool KaEdidParser::parse_detailed_timing_resolution(const std::vector<uint8_t>& bytes,
                                                    std::vector<Resolution>& candidates) const
{
    if (bytes.size() < kBlockSize) {
        return false;
    }
    bool appended = false;
    for (size_t offset : kDescriptorOffsets) {
        const uint8_t* d = &bytes[offset];
        if (!isDetailedTiming(d)) {
            continue;
        }
        candidates.push_back({detailed_timing_width(d), detailed_timing_height(d), false});
        appended = true;
    }
    return appended;
}

bool KaEdidParser::parse_display_id_extension_block_resolution(
    const std::vector<uint8_t>& bytes, std::vector<Resolution>& candidates) const
{
    const uint8_t* block = get_display_id_extension_block_ptr(bytes);
    if (block == nullptr || block[kDataBlockPayloadLength] < kTypeITimingSize ||
        block[kDataBlockTag] != kTypeITimingTag) {
        return false;
    }
    const bool preferred = (block[kTypeIFlags] & kTypeIPreferredBit) != 0;
    const int32_t width = readLe16(&block[kTypeIHActiveMinus1]) + 1;
    const int32_t height = readLe16(&block[kTypeIVActiveMinus1]) + 1;
    candidates.push_back({width, height, preferred});
    return true;
}

const uint8_t*
KaEdidParser::get_display_id_extension_block_ptr(const std::vector<uint8_t>& bytes) const
{
    const size_t size = bytes.size();
    if (size <= kBlockSize) {
        return nullptr;
    }
    // The walk goes by the buffer's size; the base block's extension count
    // is not consulted. A trailing partial block ends it.
    for (size_t start = kBlockSize; size - start >= kBlockSize; start += kBlockSize) {
        const uint8_t* block = &bytes[start];
        if (byte_sum(block, kBlockSize) != 0 || block[kExtensionTag] != kDisplayIdExtensionTag) {
            continue;
        }
        // The section checksum byte may lie past this block (N up to 255);
        // it only has to lie inside the buffer.
        const size_t checksumOffset = kSectionChecksumBase + block[kSectionPayloadLength];
        if (checksumOffset >= size - start) {
            continue;
        }
        if (byte_sum(block + kSectionFirstByte, checksumOffset) != 0) {
            continue;
        }
        return block;
    }
    return nullptr;
}
