// EdidCliTest.cpp - `karvo2 edid` over what Mac users paste: every
// form gives the record the raw bytes give; real ioreg listings give each of
// their monitors; cut and broken pastes get one line each and exit 2.
#include "EdidBuilder.h"
#include "EdidExtensionBuilder.h"
#include "HexSpelling.h"
#include "ToolFixture.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using nlohmann::json;

namespace {

// The records of `karvo2 edid --json ARGS`, each without its "file" name.
std::vector<json> records(const ToolRun& run)
{
    // Unreadable output gives an empty list and a failed expectation, not an exception. Two empty
    // lists compare equal, so a caller has to check the size of at least one side before it
    // compares records.
    std::vector<json> out;
    const json doc = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << run.out;
    if (doc.is_discarded())
        return out;
    // The loop takes a copy, so erasing "file" leaves the parsed document as it was. The name has
    // to go because the same bytes arrive under different file names.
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
        // The stream is a temporary: it is destroyed, and so flushed and closed, at the end of
        // this statement, before the tool opens the file.
        std::ofstream(dir.file("edid.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(e.data()), static_cast<std::streamsize>(e.size()));
    }
    const ToolRun binary = runTool(dir, "edid --json edid.bin");
    ASSERT_EQ(binary.status, 0) << binary.err;
    const std::vector<json> want = records(binary);
    // This guards the comparisons below: with an empty list here, a form that also gave no records
    // would pass.
    ASSERT_EQ(want.size(), 1u);

    // The hex-dump form puts an offset before the bytes of a row and a character column after
    // them. Neither may be taken for data, though the offsets are themselves hex digits. The loop
    // reads 32 bytes a row without a bounds check, so the EDID's size must be a multiple of 32:
    // 128 bytes make four rows, at 00000000, 00000020, 00000040 and 00000060.
    std::string dump = "      \"IODisplayEDID\" =\n";
    char offset[16];
    for (size_t at = 0; at < e.size(); at += 32) {
        std::snprintf(offset, sizeof offset, "%08zX", at);
        // Printable ASCII, 0x20 to 0x7E, stands for itself and other bytes become a dot, so the
        // monitor's name is readable in this column, with letters that could pass for hex.
        std::string chars;
        for (size_t i = at; i < at + 32; ++i)
            chars += e[i] >= 0x20 && e[i] < 0x7f ? static_cast<char>(e[i]) : '.';
        dump += std::string("        ") + offset + ": " +
                hex(std::vector<uint8_t>(e.begin() + static_cast<long>(at),
                                         e.begin() + static_cast<long>(at + 32)),
                    " ", true) +
                " " + chars + "\n";
    }
    // The edid-decode form has a heading, rows of 16 bytes, a dashed rule and then the report. The
    // reader must stop at the rule: "Block 0, Base EDID" after it holds characters that are hex
    // digits too.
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
    // These dumps lie outside the test's own data, so a machine without them skips the test
    // instead of failing it.
    if (!fileExists(dumps + "lunar-19-ioreg-iodisplayedid-lines.txt"))
        GTEST_SKIP() << "no shared macOS dumps at " << dumps;
    ScratchDir dir;
    // A grep over a Mac with three displays: two whole EDIDs, the third cut off.
    const std::string lunar = dumps + "lunar-19-ioreg-iodisplayedid-lines.txt";
    ToolRun run = runTool(dir, "edid --json " + shellQuote(lunar));
    // One unreadable EDID is enough for status 2, yet the two whole ones are still decoded and
    // listed.
    EXPECT_EQ(run.status, 2);
    const json doc = json::parse(run.out);
    ASSERT_EQ(doc["files"].size(), 3u) << run.out;
    // With several EDIDs in one file, a number after the file name tells them apart. The error
    // line for the third uses the same name, so it can be matched to its JSON entry.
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
    // The entry is copied out, because the parsed document is a temporary that is gone after this
    // statement.
    const json dell = json::parse(run.out)["files"][0];
    EXPECT_EQ(dell["manufacturer"], "DEL");
    EXPECT_EQ(dell["productId"], 16419);
    EXPECT_EQ(dell["serialId"], 843535699);

    // ioreg's hex-dump form, cut inside the EDID.
    run = runTool(dir, "edid " + shellQuote(dumps + "ddcctl-17-ioreg-iodisplayconnect-samsung-"
                                                    "excerpt.txt"));
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    // The rows before the cut still parse as bytes, so this paste is refused for its length, 114
    // of the 128 bytes needed, and not for its form.
    EXPECT_NE(run.err.find("too short: 114 bytes"), std::string::npos) << run.err;
}

TEST(ToolEdidForms, EdidDecodeOutputOfARealEdidGivesItsRecord)
{
    const std::string real = std::string(KA_SHARED_DIR) + "/macos-dumps/edid-binaries/glpi-agent/";
    // The shell's "command -v" exits non-zero when it finds no such program. The file is tested
    // first, so the shell is not started when the EDID is absent.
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

TEST_F(ToolTest, EdidReadsStandardInputOnce)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    writeText(dir.file("good.bin"), std::string(bytes.begin(), bytes.end()));
    // The quoted empty argument reaches the tool as an empty file name, which messages show as a
    // pair of quotes so that it can be seen. The second "-" asks for input that the first has used
    // up.
    const ToolRun run = runTool(dir, "edid - '' - good.bin --json", dir.file("good.bin"));
    EXPECT_EQ(run.status, 2);
    const json j = parse(run)["files"];
    // Indexing a const JSON array past its end is undefined, so the count is asserted before the
    // entries are read.
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0]["file"], "<stdin>");
    EXPECT_EQ(j[0]["manufacturer"], "KRV");
    // Files that fail keep their place, as {"file", "error"}.
    EXPECT_EQ(j[1], json({{"file", "\"\""}, {"error", "unreadable: No such file or directory"}}));
    // The second "-" gets a reason of its own. Reading the drained input again would give 0 bytes,
    // and a misleading "too short".
    EXPECT_EQ(j[2], json({{"file", "<stdin>"},
                          {"error", "standard input was already read (give - once)"}}));
    // A file after two failures is still decoded: an error does not end the run.
    EXPECT_EQ(j[3]["file"], "good.bin");
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "karvo2: \"\": unreadable: No such file or directory");
    EXPECT_EQ(lines[1], "karvo2: <stdin>: standard input was already read (give - once)");
}

