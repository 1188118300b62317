// Worlds imported from the real dumps as `karvo2 --world` reads them: through
// the C interface each monitor shows the values visible in its own dump
// (maker, product, serial text, week and year, size, preferred resolution).
// Cut excerpts give a partial world with a warning, or a clear error.
// Skipped when the shared dumps are absent.
#include <gtest/gtest.h>
#include <macsim/dumps.h>

#include <string>
#include <vector>

#include "MacTestSupport.h"
#include "ProfilerFixtures.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;

// Wrapping KA_SHARED_DIR in std::string makes each + a string concatenation; a literal macro plus
// another literal would not compile. The path given is relative to the macos-dumps directory.
std::string dumpPath(const std::string& relative)
{
    return std::string(KA_SHARED_DIR) + "/macos-dumps/" + relative;
}

// Reads the dumps into a world and installs it; false when they are absent.
bool importDumps(const std::vector<std::string>& files, macsim::ImportReport* report,
                 std::string* error, const std::vector<macsim::DumpFile>& extra = {})
{
    // The return value and *error answer different questions. False means a listed file could not
    // be read, and callers skip; true with a text in *error means the files were read but did not
    // make a world, and callers must treat that as a result to check.
    std::vector<macsim::DumpFile> dumps;
    for (const std::string& relative : files) {
        macsim::DumpFile dump{relative, std::string()};
        std::string why;
        // This return comes before *error and the simulated world are touched, so an absent dump
        // changes neither. The reason in why is dropped, because callers skip whatever it says.
        if (!macsim::readDumpFile(dumpPath(relative), &dump.text, &why))
            return false;
        dumps.push_back(dump);
    }
    // The in-memory dumps follow those read from disk. With an empty files list the loop above
    // does not run, so the function cannot return false.
    dumps.insert(dumps.end(), extra.begin(), extra.end());
    *error = "(imported)";
    // The placeholder text set just before keeps *error non-empty if the import fails without
    // giving a reason. An empty *error therefore means that the world was built and installed.
    if (macsim::worldFromDumps(dumps, report, error)) {
        error->clear();
        macsim::installWorld(report->world);
    }
    return true;
}

// What a monitor's dump shows. Empty texts and zeros are not checked.
struct Seen {
    // The three texts are compared even when empty: the M1 panel must really give "" as maker and
    // product.
    const char* maker;
    const char* product;
    const char* serial;
    // Year 0 turns off the check of both year and week.
    int year, week;
    // Width 0 turns off the check of both measures.
    double widthMm, heightMm;
    // Compared in each case, so 0 x 0 demands that the record gives no preferred resolution, as
    // for the PD2720U.
    int preferredWidth, preferredHeight;
};

// Product and serial must not be null, since the final lookup reads their first character; a
// screen without a record has to be handled by the caller. A failed ASSERT leaves this helper but
// not the calling test, which goes on to its next screen.
void expectMonitor(KaScreen* screen, const Seen& seen)
{
    ASSERT_NE(screen, nullptr);
    KaEdid* edid = KaGetScreenEdid(screen);
    ASSERT_NE(edid, nullptr) << seen.product;
    EXPECT_STREQ(KaGetEdidManufacturer(edid), seen.maker);
    EXPECT_STREQ(KaGetEdidProductName(edid), seen.product);
    EXPECT_STREQ(KaGetEdidSerialNumber(edid), seen.serial);
    const KaManufactureYear made = KaGetEdidManufactureYear(edid);
    if (seen.year) {
        EXPECT_EQ(made.year, seen.year) << seen.product;
        EXPECT_EQ(made.week, seen.week) << seen.product;
    }
    const KaScreenSize size = KaGetEdidScreenSize(edid);
    if (seen.widthMm > 0) {
        EXPECT_DOUBLE_EQ(size.width, seen.widthMm) << seen.product;
        EXPECT_DOUBLE_EQ(size.height, seen.heightMm) << seen.product;
    }
    const KaSize preferred = KaGetEdidPreferredResolution(edid);
    EXPECT_EQ(preferred.width, seen.preferredWidth) << seen.product;
    EXPECT_EQ(preferred.height, seen.preferredHeight) << seen.product;
    // The monitor is found again by the texts its dump shows.
    if (*seen.serial && *seen.product)
        EXPECT_EQ(KaGetScreenForMonitor(seen.serial, seen.product), screen) << seen.product;
}

