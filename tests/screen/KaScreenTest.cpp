// The screen record: identifier text, accessors, neutral virtual answers and
// ownership of the EDID record.
#include <gtest/gtest.h>

#include "KaScreen.h"
#include "TestScreenManager.h"

namespace {

// Unequal scales, 2.0 across and 1.5 down, and a rotation of 90 make swapped axes visible in the
// tests that use this screen.
KaScreen makePlain(KaRect bounds, KaEdid* edid = nullptr)
{
    return KaScreen(bounds, 32, 59.94, KaScale{2.0, 1.5}, 90, edid);
}

struct ScreenIdCase {
    KaRect bounds;
    const char* expected;
};

class ScreenIdTest : public ::testing::TestWithParam<ScreenIdCase> {};

TEST_P(ScreenIdTest, NamesTheOriginOfTheBounds)
{
    KaScreen screen(GetParam().bounds, 24, 60.0, KaScale{1.0, 1.0}, 0, nullptr);
    EXPECT_EQ(screen.screenId(), GetParam().expected);
}

// Only the origin enters the text, and signs stay, so 2560 and -300 give "2560x-300". INT32_MIN
// has no positive 32-bit counterpart, so code that negates it before printing would fail the last
// row.
INSTANTIATE_TEST_SUITE_P(Bounds, ScreenIdTest,
                         ::testing::Values(ScreenIdCase{{0, 0, 2560, 1440}, "0x0"},
                                           ScreenIdCase{{-1920, 0, 1920, 1080}, "-1920x0"},
                                           ScreenIdCase{{2560, -300, 1920, 1200}, "2560x-300"},
                                           ScreenIdCase{{INT32_MIN, INT32_MAX, 1, 1},
                                                        "-2147483648x2147483647"}));

TEST(KaScreenRecord, AccessorsReturnTheConstructorValuesAndFlagsStartFalse)
{
    KaScreen screen(KaRect{-1920, 0, 1920, 1080}, 30, 59.94, KaScale{2.0, 1.5}, 270, nullptr);
    EXPECT_EQ(screen.bounds().x, -1920);
    EXPECT_EQ(screen.bounds().width, 1920);
    EXPECT_EQ(screen.bounds().height, 1080);
    EXPECT_EQ(screen.colorDepth(), 30u);
    // Exact comparison of doubles works because the value is handed back without any arithmetic on
    // it.
    EXPECT_EQ(screen.refreshRate(), 59.94);
    EXPECT_EQ(screen.scale().x, 2.0);
    EXPECT_EQ(screen.scale().y, 1.5);
    EXPECT_EQ(screen.rotation(), 270);
    EXPECT_FALSE(screen.isPrimary());
    EXPECT_FALSE(screen.isMirroring());
    EXPECT_EQ(screen.edid(), nullptr);

    screen.setPrimary(true);
    screen.setMirroring(true);
    EXPECT_TRUE(screen.isPrimary());
    EXPECT_TRUE(screen.isMirroring());
    // Clearing after setting shows that the setter stores its argument instead of only switching
    // the flag on.
    screen.setMirroring(false);
    EXPECT_FALSE(screen.isMirroring());
}

TEST(KaScreenRecord, BaseVirtualOperationsGiveNeutralAnswers)
{
    const KaScreen screen = makePlain(KaRect{10, 20, 1280, 800});
    // The base takes the size straight from the bounds: the rotation of 90 does not swap it and
    // the scale of 2.0 by 1.5 does not multiply it.
    const KaSize size = screen.renderingSize();
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 800);
    EXPECT_EQ(screen.pixelRatio().x, 2.0);
    EXPECT_EQ(screen.pixelRatio().y, 1.5);
    EXPECT_EQ(screen.deviceName(), nullptr);
    EXPECT_EQ(screen.deviceId(), nullptr);
    EXPECT_EQ(screen.displayId(), 0u);
    EXPECT_EQ(screen.displayLocation(), nullptr);
    EXPECT_EQ(screen.displayName(), nullptr);
    EXPECT_FALSE(screen.supportsProfile());
    // An empty string, not null as for the device and display texts above, so callers need a
    // different test for each.
    EXPECT_EQ(screen.getProfile(), "");
    EXPECT_FALSE(screen.setProfile("/Library/ColorSync/Profiles/x.icc"));
    EXPECT_FALSE(screen.setProfile(nullptr));
    EXPECT_FALSE(screen.supportsGraphicsCardGamma());
}

TEST(KaScreenRecord, BaseGammaOperationsLeaveTheTablesUntouched)
{
    const KaScreen screen = makePlain(KaRect{0, 0, 640, 480});
    double red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        // A marker that a real gamma ramp would hardly contain, so a call that fills the tables
        // and still returns false is caught.
        red[i] = green[i] = blue[i] = -7.0;
    }
    EXPECT_FALSE(screen.getGraphicsCardGamma(&red, &green, &blue));
    EXPECT_FALSE(screen.getGraphicsCardGamma(nullptr, nullptr, nullptr));
    for (int i = 0; i < 256; ++i) {
        // ASSERT stops at the first changed entry instead of reporting up to 768 of them.
        ASSERT_EQ(red[i], -7.0);
        ASSERT_EQ(green[i], -7.0);
        ASSERT_EQ(blue[i], -7.0);
    }
    EXPECT_FALSE(screen.setGraphicsCardGamma(&red, &green, &blue));
}

TEST(KaScreenRecord, DestroysItsEdidRecordExactlyOnce)
{
    int destroyed = 0;
    katest::CountingEdid* edid = new katest::CountingEdid(&destroyed);
    {
        // From here the screen owns edid, so the test does not delete it, and after the delete
        // below only the counter may be read.
        KaScreen* screen = new KaScreen(KaRect{0, 0, 1, 1}, 24, 60.0, KaScale{1, 1}, 0, edid);
        EXPECT_EQ(screen->edid(), edid);
        EXPECT_EQ(destroyed, 0);
        delete screen;
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(KaScreenRecord, DestroyingARecordWithoutEdidDestroysNothingElse)
{
    KaScreen* screen = new KaScreen(KaRect{0, 0, 1, 1}, 24, 60.0, KaScale{1, 1}, 0, nullptr);
    delete screen; // must not touch anything: checked by the sanitizer builds
    // Nothing is compared here; reaching this line is the whole result.
    SUCCEED();
}

} // namespace
