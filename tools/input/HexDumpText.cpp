// HexDumpText.cpp - the tool's reader of hex dumps with offsets: ioreg's and
// xxd's "00000000: 00ff ..." and hexdump -C's "00000000  00 ff ... |...|",
// told from the characters they show, squeezed lines filled in.
#include "input/HexDumpText.h"

#include "input/TextScan.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace karvo2 {
namespace {

using namespace textscan;

// No EDID is longer than 256 blocks of 128 bytes; a dump whose offsets reach
// past twice that is no EDID, and is not filled in.
constexpr uint64_t kMaxDumpBytes = 64 * 1024;

// How a dump shows the characters of its bytes: printable ASCII as itself,
// every other byte as '.'.
std::string shownAs(const std::vector<uint8_t>& bytes)
{
    std::string shown;
    for (uint8_t b : bytes)
        shown += b >= 0x20 && b < 0x7f ? static_cast<char>(b) : '.';
    return shown;
}

// Whether `tail` (hexdump -C puts it between bars) shows the bytes `shown`.
bool tailShows(string_view tail, string_view shown)
{
    if (tail.size() >= 2 && tail.front() == '|' && tail.back() == '|')
        tail = tail.substr(1, tail.size() - 2);
    return trim(tail) == trim(shown);
}

// A group of hex on a dump line: the bytes before it, and where it ends.
struct Group {
    size_t bytesBefore, end;
};

// How many bytes the text after the groups shows as characters: the last
// groups of the line are characters when the text after the groups before
// them (up to `last`, the end of the line's content) shows those groups'
// bytes; the largest such count, or SIZE_MAX when none. Linear in the line:
// only a tail whose trimmed length equals that of the bytes' characters is
// compared, and as fewer groups count as bytes the tail grows while the
// characters shrink, so that happens once at most.
size_t shownCountOf(string_view rest, size_t last, const std::vector<Group>& groups,
                    const std::vector<uint8_t>& bytes)
{
    const std::string shown = shownAs(bytes);
    // shownEnd[k]: where the characters of the first k bytes end without
    // their trailing blanks; shownBegin: where they start without leading ones.
    std::vector<size_t> shownEnd(shown.size() + 1, 0);
    for (size_t k = 1; k <= shown.size(); ++k)
        shownEnd[k] = isBlank(shown[k - 1]) ? shownEnd[k - 1] : k;
    size_t shownBegin = 0;
    while (shownBegin < shown.size() && isBlank(shown[shownBegin]))
        ++shownBegin;
    for (size_t n = groups.size(); n-- > 0;) {
        const size_t count = n + 1 < groups.size() ? groups[n + 1].bytesBefore : bytes.size();
        const size_t start = std::min(groups[n].end, last);
        const string_view tail = rest.substr(start, last - start);
        if (tail.size() >= 2 && tail.front() == '|' && tail.back() == '|') {
            // A tail between bars is compared whole (a group never ends at
            // a bar, so this is not met on a line read here).
            if (tailShows(tail, string_view(shown).substr(0, count)))
                return count;
            continue;
        }
        // The tail without its blanks: its end is `last` already.
        size_t tailBegin = start;
        while (tailBegin < last && isBlank(rest[tailBegin]))
            ++tailBegin;
        const size_t showsBegin = std::min(shownBegin, shownEnd[count]);
        const string_view shows(shown.data() + showsBegin, shownEnd[count] - showsBegin);
        if (last - tailBegin == shows.size() && rest.substr(tailBegin, last - tailBegin) == shows)
            return count;
    }
    return SIZE_MAX;
}

struct DumpLine {
    enum Kind { None, Bytes, Repeat, End } kind = None;
    uint64_t offset = 0;
    std::vector<uint8_t> bytes; // every group that reads as hex
    // How many of them the rest of the line shows as characters, when it does.
    size_t shownCount = SIZE_MAX;
    bool nothingAfter = false; // no text after the groups
};

// One line of ioreg's or xxd's dump ("00000000: 00ff ffff ..."), or of
// hexdump -C ("00000000  00 ff ... |...|", a lone "*" for repeated lines, a
// last line with only the total).
DumpLine readDumpLine(string_view line)
{
    DumpLine d;
    string_view s = trim(skipGuides(line));
    if (s == "*") {
        d.kind = DumpLine::Repeat;
        return d;
    }
    size_t digits = 0;
    while (digits < s.size() && isHexDigit(s[digits]))
        ++digits;
    const bool colon = digits >= 4 && digits <= 16 && digits < s.size() && s[digits] == ':';
    const bool hexdump = digits == 8 && (digits == s.size() || s.substr(digits, 2) == "  ");
    if (!colon && !hexdump)
        return d;
    for (size_t i = 0; i < digits; ++i)
        d.offset = d.offset << 4 | static_cast<uint64_t>(hexValue(s[i]));
    string_view rest = s.substr(digits + (colon ? 1 : 0));
    if (trim(rest).empty()) {
        d.kind = DumpLine::End;
        return d;
    }
    // The byte groups: hex of one even width (2 for ioreg and hexdump -C, 4 for
    // xxd), the last one perhaps shorter; then, perhaps, the characters.
    std::vector<Group> groups;
    size_t width = 0, pos = 0;
    for (;;) {
        while (pos < rest.size() && isBlank(rest[pos]))
            ++pos;
        size_t end = pos;
        while (end < rest.size() && !isBlank(rest[end]))
            ++end;
        const string_view token = rest.substr(pos, end - pos);
        if (token.empty() || token.size() % 2 != 0 || !allHex(token) ||
            (width && token.size() > width))
            break;
        if (!width)
            width = token.size();
        groups.push_back({d.bytes.size(), end});
        for (size_t i = 0; i < token.size(); i += 2)
            d.bytes.push_back(
                static_cast<uint8_t>(hexValue(token[i]) << 4 | hexValue(token[i + 1])));
        pos = end;
        if (token.size() < width)
            break;
    }
    if (groups.empty())
        return d;
    // Characters that look like hex ("ABCD") may have been read as bytes: the
    // last groups are characters when what follows the groups before them
    // shows those groups' bytes. The caller decides (the offsets may tell).
    const string_view content = trim(rest);
    const size_t last = static_cast<size_t>(content.data() - rest.data()) + content.size();
    d.nothingAfter = groups.back().end >= last;
    d.shownCount = shownCountOf(rest, last, groups, d.bytes);
    d.kind = DumpLine::Bytes;
    return d;
}

} // namespace

