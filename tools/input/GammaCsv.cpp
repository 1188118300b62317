// GammaCsv.cpp - formatting and reading gamma ramps as CSV.
#include "input/GammaCsv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace karvo2 {
namespace {

// Converts gamma ramps to and from CSV, one row of red, green and blue per entry. parseGammaCsv
// splits the text into rows and checks their form; readGammaCsv builds on it, dividing by a scale
// and requiring results from 0 to 1. Both fill a local ramp and copy it out only on success, so a
// failure leaves the caller's ramp as it was. CSV fields and the scale option go through the same
// parseNumber, which trims blanks first.
std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseNumber(const std::string& field, double* value)
{
    const std::string t = trim(field);
    if (t.empty())
        return false;
    // Plain decimal numbers only: strtod would also take "0x1p-1", "inf" and "nan".
    if (t.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The character filter still lets through "1-2", where strtod stops after the 1, and "1e999",
    // which overflows to infinity; both are refused here.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The shortest decimal text that reads back as exactly `v`.
std::string shortest(double v)
{
    char text[40];
    // Whole numbers as such: "100", not "1e+02".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", v);
        return text;
    }
    // Tries more digits until the text reads back as `v`: 0.25 gives "0.2" at first, then "0.25".
    // Seventeen significant digits are enough for a double, so the loop needs no failure case.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, v);
        if (std::strtod(text, nullptr) == v)
            break;
    }
    return text;
}

} // namespace

std::string formatGammaCsv(const GammaRamp& ramp)
{
    std::string out = "red,green,blue\n";
    for (int i = 0; i < kRampSize; ++i)
        out += shortest(ramp.red[i]) + "," + shortest(ramp.green[i]) + "," +
               shortest(ramp.blue[i]) + "\n";
    return out;
}

bool parseGammaCsv(const std::string& text, GammaRamp* ramp, std::string* error,
                   size_t (*rowLines)[kRampSize])
{
    // Lines end in LF, CRLF or a lone CR; a UTF-8 byte order mark may open the
    // file; blank lines are skipped (but counted, so line numbers match an editor's).
    struct Row {
        size_t line;
        std::string text;
    };
    std::vector<Row> rows;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // `<=` lets the last line end without a line break; after a final break it yields one empty
    // line, which is skipped.
    for (size_t line = 1; start <= text.size(); ++line) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (!trim(text.substr(start, end - start)).empty())
            rows.push_back({line, text.substr(start, end - start)});
        // CRLF is stepped over as one ending, so it does not count as two lines. At the end of the
        // text this moves `start` past the size and ends the loop.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    size_t first = 0;
    if (!rows.empty()) {
        std::string header;
        for (char c : trim(rows[0].text))
            if (c != ' ' && c != '\t')
                header += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The header is optional and matched without case or blanks, so "Red, Green, Blue" passes.
        // Any other first row is read as data and must hold numbers.
        if (header == "red,green,blue")
            first = 1;
    }
    GammaRamp parsed;
    size_t lines[kRampSize] = {};
    for (size_t r = first; r < rows.size(); ++r) {
        std::vector<std::string> fields;
        std::stringstream row(rows[r].text);
        std::string field;
        while (std::getline(row, field, ','))
            fields.push_back(field);
        // getline gives no empty field after a final comma; without this, "1,2,3," would pass as
        // three fields.
        if (!rows[r].text.empty() && rows[r].text.back() == ',')
            fields.push_back("");
        const size_t i = r - first;
        double values[3] = {0, 0, 0};
        if (fields.size() != 3 || !parseNumber(fields[0], &values[0]) ||
            !parseNumber(fields[1], &values[1]) || !parseNumber(fields[2], &values[2])) {
            std::string shown = trim(rows[r].text);
            // Cutting to 37 characters plus the dots keeps the quoted row at 40.
            if (shown.size() > 40)
                shown = shown.substr(0, 37) + "...";
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
                    c = '?';
            *error = "line " + std::to_string(rows[r].line) +
                     " is not three numbers separated by commas: \"" + shown + "\"";
            return false;
        }
        // Extra rows are still checked for form but not stored, which keeps the writes inside the
        // arrays; the count below then refuses them.
        if (i < kRampSize) {
            parsed.red[i] = values[0];
            parsed.green[i] = values[1];
            parsed.blue[i] = values[2];
            lines[i] = rows[r].line;
        }
    }
    const size_t count = rows.size() - first;
    if (count != kRampSize) {
        *error = "expected 256 rows of three numbers, found " + std::to_string(count) +
                 (count == 1 ? " row" : " rows");
        return false;
    }
    *ramp = parsed;
    if (rowLines)
        std::copy(lines, lines + kRampSize, *rowLines);
    return true;
}

// `scale` is used as a divisor unchecked, so it must not be 0; parseGammaScale gives only values
// above 0.
bool readGammaCsv(const std::string& text, double scale, GammaRamp* ramp, std::string* error)
{
    GammaRamp parsed;
    size_t lines[kRampSize];
    if (!parseGammaCsv(text, &parsed, error, &lines))
        return false;
    double* const channels[3] = {parsed.red, parsed.green, parsed.blue};
    static const char* const names[3] = {"red", "green", "blue"};
    // The largest whole-number scale every value fits, if any: 255, 65535 or 0.
    double wholeScale = 255;
    // Runs before the division below, which overwrites the channels in place. Values 0, 128 and
    // 255 keep 255, a 4096 raises it to 65535, and a 0.5 or -1 sets it to 0, from where it never
    // rises again.
    for (const double* channel : channels)
        for (int i = 0; i < kRampSize; ++i) {
            const double v = channel[i];
            if (v < 0 || v > 65535 || v != std::floor(v))
                wholeScale = 0;
            else if (v > 255 && wholeScale == 255)
                wholeScale = 65535;
        }
    for (int i = 0; i < kRampSize; ++i)
        for (int c = 0; c < 3; ++c) {
            const double v = channels[c][i] / scale;
            if (v >= 0 && v <= 1) {
                channels[c][i] = v;
                continue;
            }
            // The failing entry has not been overwritten, so the message shows the number from the
            // file: 3 with a scale of 2 reads "3 / 2 = 1.5".
            std::string value = shortest(channels[c][i]);
            if (scale != 1)
                value += " / " + shortest(scale) + " = " + shortest(v);
            *error = "line " + std::to_string(lines[i]) + ", entry " + std::to_string(i) + ": " +
                     names[c] + " " + value + " is outside 0 to 1";
            // The hint needs whole numbers from 0 to 65535 in all three channels; a single
            // fraction anywhere suppresses it.
            if (wholeScale > 0) {
                const std::string n = wholeScale == 255 ? "255" : "65535";
                *error +=
                    "; the table looks like a 0\u2013" + n + " scale (give --scale " + n + ")";
            }
            return false;
        }
    *ramp = parsed;
    return true;
}

bool parseGammaScale(const std::string& text, double* scale, std::string* error)
{
    double v = 0;
    if (!parseNumber(text, &v) || !(v > 0)) {
        *error = "--scale takes a number above 0, such as 255 or 65535, not \"" + text + "\"";
        return false;
    }
    *scale = v;
    return true;
}

GammaRamp identityRamp()
{
    GammaRamp ramp;
    // Dividing by 255.0 keeps the fraction, where an integer division would give 0 for every entry
    // but the last. Entry 51 becomes 0.2 and entry 255 exactly 1.
    for (int i = 0; i < kRampSize; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = i / 255.0;
    return ramp;
}

} // namespace karvo2
