// EdidReport.h - what the tool shows of one EDID record: the fields read
// through the C interface, as text lines or as JSON.
#ifndef KARVO2_TOOL_EDIDREPORT_H
#define KARVO2_TOOL_EDIDREPORT_H

#include "libkarvo2.h"
#include "report/EdidExtensionReport.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace karvo2 {

struct ColorPoint {
    double x = 0, y = 0;
};

// A plain copy of a record's fields, so the record may die after reading.
struct EdidFacts {
    std::string manufacturer;
    uint16_t manufacturerId = 0;
    uint16_t productId = 0;
    uint32_t serialId = 0;
    std::string serialNumber;
    std::string productName;
    KaSize preferredResolution{0, 0};
    KaScreenSize screenSize{0, 0};
    KaManufactureYear manufactureYear{0, 0, 0};
    ColorPoint red, green, blue, white;
    bool zelvo = false;
    uint32_t byteCount = 0;
    EdidExtensionFacts extensions; // all zero for a record without bytes
};

EdidFacts readEdidFacts(KaEdid* edid);

// "week 12 of 2015", "2015", "model year 2018" or "unknown".
std::string manufactureDateText(const KaManufactureYear& date);
// The date's type as a word: "week-year" (1), "model-year" (2) or "none".
std::string manufactureDateType(const KaManufactureYear& date);
// Diagonal of the physical size in inches, 0 when either side is unknown.
double diagonalInches(const KaScreenSize& size);
// A text as JSON can carry it: EDID texts are bytes, not necessarily UTF-8.
std::string printableText(const std::string& text);

// How the tool's JSON documents carry bytes that are not UTF-8 (a file name,
// a path given on the command line): as U+FFFD, so the document stays valid.
constexpr auto kInvalidUtf8 = nlohmann::ordered_json::error_handler_t::replace;

// What a source could not fill. The library keeps its values for them (maker
// "@@@" for manufacturer ID 0, serial text "00000000" for serial 0, date 0/0);
// the tool shows them as unknown: "-" in text, null in JSON.
bool knownMaker(const EdidFacts& facts);
bool knownProductId(const EdidFacts& facts);
bool knownSerialText(const EdidFacts& facts);
bool knownDate(const KaManufactureYear& date);
bool knownPoint(const ColorPoint& point);

// The vendor ID as macOS shows it (ioreg's DisplayVendorID): EDID byte 8 << 8
// | byte 9, where the library's manufacturer ID reads bytes 8-9 little-endian.
uint16_t vendorIdOf(uint16_t manufacturerId);

// {"x", "y"}, or null for a point the record does not hold (0, 0).
nlohmann::ordered_json colorPointJson(const ColorPoint& point);
// {"red", "green", "blue", "white"}, each a point or null; null when none is known.
nlohmann::ordered_json chromaticityJson(const EdidFacts& facts);
// {"type", "year", "week", "text"}, week null for a year alone; null without a date.
nlohmann::ordered_json manufactureDateJson(const KaManufactureYear& date);

// The record in the tool's vocabulary, every unknown null: "manufacturer",
// "manufacturerId", "vendorId", "productId", "serialId", "serialNumber",
// "productName", "preferredResolution", "screenSizeMm", "diagonalInches",
// "manufactureDate", "chromaticity", "zelvoMonitor", "byteCount".
nlohmann::ordered_json edidToJson(const EdidFacts& facts);
// One "label  value" line per field, each line starting with `indent`.
void printEdidText(std::ostream& out, const EdidFacts& facts, const std::string& indent);

} // namespace karvo2

#endif
