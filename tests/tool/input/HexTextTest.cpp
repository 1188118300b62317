// HexTextTest.cpp - hex text as people type and paste it: the common spellings
// read, what is not hex refused, text told from binary.
#include "input/HexText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace karvo2;

// Checks that parseHexText turns loosely written hex into bytes, that a refusal empties the output
// and names the exact place, and that looksLikeText tells such text from raw bytes.
TEST(HexText, AcceptsTheCommonSpellings)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"00ffA5", {0x00, 0xFF, 0xA5}},
        {"00 ff\na5\r\n", {0x00, 0xFF, 0xA5}},
        {"0x00, 0xFF,0Xa5", {0x00, 0xFF, 0xA5}},
        {"0 0f\tf", {0x00, 0xFF}}, // whitespace may split a byte
        {"  \n", {}},
    };
    for (const Case& c : cases) {
        // The output starts with a stale byte, so the parser must replace what is there; the blank
        // text proves it by expecting an empty result.
        std::vector<uint8_t> out{1};
        std::string error;
        EXPECT_TRUE(parseHexText(c.text, std::strlen(c.text), &out, &error))
            << c.text << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(HexText, RejectsWhatIsNotHex)
{
    // "abc" leaves half a byte over, and "a0x1" has a prefix where the second digit of a byte is
    // due.
    for (const char* text : {"0g", "abc", "a0x1", "00 ff zz", "0x"}) {
        std::vector<uint8_t> out{1};
        std::string error;
        const bool ok = parseHexText(text, std::strlen(text), &out, &error);
        if (std::string(text) == "0x") { // a lone prefix holds no byte
            EXPECT_TRUE(ok);
            continue;
        }
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(out.empty()) << text;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error.rfind("not hex", 0), 0u) << error;
    }
    struct Where {
        const char* text;
        const char* error;
    };
    const Where places[] = {
        {"00 ff zz", "not hex: unexpected 'z' at line 1, column 7 (offset 6)"},
        {"00ff\n00000010: 00", "not hex: unexpected ':' at line 2, column 9 (offset 13)"},
        {"00\r\n\x7f", "not hex: unexpected byte 0x7F at line 2, column 1 (offset 4)"},
    };
    for (const Where& w : places) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(parseHexText(w.text, std::strlen(w.text), &out, &error));
        EXPECT_EQ(error, w.error);
    }
    const uint8_t binary[] = {0x00, 0xFF, 0x41};
    EXPECT_FALSE(looksLikeText(binary, sizeof binary));
    EXPECT_TRUE(looksLikeText(reinterpret_cast<const uint8_t*>("00 ff\n"), 6));
}
