// JsonReport.h - the tool's JSON documents: every one is an object that opens
// with "schemaVersion", so a reader can tell the layout it is given.
#ifndef KARVO2_TOOL_JSONREPORT_H
#define KARVO2_TOOL_JSONREPORT_H

#include "input/GammaCsv.h"
#include "report/EdidReport.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>

namespace karvo2 {

// The layout version of every document; it grows when a key changes meaning or
// goes. docs/karvo2.schema.json describes every command's document.
constexpr int kJsonSchemaVersion = 2;

// Prints {"schemaVersion": 2, <the members of body>} on standard output.
void printJson(const nlohmann::ordered_json& body);

// {"index", "red": [256 numbers], "green": [...], "blue": [...]}.
nlohmann::ordered_json gammaToJson(uint32_t index, const GammaRamp& ramp);

} // namespace karvo2

#endif
