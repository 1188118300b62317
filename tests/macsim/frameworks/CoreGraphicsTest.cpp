// CoreGraphics display services.
#include <ColorSync/ColorSync.h>
#include <CoreGraphics/CoreGraphics.h>
#include <macsim/testing.h>

#include "TwoDisplays.h"

#include <vector>

namespace {

// The shared fixture supplies the two displays used throughout: 69733378, the main one, and 2.
class DisplayServices : public ka_test::TwoDisplaysTest {};

// With a null array and capacity 0 the count is the number of displays online. With an array it is
// the number of IDs written, so a capacity of 1 gives 1 although two displays exist.
TEST_F(DisplayServices, OnlineListHonoursCapacityAndNullArray)
{
    uint32_t count = 99;
    EXPECT_EQ(CGGetOnlineDisplayList(0, nullptr, &count), kCGErrorSuccess);
    EXPECT_EQ(count, 2u);
    CGDirectDisplayID ids[128] = {};
    EXPECT_EQ(CGGetOnlineDisplayList(128, ids, &count), kCGErrorSuccess);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 69733378u);
    EXPECT_EQ(ids[1], 2u);
    EXPECT_EQ(CGGetOnlineDisplayList(1, ids, &count), kCGErrorSuccess);
    EXPECT_EQ(count, 1u);
}

// Bounds are in global coordinates with y growing downwards, so an origin of -200 puts display 2
// above the top edge of the main one. Unknown ID 7 gives no error, just an empty rectangle and a
// serial of 0xFFFFFFFF.
TEST_F(DisplayServices, GeometryFlagsAndNumbers)
{
    CGRect r = CGDisplayBounds(2);
    EXPECT_EQ(r.origin.x, 1512);
    EXPECT_EQ(r.origin.y, -200);
    EXPECT_EQ(r.size.width, 2560);
    EXPECT_TRUE(CGDisplayIsMain(69733378));
    EXPECT_FALSE(CGDisplayIsMain(2));
    EXPECT_TRUE(CGDisplayIsInMirrorSet(2));
    EXPECT_EQ(CGDisplayRotation(2), 90);
    EXPECT_EQ(CGDisplayVendorNumber(2), 4268u);
    EXPECT_EQ(CGDisplayModelNumber(69733378), 41039u);
    EXPECT_EQ(CGDisplaySerialNumber(2), 825642060u);
    EXPECT_EQ(CGDisplayBounds(7).size.width, 0); // unknown display: CGRectZero
    EXPECT_EQ(CGDisplaySerialNumber(7), 0xFFFFFFFFu);
    EXPECT_EQ(CGDisplayIOServicePort(2), 0u);
}

// A copied mode is live until CGDisplayModeRelease, which accepts null. Callers must expect a null
// mode, as display 2 has none even without a fault.
TEST_F(DisplayServices, ModesAreOwnedByTheCaller)
{
    CGDisplayModeRef mode = CGDisplayCopyDisplayMode(69733378);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(CGDisplayModeGetRefreshRate(mode), 120);
    EXPECT_EQ(macsim::liveCounts().displayModes, 1);
    CGDisplayModeRelease(mode);
    CGDisplayModeRelease(nullptr);
    EXPECT_EQ(CGDisplayCopyDisplayMode(2), nullptr);
    macsim::setFault(macsim::Fault::CopyDisplayMode);
    EXPECT_EQ(CGDisplayCopyDisplayMode(69733378), nullptr);
}

TEST_F(DisplayServices, GammaTablesRoundTripAndStartAsIdentity)
{
    EXPECT_EQ(CGDisplayGammaTableCapacity(69733378), 1024u);
    // A capacity of 0 means no gamma table; reading one from this display fails at the end of the
    // test.
    EXPECT_EQ(CGDisplayGammaTableCapacity(2), 0u);
    std::vector<float> r(1024), g(1024), b(1024);
    uint32_t n = 0;
    ASSERT_EQ(CGGetDisplayTransferByTable(69733378, 1024, r.data(), g.data(), b.data(), &n),
              kCGErrorSuccess);
    EXPECT_EQ(n, 1024u);
    EXPECT_FLOAT_EQ(r[0], 0.0f);
    EXPECT_FLOAT_EQ(r[1023], 1.0f);
    // Flattens green alone, so the table read back can match g only if the call really stored it,
    // not because the identity ramp was still there.
    for (size_t i = 0; i < 1024; ++i)
        g[i] = 0.5f;
    ASSERT_EQ(CGSetDisplayTransferByTable(69733378, 1024, r.data(), g.data(), b.data()),
              kCGErrorSuccess);
    std::vector<float> r2(1024), g2(1024), b2(1024);
    ASSERT_EQ(CGGetDisplayTransferByTable(69733378, 1024, r2.data(), g2.data(), b2.data(), &n),
              kCGErrorSuccess);
    EXPECT_EQ(g2, g);
    EXPECT_NE(CGGetDisplayTransferByTable(2, 1024, r.data(), g.data(), b.data(), &n),
              kCGErrorSuccess);
}

TEST_F(DisplayServices, GammaFaults)
{
    std::vector<float> r(1024), g(1024), b(1024);
    uint32_t n = 0;
    macsim::setFault(macsim::Fault::ShortSampleCount);
    ASSERT_EQ(CGGetDisplayTransferByTable(69733378, 1024, r.data(), g.data(), b.data(), &n),
              kCGErrorSuccess);
    // The call reports success yet delivers fewer samples than asked for, so callers must check
    // the count as well as the error code.
    EXPECT_LT(n, 1024u);
    macsim::setFault(macsim::Fault::TransferTableGet);
    EXPECT_NE(CGGetDisplayTransferByTable(69733378, 1024, r.data(), g.data(), b.data(), &n),
              kCGErrorSuccess);
    macsim::setFault(macsim::Fault::TransferTableSet);
    EXPECT_NE(CGSetDisplayTransferByTable(69733378, 1024, r.data(), g.data(), b.data()),
              kCGErrorSuccess);
}

// Goes from display ID to UUID and back to the same ID. An unknown display and the fault both give
// null, which must not be passed to CFRelease.
TEST_F(DisplayServices, UuidsIdentifyDisplays)
{
    CFUUIDRef a = CGDisplayCreateUUIDFromDisplayID(69733378);
    CFUUIDRef b = CGDisplayCreateUUIDFromDisplayID(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(CFEqual(a, b));
    EXPECT_EQ(CGDisplayGetDisplayIDFromUUID(b), 2u);
    CFRelease(a);
    CFRelease(b);
    EXPECT_EQ(CGDisplayCreateUUIDFromDisplayID(5), nullptr);
    macsim::setFault(macsim::Fault::DisplayUUID);
    EXPECT_EQ(CGDisplayCreateUUIDFromDisplayID(2), nullptr);
}

} // namespace
