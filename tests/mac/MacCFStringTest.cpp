// KaGetStringFromCFString: UTF-8 conversion through a buffer that doubles
// up to 2048 bytes, never yielding a truncated text.
#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <string>

#include "screen/mac/KaCFString.h"

namespace {

class CFStringConversion : public macsim::testing::WorldTest {
protected:
    static std::string convert(const std::string& text)
    {
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
        EXPECT_NE(string, nullptr);
        std::string result = KaGetStringFromCFString(string);
        CFRelease(string);
        return result;
    }
};

TEST_F(CFStringConversion, TextsUpToTheLastBufferConvertInFull)
{
    for (size_t length : {0, 1, 255, 256, 511, 1024, 2047}) {
        const std::string text(length, 'a');
        EXPECT_EQ(convert(text), text) << length;
    }
    const std::string utf8 = "Farbmonitor \xC3\xBC \xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8";
    EXPECT_EQ(convert(utf8), utf8);
}

TEST_F(CFStringConversion, TooLongTextGivesEmptyAfterFourAttempts)
{
    macsim::setJournalEnabled(true);
    EXPECT_EQ(convert(std::string(2048, 'a')), "");
    EXPECT_EQ(macsim::argsOf("CFStringGetCString", 0),
              (std::vector<std::string>{"256", "512", "1024", "2048"}));
    // A multi-byte character that would cross the last buffer's end.
    EXPECT_EQ(convert(std::string(2046, 'a') + "\xC3\xBC"), "");
}

TEST_F(CFStringConversion, NullAsksNothing)
{
    macsim::setJournalEnabled(true);
    EXPECT_EQ(KaGetStringFromCFString(nullptr), "");
    EXPECT_FALSE(macsim::called("CFStringGetCString"));
}

TEST_F(CFStringConversion, FailingConversionGivesEmpty)
{
    macsim::setFault(macsim::Fault::StringGetCString);
    EXPECT_EQ(convert("DELL P2421DC"), "");
}

} // namespace
