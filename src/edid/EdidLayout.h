// EdidLayout.h - byte offsets of the VESA E-EDID base block shared by the
// parser's sources. Offsets used by one helper only live beside it.
#ifndef KA_EDID_LAYOUT_H
#define KA_EDID_LAYOUT_H

#include <cstddef>
#include <cstdint>

namespace edid_layout {

// Size of the base block and of every extension block.
constexpr size_t kBlockSize = 128;
// Offset of the checksum byte in a block.
constexpr size_t kChecksumOffset = 127;

// The four 18-byte descriptors of the base block, in order.
constexpr size_t kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr size_t kDescriptorSize = 18;
// Within a descriptor: bytes 0-1 are the pixel clock (zero for a display
// descriptor), byte 3 a display descriptor's tag.
constexpr size_t kDescriptorPixelClock = 0;
constexpr size_t kDescriptorTag = 3;

constexpr uint8_t kTagProductName = 0xFC;
constexpr uint8_t kTagProductSerial = 0xFF;

// Whether the descriptor starting at d (18 bytes) is a detailed timing.
inline bool isDetailedTiming(const uint8_t* d)
{
    return d[kDescriptorPixelClock] != 0 || d[kDescriptorPixelClock + 1] != 0;
}

inline uint16_t readLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace edid_layout

#endif // KA_EDID_LAYOUT_H
