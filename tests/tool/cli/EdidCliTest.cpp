// EdidCliTest.cpp - `karvo2 edid` over what Mac users paste: every
// form gives the record the raw bytes give; real ioreg listings give each of
// their monitors; cut and broken pastes get one line each and exit 2.
#include "HexSpelling.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using nlohmann::json;

namespace {

// The records of `karvo2 edid --json ARGS`, each without its "file" name.
std::vector<json> records(const ToolRun& run)
{
    std::vector<json> out;
    const json doc = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << run.out;
    if (doc.is_discarded())
        return out;
    for (json r : doc["files"]) {
        r.erase("file");
        out.push_back(r);
    }
    return out;
}

TEST(ToolEdidForms, EveryPastedFormGivesTheRecordOfTheBytes)
{
    ScratchDir dir;
    const std::vector<uint8_t> e = macsim::makeEdid("KRV", 0x2710, 4711, "Karvo View 27");
    {
        std::ofstream(dir.file("edid.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(e.data()), static_cast<std::streamsize>(e.size()));
    }
    const ToolRun binary = runTool(dir, "edid --json edid.bin");
    ASSERT_EQ(binary.status, 0) << binary.err;
    const std::vector<json> want = records(binary);
    ASSERT_EQ(want.size(), 1u);

    std::string dump = "      \"IODisplayEDID\" =\n";
    char offset[16];
    for (size_t at = 0; at < e.size(); at += 32) {
        std::snprintf(offset, sizeof offset, "%08zX", at);
        std::string chars;
        for (size_t i = at; i < at + 32; ++i)
            chars += e[i] >= 0x20 && e[i] < 0x7f ? static_cast<char>(e[i]) : '.';
        dump += std::string("        ") + offset + ": " +
                hex(std::vector<uint8_t>(e.begin() + static_cast<long>(at),
                                         e.begin() + static_cast<long>(at + 32)),
                    " ", true) +
                " " + chars + "\n";
    }
    std::string decode = "edid-decode (hex):\n\n";
    for (size_t at = 0; at < e.size(); at += 16)
        decode += hex(std::vector<uint8_t>(e.begin() + static_cast<long>(at),
                                           e.begin() + static_cast<long>(at + 16)),
                      " ") +
                  "\n";
    decode += "\n----------------\n\nBlock 0, Base EDID:\n";
    const struct {
        const char* file;
        std::string text;
    } forms[] = {
        {"ioreg-line.txt", "    | |   |   \"IODisplayEDID\" = <" + hex(e, "") + ">\n"},
        {"ioreg-dump.txt", dump},
        {"edid-decode.txt", decode},
        {"profiler.json", "{ \"_spdisplays_edid\" : \"0x" + hex(e, "", true) + "\" }\n"},
    };
    for (const auto& f : forms) {
        writeText(dir.file(f.file), f.text);
        const ToolRun run = runTool(dir, std::string("edid --json ") + f.file);
        EXPECT_EQ(run.status, 0) << f.file << "\n" << run.err;
        EXPECT_EQ(records(run), want) << f.file;
    }
    // Pasted on standard input too.
    const ToolRun piped = runTool(dir, "edid --json -", dir.file("ioreg-line.txt"));
    EXPECT_EQ(records(piped), want);
}

TEST(ToolEdidForms, RealIoregListingsGiveEachMonitor)
{
    const std::string dumps = std::string(KA_SHARED_DIR) + "/macos-dumps/intel-iodisplay/";
    if (!fileExists(dumps + "lunar-19-ioreg-iodisplayedid-lines.txt"))
        GTEST_SKIP() << "no shared macOS dumps at " << dumps;
    ScratchDir dir;
    // A grep over a Mac with three displays: two whole EDIDs, the third cut off.
    const std::string lunar = dumps + "lunar-19-ioreg-iodisplayedid-lines.txt";
    ToolRun run = runTool(dir, "edid --json " + shellQuote(lunar));
    EXPECT_EQ(run.status, 2);
    const json doc = json::parse(run.out);
    ASSERT_EQ(doc["files"].size(), 3u) << run.out;
    EXPECT_EQ(doc["files"][0]["file"], lunar + " #1");
    EXPECT_EQ(doc["files"][0]["productName"], "Color LCD");
    EXPECT_EQ(doc["files"][1]["manufacturer"], "BNQ");
    EXPECT_EQ(doc["files"][1]["productName"], "BenQ BL3200");
    EXPECT_EQ(doc["files"][2]["error"],
              "the IODisplayEDID value on line 6 is not closed by '>' (cut off?)");
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_EQ(run.errLines()[0],
              "karvo2: " + lunar + " #3: " + doc["files"][2]["error"].get<std::string>());

    // A whole AppleDisplay node: its EDID among the other properties.
    run =
        runTool(dir, "edid --json " + shellQuote(dumps + "glpi-agent-resources-AppleDisplay.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json dell = json::parse(run.out)["files"][0];
    EXPECT_EQ(dell["manufacturer"], "DEL");
    EXPECT_EQ(dell["productId"], 16419);
    EXPECT_EQ(dell["serialId"], 843535699);

    // ioreg's hex-dump form, cut inside the EDID.
    run = runTool(dir, "edid " + shellQuote(dumps + "ddcctl-17-ioreg-iodisplayconnect-samsung-"
                                                    "excerpt.txt"));
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("too short: 114 bytes"), std::string::npos) << run.err;
}

TEST(ToolEdidForms, EdidDecodeOutputOfARealEdidGivesItsRecord)
{
    const std::string real = std::string(KA_SHARED_DIR) + "/macos-dumps/edid-binaries/glpi-agent/";
    if (!fileExists(real + "EV2785") || std::system("command -v edid-decode >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs edid-decode and the shared EDIDs";
    ScratchDir dir;
    // edid-decode exits non-zero on conformity findings; its output counts.
    ASSERT_NE(std::system(("edid-decode " + shellQuote(real + "EV2785") + " >" +
                           shellQuote(dir.file("decoded.txt")) + " 2>/dev/null; true")
                              .c_str()),
              -1);
    const ToolRun decoded = runTool(dir, "edid --json decoded.txt");
    const ToolRun binary = runTool(dir, "edid --json " + shellQuote(real + "EV2785"));
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(records(decoded), records(binary));
}

} // namespace
