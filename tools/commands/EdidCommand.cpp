// EdidCommand.cpp - `karvo2 edid FILE...`: decodes EDID files with the library.
#include "commands/Commands.h"

#include "input/EdidInput.h"
#include "libkarvo2.h"
#include "report/EdidExtensionReport.h"
#include "report/EdidReport.h"
#include "report/JsonReport.h"
#include "session/World.h"

#include <iostream>

namespace karvo2 {

int runEdid(const std::vector<std::string>& files, bool json)
{
    int status = kExitOk;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    bool first = true;
    bool stdinRead = false;
    for (const std::string& file : files) {
        const std::string name = file == "-" ? "<stdin>" : file.empty() ? "\"\"" : file;
        // A file, or one EDID of it, that fails is named on stderr and, in
        // JSON, as {"file", "error"}.
        auto failed = [&](const std::string& label, const std::string& reason) {
            reportError(label + ": " + reason);
            status = kExitError;
            if (json)
                records.push_back({{"file", label}, {"error", reason}});
        };
        std::vector<EdidPiece> pieces;
        std::string error;
        if (file == "-" && stdinRead) {
            failed(name, "standard input was already read (give - once)");
            continue;
        }
        stdinRead = stdinRead || file == "-";
        bool appleSilicon = false;
        if (!readEdidInput(file, &pieces, &error, &appleSilicon)) {
            // Apple Silicon Macs publish their monitors' facts as display
            // attributes, which the world commands read, not as EDID bytes.
            if (appleSilicon)
                error =
                    "no EDID: an ioreg dump of Apple Silicon display services, which "
                    "describe their monitors by DisplayAttributes; " +
                    std::string(kSimulatedWorlds
                                    ? "read it with karvo2 --world " +
                                          (file == "-" ? std::string("FILE") : file) + " screens"
                                    : "on that Mac, karvo2 screens reads them");
            failed(name, error);
            continue;
        }
        for (size_t k = 0; k < pieces.size(); ++k) {
            // A file with several EDIDs (an ioreg listing of a Mac with several
            // displays) names each by its place in the file.
            const std::string label =
                pieces.size() == 1 ? name : name + " #" + std::to_string(k + 1);
            const std::vector<uint8_t>& bytes = pieces[k].bytes;
            if (!pieces[k].error.empty()) {
                failed(label, pieces[k].error);
                continue;
            }
            KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
            if (!edid) {
                const std::string defect = edidDefect(bytes);
                failed(label, defect.empty() ? "not a valid EDID" : defect);
                continue;
            }
            const EdidFacts facts = readEdidFacts(edid);
            KaReleaseEdid(edid);
            if (json) {
                nlohmann::ordered_json record = {{"file", label}};
                record.update(edidToJson(facts));
                record["extensions"] = extensionsToJson(facts.extensions);
                records.push_back(std::move(record));
            } else {
                if (!first)
                    std::cout << '\n';
                std::cout << label << '\n';
                printEdidText(std::cout, facts, "  ");
                printExtensionsText(std::cout, facts.extensions, "  ");
            }
            first = false;
        }
    }
    if (json)
        printJson({{"files", records}});
    return status;
}

} // namespace karvo2
