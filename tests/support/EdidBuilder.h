// EdidBuilder.h - builds synthetic EDID byte buffers for tests.
//
// Fields in, checksummed bytes out: set what a test cares about, call build()
// and get a base block (E-EDID 1.4 layout) followed by any extension blocks,
// each with a correct block checksum and the base block's extension count.
// Descriptors (detailed timings, name and serial texts, raw descriptors) fill
// the four 18-byte slots at 54, 72, 90 and 108 in call order; unused slots
// become dummy descriptors (tag 10). A DisplayID extension carries one Type I
// timing with a correct section checksum unless told otherwise.
//
//   std::vector<uint8_t> bytes = ka_test::EdidBuilder()
//       .manufacturer("DEL").productCode(0xA0B1).serialNumber(12345)
//       .detailedTiming(1920, 1080).productName("DELL U2415")
//       .displayIdTiming({3840, 2160, true})
//       .build();
//
// Header-only; no dependency on the library. Out-of-range arguments are the
// test's business: values are truncated to their byte fields.
#ifndef KA_TEST_EDID_BUILDER_H
#define KA_TEST_EDID_BUILDER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ka_test {

using EdidBlock = std::array<uint8_t, 128>;

// Sets byte 127 of the 128-byte block starting at start so the block sums to 0.
inline void FixBlockChecksum(std::vector<uint8_t>& bytes, size_t start)
{
    unsigned sum = 0;
    for (size_t i = start; i < start + 127; ++i)
        sum += bytes[i];
    bytes[start + 127] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
}

inline void FixBlockChecksum(EdidBlock& block)
{
    unsigned sum = 0;
    for (size_t i = 0; i < 127; ++i)
        sum += block[i];
    block[127] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
}

// One DisplayID 1.x Type I detailed timing, and ways to damage its block.
struct DisplayIdTiming {
    int width = 0;  // active pixels (stored minus 1)
    int height = 0; // active lines (stored minus 1)
    bool preferred = false;
    uint8_t dataBlockTag = 0x03; // 03 = Type I detailed timing
    uint8_t payloadLength = 20;  // data block byte 2 (block byte 7)
    bool breakSectionChecksum = false;
    bool breakBlockChecksum = false;
};

// 10-bit CIE coordinates (0-1023, value / 1024) of one colour point.
struct ChromaPoint {
    unsigned x = 0;
    unsigned y = 0;
};

class EdidBuilder {
public:
    static constexpr size_t kBlockSize = 128;

    EdidBuilder()
    {
        static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        for (size_t i = 0; i < 8; ++i)
            m_base[i] = header[i];
        m_base[18] = 1; // EDID version 1.4
        m_base[19] = 4;
        m_base[20] = 0x80; // digital input
    }

    // Three letters A-Z packed big-endian, as EDID bytes 8-9 hold them.
    EdidBuilder& manufacturer(const std::string& letters)
    {
        unsigned v = 0;
        for (size_t i = 0; i < 3; ++i) {
            const unsigned c = i < letters.size() ? static_cast<unsigned char>(letters[i]) : '@';
            v = (v << 5) | ((c - 0x40) & 0x1F);
        }
        m_base[8] = static_cast<uint8_t>(v >> 8);
        m_base[9] = static_cast<uint8_t>(v & 0xFF);
        return *this;
    }
    // Bytes 8 and 9 as given.
    EdidBuilder& manufacturerBytes(uint8_t b8, uint8_t b9)
    {
        m_base[8] = b8;
        m_base[9] = b9;
        return *this;
    }
    // Bytes 10-11, little-endian.
    EdidBuilder& productCode(uint16_t code)
    {
        m_base[10] = static_cast<uint8_t>(code & 0xFF);
        m_base[11] = static_cast<uint8_t>(code >> 8);
        return *this;
    }
    // Bytes 12-15, little-endian (0x01010101 gives the bytes 01 01 01 01).
    EdidBuilder& serialNumber(uint32_t serial)
    {
        for (size_t i = 0; i < 4; ++i)
            m_base[12 + i] = static_cast<uint8_t>(serial >> (8 * i));
        return *this;
    }
    // Byte 16 (week, or FF for a model year) and byte 17 (year - 1990).
    EdidBuilder& weekYear(uint8_t week, uint8_t yearSince1990)
    {
        m_base[16] = week;
        m_base[17] = yearSince1990;
        return *this;
    }
    // Bytes 21-22, centimetres.
    EdidBuilder& screenSizeCm(uint8_t width, uint8_t height)
    {
        m_base[21] = width;
        m_base[22] = height;
        return *this;
    }
    // Bytes 25-34 from four 10-bit coordinate pairs.
    EdidBuilder& chromaticity(ChromaPoint red, ChromaPoint green, ChromaPoint blue,
                              ChromaPoint white)
    {
        const ChromaPoint points[4] = {red, green, blue, white};
        unsigned low = 0;
        for (size_t i = 0; i < 4; ++i) {
            m_base[27 + 2 * i] = static_cast<uint8_t>((points[i].x >> 2) & 0xFF);
            m_base[28 + 2 * i] = static_cast<uint8_t>((points[i].y >> 2) & 0xFF);
            low = (low << 4) | ((points[i].x & 3) << 2) | (points[i].y & 3);
        }
        m_base[25] = static_cast<uint8_t>(low >> 8);
        m_base[26] = static_cast<uint8_t>(low & 0xFF);
        return *this;
    }
    // A detailed timing descriptor with these active sizes (12 bits each) and
    // a non-zero pixel clock (10 kHz units).
    EdidBuilder& detailedTiming(int width, int height, uint16_t pixelClock = 14850)
    {
        std::array<uint8_t, 18> d = {};
        d[0] = static_cast<uint8_t>(pixelClock & 0xFF);
        d[1] = static_cast<uint8_t>(pixelClock >> 8);
        d[2] = static_cast<uint8_t>(width & 0xFF);
        d[4] = static_cast<uint8_t>((width >> 4) & 0xF0);
        d[5] = static_cast<uint8_t>(height & 0xFF);
        d[7] = static_cast<uint8_t>((height >> 4) & 0xF0);
        return descriptor(d);
    }
    // Display descriptor with tag FC / FF. Texts shorter than 13 bytes get a
    // line feed and space padding, as the standard writes them; longer ones
    // are cut at 13.
    EdidBuilder& productName(const std::string& text) { return textDescriptor(0xFC, text); }
    EdidBuilder& serialText(const std::string& text) { return textDescriptor(0xFF, text); }
    // A display descriptor whose 13 text bytes are exactly the ones given
    // (zero-filled when fewer), with no line feed added.
    EdidBuilder& rawTextDescriptor(uint8_t tag, const std::string& bytes)
    {
        std::array<uint8_t, 18> d = {};
        d[3] = tag;
        for (size_t i = 0; i < 13 && i < bytes.size(); ++i)
            d[5 + i] = static_cast<uint8_t>(bytes[i]);
        return descriptor(d);
    }
    // Any 18 bytes in the next free slot; ignored when all four are taken.
    EdidBuilder& descriptor(const std::array<uint8_t, 18>& d)
    {
        if (m_descriptors < 4) {
            for (size_t i = 0; i < 18; ++i)
                m_base[54 + 18 * m_descriptors + i] = d[i];
            ++m_descriptors;
        }
        return *this;
    }
    // Any base-block byte, written after every other field (before checksums).
    EdidBuilder& baseByte(size_t offset, uint8_t value)
    {
        m_overrides.push_back({offset, value});
        return *this;
    }

