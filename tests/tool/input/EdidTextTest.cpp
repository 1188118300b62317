// EdidTextTest.cpp - the pasted forms of EDID text: each form read whole,
// several EDIDs in one listing, characters that look like hex, squeezed
// hexdump lines, and a defined reason for every broken form.
#include "input/EdidText.h"
#include "HexSpelling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace karvo2;

namespace {

// Feeds pasted EDID text to readEdidText and compares the pieces it returns with the bytes the
// text was made from. The helpers below build a sample block and spell it the way various tools
// print it. This wrapper checks one rule on each call: success, at least one piece and an empty
// overall reason go together. A piece can still carry an error of its own, so the tests look at a
// piece's error and bytes separately from the overall reason.
std::vector<EdidPiece> read(const std::string& text, std::string* error = nullptr)
{
    std::vector<EdidPiece> pieces;
    std::string reason;
    const bool ok = readEdidText(text.data(), text.size(), &pieces, &reason);
    EXPECT_EQ(ok, !pieces.empty());
    EXPECT_EQ(ok, reason.empty()) << reason;
    if (error)
        *error = reason;
    return pieces;
}

// A 128-byte block: the EDID header, then 0x10..0x87, so lines differ.
std::vector<uint8_t> block()
{
    std::vector<uint8_t> b{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 8; i < 128; ++i)
        b.push_back(static_cast<uint8_t>(i + 8));
    return b;
}

// The character column of a dump: printable ASCII as it is, and a dot for anything else. It stops
// at the last byte, so a short final line gets a short column.
std::string chars(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    std::string text;
    for (size_t i = from; i < from + count && i < bytes.size(); ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '.';
    return text;
}

// The end is cut to the size of the data, so the last line of a dump may be shorter than count.
// from itself must not lie past the end.
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, size_t from, size_t count)
{
    return std::vector<uint8_t>(b.begin() + static_cast<long>(from),
                                b.begin() + static_cast<long>(std::min(b.size(), from + count)));
}

// Base64 as property lists write <data>, broken every `width` characters (0: never).
std::string base64(const std::vector<uint8_t>& b, size_t width)
{
    static const char* const kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < b.size(); i += 3) {
        // Three bytes are packed into 24 bits, and bytes past the end count as zero.
        const uint32_t n = static_cast<uint32_t>(b[i]) << 16 |
                           (i + 1 < b.size() ? b[i + 1] << 8 : 0) |
                           (i + 2 < b.size() ? b[i + 2] : 0);
        // A group with r bytes left gives r + 1 digits, then padding. The 128-byte block leaves 2
        // bytes at i = 126, so k = 0 to 2 give digits and k = 3 gives '=', 172 characters in all.
        for (size_t k = 0; k < 4; ++k)
            text += k <= (b.size() - i) ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
    }
    if (width == 0)
        return text;
    std::string broken;
    // At width 40 the 172 characters make four full lines and one of 12, each followed by a
    // newline and a tab that the reader has to skip.
    for (size_t i = 0; i < text.size(); i += width)
        broken += text.substr(i, width) + "\n\t";
    return broken;
}

// ioreg's hex-dump form: 32 bytes a line, upper case, then the characters.
std::string ioregDump(const std::vector<uint8_t>& b, const std::string& indent)
{
    std::string text;
    char offset[16];
    for (size_t at = 0; at < b.size(); at += 32) {
        // Offsets are in upper-case hex, so a 128-byte block has lines at 00000000, 00000020,
        // 00000040 and 00000060.
        std::snprintf(offset, sizeof offset, "%08zX", at);
        text += indent + offset + ": " + hex(slice(b, at, 32), " ", true) + " " + chars(b, at, 32) +
                "\n";
    }
    return text;
}

