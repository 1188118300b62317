// EdidText.cpp - the forms of pasted EDID text, tried in a fixed order: plain
// hex, ioreg "IODisplayEDID" properties, edid-decode's hex block, hex dumps
// with offsets, system_profiler strings. The first form found decides.
#include "input/EdidText.h"

#include "input/HexDumpText.h"
#include "input/HexText.h"
#include "input/TextScan.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace karvo2 {
namespace {

using std::string_view;

// system_profiler writes the whole EDID as one "0x..." string, which starts
// with the EDID header; other "0x" numbers (IDs, NSLog's data) do not.
constexpr string_view kHeaderDigits = "00ffffffffffff00";

using namespace textscan;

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
