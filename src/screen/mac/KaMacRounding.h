// KaMacRounding.h - conversions of the display services' doubles to the
// 32-bit integers of the screen record. Internal to the library.
#ifndef KA_MAC_ROUNDING_H
#define KA_MAC_ROUNDING_H

#include <cstdint>
#include <limits>

namespace ka {

// Cuts the fraction toward zero. Converting an out-of-range double is
// undefined, so values beyond the 32-bit range saturate and NaN gives 0.
inline int32_t truncateToInt32(double value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Rounds to the nearest integer, halves away from zero.
inline int32_t roundHalfAwayToInt32(double value)
{
    return truncateToInt32(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// Rounds halves up: adds 0.5 and cuts toward zero.
inline int32_t roundHalfUpToInt32(double value)
{
    return truncateToInt32(value + 0.5);
}

} // namespace ka

#endif // KA_MAC_ROUNDING_H
