// EdidReport.cpp - reading an EDID record through the C interface and showing it.
#include "report/EdidReport.h"

#include <cmath>
#include <cstdio>

namespace karvo2 {
namespace {

constexpr double kMillimetresPerInch = 25.4;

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

nlohmann::ordered_json pointJson(const ColorPoint& p)
{
    return {{"x", p.x}, {"y", p.y}};
}

} // namespace

EdidFacts readEdidFacts(KaEdid* edid)
{
    EdidFacts f;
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
    return std::hypot(size.width, size.height) / kMillimetresPerInch;
}

std::string printableText(const std::string& text)
{
    std::string out;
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

nlohmann::ordered_json edidToJson(const EdidFacts& f)
{
    nlohmann::ordered_json date = {{"type", manufactureDateType(f.manufactureYear)},
                                   {"year", f.manufactureYear.year},
                                   {"week", f.manufactureYear.week},
                                   {"text", manufactureDateText(f.manufactureYear)}};
    return {
        {"manufacturer", printableText(f.manufacturer)},
        {"manufacturerId", f.manufacturerId},
        {"productId", f.productId},
        {"serialId", f.serialId},
        {"serialNumber", printableText(f.serialNumber)},
        {"productName", printableText(f.productName)},
        {"preferredResolution",
         {{"width", f.preferredResolution.width}, {"height", f.preferredResolution.height}}},
        {"screenSizeMm", {{"width", f.screenSize.width}, {"height", f.screenSize.height}}},
        {"diagonalInches", diagonalInches(f.screenSize)},
        {"manufactureDate", date},
        {"chromaticity",
         {{"red", pointJson(f.red)},
          {"green", pointJson(f.green)},
          {"blue", pointJson(f.blue)},
          {"white", pointJson(f.white)}}},
        {"zelvoMonitor", f.zelvo},
        {"byteCount", f.byteCount},
    };
}

void printEdidText(std::ostream& out, const EdidFacts& f, const std::string& indent)
{
    auto line = [&](const char* label, const std::string& value) {
        char head[32];
        std::snprintf(head, sizeof head, "%-22s", label);
        out << indent << head << value << '\n';
    };
    line("manufacturer", printableText(f.manufacturer) + " (id " + hex16(f.manufacturerId) + ")");
    line("product id", hex16(f.productId) + " (" + std::to_string(f.productId) + ")");
    line("serial id", std::to_string(f.serialId));
    line("serial number", "\"" + printableText(f.serialNumber) + "\"");
    line("product name", "\"" + printableText(f.productName) + "\"");
    line("preferred resolution", std::to_string(f.preferredResolution.width) + " x " +
                                     std::to_string(f.preferredResolution.height));
    std::string size = format("%.0f x %.0f mm", f.screenSize.width, f.screenSize.height);
    const double diagonal = diagonalInches(f.screenSize);
    if (diagonal > 0)
        size += format(" (%.1f\" diagonal)", diagonal, 0);
    line("physical size", size);
    line("manufactured", manufactureDateText(f.manufactureYear) + " (" +
                             manufactureDateType(f.manufactureYear) + ")");
    line("red", format("x %.4f  y %.4f", f.red.x, f.red.y));
    line("green", format("x %.4f  y %.4f", f.green.x, f.green.y));
    line("blue", format("x %.4f  y %.4f", f.blue.x, f.blue.y));
    line("white point", format("x %.4f  y %.4f", f.white.x, f.white.y));
    line("Zelvo monitor", f.zelvo ? "yes" : "no");
    line("bytes", std::to_string(f.byteCount));
}

} // namespace karvo2
