// SvgDesktop.cpp - the desktop arrangement as SVG, in desktop coordinates.
#include "picture/Svg.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace karvo2 {

// Builds the desktop picture as one SVG string. desktopSvg finds the box around all screens,
// derives margin, font and stroke sizes from its longer side, then walks the screens once, writing
// rectangles to one stream and labels to a second that is appended last. Desktop coordinates go
// into the SVG unchanged because the viewBox is in the same units. An empty list takes a separate
// path to a fixed picture. Monitor names pass through xmlEscape before they enter the markup.
std::string xmlEscape(const std::string& text)
{
    std::string out;
    // Filtering comes before escaping, so the entities added below are not filtered themselves.
    // Bytes of a multi-byte UTF-8 character never equal one of the escaped characters, so working
    // byte by byte does not split one. An apostrophe is left as it is, so an attribute holding
    // this text needs double quotes.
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

namespace {

// An empty world is a small picture that says so, not an empty canvas.
std::string noDisplaysSvg()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"160\" "
           "viewBox=\"0 0 480 160\">\n"
           "<title>Desktop arrangement</title>\n"
           "<rect width=\"480\" height=\"160\" fill=\"#f4f4f4\"/>\n"
           "<rect x=\"20\" y=\"20\" width=\"440\" height=\"120\" fill=\"none\" "
           "stroke=\"#999999\" stroke-width=\"2\" stroke-dasharray=\"8 6\"/>\n"
           "<text id=\"no-displays\" x=\"240\" y=\"90\" font-family=\"sans-serif\" "
           "font-size=\"28\" text-anchor=\"middle\" fill=\"#555555\">no displays</text>\n"
           "</svg>\n";
}

// "main", "rotated 90°", "mirror set": what sets a screen apart, joined by " · ".
std::string tagsOf(const ScreenFacts& s)
{
    std::string tags;
    // The separator goes in only when a tag is already there: a main screen turned by 90 gives
    // "main · rotated 90°". The tags are fixed words and numbers, so the caller writes them
    // without escaping.
    auto add = [&](const std::string& tag) { tags += (tags.empty() ? "" : " \u00B7 ") + tag; };
    if (s.primary)
        add("main");
    if (s.rotation != 0)
        add("rotated " + std::to_string(s.rotation) + "\u00B0");
    if (s.mirroring)
        add("mirror set");
    return tags;
}

} // namespace