TEST(EdidText, ReadsEveryFormWhole)
{
    const std::vector<uint8_t> e = block();
    std::string xxd, hexdump, decode = "edid-decode (hex):\n\n";
    char offset[16];
    // One pass over the 16-byte rows builds three listings of the same bytes, so they differ only
    // in layout.
    for (size_t at = 0; at < e.size(); at += 16) {
        std::snprintf(offset, sizeof offset, "%08zx", at);
        // xxd joins bytes in pairs, so the first row starts "00ff ffff" rather than "00 ff ff ff".
        std::string groups;
        for (size_t i = at; i < at + 16; i += 2)
            groups += (i > at ? " " : "") + hex(slice(e, i, 2));
        xxd += std::string(offset) + ": " + groups + "  " + chars(e, at, 16) + "\n";
        // hexdump -C splits the row into two halves of eight bytes and puts the characters between
        // bars.
        hexdump += std::string(offset) + "  " + hex(slice(e, at, 8), " ") + "  " +
                   hex(slice(e, at + 8, 8), " ") + "  |" + chars(e, at, 16) + "|\n";
        decode += hex(slice(e, at, 16), " ") + "\n";
    }
    // hexdump ends with a bare offset that gives the total length, 0x80 = 128, and brings no
    // bytes.
    hexdump += "00000080\n";
    // Many forms carry text around the value that must add no bytes, such as the <100080> of the
    // neighbouring key, the product ID 2656 or the decoded text after the dashes.
    const struct {
        const char* form;
        std::string text;
    } forms[] = {
        {"plain hex", hex(e, " ")},
        {"ioreg line", "    | |   |   \"IODisplayEDID\" = <" + hex(e) + ">\n"},
        {"ioreg dictionary", "  \"IODisplayAttributes\" = {\"IODisplayEDID\"=<" + hex(e) +
                                 ">,\"IODisplayVSDB\"=<100080>}\n"},
        {"ioreg hex dump", "      \"DisplayProductID\" = 2656\n      \"IODisplayEDID\" =\n" +
                               ioregDump(e, "  |   ") + "      \"IODisplayPrefsKey\" = \"x\"\n"},
        {"xxd", xxd},
        {"hexdump -C", hexdump},
        {"edid-decode", decode + "\n----------------\n\nBlock 0, Base EDID:\n  Made in: 2020\n"},
        {"edid-decode -H", decode},
        {"system_profiler JSON", "  \"_spdisplays_edid\" : \"0x" + hex(e, "", true) + "\",\n"},
        {"system_profiler XML", "<key>_spdisplays_edid</key>\n<string>0x" + hex(e) + "</string>"},
        {"system_profiler text", "        EDID: 0x" + hex(e) + "\n        Mirror: Off\n"},
        {"ioreg -a", "<dict>\n\t<key>IODisplayEDID</key>\n\t<data>\n\t" + base64(e, 40) +
                         "\n\t</data>\n\t<key>DisplayVendorID</key>\n\t<integer>4268</integer>\n"},
        {"system_profiler -xml", "<key>_spdisplays_edid</key><data>" + base64(e, 0) + "</data>"},
    };
    for (const auto& f : forms) {
        const std::vector<EdidPiece> pieces = read(f.text);
        // Exactly one piece is asserted before pieces[0] is used, and it also shows that the
        // surrounding text gave no piece of its own.
        ASSERT_EQ(pieces.size(), 1u) << f.form;
        EXPECT_EQ(pieces[0].error, "") << f.form;
        EXPECT_EQ(pieces[0].bytes, e) << f.form << "\n" << f.text;
    }
}

TEST(EdidText, ListingOfSeveralDisplaysGivesEachInOrder)
{
    std::vector<uint8_t> a = block(), b = block();
    // One byte differs, so pieces returned in the wrong order, or the same one twice, would be
    // noticed.
    b[20] = 0x42;
    const std::string text = "$ ioreg -lw0 | grep IODisplayEDID\n\n"
                             "    | |   \"IODisplayEDID\" = <" +
                             hex(a) + ">\n    | |   \"IODisplayEDID\" = <" + hex(b) +
                             ">\n    | |   \"IODisplayEDID\" = <00ffffff";
    const std::vector<EdidPiece> pieces = read(text);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].bytes, a);
    EXPECT_EQ(pieces[1].bytes, b);
    EXPECT_TRUE(pieces[2].bytes.empty());
    EXPECT_EQ(pieces[2].error, "the IODisplayEDID value on line 5 is not closed by '>' (cut off?)");
    // Two dumps one after the other: a new one starts at offset 0.
    const std::vector<EdidPiece> dumps = read(ioregDump(a, "") + ioregDump(b, ""));
    // Both dumps are complete and have the same offsets, so the return to offset 0 is what
    // separates them.
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0].bytes, a);
    EXPECT_EQ(dumps[1].bytes, b);
}

TEST(EdidText, CharactersThatLookLikeHexAreNotBytes)
{
    // Bytes whose characters read as hex pairs: "AB CD EF 01 ..." .
    std::vector<uint8_t> e;
    // These are 32 characters, one full line of the ioreg dump, so each line's character column
    // looks just like more hex bytes.
    const std::string shown = "AB CD EF 01 23 45 67 89 AB CD EF";
    for (int line = 0; line < 3; ++line)
        e.insert(e.end(), shown.begin(), shown.end());
    // The cut leaves "AB CD EF 01" in the last line. Its hex part is short, so its length alone
    // does not show where the characters begin.
    e.resize(64 + 11); // the last line holds 11 bytes
    const std::vector<EdidPiece> pieces = read(ioregDump(e, ""));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].error, "");
    EXPECT_EQ(pieces[0].bytes, e);
    // One short line alone: its characters show the bytes before them.
    const std::vector<uint8_t> four{0x41, 0x42, 0x43, 0x44};
    // The bytes 0x41 to 0x44 are the letters ABCD, which could also be read as two more bytes, AB
    // and CD. The second text has the same trap with bytes joined in pairs, as xxd writes them.
    EXPECT_EQ(read("00000000: 41 42 43 44 ABCD\n")[0].bytes, four);
    EXPECT_EQ(read("00000000: 4142 4344  ABCD\n")[0].bytes, four);
}