    // Appends a DisplayID extension block holding one Type I timing.
    EdidBuilder& displayIdTiming(const DisplayIdTiming& t)
    {
        EdidBlock b = {};
        b[0] = 0x70;   // DisplayID extension tag
        b[1] = 0x12;   // DisplayID 1.2
        b[2] = 3 + 20; // section payload: data block header + one descriptor
        b[5] = t.dataBlockTag;
        b[7] = t.payloadLength;
        b[8] = 0x10; // pixel clock, any non-zero value
        b[11] = t.preferred ? 0x80 : 0x00;
        const unsigned w = static_cast<unsigned>(t.width - 1);
        const unsigned h = static_cast<unsigned>(t.height - 1);
        b[12] = static_cast<uint8_t>(w & 0xFF);
        b[13] = static_cast<uint8_t>((w >> 8) & 0xFF);
        b[20] = static_cast<uint8_t>(h & 0xFF);
        b[21] = static_cast<uint8_t>((h >> 8) & 0xFF);
        // Section checksum at 5 + N: bytes 1 .. 5 + N sum to 0.
        const size_t checksumAt = 5 + b[2];
        unsigned sum = 0;
        for (size_t i = 1; i < checksumAt; ++i)
            sum += b[i];
        b[checksumAt] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
        if (t.breakSectionChecksum)
            b[checksumAt] = static_cast<uint8_t>(b[checksumAt] + 1);
        FixBlockChecksum(b);
        if (t.breakBlockChecksum)
            b[127] = static_cast<uint8_t>(b[127] + 1);
        m_extensions.push_back(b);
        return *this;
    }
    // Appends an extension block as given; its checksum is fixed when asked.
    EdidBuilder& extension(EdidBlock block, bool fixChecksum = true)
    {
        if (fixChecksum)
            FixBlockChecksum(block);
        m_extensions.push_back(block);
        return *this;
    }

    // Base block then extensions; byte 126 = extension count; base checksum fixed.
    std::vector<uint8_t> build() const
    {
        std::vector<uint8_t> bytes(m_base.begin(), m_base.end());
        for (size_t i = m_descriptors; i < 4; ++i)
            bytes[54 + 18 * i + 3] = 0x10;
        bytes[126] = static_cast<uint8_t>(m_extensions.size());
        for (const Override& o : m_overrides) {
            if (o.offset < kBlockSize)
                bytes[o.offset] = o.value;
        }
        FixBlockChecksum(bytes, 0);
        for (const EdidBlock& b : m_extensions)
            bytes.insert(bytes.end(), b.begin(), b.end());
        return bytes;
    }

private:
    struct Override {
        size_t offset;
        uint8_t value;
    };

    EdidBuilder& textDescriptor(uint8_t tag, const std::string& text)
    {
        std::array<uint8_t, 18> d = {};
        d[3] = tag;
        for (size_t i = 0; i < 13; ++i) {
            if (i < text.size()) {
                d[5 + i] = static_cast<uint8_t>(text[i]);
            } else {
                d[5 + i] = i == text.size() ? 0x0A : 0x20;
            }
        }
        return descriptor(d);
    }

    EdidBlock m_base = {};
    size_t m_descriptors = 0;
    std::vector<EdidBlock> m_extensions;
    std::vector<Override> m_overrides;
};

} // namespace ka_test

#endif // KA_TEST_EDID_BUILDER_H
