// The growth of logf's formatting buffer: how many attempts each length takes.
#include "scrilo/ScriloFormat.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <ostream>
#include <string>

namespace {

std::string formatCounting(int* attempts, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = scrilo::format_message(format, args, attempts);
    va_end(args);
    return text;
}

struct LengthCase {
    size_t length; // of the formatted text, from a 10-character format
    int attempts;
    bool sent; // false: too long for the largest buffer, sent empty
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << "length " << c.length;
}

class ScriloFormatLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ScriloFormatLengths, BufferDoublesFromFormatLengthPlus1024)
{
    const LengthCase& c = GetParam();
    const std::string filler(c.length - 8, 'x');
    int attempts = -1;
    const std::string text = formatCounting(&attempts, "01234567%s", filler.c_str());
    EXPECT_EQ(attempts, c.attempts);
    // Every attempt formats from its own copy of the arguments.
    EXPECT_TRUE(text == (c.sent ? "01234567" + filler : std::string())) << "length " << text.size();
}

// Buffers of 1034, 2068, 4136, 8272 and 16544 bytes.
const LengthCase kLengthCases[] = {
    {8, 1, true},     {1033, 1, true},   {1034, 2, true},    {2067, 2, true},
    {2068, 3, true},  {4135, 3, true},   {8271, 4, true},    {8272, 5, true},
    {16543, 5, true}, {16544, 5, false}, {100000, 5, false},
};

INSTANTIATE_TEST_SUITE_P(TenCharacterFormat, ScriloFormatLengths, ::testing::ValuesIn(kLengthCases),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             return "Length" + std::to_string(info.param.length);
                         });

TEST(ScriloFormat, ArgumentsFormattedWithPrintfConventions)
{
    int attempts = 0;
    EXPECT_EQ(formatCounting(&attempts, "%s=%d %.2f %c%%", "x", -3, 1.005, 'z'), "x=-3 1.00 z%");
    EXPECT_EQ(attempts, 1);
}

TEST(ScriloFormat, LongFormatGetsALargerFirstBuffer)
{
    // 2000 literal characters fit the first buffer of 3024 bytes along with 1000 more.
    const std::string format = std::string(2000, 'f') + "%s";
    const std::string filler(1000, 'x');
    int attempts = 0;
    EXPECT_EQ(formatCounting(&attempts, format.c_str(), filler.c_str()).size(), 3000u);
    EXPECT_EQ(attempts, 1);
}

TEST(ScriloFormat, FormattingErrorGivesEmptyTextAfterEveryAttempt)
{
    // In the C locale a non-ASCII wide character cannot be converted.
    int attempts = 0;
    EXPECT_EQ(formatCounting(&attempts, "%ls", L"\u00e9"), "");
    EXPECT_EQ(attempts, scrilo::kFormatAttempts);
}

TEST(ScriloFormat, NullFormatGivesEmptyTextWithoutAttempts)
{
    int attempts = -1;
    EXPECT_EQ(formatCounting(&attempts, nullptr), "");
    EXPECT_EQ(attempts, 0);
}

TEST(ScriloFormat, EmptyFormatGivesEmptyText)
{
    int attempts = -1;
    EXPECT_EQ(formatCounting(&attempts, "%s", ""), "");
    EXPECT_EQ(attempts, 1);
}

} // namespace
