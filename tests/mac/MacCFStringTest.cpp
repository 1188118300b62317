// KaGetStringFromCFString: UTF-8 conversion through a buffer that doubles
// up to 2048 bytes, never yielding a truncated text.
#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "screen/mac/KaCFString.h"

namespace {

// The largest single allocation made while armed.
std::atomic<bool> g_recording{false};
std::atomic<size_t> g_largest{0};

// Shared by the replaced operators new below. It sees allocations from the whole program and from
// any thread, which is why the two globals are atomic.
void* allocate(size_t size)
{
    if (g_recording.load()) {
        size_t seen = g_largest.load();
        // A failed exchange loads the current maximum into seen, so the loop ends once this size
        // is stored or a larger one is already there.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, but operator new must not, so an empty request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// The new and delete forms are replaced together, so that memory taken with malloc is given back
// with free.
void* operator new(size_t size)
{
    return allocate(size);
}
void* operator new[](size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

class CFStringConversion : public macsim::testing::WorldTest {
protected:
    static std::string convert(const std::string& text)
    {
        CFStringRef string =
            CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
        EXPECT_NE(string, nullptr);
        std::string result = KaGetStringFromCFString(string);
        CFRelease(string);
        return result;
    }
};

TEST_F(CFStringConversion, TextsUpToTheLastBufferConvertInFull)
{
    // The terminating zero needs a byte too: 255 characters fill a 256-byte buffer, 256 need the
    // next one, and 2047 just fill the last of 2048.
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
    // One conversion call for each buffer size, doubling from 256 and ending at 2048.
    EXPECT_EQ(macsim::argsOf("CFStringGetCString", 0),
              (std::vector<std::string>{"256", "512", "1024", "2048"}));
    // A multi-byte character that would cross the last buffer's end.
    EXPECT_EQ(convert(std::string(2046, 'a') + "\xC3\xBC"), "");
}

// After the fourth failure no fifth, larger buffer is made.
TEST_F(CFStringConversion, NoBufferBeyondTheFourth)
{
    CFStringRef string = CFStringCreateWithCString(
        kCFAllocatorDefault, std::string(3000, 'a').c_str(), kCFStringEncodingUTF8);
    ASSERT_NE(string, nullptr);
    // Recording covers only the conversion, so that the 3000-character source text is not counted.
    g_largest = 0;
    g_recording = true;
    const std::string result = KaGetStringFromCFString(string);
    g_recording = false;
    CFRelease(string);
    EXPECT_EQ(result, "");
    // The 2048-byte buffer must have been made, while a fifth would have needed 4096 bytes.
    EXPECT_GE(g_largest.load(), 2048u);
    EXPECT_LT(g_largest.load(), 4096u);
}

TEST_F(CFStringConversion, NullAsksNothing)
{
    macsim::setJournalEnabled(true);
    EXPECT_EQ(KaGetStringFromCFString(nullptr), "");
    EXPECT_FALSE(macsim::called("CFStringGetCString"));
}

TEST_F(CFStringConversion, FailingConversionGivesEmpty)
{
    // The text would fit the first buffer, so the empty result comes from the fault and not from
    // its length.
    macsim::setFault(macsim::Fault::StringGetCString);
    EXPECT_EQ(convert("DELL P2421DC"), "");
}

} // namespace
