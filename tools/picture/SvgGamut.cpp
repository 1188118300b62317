// SvgGamut.cpp - the CIE 1931 xy chromaticity diagram with a monitor's gamut
// beside the sRGB and Display P3 gamuts.
#include "picture/Svg.h"

#include "picture/CieLocus.h"
#include "report/Gamut.h"

#include <cstdio>
#include <sstream>

namespace karvo2 {
namespace {

std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}
double px(double x)
{
    return kGamutLeft + x * kGamutScale;
}
double py(double y)
{
    return kGamutTop + (0.9 - y) * kGamutScale;
}
std::string point(const ColorPoint& p)
{
    return num(px(p.x)) + "," + num(py(p.y));
}

// How a triangle is drawn, the same in the diagram and in its legend swatch.
struct Outline {
    const char* id;
    const char* colour;
    double width;
    const char* dash; // "" for a solid line
    double fillOpacity;
};

// The monitor is drawn first, wide, lightly filled; the references go on top in
// thin dashes. Where an edge of the monitor lies on a reference's edge (a monitor
// close to sRGB), the red line shows on both sides of the dashes and in their gaps.
const Outline kMonitorOutline = {"monitor", "#e03030", 5, "", 0.12};
const Outline kDisplayP3Outline = {"display-p3", "#00a000", 2.2, "4 3", 0};
const Outline kSrgbOutline = {"srgb", "#202020", 1.6, "8 4", 0};

void strokeAttributes(std::ostringstream& svg, const Outline& o)
{
    svg << " fill=\"" << (o.fillOpacity > 0 ? o.colour : "none") << "\"";
    if (o.fillOpacity > 0)
        svg << " fill-opacity=\"" << o.fillOpacity << "\"";
    svg << " stroke=\"" << o.colour << "\" stroke-width=\"" << o.width << "\"";
    if (*o.dash)
        svg << " stroke-dasharray=\"" << o.dash << "\"";
}

void polygon(std::ostringstream& svg, const Outline& o, const Gamut& g)
{
    svg << "<polygon id=\"" << o.id << "\" points=\"" << point(g.red) << ' ' << point(g.green)
        << ' ' << point(g.blue) << "\" stroke-linejoin=\"round\"";
    strokeAttributes(svg, o);
    svg << "/>\n";
}

// One legend row at (x, y): the swatch drawn as the triangle is, then the text.
void legendRow(std::ostringstream& svg, const Outline& o, double x, double y,
               const std::string& text)
{
    svg << "<g id=\"legend-" << o.id << "\">";
    if (o.fillOpacity > 0) {
        svg << "<rect x=\"" << x << "\" y=\"" << y - 7 << "\" width=\"24\" height=\"14\"";
        strokeAttributes(svg, o);
        svg << "/>";
    } else {
        svg << "<line x1=\"" << x << "\" y1=\"" << y << "\" x2=\"" << x + 24 << "\" y2=\"" << y
            << "\"";
        strokeAttributes(svg, o);
        svg << "/>";
    }
    svg << "<text x=\"" << x + 32 << "\" y=\"" << y + 4 << "\" font-size=\"12\">" << text
        << "</text></g>\n";
}

std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * share);
    return text;
}

} // namespace

