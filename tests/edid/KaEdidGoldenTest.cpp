// Decoding gives the same results as the committed reference, to the last
// bit: every real EDID (KA_SHARED_DIR/edid/real) and a set of built ones, each
// with repeatable mutations that reach every decoding step (descriptor texts and
// tags, timings, dates, damaged and DisplayID extension blocks, odd lengths).
// Each buffer is decoded through the parser, NewEdidFromBytes, clone and the C
// interface, which must agree, and through every public step of the parser;
// golden/edid-decode.txt keeps one fingerprint per input file (Golden.h says
// how to rewrite it after a deliberate change).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EdidBuilder.h"
#include "Golden.h"
#include "KaEdid.h"
#include "KaEdidParser.h"
#include "TestFiles.h"
#include "libkarvo2.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ka_test::Fingerprint;
using ka_test::RepeatableRandom;

constexpr size_t kMutationsPerInput = 48;
constexpr size_t kBlock = 128;

std::string goldenPath()
{
    return std::string(KA_SOURCE_DIR) + "/tests/edid/golden/edid-decode.txt";
}

void addChromaticity(Fingerprint& f, const KaChromaticity& c)
{
    const double* d = &c.red.reserved0[0];
    for (size_t i = 0; i < sizeof(KaChromaticity) / sizeof(double); ++i)
        f.real(d[i]);
}

// Every field of a record, in a fixed order; a null record is one zero byte.
std::string recordFingerprint(const KaEdid* edid)
{
    Fingerprint f;
    f.value(static_cast<uint8_t>(edid != nullptr));
    if (edid == nullptr)
        return f.hex();
    f.value(edid->manufacturerId());
    f.value(edid->productId());
    f.value(edid->serialId());
    f.text(edid->manufacturer());
    f.text(edid->product());
    f.text(edid->serial());
    f.value(edid->preferredResolution().width);
    f.value(edid->preferredResolution().height);
    addChromaticity(f, edid->chromaticity());
    f.real(edid->screenSize().width);
    f.real(edid->screenSize().height);
    f.value(edid->manufactureYear());
    f.value(static_cast<uint64_t>(edid->data().size()));
    f.bytes(edid->data().data(), edid->data().size());
    f.value(static_cast<uint8_t>(edid->isZelvoMonitor()));
    return f.hex();
}

// The same fields in the same order, read through the C interface only.
std::string cInterfaceFingerprint(KaEdid* edid)
{
    Fingerprint f;
    f.value(static_cast<uint8_t>(edid != nullptr));
    if (edid == nullptr)
        return f.hex();
    f.value(KaGetEdidManufacturerId(edid));
    f.value(KaGetEdidProductId(edid));
    f.value(KaGetEdidSerialId(edid));
    f.text(KaGetEdidManufacturer(edid));
    f.text(KaGetEdidProductName(edid));
    f.text(KaGetEdidSerialNumber(edid));
    const KaSize resolution = KaGetEdidPreferredResolution(edid);
    f.value(resolution.width);
    f.value(resolution.height);
    addChromaticity(f, KaGetEdidChromaticity(edid));
    const KaScreenSize size = KaGetEdidScreenSize(edid);
    f.real(size.width);
    f.real(size.height);
    f.value(KaGetEdidManufactureYear(edid));
    const uint32_t byteSize = KaGetEdidByteSize(edid);
    Bytes data(byteSize + 1u, 0);
    EXPECT_EQ(KaGetEdidByteData(edid, data.data(), byteSize + 1u), byteSize);
    f.value(static_cast<uint64_t>(byteSize));
    f.bytes(data.data(), byteSize);
    f.value(static_cast<uint8_t>(KaIsEdidZelvoMonitor(edid)));
    return f.hex();
}

void addCandidates(Fingerprint& f, bool appended,
                   const std::vector<KaEdidParser::Resolution>& candidates)
{
    f.value(static_cast<uint8_t>(appended));
    f.value(static_cast<uint64_t>(candidates.size()));
    for (const KaEdidParser::Resolution& r : candidates) {
        f.value(r.width);
        f.value(r.height);
        f.value(static_cast<uint8_t>(r.preferred));
    }
}

