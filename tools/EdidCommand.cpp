// EdidCommand.cpp - `karvo2 edid FILE...`: decodes EDID files with the library.
#include "Commands.h"

#include "EdidInput.h"
#include "EdidReport.h"
#include "JsonReport.h"
#include "libkarvo2.h"

#include <iostream>

namespace karvo2 {

// Decodes each named file in turn and prints the facts as text at once, or gathers them as JSON
// records printed together at the end. A file that fails is reported and skipped, so the rest are
// still decoded, but the exit status stays kExitError from then on.
int runEdid(const std::vector<std::string>& files, bool json)
{
    int status = kExitOk;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    bool first = true;
    bool stdinRead = false;
    for (const std::string& file : files) {
        // Gives messages something visible to show when the argument is a dash or empty.
        const std::string name = file == "-" ? "<stdin>" : file.empty() ? "\"\"" : file;
        // A file that fails is named on stderr and, in JSON, as {"file", "error"}.
        auto failed = [&](const std::string& reason) {
            reportError(name + ": " + reason);
            status = kExitError;
            if (json)
                records.push_back({{"file", name}, {"error", reason}});
        };
        std::vector<uint8_t> bytes;
        std::string error;
        // The first dash uses up the stream, so a second could only find it at its end.
        if (file == "-" && stdinRead) {
            failed("standard input was already read (give - once)");
            continue;
        }
        stdinRead = stdinRead || file == "-";
        if (!readEdidInput(file, &bytes, &error)) {
            failed(error);
            continue;
        }
        KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!edid) {
            std::string defect = edidDefect(bytes);
            failed(defect.empty() ? "not a valid EDID" : defect);
            continue;
        }
        // The facts must be read before the release, as the handle is gone afterwards.
        const EdidFacts facts = readEdidFacts(edid);
        KaReleaseEdid(edid);
        if (json) {
            nlohmann::ordered_json record = {{"file", name}};
            record.update(edidToJson(facts));
            records.push_back(std::move(record));
        } else {
            // Only a decoded file clears first, so a leading failure leaves no stray blank line.
            if (!first)
                std::cout << '\n';
            std::cout << name << '\n';
            printEdidText(std::cout, facts, "  ");
        }
        first = false;
    }
    if (json)
        printJson({{"files", records}});
    return status;
}

} // namespace karvo2
