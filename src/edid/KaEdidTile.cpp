// KaEdidTile: the DisplayID tiled display topology block, which tells which
// tile of a monitor made of several an EDID describes, from a walk over the
// DisplayID sections of the bytes.
#include "edid/EdidDataBlocks.h"
#include "edid/EdidExtensionBlocks.h"
#include "edid/EdidExtensions.h"

namespace edid_extensions {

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