// What each public step of the parser answers. The steps that do not check the
// buffer's size are asked only about buffers of at least one block.
std::string stepsFingerprint(const Bytes& bytes)
{
    const KaEdidParser parser;
    Fingerprint f;
    f.value(static_cast<uint8_t>(parser.validate_header(bytes)));
    const size_t size = bytes.size();
    const size_t checks[][2] = {
        {0, 127}, {0, size}, {size, 0}, {1, size - 1 + (size == 0)}, {size / 2, 0}};
    for (const auto& c : checks)
        f.value(static_cast<uint8_t>(parser.validate_checksum(bytes, c[0], c[1])));
    for (size_t start = kBlock; start <= size; start += kBlock)
        f.value(static_cast<uint8_t>(parser.validate_checksum(bytes, start, 127)));

    const uint8_t* block = parser.get_display_id_extension_block_ptr(bytes);
    f.value(block == nullptr ? int64_t{-1} : static_cast<int64_t>(block - bytes.data()));
    if (size < kBlock)
        return f.hex();

    f.value(parser.parse_manufacturer_id(bytes));
    f.value(parser.parse_product_id(bytes));
    f.value(parser.parse_serial_id(bytes));
    f.text(parser.get_manufacturer_name(parser.parse_manufacturer_id(bytes)));
    // The usual tags, a few that no descriptor should carry, and every tag
    // the four descriptors do carry.
    std::vector<uint8_t> tags = {0xFC, 0xFF, 0xFE, 0xFD, 0xFB, 0xFA, 0x10, 0x00, 0x0A};
    for (size_t offset : {54, 72, 90, 108})
        tags.push_back(bytes[offset + 3]);
    for (const uint8_t tag : tags)
        f.text(parser.parse_18byte_descriptor_string(bytes, tag));
    f.text(parser.parse_product_name(bytes));
    f.text(parser.parse_serial(bytes));
    const KaSize resolution = parser.parse_resolution(bytes);
    f.value(resolution.width);
    f.value(resolution.height);

    // The collecting steps append to what the vector already holds.
    std::vector<KaEdidParser::Resolution> candidates = {{7, 9, true}};
    addCandidates(f, parser.parse_detailed_timing_resolution(bytes, candidates), candidates);
    candidates.clear();
    addCandidates(f, parser.parse_display_id_extension_block_resolution(bytes, candidates),
                  candidates);
    addChromaticity(f, parser.parse_chromaticity_coordinates(bytes));
    for (uint32_t offset : {27u, 29u, 31u, 33u}) {
        const KaChromaticityComponent c = parser.parse_chromaticity_component(bytes, offset);
        const double* d = &c.reserved0[0];
        for (size_t i = 0; i < sizeof(c) / sizeof(double); ++i)
            f.real(d[i]);
    }
    const KaScreenSize screen = parser.parse_screen_size(bytes);
    f.real(screen.width);
    f.real(screen.height);
    f.value(parser.parse_manufacture_year(bytes));
    return f.hex();
}

// Decodes one buffer every way and checks that the ways agree; the result is
// the buffer's fingerprint.
std::string decodeFingerprint(const Bytes& bytes)
{
    const KaEdidParser parser;
    std::unique_ptr<KaEdid> parsed(parser.parseEdidData(bytes));
    const std::string record = recordFingerprint(parsed.get());

    std::unique_ptr<KaEdid> made(KaEdid::NewEdidFromBytes(bytes));
    EXPECT_EQ(recordFingerprint(made.get()), record) << "NewEdidFromBytes";
    if (parsed) {
        std::unique_ptr<KaEdid> copy(parsed->clone());
        EXPECT_EQ(recordFingerprint(copy.get()), record) << "clone";
    }
    KaEdid* created =
        bytes.empty() ? nullptr
                      : KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(cInterfaceFingerprint(created), record) << "KaCreateEdidFromBytes";
    KaReleaseEdid(created);

    Fingerprint f;
    f.text(record);
    f.text(stepsFingerprint(bytes));
    return f.hex();
}

