// GammaWorld.h - a simulated Mac with one display of a chosen gamma table
// capacity, enumerated through the C interface, and ramp helpers.
#ifndef KA_TESTS_GAMMA_WORLD_H
#define KA_TESTS_GAMMA_WORLD_H

#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <algorithm>
#include <vector>

#include "KaScreen.h"
#include "libkarvo2.h"

namespace gammatest {

// One channel as the interface passes it; &table.v is a double (*)[256].
struct Table {
    double v[256];

    double& operator[](size_t i) { return v[i]; }
    const double& operator[](size_t i) const { return v[i]; }
    static constexpr size_t size() { return 256; }
    const double* begin() const { return v; }
    const double* end() const { return v + 256; }
    void fill(double value) { std::fill(v, v + 256, value); }
    bool operator==(const Table& other) const { return std::equal(begin(), end(), other.begin()); }
    bool operator!=(const Table& other) const { return !(*this == other); }
};

const uint32_t kDisplayId = 0x1b556c1;

inline Table filled(double value)
{
    Table table;
    table.fill(value);
    return table;
}

inline Table identity()
{
    Table table;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<double>(i) / 255.0;
    return table;
}

inline std::vector<double> toVector(const Table& table)
{
    return std::vector<double>(table.begin(), table.end());
}

inline std::vector<double> widened(const std::vector<float>& ramp)
{
    return std::vector<double>(ramp.begin(), ramp.end());
}

inline std::vector<float> narrowed(const std::vector<double>& table)
{
    std::vector<float> result;
    for (double value : table)
        result.push_back(static_cast<float>(value));
    return result;
}

class GammaWorldTest : public macsim::testing::WorldTest {
protected:
    void TearDown() override
    {
        KaReleaseScreens();
        macsim::testing::WorldTest::TearDown();
    }

    // Adds the display with the given capacity, enumerates, returns its screen.
    KaScreen* screenWithCapacity(uint32_t capacity)
    {
        macsim::addDisplay(kDisplayId).gamma(capacity);
        macsim::addScreen(kDisplayId);
        EXPECT_EQ(KaFindScreens(), 1u);
        return KaGetScreenAtIndex(0);
    }

    static macsim::Display& display() { return *macsim::world().findDisplay(kDisplayId); }
};

} // namespace gammatest

#endif // KA_TESTS_GAMMA_WORLD_H