// A pipe that no one writes to holds nothing: the tool says so at once rather
// than waiting for a writer (the test's time limit is CTest's).
TEST_F(ToolTest, EdidOfAPipeWithoutWriterDoesNotWait)
{
    // By default, opening a pipe for reading waits until something opens it for writing. Opened
    // without blocking, a pipe with no writer reads as end of file at once, which is where the 0
    // bytes in the expected message come from.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    expectOneErrorLine(tool("edid pipe"), "pipe: too short: 0 bytes, an EDID has at least 128");
    const json j = parse(tool("edid pipe --json"))["files"];
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["file"], "pipe");
}

TEST_F(ToolTest, EdidCommandDecodesFilesAndNamesDefects)
{
    const std::vector<uint8_t> bytes =
        macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
    writeText(dir.file("good.bin"), std::string(bytes.begin(), bytes.end()));
    std::string hex;
    // The spelling changes from byte to byte: even positions are bare lower case with a space, odd
    // ones have 0x, upper case and a newline. The EDID header's first two bytes, 00 and FF, become
    // "00 0xFF". The longest piece is five characters and its terminator, which fits the buffer.
    for (size_t i = 0; i < bytes.size(); ++i) {
        char pair[8];
        std::snprintf(pair, sizeof pair, i % 2 ? "0x%02X\n" : "%02x ", bytes[i]);
        hex += pair;
    }
    writeText(dir.file("good.txt"), hex);
    std::string bad(bytes.begin(), bytes.end());
    // The 128 bytes of a block must add up to a multiple of 256. Raising the last by one breaks
    // that whatever its value, since 255 wraps to 0.
    bad[127] = static_cast<char>(bad[127] + 1);
    writeText(dir.file("checksum.bin"), bad);
    writeText(dir.file("short.bin"), bad.substr(0, 100));
    // This file is made from the altered bytes, so its checksum is wrong as well as its header.
    // The expected "wrong header" therefore also fixes which defect is named first.
    writeText(dir.file("header.bin"), "\x01" + bad.substr(1));
    // Two good hex pairs do not save the text: one word that is not hex is enough to refuse it.
    writeText(dir.file("words.txt"), "00 ff zz\n");

    ToolRun run = runTool(dir, "edid good.bin good.txt - --json", dir.file("good.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json j = parse(run)["files"];
    ASSERT_EQ(j.size(), 3u);
    for (const json& e : j) {
        EXPECT_EQ(e["manufacturer"], "KRV");
        EXPECT_EQ(e["serialId"], 77);
        EXPECT_EQ(e["byteCount"], 128);
    }
    EXPECT_EQ(j[2]["file"], "<stdin>");

    // The last argument is the folder itself, which exists but cannot be read as a file. Of the
    // seven arguments one is good, hence the six error lines, in the order of the arguments.
    run = runTool(dir, "edid good.bin checksum.bin short.bin header.bin words.txt nothere.bin .");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("product name          \"Test Mon\""), std::string::npos) << run.out;
    // These lines are kept for the JSON run further down, whose reasons must match them word for
    // word.
    const auto lines = run.errLines();
    ASSERT_EQ(lines.size(), 6u) << run.err;
    EXPECT_NE(lines[0].find("checksum.bin: bad checksum"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("short.bin: too short"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("header.bin: wrong header"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("words.txt: not hex"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("nothere.bin: unreadable"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find(".: unreadable"), std::string::npos) << lines[5];

    // The same in JSON: every file in its place, the failures with their reasons.
    run = runTool(dir, "edid good.bin checksum.bin short.bin header.bin words.txt nothere.bin . "
                       "--json");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errLines().size(), 6u) << run.err;
    const json files = parse(run)["files"];
    ASSERT_EQ(files.size(), 7u);
    EXPECT_EQ(files[0]["productName"], "Test Mon");
    const char* reasons[] = {"bad checksum", "too short",  "wrong header",
                             "not hex",      "unreadable", "unreadable"};
    // Entry 0 is the good file and has no error line, so entry i belongs to line i - 1: entry 1,
    // checksum.bin, goes with lines[0] and reasons[0].
    for (size_t i = 1; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // Two keys, "file" and "error", mean that no half-decoded field of a bad EDID gets out.
        EXPECT_EQ(files[i].size(), 2u) << files[i];
        EXPECT_EQ(lines[i - 1], "karvo2: " + std::string(files[i]["file"]) + ": " +
                                    std::string(files[i]["error"]));
        EXPECT_EQ(std::string(files[i]["error"]).rfind(reasons[i - 1], 0), 0u) << files[i];
    }
}

// The IDs as macOS shows them beside the library's, and what a record cannot
// say shown as unknown: "-" in the text, null in JSON.
TEST_F(ToolTest, EdidShowsIdsAsMacOsDoesAndUnknownsAsUnknown)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // These are JSON values so that a case can expect a number, a string or null through the
        // same comparison; nullptr becomes JSON null. The manufacturerId and vendorId come from
        // the same two bytes in opposite order. DEL is 4, 5, 12 in five bits apiece, 0x10AC,
        // stored as 10 AC: read high byte first that is 4268, and low byte first 0xAC10.
        json manufacturer, manufacturerId, vendorId, serialId, serialNumber;
        const char* textLine; // a line the text form has
    };
    // Sets the last byte so that the block adds up to a multiple of 256; without this a patched
    // EDID would be refused before its fields were shown. If the first 127 bytes leave 10, the
    // byte is 246. If they leave 0, the outer remainder turns 256 into 0.
    auto checksummed = [](std::vector<uint8_t> e) {
        unsigned sum = 0;
        for (size_t i = 0; i < 127; ++i)
            sum += e[i];
        e[127] = static_cast<uint8_t>((256 - sum % 256) % 256);
        return e;
    };
    auto withMaker = [&](std::vector<uint8_t> e, uint8_t b8, uint8_t b9) {
        e[8] = b8;
        e[9] = b9;
        return checksummed(e);
    };
    // The serial descriptor (tag FF) made a dummy one (tag 10): no serial text.
    auto withoutSerialText = [&](std::vector<uint8_t> e) {
        // The four 18-byte descriptors start at 54, 72, 90 and 108. Two leading zero bytes tell a
        // text or dummy descriptor from a detailed timing, whose first bytes are its pixel clock;
        // the test keeps a timing from being altered by chance.
        for (size_t d = 54; d < 126; d += 18)
            if (e[d] == 0 && e[d + 1] == 0 && e[d + 3] == 0xFF)
                e[d + 3] = 0x10;
        return checksummed(e);
    };
    // With the serial text gone, serialNumber has to fall back on the numeric ID written in
    // decimal. With that ID 0 as well, as in the last case, both are unknown.
    const std::vector<uint8_t> dell =
        withoutSerialText(macsim::makeEdid("DEL", 0x40F1, 843535699, "DELL U2415"));
    const Case cases[] = {
        // ioreg shows this Dell as DisplayVendorID = 4268 (0x10AC).
        {"Dell", dell, "DEL", 0xAC10, 4268, 843535699, "843535699",
         "  vendor id             4268 (0x10AC)\n"},
        {"maker 0", withMaker(dell, 0, 0), nullptr, nullptr, nullptr, 843535699, "843535699",
         "  manufacturer          -\n"},
        {"serial 0", withoutSerialText(macsim::makeEdid("DEL", 0x40F1, 0, "DELL U2415")), "DEL",
         0xAC10, 4268, nullptr, nullptr, "  serial number         -\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("e.bin"), std::string(c.bytes.begin(), c.bytes.end()));
        const ToolRun run = runTool(dir, "edid e.bin --json");
        ASSERT_EQ(run.status, 0) << run.err;
        const json r = parse(run)["files"][0];
        EXPECT_EQ(r["manufacturer"], c.manufacturer);
        EXPECT_EQ(r["manufacturerId"], c.manufacturerId);
        EXPECT_EQ(r["vendorId"], c.vendorId);
        EXPECT_EQ(r["productId"], 0x40F1);
        EXPECT_EQ(r["serialId"], c.serialId);
        EXPECT_EQ(r["serialNumber"], c.serialNumber);
        const ToolRun text = runTool(dir, "edid e.bin");
        EXPECT_NE(text.out.find(c.textLine), std::string::npos) << text.out;
        // The product ID in decimal first, as ioreg prints DisplayProductID.
        EXPECT_NE(text.out.find("  product id            16625 (0x40F1)\n"), std::string::npos)
            << text.out;
        // A maker letter is its value plus 64, so maker bytes of zero would decode to "@@@". This
        // and the next check keep such made-up values out of the text.
        EXPECT_EQ(text.out.find("@@@"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("00000000"), std::string::npos) << text.out;
    }
}

TEST_F(ToolTest, ManufactureDateTypeIsAWord)
{
    struct Case {
        uint8_t weekByte; // EDID byte 16
        const char* type;
        // The start of the date's text. An empty string matches any text, and the "none" case
        // leaves the loop before this is compared.
        const char* text;
    };
    const Case cases[] = {
        {12, "week-year", "week 12 of "},
        {0, "week-year", ""}, // a year without its week
        {255, "model-year", "model year "},
        {55, "none", "unknown"}, // no such week: no date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<uint8_t> bytes =
            macsim::makeEdid("KRV", 0x1234, 77, "Test Mon", 52, 32, 1920, 1200);
        bytes[16] = c.weekByte;
        // Byte 16 has just changed, so the checksum must be made good again, or the tool would
        // refuse the file and show no date.
        unsigned sum = 0;
        for (size_t i = 0; i < 127; ++i)
            sum += bytes[i];
        bytes[127] = static_cast<uint8_t>((256 - sum % 256) % 256);
        writeText(dir.file("dated.bin"), std::string(bytes.begin(), bytes.end()));
        ToolRun run = runTool(dir, "edid dated.bin --json");
        ASSERT_EQ(run.status, 0) << run.err;
        const json date = parse(run)["files"][0]["manufactureDate"];
        run = runTool(dir, "edid dated.bin");
        if (std::string(c.type) == "none") {
            // No date is unknown: null, and "-" in the text.
            EXPECT_TRUE(date.is_null()) << date;
            EXPECT_NE(run.out.find("manufactured          -\n"), std::string::npos) << run.out;
            // A null date has no members, and looking up "type" in it would throw.
            continue;
        }
        EXPECT_EQ(date["type"], c.type);
        EXPECT_EQ(std::string(date["text"]).rfind(c.text, 0), 0u) << date;
        // Byte 0 gives a year alone and 255 marks the year as a model year, so neither has a week
        // to report; 12 does.
        EXPECT_EQ(date["week"].is_null(), c.weekByte == 0 || c.weekByte == 255) << date;
        EXPECT_NE(run.out.find(std::string("(") + c.type + ")\n"), std::string::npos) << run.out;
    }
}

} // namespace

TEST_F(ToolTest, EdidShowsOneSectionPerExtensionBlock)
{
    ka_test::TileLayout tile;
    // The inputs behind the values checked below: HDR byte 160 is a luminance code, 50 *
    // 2^(160/32) = 1600 cd/m2, and video byte 0x90 is VIC 16 with the native bit 0x80 set. The
    // base block and two extensions of 128 bytes make the 384 bytes expected.
    const std::vector<uint8_t> bytes =
        ka_test::EdidBuilder()
            .manufacturer("APP")
            .productName("Tiled HDR")
            .detailedTiming(3008, 3384)
            .extension(ka_test::ctaExtension(
                {ka_test::hdrBlock({0x07, 0x01, 160, 107, 1}), ka_test::videoBlock({0x90})}))
            .extension(ka_test::displayIdSection(0x12, {ka_test::tileBlock(0x12, tile)}))
            .build();
    writeText(dir.file("hdr.bin"), std::string(bytes.begin(), bytes.end()));
    const std::vector<uint8_t> plain = macsim::makeEdid("KRV", 0x1234, 77, "Test Mon");
    writeText(dir.file("plain.bin"), std::string(plain.begin(), plain.end()));

    ToolRun run = runTool(dir, "edid hdr.bin plain.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    // The part examined runs from this line to the first blank line, which ends the first file's
    // record. Without the assertion, a missing line would make substr throw.
    const size_t bytesLine = run.out.find("  bytes                 384\n");
    ASSERT_NE(bytesLine, std::string::npos) << run.out;
    // After today's fields, the sections of the blocks that exist, and no others.
    const std::string sections = run.out.substr(bytesLine, run.out.find("\n\n") - bytesLine);
    EXPECT_NE(sections.find("  HDR static metadata\n"), std::string::npos) << sections;
    EXPECT_NE(sections.find("    max luminance       160 (1600.000 cd/m2)\n"), std::string::npos);
    EXPECT_NE(sections.find("    VIC 16              1920x1080p 60 Hz 16:9, native\n"),
              std::string::npos);
    EXPECT_NE(sections.find("    this tile           column 0, row 0, 3008 x 3384\n"),
              std::string::npos);
    // The CTA block was built with HDR and video data alone, so a heading for anything else would
    // be an empty section.
    EXPECT_EQ(sections.find("HDMI"), std::string::npos) << sections;
    EXPECT_EQ(sections.find("audio"), std::string::npos) << sections;
    const std::string plainPart = run.out.substr(run.out.find("plain.bin"));
    EXPECT_EQ(plainPart.find("HDR"), std::string::npos) << plainPart;

    run = runTool(dir, "edid --json hdr.bin plain.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    const json files = parse(run)["files"];
    ASSERT_EQ(files.size(), 2u);
    const json& e = files[0]["extensions"];
    EXPECT_EQ(e["hdr"]["eotfs"], 7);
    EXPECT_EQ(e["hdr"]["minLuminance"]["code"], 1);
    // Both sides are compared as parsed values, so key order and spacing do not matter.
    EXPECT_EQ(e["videoCodes"], json::parse(R"([{"vic": 16, "native": true, "width": 1920,
        "height": 1080, "interlaced": false, "refreshRate": 60.0, "aspectRatio": "16:9"}])"));
    EXPECT_EQ(e["tile"]["horizontalTiles"], 2);
    EXPECT_EQ(e["tile"]["vendor"], "APP");
    // Three keys: hdr, videoCodes and tile. Kinds of block that are absent get no key, not even a
    // null one.
    EXPECT_EQ(e.size(), 3u) << e;
    // An EDID without extensions still has the key, as an empty object, so a reader of the JSON
    // need not test for it.
    EXPECT_EQ(files[1]["extensions"], json::object());
}
