// EdidDecoding.h - the decoding steps over raw EDID bytes, shared by the whole
// decode (KaEdidParser::decode_bytes) and the parser's public steps, which
// wrap them. Inline and internal: a decode runs as one pass over the base
// block and its extensions, with no call between steps and no allocation but
// the record's own. Every function here reads a buffer of at least one block
// unless it says otherwise.
#ifndef KA_EDID_DECODING_H
#define KA_EDID_DECODING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "KaEdidParser.h"
#include "edid/EdidLayout.h"
#include "libkarvo2.h"

namespace edid_decoding {

using namespace edid_layout;

// Sum of count bytes modulo 256 (any count, any buffer). Added in bytes,
// whose wrap-around is the modulo, so the compiler adds many at a time.
inline uint8_t byteSum(const uint8_t* p, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum = static_cast<uint8_t>(sum + p[i]);
    }
    return sum;
}

// Bytes 0-7 are 00 FF FF FF FF FF FF 00.
inline bool hasHeader(const uint8_t* bytes)
{
    static const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return std::memcmp(bytes, kHeader, sizeof kHeader) == 0;
}

// --- Identity ----------------------------------------------------------------

constexpr size_t kManufacturerIdOffset = 8;
constexpr size_t kProductIdOffset = 10;
constexpr size_t kSerialIdOffset = 12;
// Serial bytes 01 01 01 01 are a common placeholder for "no serial number".
constexpr uint32_t kSerialPlaceholder = 0x01010101;

inline uint16_t manufacturerId(const uint8_t* bytes)
{
    return readLe16(bytes + kManufacturerIdOffset);
}

inline uint16_t productId(const uint8_t* bytes)
{
    return readLe16(bytes + kProductIdOffset);
}

inline uint32_t serialId(const uint8_t* bytes)
{
    const uint32_t serial = readLe32(bytes + kSerialIdOffset);
    return serial == kSerialPlaceholder ? 0 : serial;
}

// The three letters of a manufacturer ID, packed big-endian five bits each
// (1 = 'A'); nothing is validated.
inline void manufacturerLetters(uint16_t id, char letters[3])
{
    const unsigned v = ((id & 0xFFu) << 8) | (id >> 8);
    letters[0] = static_cast<char>(((v >> 10) & 0x1F) | 0x40);
    letters[1] = static_cast<char>(((v >> 5) & 0x1F) | 0x40);
    letters[2] = static_cast<char>((v & 0x1F) | 0x40);
}

