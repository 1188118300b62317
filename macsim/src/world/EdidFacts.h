// EdidFacts.h - what macOS reads from the base block of an EDID (VESA E-EDID
// 1.4) for a display's info dictionary, with the block's byte offsets named.
// Internal to macsim.
#ifndef MACSIM_EDID_FACTS_H
#define MACSIM_EDID_FACTS_H

#include <macsim/macsim.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace macsim {
namespace detail {

// Byte offsets of the EDID base block.
namespace edid_block {

constexpr size_t kBlockSize = 128;
constexpr size_t kHeaderSize = 8;    // 00 FF FF FF FF FF FF 00
constexpr size_t kManufacturer = 8;  // big-endian, three 5-bit letters
constexpr size_t kProductCode = 10;  // little-endian
constexpr size_t kSerialNumber = 12; // 32 bits, little-endian
constexpr size_t kWeek = 16;
constexpr size_t kYear = 17; // years after 1990
constexpr size_t kVersion = 18;
constexpr size_t kRevision = 19;
constexpr size_t kVideoInput = 20;
constexpr size_t kWidthCm = 21;
constexpr size_t kHeightCm = 22;
constexpr size_t kGamma = 23;
constexpr size_t kFeatures = 24;
// Chromaticity: the low two bits of red x, red y, green x, green y (byte 25,
// highest first), of blue x, blue y, white x, white y (byte 26), then the high
// eight bits of each of the eight in that order (bytes 27-34).
constexpr size_t kChromaLowBits = 25;
constexpr size_t kChromaHighBits = 27;
constexpr size_t kChromaValues = 8;
constexpr size_t kStandardTimings = 38; // eight two-byte entries
constexpr size_t kStandardTimingsEnd = 54;
constexpr size_t kChecksum = 127;

// The four 18-byte descriptors, the first the preferred detailed timing.
constexpr size_t kDescriptors = 54;
constexpr size_t kDescriptorSize = 18;
constexpr size_t kDescriptorsEnd = 126;
// Within a display descriptor (bytes 0-1, the pixel clock, are zero).
constexpr size_t kDescriptorTag = 3;
constexpr size_t kDescriptorText = 5;
constexpr size_t kDescriptorTextSize = 13;
constexpr uint8_t kTagProductSerial = 0xFF;
constexpr uint8_t kTagProductName = 0xFC;
// Within a detailed timing: the pixel clock in 10 kHz (little-endian), then
// the low bytes of the horizontal active and blanking pixels and a byte with
// their high nibbles, the same for the vertical lines, sync, image size in mm.
constexpr size_t kTimingClock = 0;
constexpr size_t kTimingHActive = 2;
constexpr size_t kTimingHBlank = 3;
constexpr size_t kTimingHHigh = 4;
constexpr size_t kTimingVActive = 5;
constexpr size_t kTimingVBlank = 6;
constexpr size_t kTimingVHigh = 7;
constexpr size_t kTimingHSyncOffset = 8;
constexpr size_t kTimingHSyncWidth = 9;
constexpr size_t kTimingVSync = 10;
constexpr size_t kTimingSyncHigh = 11;
constexpr size_t kTimingWidthMm = 12;
constexpr size_t kTimingHeightMm = 13;
constexpr size_t kTimingSizeHigh = 14;
constexpr size_t kTimingFlags = 17;

} // namespace edid_block

struct EdidFacts {
    bool valid = false;
    uint32_t vendor = 0, product = 0, serial = 0; // as DisplayVendorID etc.
    std::string name, serialText;
    uint32_t week = 0, year = 0;
    uint32_t widthMm = 0, heightMm = 0;
    uint32_t width = 0, height = 0; // first detailed timing
    double refresh = 0;
    double points[8] = {}; // red x y, green x y, blue x y, white x y
};

// The facts of a base block; not valid when `e` is shorter than a block or
// lacks the header.
EdidFacts edidFacts(const std::vector<uint8_t>& e);

// How descriptorText hands over bytes outside printable ASCII.
enum class DescriptorBytes {
    AsQuestionMarks, // each as '?', as the facts of a dump's EDID give them
    AsStored,        // unchanged, as the builders name a test's monitor
};

// The text of the first display descriptor with `tag`: up to its line feed,
// trailing blanks cut. Empty when `e` is shorter than a block or holds none.
std::string descriptorText(const std::vector<uint8_t>& e, uint8_t tag, DescriptorBytes bytes);

// The info dictionary keys macOS derives from EDID bytes (IOGraphics'
// IODisplayCreateInfoDictionary, CoreDisplay's on Intel Macs).
void addEdidInfo(Value* info, const std::vector<uint8_t>& edid, const EdidFacts& f);

} // namespace detail
} // namespace macsim

#endif // MACSIM_EDID_FACTS_H
