// One hex-dump line far longer than any real dump, in each form the reader
// tells apart: bytes alone, and bytes followed by the characters they show.
// Reading it must take time linear in the line; a quadratic reader takes
// minutes here, which ctest's timeout for this test (CMakeLists.txt) turns
// into a failure. The figures are in the benchmarks (reader_dump_line/*).
#include "input/EdidText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using karvo2::EdidPiece;

// "00000000: 41 20 20 ...": the `first` group (when given), `groups` groups of
// `byte`, then, when asked, two blanks and the characters they show.
std::string dumpLine(const std::string& first, size_t groups, const std::string& byte,
                     const std::string& shows)
{
    std::string line = "00000000:";
    if (!first.empty())
        line += " " + first;
    for (size_t i = 0; i < groups; ++i)
        line += " " + byte;
    if (!shows.empty()) {
        line += "  ";
        for (size_t i = 0; i < groups; ++i)
            line += shows;
    }
    return line + "\n";
}

std::vector<uint8_t> readOne(const std::string& text)
{
    std::vector<EdidPiece> pieces;
    std::string reason;
    EXPECT_TRUE(karvo2::readEdidText(text.data(), text.size(), &pieces, &reason)) << reason;
    EXPECT_EQ(pieces.size(), 1u);
    return pieces.empty() ? std::vector<uint8_t>() : pieces[0].bytes;
}

TEST(LongDumpLine, EveryGroupIsReadOnce)
{
    struct Case {
        const char* first;
        const char* byte;
        const char* shows;
        uint8_t value;
    };
    const Case cases[] = {
        {"", "00", "", 0x00},  // bytes alone
        {"", "41", "A", 0x41}, // bytes that show as letters, which read as hex too
        {"", "20", " ", 0x20}, // bytes that show as blanks, which trim away
        // A letter, then bytes that show as blanks: the characters of every
        // count of bytes end in blanks.
        {"41", "20", "", 0x20},
    };
    for (size_t groups : {16u, 128u, 300000u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(groups) + " groups of " + c.byte + " after '" + c.first +
                         "'");
            std::vector<uint8_t> expected(groups, c.value);
            if (*c.first != '\0')
                expected.insert(expected.begin(), 0x41);
            EXPECT_EQ(readOne(dumpLine(c.first, groups, c.byte, c.shows)), expected);
        }
    }
}

} // namespace
