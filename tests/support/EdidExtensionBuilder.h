// EdidExtensionBuilder.h - builds CTA-861 and DisplayID extension blocks and
// the data blocks they carry, for tests of the extension functions.
//
//   EdidBuilder().extension(ctaExtension({hdrBlock({0x07, 0x01, 160, 107, 1}),
//                                         videoBlock({16, 0x84})}))
//                .extension(displayIdSection(0x20, {displayIdCta({speakerBlock(1, 0, 0)})}))
//
// Byte vectors in, 128-byte blocks out; EdidBuilder::extension() fixes each
// block's checksum. Header-only; no dependency on the library.
#ifndef KA_TEST_EDID_EXTENSION_BUILDER_H
#define KA_TEST_EDID_EXTENSION_BUILDER_H

#include <cstdint>
#include <vector>

#include "EdidBuilder.h"

namespace ka_test {

using Bytes = std::vector<uint8_t>;

// A CTA data block: header (tag, payload length) then the payload.
inline Bytes ctaDataBlock(unsigned tag, const Bytes& payload)
{
    Bytes b;
    b.push_back(static_cast<uint8_t>((tag << 5) | (payload.size() & 0x1F)));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline Bytes ctaExtendedBlock(uint8_t extendedTag, const Bytes& payload)
{
    Bytes p = {extendedTag};
    p.insert(p.end(), payload.begin(), payload.end());
    return ctaDataBlock(7, p);
}

// Bytes 2.. of the HDR static metadata block: EOTFs, descriptors, codes.
inline Bytes hdrBlock(const Bytes& payload)
{
    return ctaExtendedBlock(6, payload);
}

inline Bytes colorimetryBlock(uint8_t byte2, uint8_t byte3)
{
    return ctaExtendedBlock(5, {byte2, byte3});
}

inline Bytes videoBlock(const Bytes& codes)
{
    return ctaDataBlock(2, codes);
}

// Three bytes per short audio descriptor.
inline Bytes audioBlock(const Bytes& sads)
{
    return ctaDataBlock(1, sads);
}

inline Bytes speakerBlock(uint8_t b1, uint8_t b2, uint8_t b3)
{
    return ctaDataBlock(4, {b1, b2, b3});
}

// The HDMI VSDB: OUI 00-0C-03 then bytes 4.. as given.
inline Bytes hdmiBlock(const Bytes& rest)
{
    Bytes p = {0x03, 0x0C, 0x00};
    p.insert(p.end(), rest.begin(), rest.end());
    return ctaDataBlock(3, p);
}

// The HDMI Forum VSDB: OUI C4-5D-D8, version 1, the TMDS character rate byte, and a flags byte.
inline Bytes hdmiForumBlock(uint8_t rate)
{
    return ctaDataBlock(3, {0xD8, 0x5D, 0xC4, 0x01, rate, 0x80});
}

// A CTA-861 extension: data blocks from byte 4, d just after them.
inline EdidBlock ctaExtension(const std::vector<Bytes>& dataBlocks, uint8_t revision = 3)
{
    EdidBlock b = {};
    b[0] = 0x02;
    b[1] = revision;
    size_t at = 4;
    for (const Bytes& d : dataBlocks)
        for (uint8_t v : d)
            if (at < 127)
                b[at++] = v;
    b[2] = static_cast<uint8_t>(at);
    return b;
}

// A DisplayID data block: tag, revision 0, payload length, payload.
inline Bytes displayIdDataBlock(uint8_t tag, const Bytes& payload)
{
    Bytes b = {tag, 0x00, static_cast<uint8_t>(payload.size())};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// DisplayID data block 0x81 carrying CTA data blocks.
inline Bytes displayIdCta(const std::vector<Bytes>& ctaBlocks)
{
    Bytes payload;
    for (const Bytes& d : ctaBlocks)
        payload.insert(payload.end(), d.begin(), d.end());
    return displayIdDataBlock(0x81, payload);
}

struct TileLayout {
    unsigned horizontalTiles = 2, verticalTiles = 1; // 1-64
    unsigned column = 0, row = 0;                    // 0-63
    unsigned width = 3008, height = 3384;
    uint8_t vendor[3] = {'A', 'P', 'P'}; // or an OUI, first byte first
    uint16_t product = 44591;
    uint32_t serial = 621612546;
};

// The 22-byte tiled topology payload; tag 0x12 for DisplayID 1.x, 0x28 for 2.x.
inline Bytes tileBlock(uint8_t tag, const TileLayout& t)
{
    const unsigned h = t.horizontalTiles - 1, v = t.verticalTiles - 1;
    const unsigned w = t.width - 1, ht = t.height - 1;
    Bytes p(22, 0);
    p[0] = 0x80; // single enclosure
    p[1] = static_cast<uint8_t>(((h & 0xF) << 4) | (v & 0xF));
    p[2] = static_cast<uint8_t>(((t.column & 0xF) << 4) | (t.row & 0xF));
    p[3] = static_cast<uint8_t>(((h >> 4) << 6) | ((v >> 4) << 4) | ((t.column >> 4) << 2) |
                                (t.row >> 4));
    p[4] = static_cast<uint8_t>(w & 0xFF);
    p[5] = static_cast<uint8_t>(w >> 8);
    p[6] = static_cast<uint8_t>(ht & 0xFF);
    p[7] = static_cast<uint8_t>(ht >> 8);
    p[13] = t.vendor[0], p[14] = t.vendor[1], p[15] = t.vendor[2];
    p[16] = static_cast<uint8_t>(t.product & 0xFF);
    p[17] = static_cast<uint8_t>(t.product >> 8);
    for (int i = 0; i < 4; ++i)
        p[18 + i] = static_cast<uint8_t>(t.serial >> (8 * i));
    return displayIdDataBlock(tag, p);
}

// A DisplayID extension holding one section of the given version (0x12,
// 0x13, 0x20 ...) with the data blocks, and a right section checksum.
inline EdidBlock displayIdSection(uint8_t version, const std::vector<Bytes>& dataBlocks)
{
    EdidBlock b = {};
    b[0] = 0x70;
    b[1] = version;
    size_t at = 5;
    for (const Bytes& d : dataBlocks)
        for (uint8_t v : d)
            if (at < 126)
                b[at++] = v;
    b[2] = static_cast<uint8_t>(at - 5);
    unsigned sum = 0;
    for (size_t i = 1; i < at; ++i)
        sum += b[i];
    b[at] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
    return b;
}

} // namespace ka_test

#endif // KA_TEST_EDID_EXTENSION_BUILDER_H