// The numeric serial in decimal, zero-padded to eight digits (ten at most
// for 32 bits), written backwards from the last digit.
inline void assignNumericSerial(uint32_t value, std::string& text)
{
    constexpr size_t kDigitsMin = 8;
    constexpr size_t kDigitsMax = 10;
    char digits[kDigitsMax];
    size_t first = kDigitsMax;
    do {
        digits[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (kDigitsMax - first < kDigitsMin) {
        digits[--first] = '0';
    }
    text.clear();
    text.append(digits + first, kDigitsMax - first);
}

// --- Descriptors -------------------------------------------------------------

// A display descriptor's text: bytes 5-17, ended early by a line feed or zero.
constexpr size_t kDescriptorTextOffset = 5;
constexpr size_t kDescriptorTextMax = 13;
constexpr uint8_t kLineFeed = 0x0A;

inline const char* descriptorText(const uint8_t* d)
{
    return reinterpret_cast<const char*>(d + kDescriptorTextOffset);
}

inline size_t descriptorTextLength(const uint8_t* d)
{
    const uint8_t* text = d + kDescriptorTextOffset;
    size_t length = 0;
    while (length < kDescriptorTextMax && text[length] != kLineFeed && text[length] != 0) {
        ++length;
    }
    return length;
}

// Detailed timing descriptor: active pixels and lines, low 8 bits in bytes
// 2 and 5, high 4 bits in the upper nibbles of bytes 4 and 7.
inline int32_t timingWidth(const uint8_t* d)
{
    return d[2] + ((d[4] & 0xF0) << 4);
}

inline int32_t timingHeight(const uint8_t* d)
{
    return d[5] + ((d[7] & 0xF0) << 4);
}

// Areas are 64-bit: DisplayID sizes reach 65536 x 65536.
inline int64_t area(int32_t width, int32_t height)
{
    return static_cast<int64_t>(width) * static_cast<int64_t>(height);
}

// What one walk over the four descriptors finds.
struct Descriptors {
    const uint8_t* name = nullptr;   // the first display descriptor tagged FC
    const uint8_t* serial = nullptr; // the first tagged FF
    KaSize timing = {0, 0};          // the detailed timing of largest area, earlier on ties
};

inline Descriptors scanDescriptors(const uint8_t* bytes)
{
    Descriptors found;
    int64_t largest = 0;
    for (size_t offset : kDescriptorOffsets) {
        const uint8_t* d = bytes + offset;
        if (isDetailedTiming(d)) {
            const int32_t width = timingWidth(d);
            const int32_t height = timingHeight(d);
            if (area(width, height) > largest) {
                largest = area(width, height);
                found.timing = {width, height};
            }
        } else if (d[kDescriptorTag] == kTagProductName) {
            if (found.name == nullptr) {
                found.name = d;
            }
        } else if (d[kDescriptorTag] == kTagProductSerial && found.serial == nullptr) {
            found.serial = d;
        }
    }
    return found;
}

// --- DisplayID ---------------------------------------------------------------

// Offsets from the extension block's first byte.
constexpr uint8_t kDisplayIdExtensionTag = 0x70;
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

// Whether the DisplayID section of the extension block at block, with
// available bytes from there to the buffer's end, has a right checksum. The
// checksum byte may lie past this block (N up to 255); it only has to lie
// inside the buffer.
inline bool hasValidDisplayIdSection(const uint8_t* block, size_t available)
{
    const size_t checksumOffset = kSectionChecksumBase + block[kSectionPayloadLength];
    return checksumOffset < available && byteSum(block + kSectionFirstByte, checksumOffset) == 0;
}

// The first whole extension block of bytes[0, size) (any size) with a valid
// checksum, tag 70 and a valid DisplayID section checksum; null when none.
// The walk goes by the buffer's size; the base block's extension count is not
// consulted. A trailing partial block ends it.
inline const uint8_t* findDisplayIdBlock(const uint8_t* bytes, size_t size)
{
    if (size <= kBlockSize) {
        return nullptr;
    }
    for (size_t start = kBlockSize; size - start >= kBlockSize; start += kBlockSize) {
        const uint8_t* block = bytes + start;
        // The tag first: most extension blocks are of other kinds, and the
        // sums are the cost.
        if (block[0] != kDisplayIdExtensionTag || byteSum(block, kBlockSize) != 0) {
            continue;
        }
        if (hasValidDisplayIdSection(block, size - start)) {
            return block;
        }
    }
    return nullptr;
}

// The first Type I timing of a DisplayID block (null allowed) whose first data
// block holds one; false when it holds none.
inline bool displayIdTiming(const uint8_t* block, KaEdidParser::Resolution& timing)
{
    if (block == nullptr || block[kDataBlockPayloadLength] < kTypeITimingSize ||
        block[kDataBlockTag] != kTypeITimingTag) {
        return false;
    }
    timing.preferred = (block[kTypeIFlags] & kTypeIPreferredBit) != 0;
    timing.width = readLe16(block + kTypeIHActiveMinus1) + 1;
    timing.height = readLe16(block + kTypeIVActiveMinus1) + 1;
    return true;
}

// The preferred resolution from the base block's best timing and the
// DisplayID block (null allowed): a DisplayID timing marked preferred wins, any
// other competes by area and wins only with a strictly larger one.
inline KaSize chooseResolution(KaSize baseTiming, const uint8_t* displayIdBlock)
{
    KaEdidParser::Resolution timing = {0, 0, false};
    if (displayIdTiming(displayIdBlock, timing) &&
        (timing.preferred ||
         area(timing.width, timing.height) > area(baseTiming.width, baseTiming.height))) {
        return {timing.width, timing.height};
    }
    return baseTiming;
}

// --- Colour, size and date ---------------------------------------------------

// Colour characteristics: bytes 25-26 hold the two low bits of all eight
// 10-bit coordinates, bytes 27-34 their high eight bits (red x, red y,
// green x, ... white y).
constexpr size_t kChromaLowBits = 25;
constexpr uint32_t kRedX = 27;
constexpr uint32_t kGreenX = 29;
constexpr uint32_t kBlueX = 31;
constexpr uint32_t kWhiteX = 33;
constexpr double kTenBitScale = 1.0 / 1024.0;

// Writes x and y of the colour point whose x coordinate is at offset (one of
// the four x offsets); nothing else.
inline void writeChromaticityPoint(const uint8_t* bytes, uint32_t offset,
                                   KaChromaticityComponent& component)
{
    // The low bits of the eight coordinates, red x in bits 15-14 down to white y in 1-0.
    const unsigned lowBits = (bytes[kChromaLowBits] << 8) | bytes[kChromaLowBits + 1];
    const unsigned xLow = (lowBits >> (68 - 2 * offset)) & 3;
    const unsigned yLow = (lowBits >> (66 - 2 * offset)) & 3;
    component.x = (bytes[offset] * 4 + xLow) * kTenBitScale;
    component.y = (bytes[offset + 1] * 4 + yLow) * kTenBitScale;
}

// Into a zeroed value directly: a component is large and mostly zero, so the
// decoder writes the record's own chromaticity instead of copying a temporary.
inline void writeChromaticityPoints(const uint8_t* bytes, KaChromaticity& chromaticity)
{
    writeChromaticityPoint(bytes, kRedX, chromaticity.red);
    writeChromaticityPoint(bytes, kGreenX, chromaticity.green);
    writeChromaticityPoint(bytes, kBlueX, chromaticity.blue);
    writeChromaticityPoint(bytes, kWhiteX, chromaticity.white);
}

// Bytes 21-22 (cm) in millimetres; zero bytes (size unknown, or an aspect
// ratio) are not interpreted.
inline KaScreenSize screenSize(const uint8_t* bytes)
{
    return {bytes[21] * 10.0, bytes[22] * 10.0};
}

inline KaManufactureYear manufactureYear(const uint8_t* bytes)
{
    enum : int32_t { kNoDate = 0, kYearOfManufacture = 1, kModelYear = 2 };
    constexpr int32_t kEdidEpochYear = 1990;
    constexpr uint8_t kLastValidWeek = 54;
    constexpr uint8_t kModelYearFlag = 0xFF; // week byte FF marks byte 17 as a model year
    const uint8_t week = bytes[16];
    const int32_t year = kEdidEpochYear + bytes[17];
    if (week <= kLastValidWeek) {
        return {kYearOfManufacture, year, week};
    }
    if (week == kModelYearFlag) {
        return {kModelYear, year, 0};
    }
    return {kNoDate, 0, 0};
}

} // namespace edid_decoding

#endif // KA_EDID_DECODING_H
