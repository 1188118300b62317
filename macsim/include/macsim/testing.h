// testing.h - GoogleTest support: a fixture that starts every test from an
// empty world and fails the test when the code under test leaves anything
// unreleased or over-released, naming what.
#ifndef MACSIM_TESTING_H
#define MACSIM_TESTING_H

#include <gtest/gtest.h>
#include <macsim/macsim.h>

#include <string>

namespace macsim {
namespace testing {

inline std::string leakReport()
{
    std::string text;
    for (const std::string& line : accountingReport())
        text += "  " + line + "\n";
    return text;
}

// Expects zero live objects and no misuse; prints each leak.
#define MACSIM_EXPECT_NO_LEAKS()                                                                   \
    do {                                                                                           \
        const ::macsim::Counts macsimCounts_ = ::macsim::liveCounts();                             \
        EXPECT_TRUE(::macsim::totalLive() == 0 && macsimCounts_.overReleases == 0 &&               \
                    macsimCounts_.unpooledAutoreleases == 0 && macsimCounts_.invalidObjects == 0)  \
            << "macsim accounting:\n"                                                              \
            << ::macsim::testing::leakReport();                                                    \
    } while (0)

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ::macsim::reset(); }
    void TearDown() override
    {
        MACSIM_EXPECT_NO_LEAKS();
        ::macsim::reset();
    }
};

} // namespace testing
} // namespace macsim

#endif // MACSIM_TESTING_H
