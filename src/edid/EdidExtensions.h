// EdidExtensions.h - what the extension blocks of raw EDID bytes say: HDR
// static metadata, colorimetry, video codes, HDMI, audio, speakers (CTA-861)
// and the tiled display topology (DisplayID). Each is a pure parse of
// bytes[0, size) (any size; nothing below one whole extension block is
// read), with the neutral all-zero value when the EDID has no such block;
// each walks the blocks anew (EdidExtensionFacts.h gathers every answer at once).
#ifndef KA_EDID_EXTENSIONS_H
#define KA_EDID_EXTENSIONS_H

#include <cstddef>
#include <cstdint>

#include "libkarvo2.h"

namespace edid_extensions {

KaEdidHdrStaticMetadata hdrStaticMetadata(const uint8_t* bytes, size_t size);
uint32_t colorimetry(const uint8_t* bytes, size_t size);

uint32_t videoCodeCount(const uint8_t* bytes, size_t size);
// The index-th video code; all zeros when there are not that many.
KaEdidVideoCode videoCodeAt(const uint8_t* bytes, size_t size, uint32_t index);

KaEdidHdmi hdmi(const uint8_t* bytes, size_t size);

uint32_t audioFormatCount(const uint8_t* bytes, size_t size);
// The index-th short audio descriptor; all zeros when there are not that many.
KaEdidAudioFormat audioFormatAt(const uint8_t* bytes, size_t size, uint32_t index);
uint32_t speakerAllocation(const uint8_t* bytes, size_t size);

KaEdidTile tile(const uint8_t* bytes, size_t size);

} // namespace edid_extensions

#endif // KA_EDID_EXTENSIONS_H