bool isDumpLine(string_view line)
{
    return readDumpLine(line).kind != DumpLine::None;
}

// The dump that starts at lines[*index]; *index ends after its last line. A
// dump ends at a line of another kind, or where a new one starts at offset 0.
EdidPiece readDump(const std::vector<string_view>& lines, size_t* index)
{
    EdidPiece p;
    std::vector<uint8_t> row; // the last line's bytes, for "*"
    bool repeat = false;
    bool withCharacters = false; // the lines so far show their characters
    for (size_t& i = *index; i < lines.size(); ++i) {
        DumpLine d = readDumpLine(lines[i]);
        if (d.kind == DumpLine::None ||
            (d.offset == 0 && d.kind != DumpLine::Repeat && (!p.bytes.empty() || !row.empty())))
            break;
        if (!p.error.empty())
            continue; // the rest of a broken dump
        if (d.kind == DumpLine::Repeat) {
            repeat = !row.empty();
            continue;
        }
        if (d.offset > kMaxDumpBytes) {
            p = failedPiece(lineLabel(i) + ": the offset lies beyond any EDID");
            continue;
        }
        while (repeat && p.bytes.size() + row.size() <= d.offset)
            p.bytes.insert(p.bytes.end(), row.begin(), row.end());
        repeat = false;
        if (d.offset != p.bytes.size()) {
            p = failedPiece(lineLabel(i) + ": the offset says " + std::to_string(d.offset) +
                            " bytes come before this line, the lines before it hold " +
                            std::to_string(p.bytes.size()));
            continue;
        }
        // Characters that all look like hex cannot be told from bytes by
        // themselves: the next line's offset says how many bytes this line
        // holds. The last line holds characters when the lines before it did,
        // and no more bytes than they did.
        const DumpLine next = i + 1 < lines.size() ? readDumpLine(lines[i + 1]) : DumpLine{};
        const bool followed =
            (next.kind == DumpLine::Bytes || next.kind == DumpLine::End) && next.offset > d.offset;
        size_t count = d.bytes.size();
        if (followed) {
            count = static_cast<size_t>(std::min<uint64_t>(next.offset - d.offset, count));
            withCharacters = withCharacters || count < d.bytes.size() || !d.nothingAfter;
        } else if ((row.empty() || withCharacters) && d.shownCount != SIZE_MAX) {
            count = d.shownCount;
        }
        if (!followed && !row.empty())
            count = std::min(count, row.size());
        d.bytes.resize(count);
        p.bytes.insert(p.bytes.end(), d.bytes.begin(), d.bytes.end());
        row = std::move(d.bytes);
    }
    if (!p.error.empty())
        p.bytes.clear();
    return p;
}

std::vector<EdidPiece> dumps(const std::vector<string_view>& lines)
{
    std::vector<EdidPiece> pieces;
    for (size_t i = 0; i < lines.size();) {
        if (isDumpLine(lines[i]) && readDumpLine(lines[i]).kind != DumpLine::Repeat)
            pieces.push_back(readDump(lines, &i));
        else
            ++i;
    }
    return pieces;
}

// Whether every line of the text, blank ones aside, belongs to dumps whose
// offsets follow on; then *pieces holds them.
bool wholeDump(const std::vector<string_view>& lines, std::vector<EdidPiece>* pieces)
{
    for (string_view line : lines)
        if (!trim(line).empty() && !isDumpLine(line))
            return false;
    std::vector<EdidPiece> found = dumps(lines);
    // A lone offset ("00000000  ") is hex too, and a dump of no bytes is none.
    for (const EdidPiece& p : found)
        if (!p.error.empty() || p.bytes.empty())
            return false;
    if (found.empty())
        return false;
    *pieces = std::move(found);
    return true;
}

} // namespace karvo2