void fixBlock(Bytes& b, size_t start)
{
    if (start + kBlock <= b.size())
        ka_test::FixBlockChecksum(b, start);
}

// A text byte of a display descriptor: mostly printable, sometimes the line
// feed, zero, space or anything.
uint8_t textByte(RepeatableRandom& r)
{
    switch (r.below(8)) {
    case 0:
        return 0x0A;
    case 1:
        return 0x00;
    case 2:
        return 0x20;
    case 3:
        return r.byte();
    default:
        return static_cast<uint8_t>(0x21 + r.below(94));
    }
}

// A DisplayID extension block with a Type I timing in most of its fields as the
// standard lays them out, some damaged; checksums repaired most of the time.
void writeDisplayIdBlock(Bytes& b, size_t start, RepeatableRandom& r)
{
    for (size_t i = 0; i < kBlock; ++i)
        b[start + i] = r.chance(70) ? 0 : r.byte();
    b[start] = r.chance(90) ? 0x70 : r.byte();
    b[start + 1] = r.byte();
    // Section lengths that put its checksum in this block, on the last bytes
    // of this or the next block, in the next block or past it.
    const uint8_t sections[] = {23, 20, 27, 0, 121, 122, 123, 124, 130, 250, 251, 252, 255};
    b[start + 2] = r.chance(80) ? sections[r.below(sizeof sections)] : r.byte();
    b[start + 5] = r.chance(80) ? 0x03 : r.byte();
    const uint8_t payloads[] = {20, 20, 20, 19, 21, 0, 255};
    b[start + 7] = r.chance(90) ? payloads[r.below(sizeof payloads)] : r.byte();
    for (size_t i = 8; i < 28; ++i)
        b[start + i] = r.byte();
    const size_t checksumAt = start + 5 + b[start + 2];
    if (r.chance(80) && checksumAt < b.size()) {
        unsigned sum = 0;
        for (size_t i = start + 1; i < checksumAt; ++i)
            sum += b[i];
        b[checksumAt] = static_cast<uint8_t>(256 - (sum & 0xFF));
    }
    if (r.chance(85))
        fixBlock(b, start);
}

