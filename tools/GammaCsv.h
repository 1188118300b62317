// GammaCsv.h - a gamma ramp as CSV text: 256 rows of "red,green,blue".
#ifndef KARVO2_TOOL_GAMMACSV_H
#define KARVO2_TOOL_GAMMACSV_H

#include <string>

namespace karvo2 {

constexpr int kRampSize = 256;

struct GammaRamp {
    double red[kRampSize];
    double green[kRampSize];
    double blue[kRampSize];
};

// The header line "red,green,blue" and 256 rows, each value exact enough to read back.
std::string formatGammaCsv(const GammaRamp& ramp);

// Reads what formatGammaCsv writes: an optional "red,green,blue" header, then
// exactly 256 rows of three finite decimal numbers separated by commas (spaces
// around them, LF, CRLF or CR line ends, blank lines and a UTF-8 byte order
// mark are fine). False with a reason naming the first bad line, or the count.
bool parseGammaCsv(const std::string& text, GammaRamp* ramp, std::string* error);

// The identity ramp: entry i is i / 255.
GammaRamp identityRamp();

} // namespace karvo2

#endif
