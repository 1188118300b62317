// EdidReport.cpp - reading an EDID record through the C interface and showing it.
#include "report/EdidReport.h"

#include <cmath>
#include <cstdio>

namespace karvo2 {
namespace {

// Copies an EDID record's fields out of the C interface and turns the copy into JSON or aligned
// text lines. readEdidFacts is the step that touches the KaEdid handle; the rest works on the
// EdidFacts it returns, so the record can be released before anything is shown. The known...
// predicates decide what counts as unknown, and edidToJson and printEdidText both ask them, which
// keeps null in JSON and "-" in text in step. The extension blocks are read here too, but neither
// of these two functions shows them.
constexpr double kMillimetresPerInch = 25.4;

// Takes two numbers whatever the format uses: printf ignores surplus arguments, so a caller with
// one conversion passes 0 as the second.
std::string format(const char* fmt, double a, double b)
{
    char text[64];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

std::string hex16(uint16_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

// Unknown is null: a number no source gave (0) and a text that is empty.
nlohmann::ordered_json numberOrNull(double v)
{
    return v > 0 ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
}

// Separate from numberOrNull so that a count stays an integer in JSON; passed as a double, 5 would
// be written as 5.0.
nlohmann::ordered_json countOrNull(uint32_t v)
{
    return v > 0 ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json textOrNull(const std::string& text)
{
    // Escaped here so that bytes outside ASCII keep their values in the document; printJson would
    // turn invalid UTF-8 into U+FFFD.
    return text.empty() ? nlohmann::ordered_json(nullptr)
                        : nlohmann::ordered_json(printableText(text));
}

// {"width", "height"}, each null when unknown; null when both are.
nlohmann::ordered_json sizeJson(double width, double height)
{
    if (width <= 0 && height <= 0)
        return nullptr;
    return {{"width", numberOrNull(width)}, {"height", numberOrNull(height)}};
}

} // namespace

nlohmann::ordered_json colorPointJson(const ColorPoint& p)
{
    if (!knownPoint(p))
        return nullptr;
    return {{"x", p.x}, {"y", p.y}};
}

nlohmann::ordered_json chromaticityJson(const EdidFacts& f)
{
    if (!knownPoint(f.red) && !knownPoint(f.green) && !knownPoint(f.blue) && !knownPoint(f.white))
        return nullptr;
    return {{"red", colorPointJson(f.red)},
            {"green", colorPointJson(f.green)},
            {"blue", colorPointJson(f.blue)},
            {"white", colorPointJson(f.white)}};
}

bool knownPoint(const ColorPoint& p)
{
    // Unknown means both coordinates are exactly 0; a point with one zero coordinate still counts
    // as known.
    return p.x != 0 || p.y != 0;
}

uint16_t vendorIdOf(uint16_t manufacturerId)
{
    // Swaps the two bytes: 0x1234 becomes 0x3412. Swapping twice gives the first value back.
    return static_cast<uint16_t>(((manufacturerId & 0xFF) << 8) | (manufacturerId >> 8));
}

bool knownMaker(const EdidFacts& f)
{
    return f.manufacturerId != 0;
}

bool knownProductId(const EdidFacts& f)
{
    // 0 is a product code a maker may give; without a maker it is a record
    // whose source had no numbers.
    return f.productId != 0 || f.manufacturerId != 0;
}

bool knownSerialText(const EdidFacts& f)
{
    // The library writes a record without serial text as the numeric serial
    // in eight digits: for serial 0 that is eight zeros, which says nothing.
    return !f.serialNumber.empty() && !(f.serialId == 0 && f.serialNumber == "00000000");
}

bool knownDate(const KaManufactureYear& date)
{
    // The same conditions under which manufactureDateText gives something other than "unknown", so
    // a change to the accepted types has to be made in both.
    return date.year > 0 && (date.type == 1 || date.type == 2);
}

EdidFacts readEdidFacts(KaEdid* edid)
{
    EdidFacts f;
    // A std::string must not be built from a null pointer, so a null answer becomes an empty text.
    auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
    f.manufacturer = text(KaGetEdidManufacturer(edid));
    f.manufacturerId = KaGetEdidManufacturerId(edid);
    f.productId = KaGetEdidProductId(edid);
    f.serialId = KaGetEdidSerialId(edid);
    f.serialNumber = text(KaGetEdidSerialNumber(edid));
    f.productName = text(KaGetEdidProductName(edid));
    f.preferredResolution = KaGetEdidPreferredResolution(edid);
    f.screenSize = KaGetEdidScreenSize(edid);
    f.manufactureYear = KaGetEdidManufactureYear(edid);
    const KaChromaticity c = KaGetEdidChromaticity(edid);
    f.red = {c.red.x, c.red.y};
    f.green = {c.green.x, c.green.y};
    f.blue = {c.blue.x, c.blue.y};
    f.white = {c.white.x, c.white.y};
    f.zelvo = KaIsEdidZelvoMonitor(edid);
    f.byteCount = KaGetEdidByteSize(edid);
    f.extensions = readEdidExtensions(edid);
    return f;
}

std::string manufactureDateText(const KaManufactureYear& date)
{
    // Tested before the type, so a record with type 1 but year 0 does not come out as "0".
    if (date.year <= 0) // a record that carries no date
        return "unknown";
    switch (date.type) {
    case 1:
        if (date.week > 0)
            return "week " + std::to_string(date.week) + " of " + std::to_string(date.year);
        return std::to_string(date.year);
    case 2:
        return "model year " + std::to_string(date.year);
    default:
        return "unknown";
    }
}

std::string manufactureDateType(const KaManufactureYear& date)
{
    // Looks at the type alone, so year 0 with type 1 still gives "week-year"; both callers here
    // check knownDate first.
    switch (date.type) {
    case 1:
        return "week-year";
    case 2:
        return "model-year";
    default:
        return "none";
    }
}

double diagonalInches(const KaScreenSize& size)
{
    if (size.width <= 0 || size.height <= 0)
        return 0;
    // 597 x 336 mm gives a hypotenuse of 685.1 mm, which divided by 25.4 is about 27.0 inches.
    return std::hypot(size.width, size.height) / kMillimetresPerInch;
}

std::string printableText(const std::string& text)
{
    std::string out;
    // Unsigned, because a byte such as 0xE9 in a signed char would be negative and widen to
    // FFFFFFE9 under %02X. As it stands, 0xE9 becomes the four characters \xE9 and a newline \x0A,
    // while printable ASCII passes through unchanged.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    return out;
}

nlohmann::ordered_json manufactureDateJson(const KaManufactureYear& d)
{
    if (!knownDate(d))
        return nullptr;
    // The week is null for a model year even if the record's week field is set, since only type 1
    // gives that field a meaning here.
    return {{"type", manufactureDateType(d)},
            {"year", d.year},
            {"week", d.type == 1 && d.week > 0 ? nlohmann::ordered_json(d.week)
                                               : nlohmann::ordered_json(nullptr)},
            {"text", manufactureDateText(d)}};
}

nlohmann::ordered_json edidToJson(const EdidFacts& f)
{
    const bool maker = knownMaker(f);
    const double diagonal = diagonalInches(f.screenSize);
    // The ordered type keeps the keys in the order written here. The three maker fields stand or
    // fall together on the manufacturer ID, and a diagonal of 0 turns into null through
    // numberOrNull.
    return {
        {"manufacturer", maker ? textOrNull(f.manufacturer) : nullptr},
        {"manufacturerId", maker ? nlohmann::ordered_json(f.manufacturerId) : nullptr},
        {"vendorId", maker ? nlohmann::ordered_json(vendorIdOf(f.manufacturerId)) : nullptr},
        {"productId", knownProductId(f) ? nlohmann::ordered_json(f.productId) : nullptr},
        {"serialId", countOrNull(f.serialId)},
        {"serialNumber", knownSerialText(f) ? textOrNull(f.serialNumber) : nullptr},
        {"productName", textOrNull(f.productName)},
        {"preferredResolution",
         f.preferredResolution.width > 0 && f.preferredResolution.height > 0
             ? nlohmann::ordered_json({{"width", f.preferredResolution.width},
                                       {"height", f.preferredResolution.height}})
             : nlohmann::ordered_json(nullptr)},
        {"screenSizeMm", sizeJson(f.screenSize.width, f.screenSize.height)},
        {"diagonalInches", numberOrNull(diagonal)},
        {"manufactureDate", manufactureDateJson(f.manufactureYear)},
        {"chromaticity", chromaticityJson(f)},
        {"zelvoMonitor", f.zelvo},
        {"byteCount", f.byteCount},
    };
}

void printEdidText(std::ostream& out, const EdidFacts& f, const std::string& indent)
{
    auto line = [&](const char* label, const std::string& value) {
        char head[32];
        // The longest label, "preferred resolution", has 20 characters, so padding to 22 leaves at
        // least two spaces before the value.
        std::snprintf(head, sizeof head, "%-22s", label);
        out << indent << head << value << '\n';
    };
    auto point = [&](const char* label, const ColorPoint& p) {
        line(label, knownPoint(p) ? format("x %.4f  y %.4f", p.x, p.y) : "-");
    };
    const bool maker = knownMaker(f);
    line("manufacturer",
         maker ? printableText(f.manufacturer) + " (id " + hex16(f.manufacturerId) + ")" : "-");
    // Decimal first, as ioreg prints DisplayVendorID and DisplayProductID.
    const uint16_t vendor = vendorIdOf(f.manufacturerId);
    line("vendor id", maker ? std::to_string(vendor) + " (" + hex16(vendor) + ")" : "-");
    line("product id",
         knownProductId(f) ? std::to_string(f.productId) + " (" + hex16(f.productId) + ")" : "-");
    line("serial id", f.serialId ? std::to_string(f.serialId) : "-");
    line("serial number", knownSerialText(f) ? "\"" + printableText(f.serialNumber) + "\"" : "-");
    line("product name", f.productName.empty() ? "-" : "\"" + printableText(f.productName) + "\"");
    line("preferred resolution", f.preferredResolution.width > 0 && f.preferredResolution.height > 0
                                     ? std::to_string(f.preferredResolution.width) + " x " +
                                           std::to_string(f.preferredResolution.height)
                                     : "-");
    std::string size = "-";
    if (f.screenSize.width > 0 || f.screenSize.height > 0) {
        // Each side is shown on its own: with a width of 597 and no height the line reads "597 x -
        // mm".
        auto side = [](double v) { return v > 0 ? format("%.0f", v, 0) : std::string("-"); };
        size = side(f.screenSize.width) + " x " + side(f.screenSize.height) + " mm";
        const double diagonal = diagonalInches(f.screenSize);
        // diagonalInches gives 0 when a side is missing, and the suffix is then left out; with 597
        // x 336 the line ends in (27.0" diagonal).
        if (diagonal > 0)
            size += format(" (%.1f\" diagonal)", diagonal, 0);
    }
    line("physical size", size);
    line("manufactured", knownDate(f.manufactureYear)
                             ? manufactureDateText(f.manufactureYear) + " (" +
                                   manufactureDateType(f.manufactureYear) + ")"
                             : "-");
    point("red", f.red);
    point("green", f.green);
    point("blue", f.blue);
    point("white point", f.white);
    line("Zelvo monitor", f.zelvo ? "yes" : "no");
    line("bytes", std::to_string(f.byteCount));
}

} // namespace karvo2
