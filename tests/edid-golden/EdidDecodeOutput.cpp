// EdidDecodeOutput.cpp - reading edid-decode's text output (the 2022 format Debian ships).
#include "EdidDecodeOutput.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// compare() limits itself to the characters the line has, so a line shorter than the prefix
// compares unequal instead of reading past its end.
bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string trimLeft(const std::string& s)
{
    // Only spaces count as indent. A line made of nothing but spaces comes back empty, which is
    // why the caller tests empty() before it looks at the last character.
    const size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

size_t indentOf(const std::string& s)
{
    const size_t i = s.find_first_not_of(' ');
    // For a line of spaces alone the indent is its whole length, so "    " gives 4 although it
    // holds no text.
    return i == std::string::npos ? s.size() : i;
}

// The text between the first and the last single quote.
std::string quoted(const std::string& s)
{
    // Searching from both ends keeps an apostrophe inside the name: 'Bob's TV' yields Bob's TV.
    // With a single quote both searches land on the same position, and the result is empty.
    const size_t a = s.find('\'');
    const size_t b = s.rfind('\'');
    return a == std::string::npos || b <= a ? std::string() : s.substr(a + 1, b - a - 1);
}

// "DTD 1:  3840x2160   59.99 Hz ..." or "DTD:  1920x1080i ..."
bool parseTiming(const std::string& line, ReferenceTiming* t)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    int w = 0, h = 0;
    char after = 0;
    // %c takes the character right behind the height: 'i' in "1920x1080i", a space in "3840x2160
    // 59.99 Hz". Two conversions are enough, because the line may end after the height; "after"
    // then stays 0 and the timing counts as progressive.
    if (std::sscanf(line.c_str() + colon + 1, " %dx%d%c", &w, &h, &after) < 2)
        return false;
    t->width = w;
    t->height = h;
    t->interlaced = after == 'i';
    t->preferred = line.find("preferred") != std::string::npos;
    return true;
}

// "01 02 ... (18 bytes)": the active sizes by the standard's detailed timing layout.
bool parseRawTiming(const std::string& hex, ReferenceTiming* t)
{
    // All 18 values must be present and readable as hex, although only four of them are used. A
    // shorter list fails before *t is touched.
    unsigned b[18];
    std::istringstream in(hex);
    for (unsigned& v : b)
        if (!(in >> std::hex >> v))
            return false;
    // The upper four bits of a size sit in the high nibble of another byte. With b[2] = 0x80 and
    // b[4] = 0x70, the width is 0x80 + 0x700 = 0x780, that is 1920.
    t->width = static_cast<int>(b[2] + ((b[4] & 0xF0) << 4));
    t->height = static_cast<int>(b[5] + ((b[7] & 0xF0) << 4));
    t->interlaced = false; // the stored lines, already per field
    t->preferred = false;
    return true;
}

bool checksumRejected(const std::string& line)
{
    // Both phrases must be on the same line; a checksum printed without a correction does not
    // reject the block.
    return line.find("Checksum:") != std::string::npos &&
           line.find("should be") != std::string::npos;
}

} // namespace

