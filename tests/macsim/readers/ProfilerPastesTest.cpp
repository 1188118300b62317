// Real pastes of system_profiler and ioreg, as the shared dumps keep them:
// each file loads with the monitors its expected.tsv rows list (none for the
// files that show none), with their names and what else the rows give. The
// table drives the test, so a new file needs a new row only.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using macsim::Value;

// Callers append a bare file name, so the result must end in a slash. KA_SHARED_DIR has to be a
// string literal or something else std::string can be built from.
std::string pastesDir()
{
    return std::string(KA_SHARED_DIR) + "/macos-dumps/system-profiler/";
}

// Empty cells between tabs are kept, so a column keeps its position even when the ones before it
// are blank.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    // getline yields no cell after a final tab, so "a\tb\t" gives two cells. The padding lets
    // expectedRows index up to c[11] without checking the size of each row.
    while (cells.size() < 13)
        cells.emplace_back();
    return cells;
}

// The cells stay text so that an empty one can mean "the table does not say", which a number could
// not express.
struct Row {
    int index = 0;
    std::string maker, vendor, product, serial, serialText, name, week, year, resolution, main;
};

// The rows of expected.tsv by file, in the order of the table.
std::vector<std::pair<std::string, std::vector<Row>>> expectedRows(bool* present)
{
    // A table that cannot be opened leaves *present false and the loop below reads nothing, so the
    // caller gets an empty list and must look at the flag first.
    std::ifstream in(pastesDir() + "expected.tsv");
    *present = static_cast<bool>(in);
    std::vector<std::pair<std::string, std::vector<Row>>> files;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::vector<std::string> c = splitTabs(line);
        Row r;
        // atoi gives 0 for an empty or non-numeric cell, which counts as a row without a monitor.
        r.index = std::atoi(c[1].c_str());
        r.maker = c[2];
        r.vendor = c[3];
        r.product = c[4];
        r.serial = c[5];
        r.serialText = c[6];
        r.name = c[7];
        r.week = c[8];
        r.year = c[9];
        r.resolution = c[10];
        r.main = c[11];
        // Only the last group is compared, so the rows of one file must be adjacent. A name that
        // returned after another file would start a second group, and the file would be loaded
        // twice, each time against part of its rows.
        if (files.empty() || files.back().first != c[0])
            files.emplace_back(c[0], std::vector<Row>());
        // The file's entry exists by now, so a row with index 0 leaves it with an empty list, and
        // the test then demands a world without displays.
        if (r.index > 0)
            files.back().second.push_back(r);
    }
    return files;
}

// What the world says of a monitor: its CoreDisplay answer, else the info
// dictionary of its registry service.
const Value* infoOf(const macsim::World& w, const macsim::Display& d)
{
    // The returned pointer leads into w and is valid only as long as that world is.
    if (d.coreDisplayInfo)
        return &*d.coreDisplayInfo;
    if (d.ioService >= 0 && static_cast<size_t>(d.ioService) < w.services.size() &&
        w.services[static_cast<size_t>(d.ioService)].displayInfo)
        return &*w.services[static_cast<size_t>(d.ioService)].displayInfo;
    return nullptr;
}

// Gives an empty string when the info, the name dictionary or its en_US entry is missing.
std::string nameOf(const Value* info)
{
    const Value* names = info ? info->find("DisplayProductName") : nullptr;
    const Value* en = names ? names->find("en_US") : nullptr;
    return en ? en->text() : std::string();
}

// -1 stands for a missing or non-numeric entry, so an expected week of 36 fails against it instead
// of passing unnoticed.
long numberIn(const Value* info, const char* key)
{
    const Value* v = info ? info->find(key) : nullptr;
    return v && v->isNumber() ? static_cast<long>(v->intValue()) : -1;
}

// Every "W x H" / "WxH" pair a resolution cell names.
std::vector<std::pair<long, long>> pairsIn(const std::string& text)
{
    // In "2560 x 1440 @ 60.00Hz" the scan takes 2560, passes the x and reads 1440. The later
    // numbers 1440, 60 and 00 are followed by '@', '.' and 'H', so the result is the single pair
    // 2560, 1440.
    std::vector<std::pair<long, long>> out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A number is read from its first digit only, else "2560x1440" would also give 560, 60 and
        // 0 by 1440.
        if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
            (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))))
            continue;
        char* end = nullptr;
        const long w = std::strtol(text.c_str() + i, &end, 10);
        const char* p = end;
        while (*p == ' ')
            ++p;
        if (*p != 'x')
            continue;
        ++p;
        while (*p == ' ')
            ++p;
        // strtol returns 0 where no number follows, so without this check "2 x y" would give the
        // pair 2, 0.
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            continue;
        out.emplace_back(w, std::strtol(p, nullptr, 10));
    }
    return out;
}

