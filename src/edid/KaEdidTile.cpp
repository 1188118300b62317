// KaEdidTile: the DisplayID tiled display topology block, which tells which
// tile of a monitor made of several an EDID describes (block 0x12 in
// DisplayID 1.x sections, 0x28 in 2.x; the same 22-byte payload, with a PNP
// vendor id in 1.x and an OUI in 2.x).
#include "edid/EdidExtensionBlocks.h"
#include "edid/EdidExtensions.h"

namespace edid_extensions {

namespace {

constexpr uint8_t kTileTagVersion1 = 0x12;
constexpr uint8_t kTileTagVersion2 = 0x28;

// Payload offsets (after the three header bytes).
constexpr size_t kTilePayloadSize = 22;
constexpr size_t kTileCounts = 1;   // totals - 1: horizontal bits 7-4, vertical bits 3-0
constexpr size_t kTileLocation = 2; // column bits 7-4, row bits 3-0
constexpr size_t kTileHighBits = 3; // bits 5-4 of the four: 7-6, 5-4, 3-2, 1-0
constexpr size_t kTileWidth = 4;    // pixels - 1, little-endian
constexpr size_t kTileHeight = 6;   // lines - 1, little-endian
constexpr size_t kTileVendor = 13;  // 1.x: three letters; 2.x: OUI, first byte highest
constexpr size_t kTileProduct = 16; // little-endian
constexpr size_t kTileSerial = 18;  // little-endian

// Six bits: the low nibble given, and two high bits from the high-bits byte.
uint32_t sixBits(uint8_t lowNibble, uint8_t highBits, unsigned highShift)
{
    return (((highBits >> highShift) & 3u) << 4) | lowNibble;
}

bool isTileBlock(uint8_t version, const DataBlock& d)
{
    const unsigned major = displayIdMajorVersion(version);
    const uint8_t tag = d.bytes[0];
    return d.size >= kDisplayIdBlockHeader + kTilePayloadSize &&
           ((major == 1 && tag == kTileTagVersion1) || (major == 2 && tag == kTileTagVersion2));
}

KaEdidTile parseTile(uint8_t version, const uint8_t* p)
{
    KaEdidTile t = {};
    t.present = 1;
    const uint8_t high = p[kTileHighBits];
    t.horizontalTiles = sixBits(p[kTileCounts] >> 4, high, 6) + 1;
    t.verticalTiles = sixBits(p[kTileCounts] & 0x0F, high, 4) + 1;
    t.column = sixBits(p[kTileLocation] >> 4, high, 2);
    t.row = sixBits(p[kTileLocation] & 0x0F, high, 0);
    t.tileWidth = edid_layout::readLe16(p + kTileWidth) + 1u;
    t.tileHeight = edid_layout::readLe16(p + kTileHeight) + 1u;
    if (displayIdMajorVersion(version) == 1) {
        for (size_t i = 0; i < 3; ++i) {
            t.vendor[i] = static_cast<char>(p[kTileVendor + i]);
        }
    } else {
        t.oui = (static_cast<uint32_t>(p[kTileVendor]) << 16) | (p[kTileVendor + 1] << 8) |
                p[kTileVendor + 2];
    }
    t.productCode = edid_layout::readLe16(p + kTileProduct);
    t.serialNumber = edid_layout::readLe32(p + kTileSerial);
    return t;
}

} // namespace

KaEdidTile tile(const uint8_t* bytes, size_t size)
{
    KaEdidTile found = {};
    forEachDisplayIdDataBlock(bytes, size, [&](uint8_t version, const DataBlock& d) {
        if (!isTileBlock(version, d)) {
            return false;
        }
        found = parseTile(version, d.bytes + kDisplayIdBlockHeader);
        return true;
    });
    return found;
}

} // namespace edid_extensions
