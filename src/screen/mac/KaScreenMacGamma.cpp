// KaScreenMacGamma.cpp - the graphics card's gamma ramp of a display,
// exchanged as 256 doubles per channel and resampled to and from the
// hardware table's own length.
#include "KaScreenMac.h"

#include <algorithm>
#include <vector>

#include <CoreGraphics/CoreGraphics.h>

namespace {

const size_t kInterfaceEntries = 256;
// Real hardware tables hold 256 to 4096 entries. A larger capacity is not
// trusted: 4294967295 would ask for three tables of 16 GiB.
const uint32_t kMaxHardwareEntries = 65536;

bool usableCapacity(uint32_t capacity)
{
    return capacity != 0 && capacity <= kMaxHardwareEntries;
}

std::vector<double> widened(const std::vector<CGGammaValue>& table)
{
    return std::vector<double>(table.begin(), table.end());
}

std::vector<CGGammaValue> narrowed(const std::vector<double>& table)
{
    std::vector<CGGammaValue> result(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        result[i] = static_cast<CGGammaValue>(table[i]);
    return result;
}

void copyOut(const std::vector<double>& table, double (*target)[256])
{
    if (target)
        std::copy_n(table.begin(), std::min(table.size(), kInterfaceEntries), *target);
}

} // namespace

bool KaScreenMac::supportsGraphicsCardGamma() const
{
    return usableCapacity(CGDisplayGammaTableCapacity(m_displayId));
}

bool KaScreenMac::getGraphicsCardGamma(double (*red)[256], double (*green)[256],
                                       double (*blue)[256]) const
{
    const uint32_t capacity = CGDisplayGammaTableCapacity(m_displayId);
    // Zero passes: the display services are asked and decide.
    if (capacity > kMaxHardwareEntries)
        return false;
    std::vector<CGGammaValue> r(capacity, 0.0f), g(capacity, 0.0f), b(capacity, 0.0f);
    uint32_t sampleCount = 0;
    if (CGGetDisplayTransferByTable(m_displayId, capacity, r.data(), g.data(), b.data(),
                                    &sampleCount) != kCGErrorSuccess)
        return false;
    // A partial ramp is not handed out.
    if (sampleCount != capacity)
        return false;

    const std::vector<double> outRed = ConvertLutSize(widened(r), kInterfaceEntries);
    const std::vector<double> outGreen = ConvertLutSize(widened(g), kInterfaceEntries);
    const std::vector<double> outBlue = ConvertLutSize(widened(b), kInterfaceEntries);
    copyOut(outRed, red);
    copyOut(outGreen, green);
    copyOut(outBlue, blue);
    return true;
}

bool KaScreenMac::setGraphicsCardGamma(const double (*red)[256], const double (*green)[256],
                                       const double (*blue)[256]) const
{
    const uint32_t capacity = CGDisplayGammaTableCapacity(m_displayId);
    if (!red || !green || !blue || !usableCapacity(capacity))
        return false;

    const std::vector<double> inRed(*red, *red + kInterfaceEntries);
    const std::vector<double> inGreen(*green, *green + kInterfaceEntries);
    const std::vector<double> inBlue(*blue, *blue + kInterfaceEntries);
    const std::vector<CGGammaValue> r = narrowed(ConvertLutSize(inRed, capacity));
    const std::vector<CGGammaValue> g = narrowed(ConvertLutSize(inGreen, capacity));
    const std::vector<CGGammaValue> b = narrowed(ConvertLutSize(inBlue, capacity));
    // Every table must have the hardware length before the display services read it.
    if (r.size() != capacity || g.size() != capacity || b.size() != capacity)
        return false;
    return CGSetDisplayTransferByTable(m_displayId, capacity, r.data(), g.data(), b.data()) ==
           kCGErrorSuccess;
}
