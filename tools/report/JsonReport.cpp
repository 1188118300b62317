// JsonReport.cpp - the document frame and the gamma ramp as JSON.
#include "report/JsonReport.h"

#include <iostream>

namespace karvo2 {

// Writes a command's result as an indented JSON document and turns a gamma ramp into such a body.
void printJson(const nlohmann::ordered_json& body)
{
    nlohmann::ordered_json document = {{"schemaVersion", kJsonSchemaVersion}};
    // The version is already in place, and the ordered type keeps insertion order, so it stays
    // first.
    for (auto it = body.begin(); it != body.end(); ++it)
        document[it.key()] = it.value();
    std::cout << document.dump(2, ' ', false, kInvalidUtf8) << '\n';
}

nlohmann::ordered_json gammaToJson(uint32_t index, const GammaRamp& ramp)
{
    auto table = [](const double* values) {
        // Copies kRampSize numbers, so the pointer must reach that many.
        return nlohmann::ordered_json(std::vector<double>(values, values + kRampSize));
    };
    return {{"index", index},
            {"red", table(ramp.red)},
            {"green", table(ramp.green)},
            {"blue", table(ramp.blue)}};
}

} // namespace karvo2
