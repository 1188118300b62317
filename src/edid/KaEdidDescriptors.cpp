// KaEdidParser: texts of the base block's display descriptors (name, serial).
#include "KaEdidParser.h"
#include "edid/EdidDecoding.h"

using namespace edid_decoding;

// Takes the first descriptor in kDescriptorOffsets order that carries the tag, so later duplicates
// are ignored; a short block and an absent tag both give an empty string.
std::string KaEdidParser::parse_18byte_descriptor_string(const std::vector<uint8_t>& bytes,
                                                         const uint8_t& tag) const
{
    if (bytes.size() < kBlockSize) {
        return std::string();
    }
    for (size_t offset : kDescriptorOffsets) {
        const uint8_t* d = &bytes[offset];
        // Detailed timings share these slots and have no tag byte, so they are ruled out before
        // the tag is compared.
        if (!isDetailedTiming(d) && d[kDescriptorTag] == tag) {
            return std::string(descriptorText(d), descriptorTextLength(d));
        }
    }
    return std::string();
}

std::string KaEdidParser::parse_product_name(const std::vector<uint8_t>& bytes) const
{
    return parse_18byte_descriptor_string(bytes, kTagProductName);
}

std::string KaEdidParser::parse_serial(const std::vector<uint8_t>& bytes) const
{
    std::string serial = parse_18byte_descriptor_string(bytes, kTagProductSerial);
    // A missing descriptor and one with zero-length text look alike here, so both fall back to the
    // numeric serial.
    if (serial.empty()) {
        assignNumericSerial(parse_serial_id(bytes), serial);
    }
    return serial;
}
