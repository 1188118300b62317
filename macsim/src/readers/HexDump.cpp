// HexDump.cpp - ioreg's hex-dump form of data ("00000000: 00 FF ... chars"),
// for the ioreg text reader (the tool, which runs on a Mac without macsim, has
// its own reader of this form). Outside input: every line is checked (offset,
// hex pairs, character column) and an error names the line.
#include "HexDigit.h"

#include <macsim/dumps.h>

namespace macsim {

namespace {

constexpr size_t kOffsetDigits = 8;
constexpr size_t kMaxBytesPerLine = 32;

size_t skipGuides(const std::string& line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '|'))
        ++i;
    return i;
}

bool isHexPair(const std::string& s, size_t at)
{
    return at + 1 < s.size() && hexDigitValue(s[at]) >= 0 && hexDigitValue(s[at + 1]) >= 0;
}

// How many bytes the part after "offset: " holds. ioreg prints the bytes
// separated by one blank, one blank more, then one character per byte, so
// the right count is the one whose character column has that many
// characters; a paste may have lost trailing blanks, or the whole column.
size_t bytesOnLine(const std::string& rest)
{
    size_t run = 0; // the longest run of "HH " pairs from the start
    while (run < kMaxBytesPerLine && isHexPair(rest, run * 3) &&
           (run * 3 + 2 == rest.size() || rest[run * 3 + 2] == ' '))
        ++run;
    if (run > 0 && run * 3 - 1 == rest.size())
        return run; // no character column
    for (size_t k = run; k > 0; --k)
        if (rest.size() >= k * 3 && rest.size() - k * 3 == k)
            return k;
    for (size_t k = run; k > 0; --k)
        if (rest.size() > k * 3 && rest.size() - k * 3 < k)
            return k;
    return 0;
}

} // namespace

bool isIoregHexDumpLine(const std::string& line)
{
    size_t i = skipGuides(line);
    for (size_t d = 0; d < kOffsetDigits; ++d)
        if (i + d >= line.size() || hexDigitValue(line[i + d]) < 0)
            return false;
    return i + kOffsetDigits + 1 < line.size() && line[i + kOffsetDigits] == ':' &&
           line[i + kOffsetDigits + 1] == ' ';
}

bool parseIoregHexDump(const std::string& text, std::vector<uint8_t>* out, std::string* error)
{
    std::vector<uint8_t> bytes;
    size_t lineNumber = 0, start = 0;
    bool shortLineSeen = false;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (skipGuides(line) == line.size())
            continue;
        if (!isIoregHexDumpLine(line))
            return fail("expected a hex-dump line (\"00000000: 00 FF ...\")");
        const size_t at = skipGuides(line);
        uint64_t offset = 0;
        for (size_t d = 0; d < kOffsetDigits; ++d)
            offset = offset * 16 + static_cast<uint64_t>(hexDigitValue(line[at + d]));
        if (offset != bytes.size())
            return fail("offset " + line.substr(at, kOffsetDigits) + " does not follow the " +
                        std::to_string(bytes.size()) + " bytes before it (a line is missing)");
        if (shortLineSeen)
            return fail("a line follows a short line (the dump is garbled)");
        const std::string rest = line.substr(at + kOffsetDigits + 2);
        const size_t n = bytesOnLine(rest);
        if (n == 0)
            return fail("expected hex bytes after the offset");
        for (size_t k = 0; k < n; ++k)
            bytes.push_back(static_cast<uint8_t>(hexDigitValue(rest[k * 3]) * 16 +
                                                 hexDigitValue(rest[k * 3 + 1])));
        shortLineSeen = n < kMaxBytesPerLine;
    }
    if (bytes.empty()) {
        lineNumber = lineNumber == 0 ? 1 : lineNumber;
        return fail("no hex-dump line");
    }
    if (out)
        *out = std::move(bytes);
    return true;
}

} // namespace macsim
