// Gamut.h - a colour gamut as a triangle on the CIE 1931 xy diagram, the two
// reference gamuts, and how a monitor's triangle compares with them.
#ifndef KARVO2_TOOL_GAMUT_H
#define KARVO2_TOOL_GAMUT_H

#include "report/EdidReport.h"

namespace karvo2 {

struct Gamut {
    ColorPoint red, green, blue;
};

// ITU-R BT.709 / sRGB and Display P3 primaries; both use the D65 white point.
extern const Gamut kSrgb;
extern const Gamut kDisplayP3;

// The area of the triangle in xy units, whichever way its corners turn.
double gamutArea(const Gamut& g);
// The share of `reference`'s area that `g` covers, from 0 to 1; 0 when either
// triangle has no area.
double gamutCoverage(const Gamut& g, const Gamut& reference);

} // namespace karvo2

#endif
