// CoreVideo display links.
#include <CoreVideo/CoreVideo.h>
#include <macsim/testing.h>

#include "TwoDisplays.h"

namespace {

// The displays of the CoreGraphics tests; the second one's link has a period of its own.
class DisplayLinks : public ka_test::TwoDisplaysTest {};

// The period is a fraction of a second, timeValue / timeScale: 1001 / 60000 is about 16.68 ms, or
// 59.94 Hz. It counts just while kCVTimeIsIndefinite is clear.
TEST_F(DisplayLinks, DisplayLinkGivesTheNominalPeriod)
{
    CVDisplayLinkRef link = nullptr;
    ASSERT_EQ(CVDisplayLinkCreateWithCGDisplay(2, &link), kCVReturnSuccess);
    CVTime t = CVDisplayLinkGetNominalOutputVideoRefreshPeriod(link);
    EXPECT_EQ(t.timeValue, 1001);
    EXPECT_EQ(t.timeScale, 60000);
    EXPECT_EQ(t.flags & kCVTimeIsIndefinite, 0);
    EXPECT_EQ(macsim::liveCounts().displayLinks, 1);
    CVDisplayLinkRelease(link);

    // Index 1 is the display with ID 2.
    macsim::world().displays[1].link->flags = kCVTimeIsIndefinite;
    ASSERT_EQ(CVDisplayLinkCreateWithCGDisplay(2, &link), kCVReturnSuccess);
    EXPECT_NE(CVDisplayLinkGetNominalOutputVideoRefreshPeriod(link).flags & kCVTimeIsIndefinite, 0);
    CVDisplayLinkRelease(link);

    // The variable still holds the released link; unless cleared, it could not show that the
    // failed call leaves null.
    link = nullptr;
    macsim::setFault(macsim::Fault::DisplayLinkCreate);
    EXPECT_NE(CVDisplayLinkCreateWithCGDisplay(2, &link), kCVReturnSuccess);
    EXPECT_EQ(link, nullptr);
}

} // namespace
