// KaEdidParser: the whole decode, validation and the identity fields
// (manufacturer, product code, serial number).
#include "KaEdidParser.h"

#include <memory>

#include "KaEdid.h"
#include "edid/EdidDecoding.h"
#include "edid/KaDecodedEdid.h"

using namespace edid_decoding;

KaEdidParser::KaEdidParser() = default;
KaEdidParser::~KaEdidParser() = default;

KaEdid* KaEdidParser::parseEdidData(const std::vector<uint8_t>& bytes) const
{
    return decode_bytes(bytes.data(), bytes.size());
}

KaEdid* KaEdidParser::decode_bytes(const uint8_t* bytes, size_t size)
{
    if (size < kBlockSize || !hasHeader(bytes) || byteSum(bytes, kBlockSize) != 0) {
        return nullptr;
    }
    // Held by a unique_ptr until complete, so an allocation failure leaks nothing.
    // A record of the library's own kind, which keeps its extension facts.
    std::unique_ptr<KaEdid> edid(new KaDecodedEdid(bytes, size));
    edid->m_manufacturerId = manufacturerId(bytes);
    edid->m_productId = productId(bytes);
    edid->m_serialId = serialId(bytes);
    char letters[3];
    manufacturerLetters(edid->m_manufacturerId, letters);
    edid->m_manufacturer.append(letters, sizeof letters);

    // One walk over the descriptors gives the name, the serial text and the
    // best detailed timing; the texts are at most 13 bytes.
    const Descriptors found = scanDescriptors(bytes);
    const size_t serialLength = found.serial != nullptr ? descriptorTextLength(found.serial) : 0;
    if (serialLength != 0) {
        edid->m_serial.append(descriptorText(found.serial), serialLength);
    } else {
        assignNumericSerial(edid->m_serialId, edid->m_serial);
    }
    if (found.name != nullptr) {
        edid->m_product.append(descriptorText(found.name), descriptorTextLength(found.name));
    }
    edid->m_preferredResolution = chooseResolution(found.timing, findDisplayIdBlock(bytes, size));
    writeChromaticityPoints(bytes, edid->m_chromaticity);
    edid->m_screenSize = screenSize(bytes);
    edid->m_manufactureYear = manufactureYear(bytes);
    return edid.release();
}

bool KaEdidParser::validate_header(const std::vector<uint8_t>& bytes) const
{
    return bytes.size() >= kBlockSize && hasHeader(bytes.data());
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
    return byteSum(bytes.data() + offset, length + 1) == 0;
}

uint16_t KaEdidParser::parse_manufacturer_id(const std::vector<uint8_t>& bytes) const
{
    return bytes.size() < kBlockSize ? 0 : manufacturerId(bytes.data());
}

uint16_t KaEdidParser::parse_product_id(const std::vector<uint8_t>& bytes) const
{
    return bytes.size() < kBlockSize ? 0 : productId(bytes.data());
}

uint32_t KaEdidParser::parse_serial_id(const std::vector<uint8_t>& bytes) const
{
    return bytes.size() < kBlockSize ? 0 : serialId(bytes.data());
}

std::string KaEdidParser::GetManufacturerName(uint16_t id)
{
    char letters[3];
    manufacturerLetters(id, letters);
    return std::string(letters, sizeof letters);
}

std::string KaEdidParser::get_manufacturer_name(const uint16_t& id) const
{
    return GetManufacturerName(id);
}
