// EdidDecodeComparisonTest.cpp - decodes every real EDID with the library's C
// interface and compares it, field by field, with what edid-decode prints:
// the base block's fields and the extension blocks' data (HDR, colorimetry,
// video, HDMI, audio, speakers, tiles). edid-decode runs once per file.
//
// The library reads a few base-block fields differently from edid-decode on
// purpose; each such difference is listed once in kKnownDifferences and
// applied below. Extension fields on which the two disagree must each be a
// row of extension-differences.tsv, with its reason. Every other disagreement
// fails with the file's name.
#include "EdidDecodeExtensions.h"
#include "EdidDecodeOutput.h"
#include "EdidExtensionComparison.h"
#include "TestFiles.h"
#include "libkarvo2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kRealDir = ka_test::realEdidDir();

// The deliberate differences, each stated once.
enum Difference {
    kSerialOnes,           // serial bytes 01 01 01 01: edid-decode prints 16843009, the library 0
    kNumericSerialText,    // no serial descriptor: the library's serial text is the serial
                           // number in decimal, zero-padded to eight digits; edid-decode has none
    kPreferredByArea,      // the library picks the largest-area timing (a DisplayID Type I
                           // timing flagged preferred wins outright), not the first DTD
    kInterlacedFieldLines, // interlaced DTDs: edid-decode prints frame lines, the library
                           // keeps the field lines the descriptor stores (half as many)
    kSizeByteZero,         // a zero size byte (aspect ratio or undefined size): edid-decode
                           // prints no image size, the library gives bytes x 10 mm as they are
    kWeekOutOfRange,       // week byte 55-254: the library reports no date (type 0)
    kDifferenceCount
};
const char* const kKnownDifferences[kDifferenceCount] = {
    "serial bytes 01 01 01 01 are stored as serial 0",
    "empty serial descriptor: numeric serial text, eight digits at least",
    "preferred resolution picked by area, not the first detailed timing",
    "interlaced timings keep their field lines",
    "a zero image-size byte is reported as 0 mm, not as an aspect ratio",
    "week byte 55-254 gives no manufacture date",
};

bool haveEdidDecode()
{
    return std::system("command -v edid-decode >/dev/null 2>&1") == 0;
}

// edid-decode's output, or false when it fails on the file (it crashes on one).
bool runEdidDecode(const std::string& path, std::string* out)
{
    const std::string command = "edid-decode " + ka_test::shellQuoted(path) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out->append(chunk, n);
    return pclose(pipe) == 0;
}

bool baseBlockValid(const std::vector<unsigned char>& b)
{
    static const unsigned char header[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    if (b.size() < 128 || !std::equal(header, header + 8, b.begin()))
        return false;
    unsigned sum = 0;
    for (size_t i = 0; i < 128; ++i)
        sum += b[i];
    return sum % 256 == 0;
}

// The preferred resolution by the library's rule, from edid-decode's timings.
KaSize expectedPreferred(const ReferenceDecode& ref, bool* differsFromFirstDtd)
{
    std::vector<ReferenceTiming> candidates;
    for (ReferenceTiming t : ref.baseTimings) {
        if (t.interlaced)
            t.height /= 2;
        t.preferred = false;
        candidates.push_back(t);
    }
    if (ref.hasDisplayId && ref.displayIdFirstIsTypeI && ref.hasDisplayIdTiming)
        candidates.push_back(ref.displayIdTiming);
    KaSize best{0, 0};
    for (const ReferenceTiming& t : candidates) {
        if (t.preferred) {
            best = {t.width, t.height};
            break;
        }
        if (int64_t(t.width) * t.height > int64_t(best.width) * best.height)
            best = {t.width, t.height};
    }
    *differsFromFirstDtd = !ref.baseTimings.empty() && (ref.baseTimings[0].width != best.width ||
                                                        ref.baseTimings[0].height != best.height);
    return best;
}

std::string eightDigits(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08u", v);
    return text;
}

long tenBits(double v)
{
    return std::lround(v * 1024.0);
}

// The reviewed extension differences: "file<TAB>field<TAB>reason" rows, '#'
// comments. Keyed by file and field.
struct AcceptedDifference {
    std::string reason;
    bool seen = false;
};
using AcceptedDifferences = std::map<std::pair<std::string, std::string>, AcceptedDifference>;

AcceptedDifferences readAcceptedDifferences(const std::string& path)
{
    AcceptedDifferences rows;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        const std::string reason = b == std::string::npos ? std::string() : line.substr(b + 1);
        EXPECT_FALSE(reason.find_first_not_of(' ') == std::string::npos)
            << path << ": a row without its reason: " << line;
        if (b == std::string::npos)
            continue;
        rows[{line.substr(0, a), line.substr(a + 1, b - a - 1)}].reason = reason;
    }
    return rows;
}