std::string gamutSvg(const ScreenFacts& s)
{
    const double width = kGamutLeft + 0.8 * kGamutScale + 250;
    const double height = kGamutTop + 0.9 * kGamutScale + 50;
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\">\n"
        << "<title>CIE 1931 chromaticity of screen " << s.index << "</title>\n"
        << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"white\"/>\n";
    // Grid and axes every 0.1.
    for (int i = 0; i <= 9; ++i) {
        const double v = i / 10.0;
        if (i <= 8)
            svg << "<line x1=\"" << num(px(v)) << "\" y1=\"" << num(py(0)) << "\" x2=\""
                << num(px(v)) << "\" y2=\"" << num(py(0.9)) << "\" stroke=\"#e0e0e0\"/>\n"
                << "<text x=\"" << num(px(v)) << "\" y=\"" << num(py(0) + 18)
                << "\" font-size=\"12\" text-anchor=\"middle\">" << num(v).substr(0, 3)
                << "</text>\n";
        svg << "<line x1=\"" << num(px(0)) << "\" y1=\"" << num(py(v)) << "\" x2=\"" << num(px(0.8))
            << "\" y2=\"" << num(py(v)) << "\" stroke=\"#e0e0e0\"/>\n"
            << "<text x=\"" << num(px(0) - 8) << "\" y=\"" << num(py(v) + 4)
            << "\" font-size=\"12\" text-anchor=\"end\">" << num(v).substr(0, 3) << "</text>\n";
    }
    svg << "<text x=\"" << num(px(0.4)) << "\" y=\"" << num(py(0) + 38)
        << "\" font-size=\"14\" text-anchor=\"middle\">x</text>\n"
        << "<text x=\"" << num(px(0) - 40) << "\" y=\"" << num(py(0.45))
        << "\" font-size=\"14\">y</text>\n";
    // The spectral locus, closed by the line of purples.
    svg << "<path id=\"locus\" d=\"";
    for (size_t i = 0; i < kCie1931LocusSize; ++i)
        svg << (i ? " L" : "M") << point({kCie1931Locus[i].x, kCie1931Locus[i].y});
    svg << " Z\" fill=\"#fbfbf0\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    for (size_t i = 0; i < kCie1931LocusSize; ++i) {
        const LocusPoint& p = kCie1931Locus[i];
        if (p.nanometres < 460 || p.nanometres > 620 || p.nanometres % 20)
            continue;
        svg << "<text x=\"" << num(px(p.x) + (p.x < 0.2 ? -8 : 8)) << "\" y=\"" << num(py(p.y))
            << "\" font-size=\"10\" text-anchor=\"" << (p.x < 0.2 ? "end" : "start") << "\">"
            << p.nanometres << "</text>\n";
    }
    const Gamut monitor = {s.edid.red, s.edid.green, s.edid.blue};
    polygon(svg, kMonitorOutline, monitor);
    polygon(svg, kDisplayP3Outline, kDisplayP3);
    polygon(svg, kSrgbOutline, kSrgb);
    svg << "<circle id=\"white-point\" cx=\"" << num(px(s.edid.white.x)) << "\" cy=\""
        << num(py(s.edid.white.y)) << "\" r=\"4\" fill=\"#d02020\"/>\n";
    // Legend: the monitor with how much of each reference it covers, then the references.
    const double lx = px(0.8) + 20;
    const double ly = kGamutTop + 20;
    const std::string name = s.edid.productName.empty() ? "monitor" : s.edid.productName;
    legendRow(svg, kMonitorOutline, lx, ly, xmlEscape(name));
    svg << "<text id=\"legend-coverage\" x=\"" << lx + 32 << "\" font-size=\"11\" fill=\"#444444\">"
        << "<tspan x=\"" << lx + 32 << "\" y=\"" << ly + 20 << "\">covers "
        << percent(gamutCoverage(monitor, kSrgb)) << " of sRGB</tspan><tspan x=\"" << lx + 32
        << "\" y=\"" << ly + 35 << "\">covers " << percent(gamutCoverage(monitor, kDisplayP3))
        << " of Display P3</tspan></text>\n";
    legendRow(svg, kDisplayP3Outline, lx, ly + 60, "Display P3");
    legendRow(svg, kSrgbOutline, lx, ly + 84, "sRGB");
    svg << "<text x=\"" << lx << "\" y=\"" << ly + 112 << "\" font-size=\"12\">white ("
        << num(s.edid.white.x).substr(0, 5) << ", " << num(s.edid.white.y).substr(0, 5)
        << ")</text>\n"
        << "</svg>\n";
    return svg.str();
}

} // namespace karvo2
