// AppKit screens and autorelease pools.
#include <CoreFoundation/CoreFoundation.h>
#include <macsim/appkit.h>
#include <macsim/testing.h>

namespace {

using AppKit = macsim::testing::WorldTest;

// Checks the simulated AppKit screens, read back through the C-style calls, and the accounting of
// autoreleased objects. Screens are added to the world first and then listed inside a pool, which
// owns the returned array until it is popped. A screen without a number must still be listed, but
// with no NSScreenNumber key.
TEST_F(AppKit, ScreensDescribeNumberScaleAndDepth)
{
    macsim::addScreen(69733378, 2.0, NSWindowDepthTwentyfourBitRGB);
    macsim::world().screens.push_back(macsim::Screen{}); // no screen number
    void* pool = objc_autoreleasePoolPush();
    CFArrayRef screens = MacsimNSScreenScreens();
    ASSERT_EQ(CFArrayGetCount(screens), 2);
    CFTypeRef first = CFArrayGetValueAtIndex(screens, 0);
    CFDictionaryRef desc = MacsimNSScreenDeviceDescription(first);
    uint32_t number = 0;
    ASSERT_TRUE(CFNumberGetValue(
        static_cast<CFNumberRef>(CFDictionaryGetValue(desc, CFSTR("NSScreenNumber"))),
        kCFNumberSInt32Type, &number));
    EXPECT_EQ(number, 69733378u);
    EXPECT_EQ(MacsimNSScreenBackingScaleFactor(first), 2.0);
    EXPECT_EQ(NSBitsPerPixelFromDepth(MacsimNSScreenDepth(first)), 24);
    CFDictionaryRef second = MacsimNSScreenDeviceDescription(CFArrayGetValueAtIndex(screens, 1));
    EXPECT_FALSE(CFDictionaryContainsKey(second, CFSTR("NSScreenNumber")));
    objc_autoreleasePoolPop(pool);
}

TEST_F(AppKit, PoolsReleaseWhatTheyHold)
{
    macsim::addScreen(1);
    void* outer = objc_autoreleasePoolPush();
    void* inner = objc_autoreleasePoolPush();
    // The result is ignored on purpose: the innermost pool holds it, so popping that pool alone
    // must bring the object count back to 0.
    MacsimNSScreenScreens();
    EXPECT_GT(macsim::liveCounts().cfObjects, 0);
    EXPECT_EQ(macsim::liveCounts().autoreleasePools, 2);
    objc_autoreleasePoolPop(inner);
    EXPECT_EQ(macsim::liveCounts().cfObjects, 0);
    objc_autoreleasePoolPop(outer);
}

// With no pool pushed, nothing can release the autoreleased array. The test expects it to be
// counted as unpooled and as live, so that a missing pool shows up as a leak.
TEST_F(AppKit, ScreensWithoutAPoolLeak)
{
    macsim::addScreen(1);
    MacsimNSScreenScreens();
    EXPECT_EQ(macsim::liveCounts().unpooledAutoreleases, 1);
    EXPECT_GT(macsim::totalLive(), 0);
    // The leak is deliberate, so the world is reset before the test ends.
    macsim::reset();
}

// Covers the 64 and 128-bit depths as well, which the screen test above does not use.
TEST_F(AppKit, BitsPerPixelFollowsTheDepthNames)
{
    EXPECT_EQ(NSBitsPerPixelFromDepth(NSWindowDepthTwentyfourBitRGB), 24);
    EXPECT_EQ(NSBitsPerPixelFromDepth(NSWindowDepthSixtyfourBitRGB), 64);
    EXPECT_EQ(NSBitsPerPixelFromDepth(NSWindowDepthOnehundredtwentyeightBitRGB), 128);
}

} // namespace
