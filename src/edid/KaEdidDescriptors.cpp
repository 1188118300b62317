// KaEdidParser: texts of the base block's display descriptors (name, serial).
#include <cstdio>

#include "KaEdidParser.h"
#include "edid/EdidLayout.h"

using namespace edid_layout;

namespace {

// A display descriptor's text: bytes 5-17, ended early by a line feed.
constexpr size_t kDescriptorTextOffset = 5;
constexpr size_t kDescriptorTextMax = 13;
constexpr uint8_t kLineFeed = 0x0A;

}  // namespace

std::string KaEdidParser::parse_18byte_descriptor_string(const std::vector<uint8_t>& bytes,
                                                         const uint8_t& tag) const {
    if (bytes.size() < kBlockSize) {
        return std::string();
    }
    for (size_t offset : kDescriptorOffsets) {
        const uint8_t* d = &bytes[offset];
        if (isDetailedTiming(d) || d[kDescriptorTag] != tag) {
            continue;
        }
        std::string text;
        for (size_t i = 0; i < kDescriptorTextMax; ++i) {
            const uint8_t c = d[kDescriptorTextOffset + i];
            if (c == kLineFeed || c == 0) {
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
    return std::string();
}

std::string KaEdidParser::parse_product_name(const std::vector<uint8_t>& bytes) const {
    return parse_18byte_descriptor_string(bytes, kTagProductName);
}

std::string KaEdidParser::parse_serial(const std::vector<uint8_t>& bytes) const {
    std::string serial = parse_18byte_descriptor_string(bytes, kTagProductSerial);
    if (!serial.empty()) {
        return serial;
    }
    // The numeric serial, zero-padded to eight digits (at most ten for 32 bits).
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%08u", static_cast<unsigned>(parse_serial_id(bytes)));
    return std::string(digits);
}