Bytes mutate(const Bytes& original, RepeatableRandom& r)
{
    Bytes b = original;
    if (b.empty())
        b.push_back(r.byte());
    const bool wholeBase = b.size() >= kBlock;
    const size_t kind = wholeBase ? r.below(11) : r.below(2);
    switch (kind) {
    case 0: // a few bit flips anywhere, checksums left as they fall
        for (uint64_t n = 1 + r.below(4); n > 0; --n) {
            const size_t at = r.below(b.size());
            b[at] ^= static_cast<uint8_t>(1u << r.below(8));
        }
        break;
    case 1: // another length: cut anywhere, or grown by random bytes
        if (r.chance(50)) {
            b.resize(r.below(b.size() + 1));
        } else {
            const size_t grown = b.size() + (r.chance(50) ? kBlock : 1 + r.below(200));
            while (b.size() < grown)
                b.push_back(r.byte());
        }
        break;
    case 2: // base-block bytes between header and checksum, checksum repaired
        for (uint64_t n = 1 + r.below(6); n > 0; --n) {
            const size_t at = 8 + r.below(118);
            b[at] = r.byte();
        }
        fixBlock(b, 0);
        break;
    case 3: { // a display descriptor: name, serial or another tag, odd texts
        const size_t d = 54 + 18 * r.below(4);
        const uint8_t tags[] = {0xFC, 0xFF, 0xFE, 0xFD, 0x10, 0x00};
        b[d] = 0;
        b[d + 1] = r.chance(15) ? r.byte() : 0;
        b[d + 2] = r.chance(70) ? 0 : r.byte();
        b[d + 3] = r.chance(85) ? tags[r.below(sizeof tags)] : r.byte();
        b[d + 4] = r.chance(70) ? 0 : r.byte();
        for (size_t i = 5; i < 18; ++i)
            b[d + i] = textByte(r);
        fixBlock(b, 0);
        break;
    }
    case 4: { // a detailed timing's sizes, or its pixel clock cleared
        const size_t d = 54 + 18 * r.below(4);
        if (r.chance(25)) {
            b[d] = 0;
            b[d + 1] = 0;
        } else {
            b[d] = r.byte();
            b[d + 1] = r.byte();
            for (size_t i : {2, 4, 5, 7})
                b[d + i] = r.byte();
        }
        fixBlock(b, 0);
        break;
    }
    case 5: { // the date, screen size and chromaticity
        const uint8_t weeks[] = {0, 1, 54, 55, 254, 255};
        b[16] = r.chance(70) ? weeks[r.below(sizeof weeks)] : r.byte();
        b[17] = r.byte();
        b[21] = r.chance(20) ? 0 : r.byte();
        b[22] = r.chance(20) ? 0 : r.byte();
        for (size_t i = 25; i < 35; ++i)
            b[i] = r.chance(10) ? 0xFF : r.byte();
        fixBlock(b, 0);
        break;
    }
    case 6: { // the manufacturer, product and serial numbers
        for (size_t i = 8; i < 16; ++i)
            b[i] = r.byte();
        if (r.chance(30)) {
            for (size_t i = 12; i < 16; ++i)
                b[i] = 1;
        }
        fixBlock(b, 0);
        break;
    }
    case 7: { // a DisplayID block replacing an extension block, or appended
        const size_t blocks = b.size() / kBlock;
        size_t start = blocks * kBlock;
        if (blocks > 1 && r.chance(50)) {
            start = kBlock * (1 + r.below(blocks - 1));
        } else {
            b.resize(start + kBlock);
        }
        writeDisplayIdBlock(b, start, r);
        if (r.chance(15))
            b.resize(b.size() + 1 + r.below(kBlock - 1), 0x70);
        break;
    }
    case 8: { // bytes of an existing extension block, its checksum repaired
        const size_t blocks = b.size() / kBlock;
        if (blocks < 2) {
            b.resize(2 * kBlock, 0);
            b[kBlock] = r.chance(50) ? 0x70 : 0x02;
        }
        const size_t start = kBlock * (1 + r.below(b.size() / kBlock - 1));
        for (uint64_t n = 1 + r.below(8); n > 0; --n) {
            const size_t at = start + r.below(kBlock - 1);
            b[at] = r.byte();
        }
        if (r.chance(80))
            fixBlock(b, start);
        break;
    }
    case 9: { // a header byte
        const size_t at = r.below(8);
        b[at] = r.chance(50) ? r.byte() : static_cast<uint8_t>(b[0] ^ 0xFF);
        fixBlock(b, 0);
        break;
    }
    default: // the base block's checksum byte, or the extension count
        if (r.chance(50))
            b[127] = static_cast<uint8_t>(b[127] + 1 + r.below(255));
        else
            b[126] = r.byte();
        break;
    }
    return b;
}

// The fingerprint of an input and its mutations, each drawn from the name.
std::string inputFingerprint(const std::string& name, const Bytes& bytes)
{
    RepeatableRandom random(ka_test::startFromName(name));
    Fingerprint f;
    f.text(decodeFingerprint(bytes));
    for (size_t i = 0; i < kMutationsPerInput; ++i)
        f.text(decodeFingerprint(mutate(bytes, random)));
    return f.hex();
}

