// Svg.h - the tool's two pictures as SVG text: the desktop arrangement and the
// CIE 1931 chromaticity diagram with a monitor's gamut.
#ifndef KARVO2_TOOL_SVG_H
#define KARVO2_TOOL_SVG_H

#include "report/ScreenReport.h"

#include <string>
#include <vector>

namespace karvo2 {

// Each screen is a <rect id="screen-N"> whose x, y, width and height are its
// bounds in desktop coordinates (the viewBox is in those units); the main
// screen has class "main", members of a mirror set class "mirror". Its label,
// <text id="label-N">, gives the index and monitor name, the bounds, and a
// <tspan class="tags"> with "main", "rotated D°" and "mirror set" as they apply.
// Without screens the picture is <text id="no-displays">no displays</text>.
std::string desktopSvg(const std::vector<ScreenFacts>& screens);

// The diagram maps chromaticity (x, y) to the point (kGamutLeft + x * kGamutScale,
// kGamutTop + (0.9 - y) * kGamutScale). Shapes: <path id="locus">, <polygon>s
// with ids "srgb", "display-p3" and "monitor" (red, green, blue vertices), and
// <circle id="white-point">.
constexpr double kGamutLeft = 60, kGamutTop = 20, kGamutScale = 700;
std::string gamutSvg(const ScreenFacts& screen);

std::string xmlEscape(const std::string& text);

} // namespace karvo2

#endif
