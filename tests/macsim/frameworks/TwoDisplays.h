// TwoDisplays.h - the world of the CoreGraphics and CoreVideo tests: a
// built-in panel at the origin and, to its right and 200 points higher, a
// mirrored external display turned 90 degrees, with no current mode and a
// display link of its own.
#ifndef KA_TESTS_MACSIM_TWO_DISPLAYS_H
#define KA_TESTS_MACSIM_TWO_DISPLAYS_H

#include <macsim/testing.h>

namespace ka_test {

class TwoDisplaysTest : public macsim::testing::WorldTest {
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

} // namespace ka_test

#endif // KA_TESTS_MACSIM_TWO_DISPLAYS_H