// One dump file with what the library must show for it. The length of monitors is also the
// expected number of screens.
struct DumpCase {
    const char* file;
    bool partial;               // cut: read in part, with a warning
    std::vector<Seen> monitors; // in screen order; product null = no record
};

// MacWorldTest is also used with plain TEST_F, so the parameter comes in through
// WithParamInterface as a second base.
class ImportedDumps : public MacWorldTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(ImportedDumps, ShowTheirMonitorsThroughTheCInterface)
{
    const DumpCase& c = GetParam();
    macsim::ImportReport report;
    std::string error;
    // Only an unreadable file leads to the skip. A dump that was read but not understood reaches
    // the ASSERT on the error text and fails.
    if (!importDumps({c.file}, &report, &error))
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_TRUE(error.empty()) << error;
    // The comparison works in both directions: a cut dump must give at least one warning, and a
    // complete one must give none.
    EXPECT_EQ(report.warnings.empty(), !c.partial) << c.file;
    EXPECT_FALSE(report.invented.empty()) << "a dump always lacks the layout";
    // The count must be an ASSERT, because the loop uses each index of the list to fetch a screen.
    ASSERT_EQ(KaFindScreens(), c.monitors.size());
    for (size_t i = 0; i < c.monitors.size(); ++i) {
        KaScreen* screen = KaGetScreenAtIndex(static_cast<uint32_t>(i));
        // A null product asks for a screen that is listed although no record could be built for
        // it. It must not reach expectMonitor, which would dereference the null texts.
        if (c.monitors[i].product == nullptr)
            EXPECT_EQ(KaGetScreenEdid(screen), nullptr) << i;
        else
            expectMonitor(screen, c.monitors[i]);
    }
    EXPECT_TRUE(KaIsScreenPrimary(KaGetScreenAtIndex(0)));
}

// With year and size at 0, the texts and the 2560 x 1600 resolution are what gets checked. The
// empty product also leaves out the lookup by serial text, even though "00000000" is not empty.
const Seen kBuiltInM1 = {"", "", "00000000", 0, 0, 0, 0, 2560, 1600};
// Its null product is the mark the test looks for; the other members are not read.
const Seen kNoRecord = {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0};

