// KaEdidParser: texts of the base block's display descriptors (name, serial).
#include "KaEdidParser.h"
#include "edid/EdidLayout.h"

using namespace edid_layout;

namespace {

// A display descriptor's text: bytes 5-17, ended early by a line feed.
constexpr size_t kDescriptorTextOffset = 5;
constexpr size_t kDescriptorTextMax = 13;
constexpr uint8_t kLineFeed = 0x0A;

// The numeric serial text: at least eight digits, at most ten (32 bits).
constexpr size_t kSerialDigitsMin = 8;
constexpr size_t kSerialDigitsMax = 10;

} // namespace

std::string KaEdidParser::parse_18byte_descriptor_string(const std::vector<uint8_t>& bytes,
                                                         const uint8_t& tag) const
{
    if (bytes.size() < kBlockSize) {
        return std::string();
    }
    for (size_t offset : kDescriptorOffsets) {
        const uint8_t* d = &bytes[offset];
        if (isDetailedTiming(d) || d[kDescriptorTag] != tag) {
            continue;
        }
        const uint8_t* text = d + kDescriptorTextOffset;
        size_t length = 0;
        while (length < kDescriptorTextMax && text[length] != kLineFeed && text[length] != 0) {
            ++length;
        }
        return std::string(reinterpret_cast<const char*>(text), length);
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
    if (!serial.empty()) {
        return serial;
    }
    // The numeric serial in decimal, zero-padded to eight digits (at most ten
    // for 32 bits), written backwards from the last digit.
    char digits[kSerialDigitsMax];
    size_t first = kSerialDigitsMax;
    uint32_t value = parse_serial_id(bytes);
    do {
        digits[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (kSerialDigitsMax - first < kSerialDigitsMin) {
        digits[--first] = '0';
    }
    return std::string(digits + first, kSerialDigitsMax - first);
}
