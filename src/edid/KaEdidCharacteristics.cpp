// KaEdidParser: chromaticity, physical size and date of manufacture.
#include "KaEdidParser.h"
#include "edid/EdidLayout.h"

using namespace edid_layout;

namespace {

// Colour characteristics: bytes 25-26 hold the two low bits of all eight
// 10-bit coordinates, bytes 27-34 their high eight bits (red x, red y,
// green x, ... white y).
constexpr size_t kChromaLowBits = 25;
constexpr uint32_t kRedX = 27;
constexpr uint32_t kGreenX = 29;
constexpr uint32_t kBlueX = 31;
constexpr uint32_t kWhiteX = 33;
constexpr double kTenBitScale = 1.0 / 1024.0;

constexpr size_t kScreenWidthCm = 21;
constexpr size_t kScreenHeightCm = 22;

constexpr size_t kWeekOfManufacture = 16;
constexpr size_t kYearOfManufacture = 17;
constexpr int32_t kEdidEpochYear = 1990;
constexpr uint8_t kLastValidWeek = 54;
// Week byte FF marks byte 17 as a model year.
constexpr uint8_t kModelYearFlag = 0xFF;

// Writes x and y of the colour point whose x coordinate is at offset (one of
// the four x offsets, in a buffer of at least one block); nothing else.
void write_chromaticity_point(const std::vector<uint8_t>& bytes, uint32_t offset,
                              KaChromaticityComponent& component)
{
    // The low bits of the eight coordinates, red x in bits 15-14 down to white y in 1-0.
    const unsigned lowBits = (bytes[kChromaLowBits] << 8) | bytes[kChromaLowBits + 1];
    const unsigned xLow = (lowBits >> (68 - 2 * offset)) & 3;
    const unsigned yLow = (lowBits >> (66 - 2 * offset)) & 3;
    component.x = (bytes[offset] * 4 + xLow) * kTenBitScale;
    component.y = (bytes[offset + 1] * 4 + yLow) * kTenBitScale;
}

} // namespace

// Into a zeroed value directly: a component is large and mostly zero, so the
// decoder writes the record's own chromaticity instead of copying a temporary.
void edid_layout::write_chromaticity_points(const std::vector<uint8_t>& bytes,
                                            KaChromaticity& chromaticity)
{
    write_chromaticity_point(bytes, kRedX, chromaticity.red);
    write_chromaticity_point(bytes, kGreenX, chromaticity.green);
    write_chromaticity_point(bytes, kBlueX, chromaticity.blue);
    write_chromaticity_point(bytes, kWhiteX, chromaticity.white);
}

namespace {

enum ManufactureYearType : int32_t { kNoDate = 0, kYearOfManufactureType = 1, kModelYear = 2 };

} // namespace

KaChromaticity KaEdidParser::parse_chromaticity_coordinates(const std::vector<uint8_t>& bytes) const
{
    KaChromaticity chromaticity = {};
    if (bytes.size() < kBlockSize) {
        return chromaticity;
    }
    edid_layout::write_chromaticity_points(bytes, chromaticity);
    return chromaticity;
}

KaChromaticityComponent
KaEdidParser::parse_chromaticity_component(const std::vector<uint8_t>& bytes,
                                           const uint32_t& offset) const
{
    KaChromaticityComponent component = {};
    // Only the four x offsets are meaningful; any other gives an all-zero point.
    if (bytes.size() < kBlockSize ||
        (offset != kRedX && offset != kGreenX && offset != kBlueX && offset != kWhiteX)) {
        return component;
    }
    write_chromaticity_point(bytes, offset, component);
    return component;
}

KaScreenSize KaEdidParser::parse_screen_size(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return KaScreenSizeZero();
    }
    // Zero bytes (size unknown, or an aspect ratio) are not interpreted.
    return KaScreenSizeMake(bytes[kScreenWidthCm] * 10.0, bytes[kScreenHeightCm] * 10.0);
}

KaManufactureYear KaEdidParser::parse_manufacture_year(const std::vector<uint8_t>& bytes) const
{
    KaManufactureYear date = {kNoDate, 0, 0};
    if (bytes.size() < kBlockSize) {
        return date;
    }
    const uint8_t week = bytes[kWeekOfManufacture];
    const int32_t year = kEdidEpochYear + bytes[kYearOfManufacture];
    if (week <= kLastValidWeek) {
        date = {kYearOfManufactureType, year, week};
    } else if (week == kModelYearFlag) {
        date = {kModelYear, year, 0};
    }
    return date;
}
