// SvgGamut.cpp - the CIE 1931 xy chromaticity diagram with a monitor's gamut
// beside the sRGB and Display P3 gamuts.
#include "Svg.h"

#include "CieLocus.h"
#include "Gamut.h"

#include <cstdio>
#include <sstream>

namespace karvo2 {
namespace {

// Builds the chromaticity diagram as SVG text. px and py map chromaticity to picture coordinates,
// point joins them into a pair, and num fixes three decimals for the text. gamutSvg paints from
// back to front: background, grid, spectral locus, wavelength labels, the reference triangles,
// then the monitor's triangle and white point, with the legend at the right.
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
// SVG y grows downward while chromaticity y grows upward, hence the flip: 0.9 lands on kGamutTop
// and 0 at the bottom of the plot.
double py(double y)
{
    return kGamutTop + (0.9 - y) * kGamutScale;
}
std::string point(const ColorPoint& p)
{
    return num(px(p.x)) + "," + num(py(p.y));
}

// An empty dash gives a solid line. The pointer is read without a check, so it must not be null.
void polygon(std::ostringstream& svg, const char* id, const Gamut& g, const char* colour,
             const char* dash)
{
    svg << "<polygon id=\"" << id << "\" points=\"" << point(g.red) << ' ' << point(g.green) << ' '
        << point(g.blue) << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\"";
    if (*dash)
        svg << " stroke-dasharray=\"" << dash << "\"";
    svg << "/>\n";
}

} // namespace

std::string gamutSvg(const ScreenFacts& s)
{
    // The plot covers x up to 0.8 and y up to 0.9. The extra 200 at the right holds the legend,
    // and the 50 below holds the tick labels at 18 and the axis letter at 38.
    const double width = kGamutLeft + 0.8 * kGamutScale + 200;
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
        // The x axis ends at 0.8 but the y axis at 0.9, so the last pass draws only a horizontal
        // line. Cutting the label to three characters turns "0.300" into "0.3".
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
    // The first point moves the pen and the rest draw lines; the Z afterwards adds the straight
    // closing edge.
    for (size_t i = 0; i < kCie1931LocusSize; ++i)
        svg << (i ? " L" : "M") << point({kCie1931Locus[i].x, kCie1931Locus[i].y});
    svg << " Z\" fill=\"#fbfbf0\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    for (size_t i = 0; i < kCie1931LocusSize; ++i) {
        const LocusPoint& p = kCie1931Locus[i];
        // Labels only 460, 480 and so on up to 620, as far as the table holds them; labelling
        // every point would crowd the curve.
        if (p.nanometres < 460 || p.nanometres > 620 || p.nanometres % 20)
            continue;
        // Left of 0.2 the text ends 8 units before the point, elsewhere it starts 8 units after
        // it, which keeps labels off the curve's interior.
        svg << "<text x=\"" << num(px(p.x) + (p.x < 0.2 ? -8 : 8)) << "\" y=\"" << num(py(p.y))
            << "\" font-size=\"10\" text-anchor=\"" << (p.x < 0.2 ? "end" : "start") << "\">"
            << p.nanometres << "</text>\n";
    }
    polygon(svg, "srgb", kSrgb, "#888888", "6 4");
    polygon(svg, "display-p3", kDisplayP3, "#2a9d2a", "2 3");
    // Uses the EDID facts without asking hasEdid, so the caller must pass a screen whose EDID was
    // read.
    const Gamut monitor = {s.edid.red, s.edid.green, s.edid.blue};
    polygon(svg, "monitor", monitor, "#d02020", "");
    svg << "<circle id=\"white-point\" cx=\"" << num(px(s.edid.white.x)) << "\" cy=\""
        << num(py(s.edid.white.y)) << "\" r=\"4\" fill=\"#d02020\"/>\n";
    // Legend.
    const double lx = px(0.8) + 20;
    const std::string name = s.edid.productName.empty() ? "monitor" : s.edid.productName;
    struct Entry {
        const char* colour;
        const char* dash;
        std::string text;
    };
    // Colours and dashes repeat those given to polygon above; change both together or the legend
    // no longer matches. Only the monitor's name is escaped, as the other texts are fixed.
    const Entry entries[] = {{"#d02020", "", xmlEscape(name)},
                             {"#2a9d2a", "2 3", "Display P3"},
                             {"#888888", "6 4", "sRGB"}};
    for (int i = 0; i < 3; ++i) {
        // Rows are 24 apart, at 20, 44 and 68 below kGamutTop; the white point's text takes the
        // fourth row, at 92.
        const double y = kGamutTop + 20 + 24 * i;
        svg << "<line x1=\"" << lx << "\" y1=\"" << y << "\" x2=\"" << lx + 24 << "\" y2=\"" << y
            << "\" stroke=\"" << entries[i].colour << "\" stroke-width=\"2\"";
        if (*entries[i].dash)
            svg << " stroke-dasharray=\"" << entries[i].dash << "\"";
        svg << "/>\n<text x=\"" << lx + 30 << "\" y=\"" << y + 4 << "\" font-size=\"12\">"
            << entries[i].text << "</text>\n";
    }
    svg << "<text x=\"" << lx << "\" y=\"" << kGamutTop + 20 + 24 * 3 + 4
        << "\" font-size=\"12\">white (" << num(s.edid.white.x).substr(0, 5) << ", "
        << num(s.edid.white.y).substr(0, 5) << ")</text>\n"
        << "</svg>\n";
    return svg.str();
}

} // namespace karvo2
