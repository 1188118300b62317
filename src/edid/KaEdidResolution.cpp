// KaEdidParser: the preferred resolution, from the base block's detailed
// timings and the first Type I timing of a DisplayID 1.x extension block.
#include "KaEdidParser.h"
#include "edid/EdidDecoding.h"

using namespace edid_decoding;

KaSize KaEdidParser::parse_resolution(const std::vector<uint8_t>& bytes) const
{
    // The same choice as walking the candidates of the two steps below in
    // order: base-block timings are never marked preferred, so they compete
    // by area (the earlier on ties) and the DisplayID timing comes last.
    if (bytes.size() < kBlockSize) {
        return {0, 0};
    }
    return chooseResolution(scanDescriptors(bytes.data()).timing,
                            findDisplayIdBlock(bytes.data(), bytes.size()));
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
        candidates.push_back({timingWidth(d), timingHeight(d), false});
        appended = true;
    }
    return appended;
}

bool KaEdidParser::parse_display_id_extension_block_resolution(
    const std::vector<uint8_t>& bytes, std::vector<Resolution>& candidates) const
{
    Resolution timing = {0, 0, false};
    if (!displayIdTiming(get_display_id_extension_block_ptr(bytes), timing)) {
        return false;
    }
    candidates.push_back(timing);
    return true;
}

const uint8_t*
KaEdidParser::get_display_id_extension_block_ptr(const std::vector<uint8_t>& bytes) const
{
    return findDisplayIdBlock(bytes.data(), bytes.size());
}