TEST(ProfilerPastes, EveryFileLoadsWithTheMonitorsItsRowsGive)
{
    bool present = false;
    const auto files = expectedRows(&present);
    if (!present)
        GTEST_SKIP() << "the shared system_profiler pastes are not present";
    // A missing table skips the test, but a table that is present and lists no file is a failure.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.first);
        std::string text, error;
        // A failed ASSERT leaves the whole test, so the files after this one are not checked.
        ASSERT_TRUE(macsim::readDumpFile(pastesDir() + file.first, &text, &error)) << error;
        EXPECT_NE(macsim::detectDumpKind(text), macsim::DumpKind::Unknown);
        macsim::ImportReport report;
        ASSERT_TRUE(macsim::worldFromDumps({{file.first, text}}, &report, &error)) << error;
        // The display and info pointers gathered below lead into report.world, so report must
        // outlive them and stay unchanged.
        const macsim::World& w = report.world;
        ASSERT_EQ(w.displays.size(), file.second.size());
        // CoreGraphics lists the main display first; the rows follow the dump.
        std::vector<const macsim::Display*> inDumpOrder;
        for (const Row& r : file.second)
            for (const macsim::Display& d : w.displays)
                if (nameOf(infoOf(w, d)) == r.name) {
                    inDumpOrder.push_back(&d);
                    break;
                }
        // Each row adds at most one display, so equal sizes prove that each row found one and that
        // inDumpOrder[i] belongs to row i. The loop below relies on both.
        ASSERT_EQ(inDumpOrder.size(), file.second.size()) << "a name is missing";
        for (size_t i = 0; i < file.second.size(); ++i) {
            const Row& r = file.second[i];
            const macsim::Display& d = *inDumpOrder[i];
            const Value* info = infoOf(w, d);
            SCOPED_TRACE("monitor " + std::to_string(r.index) + " " + r.name);
            // An empty cell makes no claim and its check is skipped.
            if (!r.vendor.empty())
                EXPECT_EQ(static_cast<long>(d.vendor), std::atol(r.vendor.c_str()));
            if (!r.product.empty())
                EXPECT_EQ(static_cast<long>(d.model), std::atol(r.product.c_str()));
            if (!r.serial.empty())
                EXPECT_EQ(static_cast<long>(d.serial), std::atol(r.serial.c_str()));
            if (!r.week.empty() && r.week != "0")
                EXPECT_EQ(numberIn(info, "DisplayWeekManufacture"), std::atol(r.week.c_str()));
            if (!r.year.empty() && r.year != "0")
                EXPECT_EQ(numberIn(info, "DisplayYearManufacture"), std::atol(r.year.c_str()));
            // Other values, "unknown" among them, say nothing about isMain.
            if (r.main == "yes" || r.main == "no")
                EXPECT_EQ(d.isMain, r.main == "yes");
            const auto pairs = pairsIn(r.resolution);
            if (!pairs.empty()) {
                long pw = numberIn(info, "kCGDisplayPixelWidth");
                long ph = numberIn(info, "kCGDisplayPixelHeight");
                // Without a pixel width in the info, both sides come from the display, so a pair
                // never mixes the two sources.
                if (pw <= 0) {
                    pw = static_cast<long>(d.width);
                    ph = static_cast<long>(d.height);
                }
                bool shown = false;
                // The cell may name several sizes, and matching one of them is enough.
                for (const auto& p : pairs)
                    shown = shown || (p.first == pw && p.second == ph);
                EXPECT_TRUE(shown) << pw << " x " << ph << " is not in \"" << r.resolution << "\"";
            }
            // A row whose main display is unknown is a cut entry: the load
            // says so.
            if (r.main == "unknown" && d.coreDisplayInfo)
                EXPECT_FALSE(report.warnings.empty());
        }
    }
    // Checked after the loop, when each file's report and world have been destroyed.
    EXPECT_EQ(macsim::totalLive(), 0);
}

} // namespace
