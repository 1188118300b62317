// GamutTest.cpp - the area of a gamut triangle and how much of another it covers.
#include "report/Gamut.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace karvo2;

// Checks gamutArea and gamutCoverage on triangles whose answers can be worked out by hand, then on
// the real sRGB and P3 primaries. Coverage is the shared area divided by the area of the
// reference, so it depends on argument order.
TEST(Gamut, AreaAndCoverageOfTriangles)
{
    // This triangle has area 0.5. The one shifted by half shares a corner of area 0.125 with it,
    // and 0.125 / 0.5 gives 0.25.
    const Gamut unit = {{0, 0}, {1, 0}, {0, 1}};
    struct Case {
        const char* what;
        Gamut g, reference;
        double area, coverage;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"itself", unit, unit, 0.5, 1},
        {"turned the other way", {{0, 0}, {0, 1}, {1, 0}}, unit, 0.5, 1},
        {"a quarter inside", {{0, 0}, {0.5, 0}, {0, 0.5}}, unit, 0.125, 0.25},
        {"shifted half out", {{0.5, 0}, {1.5, 0}, {0.5, 1}}, unit, 0.5, 0.25},
        {"around it", {{-1, -1}, {3, -1}, {-1, 3}}, unit, 8, 1},
        {"apart", {{2, 2}, {3, 2}, {2, 3}}, unit, 0.5, 0},
        {"a line", {{0, 0}, {0.5, 0.5}, {1, 1}}, unit, 0, 0},
        {"no corners", {{0, 0}, {0, 0}, {0, 0}}, unit, 0, 0},
        {"sRGB in P3", kSrgb, kDisplayP3, 0.11205, 0.73717},
        {"P3 over sRGB", kDisplayP3, kSrgb, 0.15200, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(gamutArea(c.g), c.area, 1e-4) << c.what;
        EXPECT_NEAR(gamutCoverage(c.g, c.reference), c.coverage, 1e-4) << c.what;
    }
    // Corners that are not numbers cover nothing.
    EXPECT_EQ(gamutCoverage({{nan, 0}, {1, 0}, {0, 1}}, unit), 0);
    // NaN equals nothing, so this would fail if it leaked into the result.
    EXPECT_EQ(gamutCoverage(unit, {{0, 0}, {nan, 0}, {0, 1}}), 0);
}