std::string desktopSvg(const std::vector<ScreenFacts>& screens)
{
    // This must come before the box is computed: with no screen the start values below would
    // remain, and right - left would overflow.
    if (screens.empty())
        return noDisplaysSvg();
    // Each edge starts at the opposite extreme so the first screen replaces it. The far edges are
    // summed in 64 bits, so a large position plus a large size does not overflow.
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    for (const ScreenFacts& s : screens) {
        left = std::min<long long>(left, s.bounds.x);
        top = std::min<long long>(top, s.bounds.y);
        right = std::max<long long>(right, static_cast<long long>(s.bounds.x) + s.bounds.width);
        bottom = std::max<long long>(bottom, static_cast<long long>(s.bounds.y) + s.bounds.height);
    }
    // The longer side sets the scale, with 1 as the least value. Two 1920x1080 screens side by
    // side give extent 3840, margin 193 and font 64, hence a width of 4226 and a height of 1466.
    const long long extent = std::max<long long>(std::max(right - left, bottom - top), 1);
    const long long margin = extent / 20 + 1;
    const double font = std::max<double>(extent / 60.0, 1.0);
    // At least 1 each: a world may give a screen a negative size.
    const long long width = std::max<long long>(right - left + 2 * margin, 1);
    const long long height = std::max<long long>(bottom - top + 2 * margin, 1);

    std::ostringstream svg;
    // The picture is at most 1200 pixels wide and its height keeps the proportions: 4226 by 1466
    // units become 1200 by 416 pixels. The outer max keeps a very flat desktop from rounding down
    // to height 0. The viewBox starts one margin before the top left corner, which also covers
    // screens at negative coordinates.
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
    bool guessed = false; // some screen's place on the desktop was inferred
    for (const ScreenFacts& s : screens) {
        std::string cls = "screen";
        if (s.primary)
            cls += " main";
        if (s.mirroring)
            cls += " mirror";
        // Only bounds inferred from "layout" count as a guessed place; other inferred facts do not
        // change the drawing.
        bool placedByGuess = false;
        for (const auto& i : s.inferred)
            placedByGuess = placedByGuess || (i.first == "bounds" && i.second == "layout");
        if (placedByGuess)
            cls += " inferred";
        guessed = guessed || placedByGuess;
        const double stroke = font / (s.primary ? 2.5 : 6);
        svg << "<rect id=\"screen-" << s.index << "\" class=\"" << cls << "\" x=\"" << s.bounds.x
            << "\" y=\"" << s.bounds.y << "\" width=\"" << s.bounds.width << "\" height=\""
            << s.bounds.height << "\" fill=\"" << (s.primary ? "#cfe3ff" : "#e2e2e2")
            << "\" fill-opacity=\"0.8\" stroke=\"" << (s.primary ? "#1f5fbf" : "#555555")
            << "\" stroke-width=\"" << stroke << "\"";
        // Mirrored and guessed screens get the same dashes; the class attribute is what tells them
        // apart.
        if (s.mirroring || placedByGuess)
            svg << " stroke-dasharray=\"" << font << ' ' << font / 2 << "\"";
        svg << "/>\n";
        // Mirrored screens share their bounds; their labels go one below another.
        size_t sameBefore = 0;
        // Counts the screens with a lower index at the same top left corner. Sizes are not
        // compared, since labels start at that corner and would collide whatever the sizes are.
        for (const ScreenFacts& o : screens)
            if (o.index < s.index && o.bounds.x == s.bounds.x && o.bounds.y == s.bounds.y)
                ++sameBefore;
        const double tx = s.bounds.x + font;
        // A label reaches 2.5 font sizes below its first baseline (1.3 + 1.2), so a step of 4.4
        // keeps stacked labels apart. With font 64 the first baseline is 102.4 below the top edge
        // and the second 384.
        const double ty = s.bounds.y + font * (1.6 + 4.4 * sameBefore);
        std::string name =
            s.hasEdid && !s.edid.productName.empty() ? s.edid.productName : "unknown monitor";
        std::string detail = std::to_string(s.bounds.width) + "x" +
                             std::to_string(s.bounds.height) + " at (" +
                             std::to_string(s.bounds.x) + ", " + std::to_string(s.bounds.y) + ")";
        // Each further tspan sets x again and moves down by dy, which is how SVG text gets a new
        // line.
        labels << "<text id=\"label-" << s.index << "\" x=\"" << tx << "\" y=\"" << ty
               << "\" font-family=\"sans-serif\" font-size=\"" << font << "\">"
               << "<tspan font-weight=\"bold\">" << s.index << ": " << xmlEscape(name) << "</tspan>"
               << "<tspan x=\"" << tx << "\" dy=\"" << font * 1.3 << "\" font-size=\"" << font * 0.8
               << "\">" << xmlEscape(detail) << "</tspan>";
        const std::string tags = tagsOf(s);
        if (!tags.empty())
            labels << "<tspan class=\"tags\" x=\"" << tx << "\" dy=\"" << font * 1.2
                   << "\" font-size=\"" << font * 0.8 << "\" font-weight=\"bold\" fill=\""
                   << (s.primary ? "#1f5fbf" : "#333333") << "\">" << tags << "</tspan>";
        labels << "</text>\n";
    }
    // One note serves the whole picture, however many screens were guessed. It sits in the bottom
    // margin, 0.7 of the way down, so it stays below the lowest screen.
    if (guessed)
        labels << "<text id=\"inferred-arrangement\" x=\"" << left - margin / 2 << "\" y=\""
               << bottom + margin * 0.7 << "\" font-family=\"sans-serif\" font-size=\""
               << font * 0.8 << "\" fill=\"#555555\">arrangement inferred: the dumps do not show "
               << "where the displays lie</text>\n";
    svg << labels.str() << "</svg>\n";
    return svg.str();
}

} // namespace karvo2
