// GamutReport.cpp - a monitor's gamut as JSON and as text.
#include "report/GamutReport.h"

#include "report/Gamut.h"

#include <cstdio>

namespace karvo2 {
namespace {

// Builds a gamut triangle from the primaries in a monitor's EDID facts and sets it against sRGB
// and Display P3, as JSON or as text. Both output functions get their areas and coverage from the
// same Gamut functions, so their figures agree up to the rounding of the text. The white point is
// shown but takes no part in the triangle.
Gamut monitorGamut(const ScreenFacts& s)
{
    return {s.edid.red, s.edid.green, s.edid.blue};
}

// Writes numbers even for 0, 0, where colorPointJson gives null.
nlohmann::ordered_json pointJson(const ColorPoint& p)
{
    return {{"x", p.x}, {"y", p.y}};
}

} // namespace

nlohmann::ordered_json gamutToJson(const ScreenFacts& s)
{
    const Gamut g = monitorGamut(s);
    const double area = gamutArea(g);
    // relativeArea may exceed 1 while coverage stops at 1: a monitor with the Display P3 primaries
    // has an area of about 0.152 against 0.112 for sRGB, so its sRGB figures are 1.36 and 1.
    return {{"index", s.index},
            {"productName", s.edid.productName.empty()
                                ? nlohmann::ordered_json(nullptr)
                                : nlohmann::ordered_json(printableText(s.edid.productName))},
            {"chromaticity",
             {{"red", pointJson(g.red)},
              {"green", pointJson(g.green)},
              {"blue", pointJson(g.blue)},
              {"white", colorPointJson(s.edid.white)}}},
            {"area", area},
            {"relativeArea",
             {{"sRGB", area / gamutArea(kSrgb)}, {"displayP3", area / gamutArea(kDisplayP3)}}},
            {"coverage",
             {{"sRGB", gamutCoverage(g, kSrgb)}, {"displayP3", gamutCoverage(g, kDisplayP3)}}}};
}

void printGamutText(std::ostream& out, const ScreenFacts& s)
{
    const Gamut g = monitorGamut(s);
    auto line = [&](const char* label, const ColorPoint& p) {
        char text[96];
        if (knownPoint(p))
            std::snprintf(text, sizeof text, "%-13s x %.4f  y %.4f\n", label, p.x, p.y);
        else // a point the record does not hold
            std::snprintf(text, sizeof text, "%-13s -\n", label);
        out << text;
    };
    out << "screen " << s.index << ": "
        << (s.edid.productName.empty() ? std::string("unnamed monitor")
                                       : printableText(s.edid.productName))
        << '\n';
    line("red", g.red);
    line("green", g.green);
    line("blue", g.blue);
    line("white point", s.edid.white);
    const double area = gamutArea(g);
    char text[160];
    // Coverage is a share from 0 to 1, hence the factor 100 for a percentage.
    std::snprintf(text, sizeof text,
                  "%-13s %.2f x sRGB, %.2f x Display P3\n"
                  "%-13s %.1f%% of sRGB, %.1f%% of Display P3\n",
                  "area", area / gamutArea(kSrgb), area / gamutArea(kDisplayP3), "covers",
                  100 * gamutCoverage(g, kSrgb), 100 * gamutCoverage(g, kDisplayP3));
    out << text;
}

} // namespace karvo2
