// SvgDesktop.cpp - the desktop arrangement as SVG, in desktop coordinates.
#include "Svg.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace karvo2 {

// Draws the screens as an SVG picture whose viewBox uses desktop coordinates directly, so no
// position has to be converted. desktopSvg first finds the box around all screens, derives margin,
// font and stroke sizes from it, then emits one rectangle and one label per screen. xmlEscape
// passes text through printableText and replaces the characters that would break element text or a
// double-quoted attribute.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : printableText(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string desktopSvg(const std::vector<ScreenFacts>& screens)
{
    // With no screens this one-unit box remains, so the sizes below never become zero.
    long long left = 0, top = 0, right = 1, bottom = 1;
    if (!screens.empty()) {
        // Starting from the opposite extremes lets the first screen set all four edges, also when
        // every coordinate is negative.
        left = top = LLONG_MAX;
        right = bottom = LLONG_MIN;
        for (const ScreenFacts& s : screens) {
            left = std::min<long long>(left, s.bounds.x);
            top = std::min<long long>(top, s.bounds.y);
            // Widened before adding, so that an edge past the range of the bounds' own type is
            // still right.
            right = std::max<long long>(right, static_cast<long long>(s.bounds.x) + s.bounds.width);
            bottom =
                std::max<long long>(bottom, static_cast<long long>(s.bounds.y) + s.bounds.height);
        }
    }
    // Text and lines scale with the desktop, because the viewer shrinks the whole viewBox. A
    // single 1920 x 1080 screen gives extent 1920, margin 97, font 32 and a viewBox of 2114 x
    // 1274.
    const long long extent = std::max<long long>(std::max(right - left, bottom - top), 1);
    const long long margin = extent / 20 + 1;
    const double font = std::max<double>(extent / 60.0, 1.0);
    const long long width = right - left + 2 * margin, height = bottom - top + 2 * margin;

    std::ostringstream svg;
    // The shown width is capped at 1200 and the height follows the same ratio: 1200 * 1274 / 2114
    // is 723. Multiplying before dividing keeps the integer result close, and the lower limit of 1
    // keeps a very flat desktop visible.
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << std::min<long long>(width, 1200)
        << "\" height=\""
        << std::max<long long>(1, std::min<long long>(width, 1200) * height / width)
        << "\" viewBox=\"" << left - margin << ' ' << top - margin << ' ' << width << ' ' << height
        << "\">\n"
        << "<title>Desktop arrangement</title>\n"
        << "<rect x=\"" << left - margin << "\" y=\"" << top - margin << "\" width=\"" << width
        << "\" height=\"" << height << "\" fill=\"#f4f4f4\"/>\n";
    // Labels go after every rectangle, so overlapping (mirrored) screens hide none.
    std::ostringstream labels;
    for (const ScreenFacts& s : screens) {
        std::string cls = "screen";
        if (s.primary)
            cls += " main";
        if (s.mirroring)
            cls += " mirror";
        const double stroke = font / (s.primary ? 2.5 : 6);
        svg << "<rect id=\"screen-" << s.index << "\" class=\"" << cls << "\" x=\"" << s.bounds.x
            << "\" y=\"" << s.bounds.y << "\" width=\"" << s.bounds.width << "\" height=\""
            << s.bounds.height << "\" fill=\"" << (s.primary ? "#cfe3ff" : "#e2e2e2")
            << "\" fill-opacity=\"0.8\" stroke=\"" << (s.primary ? "#1f5fbf" : "#555555")
            << "\" stroke-width=\"" << stroke << "\"";
        if (s.mirroring)
            svg << " stroke-dasharray=\"" << font << ' ' << font / 2 << "\"";
        svg << "/>\n";
        // Mirrored screens share their bounds; their labels go one below another.
        size_t sameBefore = 0;
        // Counts only lower indexes, so each screen in a stack gets a different slot whatever the
        // order of the list.
        for (const ScreenFacts& o : screens)
            if (o.index < s.index && o.bounds.x == s.bounds.x && o.bounds.y == s.bounds.y)
                ++sameBefore;
        const double tx = s.bounds.x + font;
        // At font 32 the first baseline is 51.2 below the top edge and each further label 108.8
        // lower, room for its two lines.
        const double ty = s.bounds.y + font * (1.6 + 3.4 * sameBefore);
        std::string name =
            s.hasEdid && !s.edid.productName.empty() ? s.edid.productName : "unknown monitor";
        std::string detail = std::to_string(s.bounds.width) + "x" +
                             std::to_string(s.bounds.height) + " at (" +
                             std::to_string(s.bounds.x) + ", " + std::to_string(s.bounds.y) + ")";
        if (s.primary)
            detail += ", main";
        if (s.mirroring)
            detail += ", mirror set";
        labels << "<text id=\"label-" << s.index << "\" x=\"" << tx << "\" y=\"" << ty
               << "\" font-family=\"sans-serif\" font-size=\"" << font << "\">"
               << "<tspan font-weight=\"bold\">" << s.index << ": " << xmlEscape(name) << "</tspan>"
               << "<tspan x=\"" << tx << "\" dy=\"" << font * 1.3 << "\" font-size=\"" << font * 0.8
               << "\">" << xmlEscape(detail) << "</tspan></text>\n";
    }
    // SVG paints in document order, so appending the labels last puts them on top.
    svg << labels.str() << "</svg>\n";
    return svg.str();
}

} // namespace karvo2