struct KindCounts {
    size_t hdr = 0, colorimetry = 0, video = 0, hdmi = 0, hdmiForum = 0, audio = 0, speakers = 0,
           tile = 0, brokenBlockSkipped = 0;
    void add(const ExtensionKinds& k)
    {
        hdr += k.hdr, colorimetry += k.colorimetry, video += k.video, hdmi += k.hdmi;
        hdmiForum += k.hdmiForum, audio += k.audio, speakers += k.speakers, tile += k.tile;
        brokenBlockSkipped += k.brokenBlockSkipped;
    }
};

} // namespace

TEST(EdidDecodeComparison, EveryRealEdidAgreesApartFromStatedDifferences)
{
    const std::vector<std::string> files = ka_test::filesEndingWith(kRealDir, {".bin"});
    if (files.empty())
        GTEST_SKIP() << "no real EDIDs at " << kRealDir;
    if (!haveEdidDecode())
        GTEST_SKIP() << "edid-decode is not installed";

    // edid-decode is fast, but 435 processes one after the other still add up.
    std::vector<std::string> outputs(files.size());
    std::vector<char> ran(files.size(), 0);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned w = 0; w < count; ++w)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < files.size();)
                ran[i] = runEdidDecode(kRealDir + "/" + files[i], &outputs[i]);
        });
    for (std::thread& t : workers)
        t.join();

    AcceptedDifferences accepted = readAcceptedDifferences(
        std::string(KA_SOURCE_DIR) + "/tests/edid-golden/extension-differences.tsv");
    KindCounts kinds;
    size_t applied[kDifferenceCount] = {};
    size_t compared = 0, rejected = 0, displayIdTimings = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = ka_test::readBinaryFile(kRealDir + "/" + name);
        KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool valid = baseBlockValid(bytes);
        EXPECT_EQ(edid != nullptr, valid)
            << name << ": decoded " << (edid ? "yes" : "no") << " but the base block is "
            << (valid ? "valid" : "damaged");
        if (!edid) {
            ++rejected;
            continue;
        }

        ReferenceDecode ref;
        if (!ran[i] || !parseEdidDecodeOutput(outputs[i], &ref)) {
            std::printf("skipped %s: edid-decode cannot read it\n", name.c_str());
            KaReleaseEdid(edid);
            continue;
        }
        ++compared;

        EXPECT_EQ(KaGetEdidManufacturer(edid), ref.manufacturer) << name;
        EXPECT_EQ(KaGetEdidProductId(edid), ref.model) << name;

        uint64_t serial = ref.serial;
        if (serial == 0x01010101u) {
            serial = 0;
            ++applied[kSerialOnes];
        }
        EXPECT_EQ(KaGetEdidSerialId(edid), serial) << name;

        std::string serialText = ref.serialText;
        if (!ref.hasSerialText || ref.serialText.empty()) {
            serialText = eightDigits(static_cast<uint32_t>(serial));
            ++applied[kNumericSerialText];
        }
        EXPECT_EQ(KaGetEdidSerialNumber(edid), serialText) << name;
        EXPECT_EQ(KaGetEdidProductName(edid), ref.hasName ? ref.name : std::string()) << name;

        const KaManufactureYear date = KaGetEdidManufactureYear(edid);
        const int weekByte = bytes[16];
        if (weekByte >= 55 && weekByte <= 254) {
            ++applied[kWeekOutOfRange];
            EXPECT_EQ(date.type, 0) << name;
        } else if (ref.date == ReferenceDecode::Date::ModelYear) {
            EXPECT_EQ(date.type, 2) << name;
            EXPECT_EQ(date.year, ref.year) << name;
        } else {
            EXPECT_EQ(ref.date, ReferenceDecode::Date::Made) << name;
            EXPECT_EQ(date.type, 1) << name;
            EXPECT_EQ(date.year, ref.year) << name;
            EXPECT_EQ(date.week, ref.week) << name;
        }

        const KaScreenSize size = KaGetEdidScreenSize(edid);
        if (ref.widthCm == 0 && ref.heightCm == 0) {
            ++applied[kSizeByteZero];
            EXPECT_TRUE(size.width == 0 || size.height == 0) << name;
        } else {
            EXPECT_EQ(size.width, ref.widthCm * 10.0) << name;
            EXPECT_EQ(size.height, ref.heightCm * 10.0) << name;
        }

        const KaChromaticity c = KaGetEdidChromaticity(edid);
        const double lib[8] = {c.red.x,  c.red.y,  c.green.x, c.green.y,
                               c.blue.x, c.blue.y, c.white.x, c.white.y};
        EXPECT_TRUE(ref.hasColor) << name;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(tenBits(lib[k]), tenBits(ref.color[k]))
                << name << " chromaticity value " << k;

        if (ref.hasDisplayId && ref.displayIdFirstIsTypeI && ref.hasDisplayIdTiming)
            ++displayIdTimings;
        bool byArea = false;
        const KaSize expected = expectedPreferred(ref, &byArea);
        if (byArea)
            ++applied[kPreferredByArea];
        for (const ReferenceTiming& t : ref.baseTimings)
            if (t.interlaced) {
                ++applied[kInterlacedFieldLines];
                break;
            }
        const KaSize preferred = KaGetEdidPreferredResolution(edid);
        EXPECT_EQ(preferred.width, expected.width) << name;
        EXPECT_EQ(preferred.height, expected.height) << name;

        ExtensionKinds seen;
        const std::vector<ExtensionDifference> differences =
            compareExtensions(edid, parseEdidDecodeExtensions(outputs[i]), &seen);
        kinds.add(seen);
        for (const ExtensionDifference& d : differences) {
            auto row = accepted.find({name, d.field});
            if (row != accepted.end()) {
                row->second.seen = true;
                continue;
            }
            ADD_FAILURE() << name << " " << d.field << ": library " << d.library << ", edid-decode "
                          << d.reference;
        }

        KaReleaseEdid(edid);
    }

    std::printf("compared %zu files with edid-decode (%zu with a DisplayID Type I timing), "
                "%zu with a damaged base block\n",
                compared, displayIdTimings, rejected);
    for (int d = 0; d < kDifferenceCount; ++d)
        std::printf("known difference, %zu files: %s\n", applied[d], kKnownDifferences[d]);
    std::printf(
        "EDIDs whose sound extension blocks carry each kind (of %zu compared): HDR static "
        "metadata %zu, colorimetry %zu, video %zu, HDMI %zu, HDMI Forum %zu, audio %zu, "
        "speakers %zu, tiled topology %zu; with a broken extension block not compared %zu\n",
        compared, kinds.hdr, kinds.colorimetry, kinds.video, kinds.hdmi, kinds.hdmiForum,
        kinds.audio, kinds.speakers, kinds.tile, kinds.brokenBlockSkipped);
    for (const auto& row : accepted)
        EXPECT_TRUE(row.second.seen) << "extension-differences.tsv: " << row.first.first << " "
                                     << row.first.second << " no longer differs; remove the row";
    EXPECT_GT(kinds.hdr, 0u);
    EXPECT_GT(kinds.tile, 0u);
    EXPECT_GT(compared, files.size() / 2);
    EXPECT_GT(displayIdTimings, 0u);
}
