// ioreg's hex-dump form of data: offsets, the character column, cut and
// garbled lines.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One full line of 32 bytes 00..1F, as ioreg prints it.
std::string fullLine(unsigned offset, unsigned first)
{
    // Holds eight digits, a colon, a blank and the terminating zero, 11 characters in all.
    char head[16];
    std::snprintf(head, sizeof head, "%08X: ", offset);
    std::string hex, chars;
    for (unsigned i = 0; i < 32; ++i) {
        char pair[4];
        // The mask keeps the byte to two digits when first + i passes 255; pair has room for no
        // more than that and the terminating zero.
        std::snprintf(pair, sizeof pair, "%02X", (first + i) & 0xFF);
        hex += std::string(i ? " " : "") + pair;
        const unsigned char c = static_cast<unsigned char>(first + i);
        chars += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    return head + hex + " " + chars;
}

TEST(IoregHexDump, ReadsLinesWithTheirCharacterColumn)
{
    // Characters that look like hex pairs ("41 42 ") must not count as bytes.
    const std::string text = "          " + fullLine(0, 0x30) + "\n  | " + fullLine(0x20, 0x20) +
                             "\n" + "00000040: 41 42 20 43 AB C\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(macsim::parseIoregHexDump(text, &bytes, &error)) << error;
    // Two full lines and one of four bytes: 32 + 32 + 4 = 68. In the last line "AB" could pass for
    // a fifth byte, but the four characters "AB C" are the column for 41 42 20 43.
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes[0], 0x30);
    EXPECT_EQ(bytes[32], 0x20);
    EXPECT_EQ(bytes[63], 0x3F);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 64, bytes.end()),
              (std::vector<uint8_t>{0x41, 0x42, 0x20, 0x43}));
}

TEST(IoregHexDump, AcceptsALostCharacterColumnOrTrailingBlanks)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // With nothing that fits as a character column, all three pairs count as bytes.
    ASSERT_TRUE(macsim::parseIoregHexDump("00000000: 00 FF 10", &bytes, &error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    // "20 20" printed as two blanks, which the paste dropped.
    ASSERT_TRUE(macsim::parseIoregHexDump("00000000: 41 20 20 A\n", &bytes, &error)) << error;
    // The full column would be "A" and two blanks; the shortened "A" must not cost the line its
    // last two bytes.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x41, 0x20, 0x20}));
}

TEST(IoregHexDump, RefusesGarbledOrMissingLines)
{
    // Offsets have to start at 0 and go on without a gap: after 32 bytes the next is 0x20, so 0x40
    // means a lost line. Only the last line may be short, which is why the two-byte line fails
    // even though 00000002 follows on correctly.
    const struct {
        std::string text;
        const char* why;
    } bad[] = {
        {"", "no hex-dump line"},
        {"   \n  |\n", "no hex-dump line"},
        {"00000000 00 FF", "expected a hex-dump line"},
        {"0000000: 00 FF", "expected a hex-dump line"},
        {"00000000: zz", "expected hex bytes"},
        {fullLine(0, 0) + "\n" + fullLine(0x40, 0), "a line is missing"},
        {"00000010: 00 01 ..", "a line is missing"},
        {"00000000: 00 01 ..\n00000002: 02 03 ..", "follows a short line"},
        {fullLine(0, 0) + "\n\"IODisplayEDID\" = <00>", "line 2"},
    };
    for (const auto& c : bad) {
        // Starts with a marker byte, so the last check can see that a failed call left the output
        // alone.
        std::vector<uint8_t> bytes{1};
        std::string error;
        EXPECT_FALSE(macsim::parseIoregHexDump(c.text, &bytes, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(bytes, std::vector<uint8_t>{1}) << "output kept on failure";
    }
}

TEST(IoregHexDump, TellsLinesApart)
{
    // The tree's bars and blanks before the offset do not count against the line.
    EXPECT_TRUE(macsim::isIoregHexDumpLine("  | 00000020: 0F 50"));
    EXPECT_FALSE(macsim::isIoregHexDumpLine("\"IODisplayEDID\" = <00>"));
    // An offset without a single byte is no hex-dump line.
    EXPECT_FALSE(macsim::isIoregHexDumpLine("00000020:"));
    EXPECT_FALSE(macsim::isIoregHexDumpLine(""));
}

} // namespace
