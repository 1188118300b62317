// TextScan.h - the small readings every form of pasted EDID text shares:
// hex digits, blanks, lines, ioreg's tree guides, and the pieces they give.
#ifndef KARVO2_TOOL_TEXTSCAN_H
#define KARVO2_TOOL_TEXTSCAN_H

#include "input/EdidText.h"
#include "input/HexText.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace karvo2 {
namespace textscan {

using std::string_view;

inline bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller checks isHexDigit first, since no value here means "not a digit". Setting bit 0x20
// folds capitals onto small letters: 'B' is 0x42, becomes 0x62 ('b') and gives 1 + 10 = 11.
inline int hexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// '\n' is not a blank here because splitLines cuts at it; '\r' is one, so trim takes the end of a
// CRLF line away.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

inline string_view trim(string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Blanks and ioreg's "|" tree guides before a line's content.
inline string_view skipGuides(string_view s)
{
    while (!s.empty() && (isBlank(s.front()) || s.front() == '|'))
        s.remove_prefix(1);
    return s;
}

// The lines are views into `text`, which must outlive them. A final '\n' opens no further line:
// "a\n" gives one line, "a\n\nb" gives three, the middle one empty.
inline std::vector<string_view> splitLines(string_view text)
{
    std::vector<string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

inline bool allHex(string_view s)
{
    for (char c : s)
        if (!isHexDigit(c))
            return false;
    // An empty string is not hex, although the loop found nothing wrong with it.
    return !s.empty();
}

inline std::string lineLabel(size_t index)
{
    return "line " + std::to_string(index + 1);
}

inline EdidPiece failedPiece(std::string reason)
{
    EdidPiece p;
    p.error = std::move(reason);
    return p;
}

// parseHexText counts lines and columns from the start of `hex`, so `where` has to say which part
// of the text that is.
inline EdidPiece hexPiece(string_view hex, const std::string& where)
{
    EdidPiece p;
    std::string reason;
    if (!parseHexText(hex.data(), hex.size(), &p.bytes, &reason))
        return failedPiece(where + ": " + reason);
    return p;
}

} // namespace textscan
} // namespace karvo2

#endif