// No name generator is given, so gtest names the cases by index, from 0. Inserting a case in the
// middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Dumps, ImportedDumps,
    ::testing::Values(
        DumpCase{"applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt",
                 false,
                 {kBuiltInM1, {"DEL", "DELL P2421DC", "4S0QR63", 2021, 36, 530, 300, 2560, 1440}}},
        // The M1 Pro panel's 48-bit ProductID matches no 32-bit CoreGraphics
        // model number, so its service is not found, as on that Mac.
        DumpCase{"applesilicon-ioreg/glpi-agent-resources-AppleCLCD2-2.txt",
                 false,
                 {kNoRecord,
                  {"DEL", "DELL P2421DC", "9D5RR63", 2021, 43, 530, 300, 2560, 1440},
                  {"DEL", "DELL P2421DC", "5LWQR63", 2021, 43, 530, 300, 2560, 1440}}},
        DumpCase{"applesilicon-ioreg/hammerspoon-3163-benq-pd2720u.txt",
                 false,
                 {{"BNQ", "BenQ PD2720U", "PAL02071019", 2020, 43, 600, 340, 0, 0}}},
        DumpCase{"applesilicon-ioreg/displayplacer-pr96-gigabyte-m28u.txt",
                 true,
                 {{"GBT", "M28U", "22480B001337", 2022, 48, 630, 360, 0, 0}}},
        DumpCase{"applesilicon-ioreg/hammerspoon-3163-samsung-s24f350-x2.txt",
                 true,
                 {{"SAM", "S24F350", "H4ZM501352", 2019, 19, 520, 290, 0, 0}}},
        // Its SerialNumber 16843009 is the 01010101 placeholder: no serial.
        DumpCase{"applesilicon-ioreg/"
                 "overbright-fixture-msi-mpg322ux-displayattributes.plist-fragment.xml",
                 false,
                 {{"MSI", "MPG322UX OLED", "00000000", 2024, 44, 700, 390, 0, 0}}},
        DumpCase{"intel-iodisplay/glpi-agent-resources-AppleDisplay.txt",
                 false,
                 {{"DEL", "DELL 1708FP", "C891H87R2GUS", 2008, 31, 340, 270, 1280, 1024}}},
        DumpCase{"intel-iodisplay/glpi-agent-resources-AppleBacklightDisplay.txt",
                 false,
                 {{"APP", "Color LCD", "00000000", 2014, 10, 290, 180, 2560, 1600}}},
        DumpCase{"intel-iodisplay/lunar-19-ioreg-iodisplayedid-lines.txt",
                 true,
                 {{"APP", "Color LCD", "00000000", 2015, 38, 330, 210, 2880, 1800},
                  {"BNQ", "BenQ BL3200", "FCE05843SL0", 2014, 51, 710, 400, 2560, 1440}}}));

TEST_F(MacWorldTest, IntelDumpAnswersTheInfoDictionaryAsMacOSBuildsIt)
{
    macsim::ImportReport report;
    std::string error;
    if (!importDumps({"intel-iodisplay/glpi-agent-resources-AppleDisplay.txt"}, &report, &error))
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_TRUE(error.empty()) << error;
    // The first half of the test looks at the imported world itself, before the library has read
    // anything, so a wrong import can be told from a wrong enumeration.
    const macsim::Display& display = macsim::world().displays.at(0);
    EXPECT_EQ(display.vendor, 4268u);
    EXPECT_EQ(display.model, 16419u);
    EXPECT_EQ(display.serial, 843535699u);
    // ioService is used as an index into the world's services. With at(), an index outside the
    // list, including a negative one turned huge by the cast, throws instead of reading foreign
    // memory.
    const macsim::Service& connect =
        macsim::world().services.at(static_cast<size_t>(display.ioService));
    EXPECT_EQ(connect.className, "IODisplayConnect");
    // The optional must hold a value before the next line dereferences it.
    ASSERT_TRUE(connect.displayInfo.has_value());
    const macsim::Value& info = *connect.displayInfo;
    EXPECT_EQ(info.find("DisplayVendorID")->intValue(), 4268);
    // 128 bytes is one EDID base block, without extensions.
    EXPECT_EQ(info.find("IODisplayEDID")->bytes().size(), 128u);
    // The product name is a dictionary keyed by locale, hence the second find.
    EXPECT_EQ(info.find("DisplayProductName")->find("en_US")->text(), "DELL 1708FP");
    EXPECT_EQ(info.find("DisplayHorizontalImageSize")->intValue(), 340);
    EXPECT_EQ(info.find("DisplayYearManufacture")->intValue(), 2008);
    // The display's path, read from the dump's IODisplayPrefsKey.
    EXPECT_EQ(info.find("IODisplayLocation")->text(),
              "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/"
              "AppleIntelFramebuffer@2/display0/AppleDisplay");
    // From here the library reads the same world, and has to hand out the dictionary's location
    // unchanged.
    ASSERT_EQ(KaFindScreens(), 1u);
    EXPECT_STREQ(KaGetMacScreenDisplayLocation(KaGetScreenAtIndex(0)),
                 info.find("IODisplayLocation")->text().c_str());
}

