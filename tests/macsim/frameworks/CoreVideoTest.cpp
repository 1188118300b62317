// CoreVideo display links.
#include <CoreVideo/CoreVideo.h>
#include <macsim/testing.h>

namespace {

// The displays of the CoreGraphics tests; the second one's link has a period of its own.
class DisplayLinks : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        macsim::addDisplay(69733378, 0, 0, 1512, 982)
            .numbers(1552, 41039, 0)
            .refresh(120)
            .gamma(1024);
        macsim::Display& ext = macsim::addDisplay(2, 1512, -200, 2560, 1440);
        ext.numbers(4268, 0xD0F8, 825642060).mirrored().displayLink(1001, 60000);
        ext.rotation = 90;
        ext.mode.reset();
    }
};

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

    macsim::world().displays[1].link->flags = kCVTimeIsIndefinite;
    ASSERT_EQ(CVDisplayLinkCreateWithCGDisplay(2, &link), kCVReturnSuccess);
    EXPECT_NE(CVDisplayLinkGetNominalOutputVideoRefreshPeriod(link).flags & kCVTimeIsIndefinite, 0);
    CVDisplayLinkRelease(link);

    link = nullptr;
    macsim::setFault(macsim::Fault::DisplayLinkCreate);
    EXPECT_NE(CVDisplayLinkCreateWithCGDisplay(2, &link), kCVReturnSuccess);
    EXPECT_EQ(link, nullptr);
}

} // namespace
