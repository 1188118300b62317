// The framework headers compile as C and work from C code.
#include <macsim/testing.h>

extern "C" int macsimCountDisplaysFromC(void);

namespace {

using CHeaders = macsim::testing::WorldTest;

TEST_F(CHeaders, WorkFromC)
{
    macsim::addDisplay(1);
    macsim::addDisplay(2, 1920, 0, 0, 0);
    EXPECT_EQ(macsimCountDisplaysFromC(), 1);
}

} // namespace
