// KaMonitorNumbers.h - how the Apple Silicon builders turn the numbers of a
// display dictionary into EDID record fields. Internal.
#ifndef KA_MONITOR_NUMBERS_H
#define KA_MONITOR_NUMBERS_H

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

namespace ka {

// The numeric serial that stands for "no serial" in EDID: all four bytes 01.
const uint32_t kSerialAllOnes = 0x01010101u;

// A manufacturer code packed big-endian (as the system reports it) in the
// form of EDID bytes 8-9 read little-endian: the low 16 bits, bytes swapped.
inline uint16_t manufacturerIdFromNumber(long long number)
{
    const uint16_t value = static_cast<uint16_t>(static_cast<unsigned long long>(number) & 0xFFFFu);
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

// The serial number in decimal, zero-padded on the left to at least eight digits.
inline std::string serialTextFromNumber(uint32_t serial)
{
    std::ostringstream stream;
    stream << std::setw(8) << std::setfill('0') << serial;
    return stream.str();
}

} // namespace ka

#endif // KA_MONITOR_NUMBERS_H