TEST(EdidText, HexdumpRepeatsSqueezedLines)
{
    // The '*' stands for the rows at 0x20 and 0x30, which repeat the row at 0x10. The closing
    // offset 0x50 is 80 bytes: 64 before the last row and 16 in it.
    const std::string text =
        "00000000  00 ff ff ff ff ff ff 00  00 00 00 00 00 00 00 00  |................|\n"
        "00000010  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
        "*\n"
        "00000040  01 02 03 04 05 06 07 08  09 0a 0b 0c 0d 0e 0f 10  |................|\n"
        "00000050\n";
    std::vector<uint8_t> want{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // The resize fills bytes 8 to 63 with zeros, covering the rest of row 0, row 0x10 and the two
    // squeezed rows.
    want.resize(64, 0);
    for (int i = 1; i <= 16; ++i)
        want.push_back(static_cast<uint8_t>(i));
    const std::vector<EdidPiece> pieces = read(text);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].error, "");
    EXPECT_EQ(pieces[0].bytes, want);
    // Without its characters hexdump -C is all hex: its offsets still tell.
    EXPECT_EQ(read("00000000  00 ff ff 00\n00000004\n")[0].bytes,
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0x00}));
}

TEST(EdidText, BrokenFormsGetAReason)
{
    const struct {
        const char* text;
        const char* error; // of the one piece, or of the whole text when no piece
    } cases[] = {
        {"\"IODisplayEDID\" = <00ffzz>", "the IODisplayEDID value on line 1: not hex"},
        {"\"IODisplayEDID\" = <00f>", "the IODisplayEDID value on line 1: not hex: odd number"},
        {"\"IODisplayEDID\" = \"text\"", "the IODisplayEDID value on line 1 is not data"},
        {"\"IODisplayEDID\" =\n\"Next\" = 1", "the IODisplayEDID value on line 1 is missing"},
        {"00000000: 00 ff\n00000004: 00 ff\n", "line 2: the offset says 4 bytes come before"},
        {"00000000: 00 ff\nffffffff: 00 ff\n", "line 2: the offset lies beyond any EDID"},
        {"edid-decode (hex):\n\n----------------\n", "edid-decode's output on line 1 holds no hex"},
        {"  \"_spdisplays_edid\" : \"0x00ffffffffffff00a\"", "the 0x string at offset 24: not hex"},
        {"Block 0, Base EDID:\n  Manufacturer: DEL\n", "edid-decode's decoded text holds no bytes"},
        {"<key>IODisplayEDID</key>\n<data>AP//*///</data>",
         "the IODisplayEDID data on line 1 is not base64: unexpected '*'"},
        {"<key>IODisplayEDID</key><data>AP///", "the IODisplayEDID data on line 1 is not closed"},
        {"\n<key>IODisplayEDID</key><data>AP8</data>",
         "the IODisplayEDID data on line 2 is not base64: 3 digits"},
        {"<key>IODisplayEDID</key><integer>1</integer>",
         "the IODisplayEDID data on line 1 is not <data>"},
        {"hello", "not hex: unexpected 'h' at line 1, column 1"},
        {"    \"IODisplayEDID\" = {length = 256, bytes = 0x00ffffff ffffff00 ... }",
         "the IODisplayEDID value on line 1 is not data"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::vector<EdidPiece> pieces = read(c.text, &error);
        // A failure arrives in one of two ways: no piece and a reason for the whole text, or one
        // piece with an error and no bytes. Both end up in error for the same comparison.
        if (!pieces.empty()) {
            ASSERT_EQ(pieces.size(), 1u) << c.text;
            EXPECT_TRUE(pieces[0].bytes.empty()) << c.text;
            error = pieces[0].error;
        }
        // Only the start of the message is compared, so the table can leave out its tail.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n" << error;
    }
}

TEST(EdidText, PlainHexKeepsItsOwnReading)
{
    // What the hex reader accepts is read as before, also when it starts with an
    // 8-digit word: only offsets that follow on make a dump.
    const std::string text = "00ffffff  ffffff00\n";
    // Read as a dump, the first word would be the offset 0x00ffffff and only four bytes would
    // remain. All eight must come back.
    const std::vector<EdidPiece> pieces = read(text);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].bytes,
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
    // Empty text is not a failure: it gives one piece without bytes, so indexing the result is
    // valid.
    EXPECT_TRUE(read("")[0].bytes.empty());
    // A lone offset is a dump of nothing, so it stays the hex it spells.
    for (const std::string lone : {"00000000  ", "00000000\n", "00000000  \n00000000  \n"}) {
        const std::vector<EdidPiece> bytes = read(lone);
        ASSERT_EQ(bytes.size(), 1u) << lone;
        // Each 8-digit word is four bytes. The first two strings are 10 and 9 characters long and
        // hold one word; the third has 22 and holds two, hence 8 bytes.
        EXPECT_EQ(bytes[0].bytes.size(), lone.size() > 12 ? 8u : 4u) << lone;
    }
}

} // namespace
