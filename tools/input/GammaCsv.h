// GammaCsv.h - a gamma ramp as CSV text: 256 rows of "red,green,blue".
#ifndef KARVO2_TOOL_GAMMACSV_H
#define KARVO2_TOOL_GAMMACSV_H

#include <cstddef>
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
// With `rowLines`, the line of each row goes there too.
bool parseGammaCsv(const std::string& text, GammaRamp* ramp, std::string* error,
                   size_t (*rowLines)[kRampSize] = nullptr);

// What `gamma --set` loads: the table parseGammaCsv reads, each value divided
// by `scale`, every result within 0 to 1. A value outside would be clamped to
// full output by the display services (a white screen), so it is refused with
// a reason naming its line; when every value in the file is a whole number up
// to 255 (or 65535), the reason says the table looks like that scale.
bool readGammaCsv(const std::string& text, double scale, GammaRamp* ramp, std::string* error);

// The --scale value: a plain decimal number above 0. False with a reason.
bool parseGammaScale(const std::string& text, double* scale, std::string* error);

// The identity ramp: entry i is i / 255.
GammaRamp identityRamp();

} // namespace karvo2

#endif
