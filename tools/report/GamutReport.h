// GamutReport.h - what `gamut N` prints of a monitor's gamut: its primaries,
// white point, and how its triangle compares with sRGB and Display P3.
#ifndef KARVO2_TOOL_GAMUTREPORT_H
#define KARVO2_TOOL_GAMUTREPORT_H

#include "report/ScreenReport.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace karvo2 {

// {"index", "productName", "chromaticity": {"red", "green", "blue", "white"},
//  "area", "relativeArea": {"sRGB", "displayP3"}, "coverage": {"sRGB", "displayP3"}}:
// relativeArea is the triangle's area over the reference's; coverage the share of
// the reference's area inside the triangle (0 to 1). The white point and the
// product name are null when the record does not hold them.
nlohmann::ordered_json gamutToJson(const ScreenFacts& screen);

// The same as lines of text.
void printGamutText(std::ostream& out, const ScreenFacts& screen);

} // namespace karvo2

#endif
