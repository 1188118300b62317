// KaEdidParser: the whole decode, validation and the identity fields
// (manufacturer, product code, serial number).
#include "KaEdidParser.h"

#include <memory>

#include "KaEdid.h"
#include "edid/EdidLayout.h"

using namespace edid_layout;

namespace {

constexpr uint8_t kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kManufacturerIdOffset = 8;
constexpr size_t kProductIdOffset = 10;
constexpr size_t kSerialIdOffset = 12;
// Serial bytes 01 01 01 01 are a common placeholder for "no serial number".
constexpr uint32_t kSerialPlaceholder = 0x01010101;

} // namespace

KaEdidParser::KaEdidParser() = default;
KaEdidParser::~KaEdidParser() = default;

KaEdid* KaEdidParser::parseEdidData(const std::vector<uint8_t>& bytes) const
{
    if (!validate_header(bytes) || !validate_checksum(bytes, 0, kChecksumOffset)) {
        return nullptr;
    }
    // Held by a unique_ptr until complete, so an allocation failure leaks nothing.
    std::unique_ptr<KaEdid> edid(new KaEdid(bytes));
    edid->m_manufacturerId = parse_manufacturer_id(bytes);
    edid->m_productId = parse_product_id(bytes);
    edid->m_serialId = parse_serial_id(bytes);
    edid->m_manufacturer = GetManufacturerName(edid->m_manufacturerId);
    edid->m_serial = parse_serial(bytes);
    edid->m_product = parse_product_name(bytes);
    edid->m_preferredResolution = parse_resolution(bytes);
    // Same values as parse_chromaticity_coordinates, written into the zeroed record.
    edid_layout::write_chromaticity_points(bytes, edid->m_chromaticity);
    edid->m_screenSize = parse_screen_size(bytes);
    edid->m_manufactureYear = parse_manufacture_year(bytes);
    return edid.release();
}

bool KaEdidParser::validate_header(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return false;
    }
    for (size_t i = 0; i < sizeof(kHeader); ++i) {
        if (bytes[i] != kHeader[i]) {
            return false;
        }
    }
    return true;
}

bool KaEdidParser::validate_checksum(const std::vector<uint8_t>& bytes, size_t offset,
                                     size_t length) const
{
    // Needs offset + length + 1 bytes; compared without forming that sum,
    // which could wrap around for huge arguments.
    const size_t size = bytes.size();
    if (offset > size || length >= size - offset) {
        return false;
    }
    unsigned sum = 0;
    for (size_t i = offset; i <= offset + length; ++i) {
        sum += bytes[i];
    }
    return (sum & 0xFF) == 0;
}

uint16_t KaEdidParser::parse_manufacturer_id(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return 0;
    }
    return readLe16(&bytes[kManufacturerIdOffset]);
}

uint16_t KaEdidParser::parse_product_id(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return 0;
    }
    return readLe16(&bytes[kProductIdOffset]);
}

uint32_t KaEdidParser::parse_serial_id(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() < kBlockSize) {
        return 0;
    }
    const uint32_t serial = readLe32(&bytes[kSerialIdOffset]);
    return serial == kSerialPlaceholder ? 0 : serial;
}

std::string KaEdidParser::GetManufacturerName(uint16_t id)
{
    // The letters are packed big-endian, five bits each, 1 = 'A'.
    const unsigned v = ((id & 0xFFu) << 8) | (id >> 8);
    std::string name(3, '\0');
    name[0] = static_cast<char>(((v >> 10) & 0x1F) | 0x40);
    name[1] = static_cast<char>(((v >> 5) & 0x1F) | 0x40);
    name[2] = static_cast<char>((v & 0x1F) | 0x40);
    return name;
}

std::string KaEdidParser::get_manufacturer_name(const uint16_t& id) const
{
    return GetManufacturerName(id);
}
