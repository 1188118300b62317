// GammaCsv.cpp - formatting and reading gamma ramps as CSV.
#include "GammaCsv.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace karvo2 {
namespace {

// Turns a gamma ramp into CSV text and back without losing a bit of any value. Writing picks the
// shortest digits that read back the same; reading splits the text into lines, drops an optional
// header, checks the row count and then parses three fields a row, trimming each one.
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
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole field must be used, so "0.5x" fails. strtod also accepts "inf" and "nan" and turns
    // 1e999 into infinity; the finite check refuses all three.
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The shortest decimal text that reads back as exactly `v`.
std::string shortest(double v)
{
    char text[40];
    // Seventeen significant digits are enough for any IEEE double, so the loop ends with an exact
    // text; 0.2 already stops at one digit.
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

bool parseGammaCsv(const std::string& text, GammaRamp* ramp, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(in, line))
        rows.push_back(line);
    while (!rows.empty() && trim(rows.back()).empty())
        rows.pop_back();
    size_t first = 0;
    if (!rows.empty()) {
        std::string header;
        // Spaces and case are ignored, so "Red, Green, Blue" also counts as the header.
        for (char c : trim(rows[0]))
            if (c != ' ')
                header += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (header == "red,green,blue")
            first = 1;
    }
    // first is 1 only when a row exists, so the unsigned subtraction cannot wrap.
    if (rows.size() - first != kRampSize) {
        *error = "expected 256 rows of three numbers, found " +
                 std::to_string(rows.size() - first) + " rows";
        return false;
    }
    // Filled locally so that the caller's ramp stays untouched when a row fails.
    GammaRamp parsed;
    for (size_t r = first; r < rows.size(); ++r) {
        std::vector<std::string> fields;
        std::stringstream row(rows[r]);
        std::string field;
        while (std::getline(row, field, ','))
            fields.push_back(field);
        // getline yields no empty field after a final comma. Without this, "1,2,3," would pass as
        // three numbers.
        if (!rows[r].empty() && rows[r].back() == ',')
            fields.push_back("");
        const size_t i = r - first;
        if (fields.size() != 3 || !parseNumber(fields[0], &parsed.red[i]) ||
            !parseNumber(fields[1], &parsed.green[i]) || !parseNumber(fields[2], &parsed.blue[i])) {
            *error = "line " + std::to_string(r + 1) + " is not three numbers separated by commas";
            return false;
        }
    }
    *ramp = parsed;
    return true;
}

GammaRamp identityRamp()
{
    GammaRamp ramp;
    for (int i = 0; i < kRampSize; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = i / 255.0;
    return ramp;
}

} // namespace karvo2