TEST_F(MacWorldTest, RegistryFromOneDumpLayoutFromAnother)
{
    macsim::ImportReport report;
    std::string error;
    // The profiler text is passed as an extra dump, so both sources are merged in a single import
    // and a single world.
    if (!importDumps({"applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt"}, &report, &error,
                     {{"profiler.json", ka_fixtures::kProfilerJson}}))
        GTEST_SKIP() << "macOS dumps not present";
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(KaFindScreens(), 2u);
    KaScreen* builtIn = KaGetScreenAtIndex(0);
    KaScreen* dell = KaGetScreenAtIndex(1);
    // system_profiler's layout: the scaled Retina mode and the Dell's IDs and rate.
    EXPECT_TRUE(KaIsScreenPrimary(builtIn));
    // Bounds are in points: 1440 points at a pixel ratio of 2.0 make 2880 pixels, more than the
    // panel's own 2560.
    EXPECT_TRUE(KaRectEqual(KaGetScreenBounds(builtIn), KaRectMake(0, 0, 1440, 900)));
    EXPECT_DOUBLE_EQ(KaGetScreenPixelRatio(builtIn).x, 2.0);
    EXPECT_EQ(KaGetMacScreenDisplayId(dell), 3u);
    EXPECT_DOUBLE_EQ(KaGetScreenRefreshRate(dell), 59.95);
    // The Dell starts at x = 1440, the right edge of the built-in screen in points, not in pixels.
    EXPECT_TRUE(KaRectEqual(KaGetScreenBounds(dell), KaRectMake(1440, 0, 2560, 1440)));
    // The registry's monitor records.
    expectMonitor(dell, {"DEL", "DELL P2421DC", "4S0QR63", 2021, 36, 530, 300, 2560, 1440});
}

TEST_F(MacWorldTest, OnlySystemProfilerNamesTheMonitorAsSystemInformationDoes)
{
    macsim::ImportReport report;
    std::string error;
    // No file is read, so there is nothing to skip for and a false return is a failure.
    ASSERT_TRUE(importDumps({}, &report, &error, {{"profiler.txt", ka_fixtures::kProfilerText}}));
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(KaFindScreens(), 2u);
    KaEdid* dell = KaGetScreenEdid(KaGetScreenAtIndex(1));
    ASSERT_NE(dell, nullptr);
    EXPECT_STREQ(KaGetEdidProductName(dell), "DELL P2421DC");
    EXPECT_EQ(KaGetEdidPreferredResolution(dell).width, 2560);
    // With no registry dump given, the monitor's data sits in coreDisplayInfo, and InferredFrom
    // records which source it was derived from.
    ASSERT_TRUE(macsim::world().displays.at(1).coreDisplayInfo.has_value());
    EXPECT_EQ(macsim::world().displays.at(1).coreDisplayInfo->find("InferredFrom")->text(),
              "system_profiler");
}

TEST_F(MacWorldTest, CutOrForeignExcerptsGiveAClearError)
{
    // Each why is a fragment that the error must contain, which leaves the rest of the wording
    // free to change.
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"applesilicon-ioreg/betterdisplay-1078-generic-hdmi-panel-wrong-size-excerpt.txt",
         "cut off"},
        {"applesilicon-ioreg/one-key-hidpi-159-appleclcd2-head-excerpt.txt", "cut off"},
        {"applesilicon-ioreg/one-key-hidpi-159-timingelements-excerpt.txt", "neither"},
        {"intel-iodisplay/ddcctl-17-ioreg-iodisplayconnect-samsung-excerpt.txt", "no display"},
        {"intel-iodisplay/hammerspoon-pr3164-builtin-color-lcd.txt", "line 2"},
        {"colorsync-info/customdisplayprofiles-readme-imac-deviceinfo.txt", "neither"},
    };
    for (const auto& c : cases) {
        macsim::ImportReport report;
        std::string error;
        if (!importDumps({c.file}, &report, &error))
            GTEST_SKIP() << "macOS dumps not present";
        // An import that succeeds by mistake fails here too: it leaves error empty, and the
        // fragment is not found in it.
        EXPECT_NE(error.find(c.why), std::string::npos) << c.file << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

} // namespace