// Makes one pass over the lines, with the current section deciding which patterns apply. Expects a
// freshly constructed *out: fields whose line is absent keep their value, timings are appended,
// and the has... flags already set there block later matches.
bool parseEdidDecodeOutput(const std::string& text, ReferenceDecode* out)
{
    enum class Section { None, Base, DisplayId, Other } section = Section::None;
    bool sawBase = false;
    bool inTypeI = false, sawFirstDataBlock = false;
    ReferenceDecode::Date date = ReferenceDecode::Date::None;
    // A DisplayID block counts only once its checksums are seen to be right.
    bool pendingDisplayId = false, pendingRejected = false, pendingFirstIsTypeI = false,
         pendingHasTiming = false;
    ReferenceTiming pendingTiming;
    // Copies the held block to *out if it was not rejected and no earlier block was taken. The
    // results wait in the pending variables because a checksum line can follow the timings it
    // invalidates. Must run wherever a block can end: at the next "Block " line, at a closing
    // heading and after the loop.
    auto closeDisplayId = [&] {
        if (pendingDisplayId && !pendingRejected && !out->hasDisplayId) {
            out->hasDisplayId = true;
            out->displayIdFirstIsTypeI = pendingFirstIsTypeI;
            out->hasDisplayIdTiming = pendingHasTiming;
            out->displayIdTiming = pendingTiming;
        }
        pendingDisplayId = false;
    };

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, "Block ")) {
            closeDisplayId();
            if (line.find("Base EDID") != std::string::npos) {
                section = Section::Base;
                sawBase = true;
            } else if (line.find("DisplayID Extension Block") != std::string::npos) {
                section = Section::DisplayId;
                pendingDisplayId = true;
                pendingRejected = pendingFirstIsTypeI = pendingHasTiming = false;
                inTypeI = sawFirstDataBlock = false;
            } else {
                section = Section::Other;
            }
            continue;
        }
        if (startsWith(line, "----") || startsWith(line, "Failures:") ||
            startsWith(line, "Warnings:") || startsWith(line, "EDID conformity")) {
            closeDisplayId();
            // Lines after a separator or a summary heading belong to no section, so a message that
            // quotes a field name cannot overwrite a parsed value.
            section = Section::None;
            continue;
        }
        const std::string t = trimLeft(line);
        // Patterns are matched against the trimmed text, but the serial number also needs an
        // indent of exactly 4, which only the untrimmed line still shows. For the name and the
        // serial text the first line wins; for the other single values a later line replaces an
        // earlier one.
        if (section == Section::Base) {
            unsigned u = 0;
            unsigned long long ull = 0;
            int a = 0, b = 0;
            if (startsWith(t, "Manufacturer: "))
                out->manufacturer = t.substr(14);
            else if (std::sscanf(t.c_str(), "Model: %u", &u) == 1)
                out->model = u;
            else if (std::sscanf(t.c_str(), "Serial Number: %llu", &ull) == 1 &&
                     indentOf(line) == 4)
                out->serial = ull;
            else if (std::sscanf(t.c_str(), "Made in: week %d of %d", &a, &b) == 2)
                date = ReferenceDecode::Date::Made, out->week = a, out->year = b;
            else if (std::sscanf(t.c_str(), "Made in: %d", &b) == 1)
                date = ReferenceDecode::Date::Made, out->week = 0, out->year = b;
            else if (std::sscanf(t.c_str(), "Model year: %d", &b) == 1)
                date = ReferenceDecode::Date::ModelYear, out->week = 0, out->year = b;
            else if (std::sscanf(t.c_str(), "Maximum image size: %d cm x %d cm", &a, &b) == 2)
                out->widthCm = a, out->heightCm = b;
            else if (startsWith(t, "Display Product Name: ") && !out->hasName)
                out->hasName = true, out->name = quoted(t);
            else if (startsWith(t, "Display Product Serial Number: ") && !out->hasSerialText)
                out->hasSerialText = true, out->serialText = quoted(t);
            else if (startsWith(t, "Red  : ") || startsWith(t, "Green: ") ||
                     startsWith(t, "Blue : ") || startsWith(t, "White: ")) {
                // Each colour owns two neighbouring slots, x then y: "Green: " starts at 2, so its
                // values go to color[2] and color[3]. The four prefixes are padded to the same 7
                // characters, hence the fixed offset below.
                const int i = t[0] == 'R' ? 0 : t[0] == 'G' ? 2 : t[0] == 'B' ? 4 : 6;
                double x = 0, y = 0;
                if (std::sscanf(t.c_str() + 7, "%lf, %lf", &x, &y) == 2) {
                    out->color[i] = x;
                    out->color[i + 1] = y;
                    out->hasColor = true;
                }
            } else if (startsWith(t, "DTD ")) {
                ReferenceTiming timing;
                if (parseTiming(t, &timing))
                    out->baseTimings.push_back(timing);
            } else if (startsWith(t, "Detailed mode: ")) {
                // A timing edid-decode declines to interpret: it prints the 18 bytes.
                ReferenceTiming timing;
                if (parseRawTiming(t.substr(15), &timing))
                    out->baseTimings.push_back(timing);
            }
        } else if (section == Section::DisplayId) {
            // Tested on every line of the section, whatever its indent, so either checksum can
            // reject the whole block.
            if (checksumRejected(line))
                pendingRejected = true;
            // Data block headings sit two spaces in and end with a colon.
            if (indentOf(line) == 2 && !t.empty() && t.back() == ':' &&
                t.find("Block") != std::string::npos) {
                inTypeI = t.find("Type 1 - Detailed Timings") != std::string::npos;
                if (!sawFirstDataBlock)
                    pendingFirstIsTypeI = inTypeI;
                sawFirstDataBlock = true;
            } else if (inTypeI && pendingFirstIsTypeI && !pendingHasTiming &&
                       startsWith(t, "DTD:")) {
                // Stays false when the line cannot be parsed, so the next DTD line of the block
                // gets its turn. After a success the condition above shuts out later ones.
                pendingHasTiming = parseTiming(t, &pendingTiming);
            }
        }
    }
    // The last block has no heading after it when the text simply ends, so it is settled here.
    closeDisplayId();
    out->date = date;
    return sawBase;
}
