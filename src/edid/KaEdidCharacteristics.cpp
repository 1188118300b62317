// KaEdidParser: chromaticity, physical size and date of manufacture.
#include "KaEdidParser.h"
#include "edid/EdidDecoding.h"

using namespace edid_decoding;

// Each parser here makes sure the buffer holds a whole base block before it hands the raw pointer
// to a decoding helper. The helpers get no size, so that check is what bounds their reads, and it
// has to come first. Shorter input gives an all-zero result, not an error.
KaChromaticity KaEdidParser::parse_chromaticity_coordinates(const std::vector<uint8_t>& bytes) const
{
    KaChromaticity chromaticity = {};
    if (bytes.size() >= kBlockSize) {
        writeChromaticityPoints(bytes.data(), chromaticity);
    }
    return chromaticity;
}

KaChromaticityComponent
KaEdidParser::parse_chromaticity_component(const std::vector<uint8_t>& bytes,
                                           const uint32_t& offset) const
{
    // The zeroed component serves both refusals, so a caller cannot tell a short buffer from an
    // offset that is not accepted.
    KaChromaticityComponent component = {};
    // Only the four x offsets are meaningful; any other gives an all-zero point.
    if (bytes.size() < kBlockSize ||
        (offset != kRedX && offset != kGreenX && offset != kBlueX && offset != kWhiteX)) {
        return component;
    }
    writeChromaticityPoint(bytes.data(), offset, component);
    return component;
}

KaScreenSize KaEdidParser::parse_screen_size(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return {0.0, 0.0};
    }
    return screenSize(bytes.data());
}

KaManufactureYear KaEdidParser::parse_manufacture_year(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return {0, 0, 0};
    }
    return manufactureYear(bytes.data());
}
