// Reads arbitrary text with the tool's EDID text readers. A failure leaves no
// bytes and gives a reason; bytes that were read, written back as hex text in
// any of the accepted spellings, read back the same. The raw input, written as
// plain hex, as an ioreg property (<hex> or its hex-dump lines), as xxd's and
// hexdump -C's dumps, as edid-decode's output and as a system_profiler string,
// reads back as itself, one EDID.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input/EdidText.h"
#include "input/HexDumpText.h"
#include "input/HexText.h"
#include "input/TextScan.h"

#include "fuzz_check.h"

namespace {

std::string toHex(const std::vector<uint8_t>& bytes, unsigned style)
{
    static const char* const kSeparators[] = {"", " ", "\n", ",", ", ", "\t"};
    const char* separator = kSeparators[style % 6];
    const bool prefixed = (style / 6) % 2 == 1;
    const bool upper = (style / 12) % 2 == 1;
    std::string text;
    char pair[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += separator;
        if (prefixed)
            text += upper ? "0X" : "0x";
        std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

void checkReadsBack(const std::vector<uint8_t>& bytes, unsigned style)
{
    const std::string text = toHex(bytes, style);
    std::vector<uint8_t> again{0xEE};
    std::string error;
    FUZZ_CHECK(karvo2::parseHexText(text.data(), text.size(), &again, &error));
    FUZZ_CHECK(again == bytes);
}

std::string hexPair(uint8_t b, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    return {digits[b >> 4], digits[b & 15]};
}

std::string shown(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    std::string text;
    for (size_t i = from; i < from + count && i < bytes.size(); ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
    return text;
}

// Offset, groups of `group` bytes, and (when asked) the characters, `perLine`
// bytes a line: ioreg (32, 1, ": ", one space), xxd (16, 2, ": ", two spaces),
// hexdump -C (16, 1, "  ", two spaces and bars).
std::string dump(const std::vector<uint8_t>& bytes, size_t perLine, size_t group,
                 const char* afterOffset, const char* beforeChars, bool bars, bool chars,
                 const std::string& indent)
{
    std::string text;
    char offset[16];
    for (size_t at = 0; at < bytes.size(); at += perLine) {
        std::snprintf(offset, sizeof offset, "%08zx", at);
        text += indent + offset + afterOffset;
        for (size_t i = at; i < at + perLine && i < bytes.size(); ++i) {
            if (i > at && (i - at) % group == 0)
                text += ' ';
            text += hexPair(bytes[i], perLine == 32);
        }
        if (chars) {
            const std::string c = shown(bytes, at, perLine);
            text += beforeChars + (bars ? "|" + c + "|" : c);
        }
        text += '\n';
    }
    return text;
}

std::string plainHex(const std::vector<uint8_t>& bytes, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
        text += (i ? separator : "") + hexPair(bytes[i], false);
    return text;
}

void checkReadsAsOne(const std::string& text, const std::vector<uint8_t>& bytes)
{
    std::vector<karvo2::EdidPiece> pieces;
    std::string error;
    FUZZ_CHECK(karvo2::readEdidText(text.data(), text.size(), &pieces, &error));
    FUZZ_CHECK(pieces.size() == 1);
    FUZZ_CHECK(pieces[0].error.empty());
    FUZZ_CHECK(pieces[0].bytes == bytes);
}

// Whether a dump of `perLine` bytes a line reads back by its form alone. Its
// offsets fix every line but the last. The last line's characters are told
// from bytes when they start with a character that is no hex digit and carry
// no blanks at their ends; without characters, the lines before it show that
// the dump has none (a single line could be either).
bool dumpIsDefinite(const std::vector<uint8_t>& bytes, size_t perLine, bool chars)
{
    if (!chars)
        return bytes.size() > perLine;
    const uint8_t first = bytes[(bytes.size() - 1) / perLine * perLine];
    return !std::isxdigit(first) && first != ' ' && bytes.back() != ' ';
}

// hexdump -C's bars always set its characters apart.
void checkDump(const std::string& text, const std::vector<uint8_t>& bytes, size_t perLine,
               bool chars, bool bars = false)
{
    if ((chars && bars) || dumpIsDefinite(bytes, perLine, chars)) {
        checkReadsAsOne(text, bytes);
        return;
    }
    std::vector<karvo2::EdidPiece> pieces;
    std::string error;
    (void)karvo2::readEdidText(text.data(), text.size(), &pieces, &error);
}

// One form a run, chosen by `style`, so that every run stays quick.
void checkForms(const std::vector<uint8_t>& bytes, unsigned style)
{
    if (bytes.empty())
        return;
    const bool chars = (style / 6) % 2 == 0;
    switch (style % 6) {
    case 0:
        checkReadsAsOne("    | |   \"IODisplayEDID\" = <" + plainHex(bytes, "") + ">\n", bytes);
        break;
    case 1:
        checkDump("      \"IODisplayEDID\" =\n" +
                      dump(bytes, 32, 1, ": ", " ", false, chars, "        "),
                  bytes, 32, chars);
        break;
    case 2:
        checkDump(dump(bytes, 16, 2, ": ", "  ", false, chars, ""), bytes, 16, chars);
        break;
    case 3:
        checkDump(dump(bytes, 16, 1, "  ", "  ", true, chars, ""), bytes, 16, chars, true);
        break;
    case 4: {
        std::string decoded = "edid-decode (hex):\n\n";
        for (size_t at = 0; at < bytes.size(); at += 16)
            decoded +=
                plainHex(std::vector<uint8_t>(
                             bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(std::min(at + 16, bytes.size()))),
                         " ") +
                (at % 128 == 112 ? "\n\n" : "\n");
        checkReadsAsOne(decoded + "----------------\n\nBlock 0, Base EDID:\n  Made in: 2020\n",
                        bytes);
        break;
    }
    default: {
        // system_profiler's strings are told by the EDID header they start with.
        std::vector<uint8_t> edid{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        edid.insert(edid.end(), bytes.begin(), bytes.end());
        checkReadsAsOne("        \"_spdisplays_edid\" : \"0x" + plainHex(edid, "") + "\",\n", edid);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<uint8_t> bytes{0x11, 0x22};
    std::string error;
    const bool ok = karvo2::parseHexText(text, size, &bytes, &error);
    (void)karvo2::looksLikeText(data, size);
    // The error pointer is optional.
    std::vector<uint8_t> quiet;
    FUZZ_CHECK(karvo2::parseHexText(text, size, &quiet, nullptr) == ok);
    if (!ok) {
        FUZZ_CHECK(bytes.empty() && quiet.empty());
        FUZZ_CHECK(!error.empty());
    } else {
        FUZZ_CHECK(quiet == bytes);
        checkReadsBack(bytes, size > 0 ? data[0] : 0);
    }

    // Every form, and whatever the text itself holds: pieces with bytes or a
    // reason, never both; none with a reason for the whole text.
    std::vector<karvo2::EdidPiece> pieces{karvo2::EdidPiece{}};
    std::string textError;
    if (karvo2::readEdidText(text, size, &pieces, &textError)) {
        FUZZ_CHECK(!pieces.empty());
        for (const karvo2::EdidPiece& p : pieces)
            FUZZ_CHECK(p.error.empty() || p.bytes.empty());
        if (ok) {
            // All hex: one piece of those bytes, unless the lines are a
            // hexdump -C without its characters, whose offsets tell the bytes.
            std::vector<karvo2::EdidPiece> asDump;
            if (karvo2::wholeDump(karvo2::textscan::splitLines(std::string_view(text, size)),
                                  &asDump)) {
                FUZZ_CHECK(pieces.size() == asDump.size());
                for (size_t i = 0; i < pieces.size(); ++i)
                    FUZZ_CHECK(pieces[i].bytes == asDump[i].bytes);
            } else {
                FUZZ_CHECK(pieces.size() == 1 && pieces[0].bytes == bytes);
            }
        }
    } else {
        FUZZ_CHECK(pieces.empty() && !textError.empty() && !ok);
    }

    const std::vector<uint8_t> raw(data, data + size);
    checkReadsBack(raw, size > 1 ? data[size - 1] : 1);
    checkForms(raw, size > 2 ? data[1] : 0);
    return 0;
}
