// EdidText.cpp - the forms of pasted EDID text, tried in a fixed order: plain
// hex, ioreg "IODisplayEDID" properties, edid-decode's hex block, hex dumps
// with offsets, system_profiler strings. The first form found decides.
#include "input/EdidText.h"

#include "input/HexText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace karvo2 {
namespace {

using std::string_view;

// No EDID is longer than 256 blocks of 128 bytes; a dump whose offsets reach
// past twice that is no EDID, and is not filled in.
constexpr uint64_t kMaxDumpBytes = 64 * 1024;
// system_profiler writes the whole EDID as one "0x..." string, which starts
// with the EDID header; other "0x" numbers (IDs, NSLog's data) do not.
constexpr string_view kHeaderDigits = "00ffffffffffff00";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

string_view trim(string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Blanks and ioreg's "|" tree guides before a line's content.
string_view skipGuides(string_view s)
{
    while (!s.empty() && (isBlank(s.front()) || s.front() == '|'))
        s.remove_prefix(1);
    return s;
}

std::vector<string_view> splitLines(string_view text)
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

bool allHex(string_view s)
{
    for (char c : s)
        if (!isHexDigit(c))
            return false;
    return !s.empty();
}

std::string lineLabel(size_t index)
{
    return "line " + std::to_string(index + 1);
}

EdidPiece failedPiece(std::string reason)
{
    EdidPiece p;
    p.error = std::move(reason);
    return p;
}

EdidPiece hexPiece(string_view hex, const std::string& where)
{
    EdidPiece p;
    std::string reason;
    if (!parseHexText(hex.data(), hex.size(), &p.bytes, &reason))
        return failedPiece(where + ": " + reason);
    return p;
}

// ---- hex dumps with offsets ----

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
    struct Group {
        size_t bytesBefore, end;
    };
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
    const std::string shown = shownAs(d.bytes);
    for (size_t n = groups.size(); n-- > 0;) {
        const size_t count = n + 1 < groups.size() ? groups[n + 1].bytesBefore : d.bytes.size();
        const size_t start = std::min(groups[n].end, last);
        if (tailShows(rest.substr(start, last - start), string_view(shown).substr(0, count))) {
            d.shownCount = count;
            break;
        }
    }
    d.kind = DumpLine::Bytes;
    return d;
}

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

// ---- ioreg properties ----

// Every "IODisplayEDID" = <hex> (or its hex-dump lines) of an ioreg listing,
// also inside a dictionary ({"IODisplayEDID"=<...>,...}).
std::vector<EdidPiece> ioregProperties(const std::vector<string_view>& lines)
{
    static constexpr string_view kKey = "\"IODisplayEDID\"";
    std::vector<EdidPiece> pieces;
    for (size_t i = 0; i < lines.size(); ++i) {
        const string_view line = lines[i];
        if (isDumpLine(line))
            continue; // its characters may show the key too
        for (size_t at = line.find(kKey); at != string_view::npos;
             at = line.find(kKey, at + kKey.size())) {
            string_view value = line.substr(at + kKey.size());
            value = trim(value);
            if (value.empty() || value.front() != '=')
                continue; // the key's name in a text, not a property
            value = trim(value.substr(1));
            const std::string where = "the IODisplayEDID value on " + lineLabel(i);
            if (value.empty()) {
                size_t next = i + 1;
                if (next < lines.size() && isDumpLine(lines[next]))
                    pieces.push_back(readDump(lines, &next));
                else
                    pieces.push_back(failedPiece(where + " is missing"));
                continue;
            }
            if (value.front() != '<') {
                pieces.push_back(failedPiece(where + " is not data (<...>)"));
                continue;
            }
            const size_t close = value.find('>');
            if (close == string_view::npos) {
                pieces.push_back(failedPiece(where + " is not closed by '>' (cut off?)"));
                continue;
            }
            pieces.push_back(hexPiece(value.substr(1, close - 1), where));
        }
    }
    return pieces;
}

// ---- property lists: ioreg -a, system_profiler -xml ----

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// The bytes of a property list's <data> text (base64, blanks anywhere).
EdidPiece base64Piece(string_view text, const std::string& where)
{
    EdidPiece p;
    uint32_t bits = 0;
    int held = 0;
    size_t digits = 0, padding = 0;
    for (char c : text) {
        if (isBlank(c) || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padding > 0) {
            const unsigned char u = static_cast<unsigned char>(c);
            char shown[16];
            std::snprintf(shown, sizeof shown, u >= 0x20 && u < 0x7f ? "'%c'" : "byte 0x%02X", u);
            return failedPiece(where + " is not base64: unexpected " + shown);
        }
        ++digits;
        bits = bits << 6 | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            p.bytes.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    if ((digits + padding) % 4 != 0 || padding > 2)
        return failedPiece(where + " is not base64: " + std::to_string(digits + padding) +
                           " digits, not a multiple of four");
    return p;
}

// Every <key>IODisplayEDID</key> (ioreg -a) or <key>_spdisplays_edid</key>
// (system_profiler -xml) followed by its <data>.
std::vector<EdidPiece> plistData(string_view text)
{
    std::vector<EdidPiece> pieces;
    for (const string_view key :
         {string_view("<key>IODisplayEDID</key>"), string_view("<key>_spdisplays_edid</key>")}) {
        size_t line = 1, counted = 0; // lines up to `counted`
        for (size_t at = text.find(key); at != string_view::npos;
             at = text.find(key, at + key.size())) {
            for (; counted < at; ++counted)
                line += text[counted] == '\n';
            const std::string where = "the " + std::string(key.substr(5, key.size() - 11)) +
                                      " data on line " + std::to_string(line);
            string_view value = text.substr(at + key.size());
            while (!value.empty() && (isBlank(value.front()) || value.front() == '\n'))
                value.remove_prefix(1);
            if (value.substr(0, 6) != "<data>") {
                if (value.substr(0, 8) != "<string>") // system_profiler's 0x strings
                    pieces.push_back(failedPiece(where + " is not <data>"));
                continue;
            }
            const size_t close = value.find("</data>");
            if (close == string_view::npos) {
                pieces.push_back(failedPiece(where + " is not closed by </data> (cut off?)"));
                continue;
            }
            pieces.push_back(base64Piece(value.substr(6, close - 6), where));
        }
    }
    return pieces;
}

// ---- edid-decode ----

// The hex block of each "edid-decode (hex):" title: the hex lines after it, up
// to the first line that is neither hex nor blank (its "----" rule).
std::vector<EdidPiece> edidDecodeBlocks(const std::vector<string_view>& lines)
{
    std::vector<EdidPiece> pieces;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (trim(lines[i]) != "edid-decode (hex):")
            continue;
        EdidPiece p;
        size_t k = i + 1;
        for (; k < lines.size(); ++k) {
            const string_view line = trim(lines[k]);
            std::vector<uint8_t> bytes;
            if (!parseHexText(line.data(), line.size(), &bytes, nullptr))
                break;
            p.bytes.insert(p.bytes.end(), bytes.begin(), bytes.end());
        }
        if (p.bytes.empty())
            p.error = "edid-decode's output on " + lineLabel(i) + " holds no hex block";
        pieces.push_back(std::move(p));
        i = k - 1;
    }
    return pieces;
}

// ---- system_profiler ----

std::vector<EdidPiece> profilerStrings(string_view text)
{
    std::vector<EdidPiece> pieces;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '0' || (text[i + 1] != 'x' && text[i + 1] != 'X'))
            continue;
        size_t end = i + 2;
        while (end < text.size() && isHexDigit(text[end]))
            ++end;
        const string_view digits = text.substr(i + 2, end - i - 2);
        bool header = digits.size() >= kHeaderDigits.size();
        for (size_t k = 0; header && k < kHeaderDigits.size(); ++k)
            header = (digits[k] | 0x20) == kHeaderDigits[k];
        if (header)
            pieces.push_back(hexPiece(digits, "the 0x string at offset " + std::to_string(i)));
        i = end - 1;
    }
    return pieces;
}

} // namespace

bool readEdidText(const char* text, size_t size, std::vector<EdidPiece>* pieces, std::string* error)
{
    pieces->clear();
    EdidPiece plain;
    std::string plainError;
    const string_view all(text, size);
    const std::vector<string_view> lines = splitLines(all);
    if (parseHexText(text, size, &plain.bytes, &plainError)) {
        // hexdump -C without its characters is all hex too; its offsets tell.
        if (wholeDump(lines, pieces))
            return true;
        pieces->assign(1, std::move(plain));
        return true;
    }
    *pieces = ioregProperties(lines);
    if (pieces->empty())
        *pieces = plistData(all);
    if (pieces->empty())
        *pieces = edidDecodeBlocks(lines);
    if (pieces->empty())
        *pieces = dumps(lines);
    if (pieces->empty())
        *pieces = profilerStrings(all);
    if (!pieces->empty())
        return true;
    if (all.find("Block 0, Base EDID:") != string_view::npos)
        *error = "edid-decode's decoded text holds no bytes: give its hex block "
                 "(\"edid-decode (hex):\", which edid-decode -H prints)";
    else
        *error = plainError;
    return false;
}

} // namespace karvo2
