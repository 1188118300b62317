// EdidFacts.cpp - the facts macOS reads from an EDID's base block (identity,
// date, size, chromaticity, preferred timing, name and serial text) and the
// info dictionary keys it derives from them.
#include "world/EdidFacts.h"

#include <cmath>
#include <cstring>

namespace macsim {
namespace detail {

using namespace edid_block;

// Decodes the EDID base block into plain values and writes these into an info dictionary.
// edidFacts checks the block, unpacks its fields and calls descriptorText for the name and serial
// text. addEdidInfo then takes the raw bytes together with those facts, so edidFacts has to run
// first on the same bytes. Nothing here keeps state between calls.
std::string descriptorText(const std::vector<uint8_t>& e, uint8_t tag, DescriptorBytes bytes)
{
    if (e.size() < kBlockSize)
        return std::string();
    for (size_t at = kDescriptors; at + kDescriptorSize <= kDescriptorsEnd; at += kDescriptorSize) {
        // Nonzero leading bytes are the pixel clock of a detailed timing, whose fourth byte could
        // equal the tag by chance.
        if (e[at] != 0 || e[at + 1] != 0 || e[at + kDescriptorTag] != tag)
            continue;
        std::string s;
        for (size_t i = at + kDescriptorText; i < at + kDescriptorSize && e[i] != 0x0A; ++i)
            s.push_back(bytes == DescriptorBytes::AsStored || (e[i] >= 0x20 && e[i] < 0x7F)
                            ? static_cast<char>(e[i])
                            : '?');
        // Blanks before the line feed go too, so a stored "LCD  " comes back as "LCD".
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    return std::string();
}

EdidFacts edidFacts(const std::vector<uint8_t>& e)
{
    EdidFacts f;
    static const uint8_t header[kHeaderSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // The facts returned here have valid false and zeros or empty texts elsewhere. The length
    // check comes first because memcmp and the reads below rely on it.
    if (e.size() < kBlockSize || std::memcmp(e.data(), header, kHeaderSize) != 0)
        return f;
    f.valid = true;
    f.vendor = static_cast<uint32_t>(e[kManufacturer] << 8 | e[kManufacturer + 1]);
    f.product = static_cast<uint32_t>(e[kProductCode] | e[kProductCode + 1] << 8);
    f.serial = static_cast<uint32_t>(e[kSerialNumber]) |
               static_cast<uint32_t>(e[kSerialNumber + 1]) << 8 |
               static_cast<uint32_t>(e[kSerialNumber + 2]) << 16 |
               static_cast<uint32_t>(e[kSerialNumber + 3]) << 24;
    f.week = e[kWeek];
    f.year = e[kYear] + 1990u;
    f.widthMm = e[kWidthCm] * 10u;
    f.heightMm = e[kHeightCm] * 10u;
    // Ten bits each: eight high bits, and two low bits of a packed byte
    // holding four values, the first in its top bits.
    for (size_t i = 0; i < kChromaValues; ++i) {
        // The shift runs 6, 4, 2, 0 and starts again at the second packed byte. Blue y, i = 5,
        // takes shift 4 of that byte: high bits 0x0F with low byte 0x91 give 15 * 4 + 1 = 61,
        // about 0.06.
        const unsigned lowShift = static_cast<unsigned>(6 - 2 * (i % 4));
        f.points[i] =
            ((e[kChromaHighBits + i] << 2) | ((e[kChromaLowBits + i / 4] >> lowShift) & 3)) /
            1024.0;
    }
    const uint8_t* t = &e[kDescriptors];
    const uint32_t clock = static_cast<uint32_t>(t[kTimingClock] | t[kTimingClock + 1] << 8);
    // A zero clock means the first descriptor is no timing; width, height and refresh then stay 0.
    if (clock != 0) {
        f.width = static_cast<uint32_t>(t[kTimingHActive] | (t[kTimingHHigh] >> 4) << 8);
        f.height = static_cast<uint32_t>(t[kTimingVActive] | (t[kTimingVHigh] >> 4) << 8);
        const double total =
            (f.width + (t[kTimingHBlank] | (t[kTimingHHigh] & 0x0F) << 8)) *
            static_cast<double>(f.height + (t[kTimingVBlank] | (t[kTimingVHigh] & 0x0F) << 8));
        // Clock over pixels per frame, to two decimals. makeEdid's 13852 for 1920 x 1080 gives
        // 138520000 / 2308800 = 59.9965, which rounds to 60.
        f.refresh = total > 0 ? std::round(clock * 10000.0 / total * 100) / 100 : 0;
    }
    f.name = descriptorText(e, kTagProductName, DescriptorBytes::AsQuestionMarks);
    f.serialText = descriptorText(e, kTagProductSerial, DescriptorBytes::AsQuestionMarks);
    return f;
}

// Adds to the dictionary the caller passes in. The valid flag is not consulted, and vendor,
// product and serial numbers are not written, so both are up to the caller.
void addEdidInfo(Value* info, const std::vector<uint8_t>& edid, const EdidFacts& f)
{
    info->set("IODisplayEDID", Value::data(edid));
    // Without a name descriptor the key is not touched, so a name already in the dictionary stays.
    if (!f.name.empty())
        info->set("DisplayProductName", Value::dict({{"en_US", f.name}}));
    info->set("DisplayWeekManufacture", f.week);
    info->set("DisplayYearManufacture", f.year);
    info->set("DisplayHorizontalImageSize", f.widthMm);
    info->set("DisplayVerticalImageSize", f.heightMm);
    const char* keys[8] = {"DisplayRedPointX",   "DisplayRedPointY",  "DisplayGreenPointX",
                           "DisplayGreenPointY", "DisplayBluePointX", "DisplayBluePointY",
                           "DisplayWhitePointX", "DisplayWhitePointY"};
    // The keys follow the order of points, red, green, blue, white with x before y; change both
    // together.
    for (int i = 0; i < 8; ++i)
        info->set(keys[i], f.points[i]);
}

} // namespace detail
} // namespace macsim