// Built EDIDs of every shape the parser tells apart, so the comparison runs
// even where the real ones are absent.
std::vector<std::pair<std::string, Bytes>> builtInputs()
{
    const char* const makers[] = {"DEL", "SAM", "GSM", "ACI", "QVA", "QVD", "APP", "LEN"};
    std::vector<std::pair<std::string, Bytes>> inputs;
    for (int i = 0; i < 48; ++i) {
        ka_test::EdidBuilder builder;
        builder.manufacturer(makers[i % 8])
            .productCode(static_cast<uint16_t>(0x1000 + 37 * i))
            .serialNumber(i % 5 == 0 ? 0x01010101u : static_cast<uint32_t>(99999 * i))
            .weekYear(static_cast<uint8_t>(i % 7 == 0 ? 255 : i), static_cast<uint8_t>(i + 5))
            .screenSizeCm(static_cast<uint8_t>(30 + i), static_cast<uint8_t>(i % 3 ? 20 + i : 0))
            .chromaticity({655u + i, 338u}, {307u, 614u + i}, {154u, 61u}, {320u + i, 337u});
        if (i % 3 != 1)
            builder.detailedTiming(1280 + 64 * (i % 5), 720 + 40 * (i % 4));
        if (i % 2 == 0)
            builder.productName(i % 4 == 0 ? "MONITOR " + std::to_string(i) : "NAME13CHARSXY");
        if (i % 3 == 0)
            builder.serialText("SN" + std::to_string(700000 + i));
        if (i % 5 == 1)
            builder.detailedTiming(1920, 1200);
        if (i % 4 == 0)
            builder.displayIdTiming({3840, 2160 + i, i % 8 == 0});
        if (i % 6 == 2) {
            ka_test::DisplayIdTiming damaged{2560, 1440, true};
            damaged.breakSectionChecksum = true;
            builder.displayIdTiming(damaged).displayIdTiming({5120, 2880, false});
        }
        char name[32];
        std::snprintf(name, sizeof name, "built-%02d", i);
        inputs.emplace_back(name, builder.build());
    }
    return inputs;
}

// Every input this test decodes: the built ones, then the real files by name.
std::vector<std::pair<std::string, Bytes>> allInputs(bool& realFound)
{
    std::vector<std::pair<std::string, Bytes>> inputs = builtInputs();
    const std::vector<std::string> names =
        ka_test::filesEndingWith(ka_test::realEdidDir(), {".bin"});
    realFound = !names.empty();
    for (const std::string& name : names)
        inputs.emplace_back(name, ka_test::readBinaryFile(ka_test::realEdidDir() + "/" + name));
    return inputs;
}

std::string manufacturerNamesFingerprint()
{
    Fingerprint f;
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        f.text(KaEdidParser::GetManufacturerName(static_cast<uint16_t>(id)));
    return f.hex();
}

TEST(EdidGolden, EveryDecodeMatchesTheReference)
{
    KaReleaseScreens(); // no listed screen for KaReleaseEdid to consult
    bool realFound = false;
    const std::vector<std::pair<std::string, Bytes>> inputs = allInputs(realFound);
    std::vector<std::pair<std::string, std::string>> results;
    results.emplace_back("manufacturer-names", manufacturerNamesFingerprint());
    for (const auto& input : inputs)
        results.emplace_back(input.first, inputFingerprint(input.first, input.second));

    if (ka_test::writingGolden()) {
        ASSERT_TRUE(realFound) << "write the reference with the real EDIDs present";
        ASSERT_TRUE(ka_test::writeGolden(
            goldenPath(),
            "# Fingerprints of the EDID decoder's results (tests/edid/KaEdidGoldenTest.cpp):\n"
            "# per input, the input and its repeatable mutations decoded every way.\n",
            results));
        std::printf("wrote %zu fingerprints to %s\n", results.size(), goldenPath().c_str());
        return;
    }

    const std::map<std::string, std::string> golden = ka_test::readGolden(goldenPath());
    ASSERT_FALSE(golden.empty()) << "no reference at " << goldenPath();
    size_t compared = 0, unknown = 0;
    for (const auto& result : results) {
        const auto it = golden.find(result.first);
        if (it == golden.end()) {
            ++unknown;
            continue;
        }
        EXPECT_EQ(result.second, it->second) << result.first << " decodes differently";
        ++compared;
    }
    // Every built input has its reference; real files added later have none.
    EXPECT_GE(compared, builtInputs().size() + 1);
    std::printf("compared %zu inputs with the reference (%zu without one)%s\n", compared, unknown,
                realFound ? "" : "; no real EDIDs here");
}

} // namespace
