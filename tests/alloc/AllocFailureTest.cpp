// Allocation-failure sweeps: each operation runs once for every k from 1,
// with the library's k-th allocation failing, until a run completes. Every
// run of a C++ member must end complete or with std::bad_alloc reaching the
// caller; an exported C function never lets it out and gives its neutral
// result instead. No run leaves a block or a macsim object behind, and the
// screen list holds only complete records, in enumeration order.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <macsim/macsim.h>
#include <macsim/reconfigure.h>
#include <macsim/testing.h>

#include "TestFiles.h"
#include "TwinMonitorWorlds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FailingNew.h"
#include "KaEdid.h"
#include "KaScreen.h"
#include "KaScreenManagerMac.h"
#include "libkarvo2.h"

namespace {

using macsim::Value;

// A 128-byte base block naming a monitor, with a DisplayID extension holding
// one preferred Type I timing, checksums included.
std::vector<uint8_t> edidWithDisplayId()
{
    std::vector<uint8_t> bytes = macsim::makeEdid("DEL", 0x4123, 0x30303030, "DELL U2720Q");
    bytes[126] = 1;
    unsigned sum = 0;
    for (size_t i = 0; i < 127; ++i)
        sum += bytes[i];
    bytes[127] = static_cast<uint8_t>(-sum);

    std::vector<uint8_t> ext(128, 0);
    ext[0] = 0x70;
    ext[1] = 0x12;
    const uint8_t payload = 3 + 20;
    ext[2] = payload;
    ext[5] = 0x03; // Type I timing block
    ext[7] = 20;
    ext[8 + 3] = 0x80; // preferred
    const uint16_t width = 3840 - 1, height = 2160 - 1;
    ext[8 + 4] = width & 0xFF;
    ext[8 + 5] = width >> 8;
    ext[8 + 12] = height & 0xFF;
    ext[8 + 13] = height >> 8;
    sum = 0;
    for (size_t i = 1; i < 5u + payload; ++i)
        sum += ext[i];
    ext[5 + payload] = static_cast<uint8_t>(-sum);
    sum = 0;
    for (size_t i = 0; i < 127; ++i)
        sum += ext[i];
    ext[127] = static_cast<uint8_t>(-sum);
    bytes.insert(bytes.end(), ext.begin(), ext.end());
    return bytes;
}

Value siliconProperties(uint32_t vendor, uint32_t model, uint32_t serial)
{
    auto point = [](int64_t x, int64_t y) {
        return Value::dict({{"X", Value::integer(x)}, {"Y", Value::integer(y)}});
    };
    auto timing = [](int width, int height, bool preferred) {
        Value element = Value::dict({{"HorizontalAttributes", Value::dict({{"Active", width}})},
                                     {"VerticalAttributes", Value::dict({{"Active", height}})}});
        if (preferred)
            element.set("IsPreferred", true);
        return element;
    };
    Value product = Value::dict({{"ManufacturerID", "GSM"},
                                 {"LegacyManufacturerID", Value::integer(vendor)},
                                 {"ProductID", Value::integer(model)},
                                 {"SerialNumber", Value::integer(serial)},
                                 {"AlphanumericSerialNumber", "105NTABCD123"},
                                 {"ProductName", "LG HDR 4K"},
                                 {"YearOfManufacture", 2021},
                                 {"WeekOfManufacture", 12}});
    Value attributes = Value::dict({{"ProductAttributes", product},
                                    {"Chromaticity", Value::dict({{"Red", point(44000, 21000)},
                                                                  {"Green", point(17000, 45000)},
                                                                  {"Blue", point(9800, 3900)}})},
                                    {"DefaultWhitePoint", point(20480, 21561)},
                                    {"MaxHorizontalImageSize", 60},
                                    {"MaxVerticalImageSize", 34}});
    return Value::dict(
        {{"DisplayAttributes", attributes},
         {"TimingElements", Value::array({timing(1920, 1080, false), timing(3840, 2160, true)})}});
}

Value coreDisplayInfo()
{
    return Value::dict({{"DisplayVendorID", Value::integer(0x4C2D)},
                        {"DisplayProductID", Value::integer(0x0F61)},
                        {"DisplaySerialNumber", Value::integer(0x48503341)},
                        {"DisplayProductName", Value::dict({{"en_US", "LU28R55"}})},
                        {"DisplayYearManufacture", 2020},
                        {"DisplayWeekManufacture", 7},
                        {"DisplayHorizontalImageSize", 632},
                        {"DisplayVerticalImageSize", 360},
                        {"DisplayRedPointX", 0.64},
                        {"DisplayRedPointY", 0.33},
                        {"kCGDisplayPixelWidth", 3840},
                        {"kCGDisplayPixelHeight", 2160}});
}

const uint32_t kIntelDisplay = 1;
const uint32_t kSiliconDisplay = 2;
const uint32_t kCoreDisplayDisplay = 3;

// One display for each EDID source, with a profile and a gamma table each.
void buildDemoWorld()
{
    macsim::addIntelMonitor(kIntelDisplay, edidWithDisplayId(), 0x10AC, 0x4123, 0x30303030)
        .refresh(59.94)
        .gamma(1024)
        .profiles("/Library/ColorSync/Profiles/Dell U2720Q.icc");

    macsim::addDisplay(kSiliconDisplay, 3840, 0, 2560, 1440)
        .numbers(0x1E6D, 0x5B09, 0x01010101)
        .refresh(120)
        .profiles("/System/Library/ColorSync/Profiles/sRGB Profile.icc",
                  "/Users/demo/Library/ColorSync/Profiles/Calibrated.icc");
    macsim::addScreen(kSiliconDisplay, 2.0);
    macsim::addService(
        "AppleCLCD2",
        "IOService:/AppleARMPE/arm-io@10F00000/AppleT810xIO/disp0@AF000000/AppleCLCD2",
        siliconProperties(0x1E6D, 0x5B09, 0x01010101));

    macsim::Display& last = macsim::addDisplay(kCoreDisplayDisplay, -1920, 0, 1920, 1080)
                                .numbers(0x4C2D, 0x0F61, 0x48503341)
                                .displayLink(1001, 60000);
    last.coreDisplayInfo = coreDisplayInfo();
    macsim::addScreen(kCoreDisplayDisplay, 1.0);
}

// What a listed screen says about itself, for comparing lists.
std::string describeScreen(KaScreen* screen)
{
    std::string text;
    char line[256];
    const KaRect b = KaGetScreenBounds(screen);
    const KaScale s = KaGetScreenScale(screen);
    const KaSize r = KaGetScreenRenderingSize(screen);
    std::snprintf(line, sizeof line,
                  "display %u at %d,%d %dx%d depth %u %.3f Hz scale %.2f size %dx%d%s%s",
                  KaGetMacScreenDisplayId(screen), b.x, b.y, b.width, b.height,
                  KaGetScreenColorDepth(screen), KaGetScreenRefreshRate(screen), s.x, r.width,
                  r.height, KaIsScreenPrimary(screen) ? " primary" : "",
                  KaIsScreenMirroring(screen) ? " mirroring" : "");
    text += line;
    const char* location = KaGetMacScreenDisplayLocation(screen);
    text += std::string(" location '") + (location ? location : "(null)") + "'";
    KaEdid* edid = KaGetScreenEdid(screen);
    if (edid) {
        const KaSize pref = KaGetEdidPreferredResolution(edid);
        std::snprintf(line, sizeof line, " edid %s/%04x/%u '%s' '%s' %dx%d %u bytes",
                      KaGetEdidManufacturer(edid), KaGetEdidProductId(edid),
                      KaGetEdidSerialId(edid), KaGetEdidProductName(edid),
                      KaGetEdidSerialNumber(edid), pref.width, pref.height,
                      KaGetEdidByteSize(edid));
        text += line;
    } else {
        text += " no edid";
    }
    return text;
}

std::vector<std::string> describeList()
{
    std::vector<std::string> list;
    const uint32_t count = KaGetScreenCount();
    for (uint32_t i = 0; i < count; ++i)
        list.push_back(describeScreen(KaGetScreenAtIndex(i)));
    return list;
}

// Completed: the operation returned and no allocation failed. Failed: the
// allocation failure reached the caller. Absorbed: the operation caught the
// failure itself and returned its failure result (allowed only where the
// operation's contract says so).
enum class Outcome { Completed, Failed, Absorbed };

struct SweepRules {
    // The operation may absorb the failure (see Outcome::Absorbed).
    bool mayAbsorb = false;
    // After each run and its clean-up, as many blocks are live as before the
    // first run. Off only where a run may make a process-wide object.
    bool sameBlocks = true;
    // std::bad_alloc may reach the caller. Off for the exported C functions,
    // which must turn it into their neutral result (a C caller cannot catch).
    bool mayThrow = true;
};

// The rules of an exported C function: every failure is absorbed.
const SweepRules kCFunction = {true, true, false};

// Runs `operation` with the k-th counted allocation failing, for k = 1, 2, ...
// until a run completes. `afterRun` checks and cleans up after each run.
// Returns the number of failure points exercised.
long sweep(const std::string& what, const std::function<void()>& operation,
           const std::function<void(Outcome, long)>& afterRun, SweepRules rules = {})
{
    const long blocksBefore = alloc_failure::liveBlocks();
    long absorbed = 0;
    for (long k = 1;; ++k) {
        Outcome outcome = Outcome::Completed;
        bool fired = false;
        {
            alloc_failure::Armed armed(k);
            try {
                operation();
            } catch (const std::bad_alloc&) {
                outcome = Outcome::Failed;
                if (!rules.mayThrow)
                    ADD_FAILURE() << what << ": allocation " << k
                                  << ": std::bad_alloc left a C function";
            } catch (...) {
                ADD_FAILURE() << what << ": allocation " << k
                              << ": an exception other than std::bad_alloc";
                outcome = Outcome::Failed;
            }
            fired = alloc_failure::fired();
        }
        if (outcome == Outcome::Completed && fired) {
            if (rules.mayAbsorb) {
                outcome = Outcome::Absorbed;
                ++absorbed;
            } else
                ADD_FAILURE() << what << ": allocation " << k
                              << " failed, yet the operation completed (the failure was swallowed)";
        }
        afterRun(outcome, k);
        if (rules.sameBlocks)
            EXPECT_EQ(alloc_failure::liveBlocks(), blocksBefore)
                << what << ": blocks left after a run with allocation " << k << " failing";
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << what << ": stopped at allocation " << k;
            return k;
        }
        if (outcome == Outcome::Completed) {
            std::printf("%s: %ld allocation-failure points", what.c_str(), k - 1);
            if (absorbed > 0)
                std::printf(" (%ld answered with the failure result)", absorbed);
            std::printf("\n");
            ::testing::Test::RecordProperty("failure_points", static_cast<int>(k - 1));
            EXPECT_GT(k, 1) << what << " allocated nothing; the sweep proves nothing";
            return k - 1;
        }
    }
}

class AllocFailure : public macsim::testing::WorldTest {
protected:
    void SetUp() override
    {
        macsim::testing::WorldTest::SetUp();
        ASSERT_TRUE(alloc_failure::macsimLocated())
            << "libmacsim is not loaded as a shared library; its allocations cannot be exempted";
        // The first exception of a process sets up the unwinder's caches; let
        // that happen before any count of live blocks is taken.
        try {
            alloc_failure::Armed armed(1);
            delete new int(0);
        } catch (const std::bad_alloc&) {
        }
    }
    void TearDown() override
    {
        KaReleaseScreens();
        macsim::testing::WorldTest::TearDown();
    }
};

TEST_F(AllocFailure, CreateEdidFromBytes)
{
    const std::vector<uint8_t> bytes = edidWithDisplayId();
    KaReleaseEdid(KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));

    KaEdid* edid = nullptr;
    sweep(
        "KaCreateEdidFromBytes",
        [&] { edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size())); },
        [&](Outcome outcome, long k) {
            if (outcome == Outcome::Completed) {
                ASSERT_NE(edid, nullptr);
                EXPECT_STREQ(KaGetEdidProductName(edid), "DELL U2720Q");
                EXPECT_EQ(KaGetEdidPreferredResolution(edid).width, 3840);
                EXPECT_EQ(KaGetEdidByteSize(edid), bytes.size());
                KaReleaseEdid(edid);
            } else {
                EXPECT_EQ(edid, nullptr) << "allocation " << k;
            }
            edid = nullptr;
        },
        kCFunction);
}

// A decode copies the caller's bytes once, into the record: two allocations,
// the record and its bytes (the texts are short enough to live inside their
// strings), however many extension blocks there are.
TEST_F(AllocFailure, CreateEdidFromBytesAllocatesOnlyTheRecordAndItsBytes)
{
    std::vector<uint8_t> bytes = edidWithDisplayId();
    for (int extensions = 0; extensions < 3; ++extensions) {
        SCOPED_TRACE(bytes.size());
        long counted = 0;
        KaEdid* edid = nullptr;
        {
            alloc_failure::Armed armed(0);
            edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
            counted = alloc_failure::disarm();
        }
        ASSERT_NE(edid, nullptr);
        EXPECT_EQ(counted, 2);
        KaReleaseEdid(edid);
        bytes.insert(bytes.end(), 128, 0); // an empty extension block sums to 0
    }
}

// The extension functions parse the bytes a record already holds: on an EDID
// with CTA-861 and DisplayID blocks of every kind they read, none allocates.
TEST_F(AllocFailure, EdidExtensionFunctionsAllocateNothing)
{
    std::vector<uint8_t> bytes = edidWithDisplayId();
    bytes.resize(128); // the base block alone; its extension count is not consulted
    // HDR, colorimetry, video, audio, speakers and HDMI blocks; d = 32.
    const uint8_t cta[] = {0x02, 0x03, 0x20, 0x00, 0xE6, 0x06, 0x0F, 0x01, 160,  107,  1,
                           0xE3, 0x05, 0xE3, 0x81, 0x42, 0x90, 0x04, 0x23, 0x09, 0x07, 0x07,
                           0x83, 0x01, 0x00, 0x00, 0x65, 0x03, 0x0C, 0x00, 0x10, 0x00};
    // A DisplayID 1.3 section with a tiled topology block.
    const uint8_t tile[] = {0x70, 0x13, 25,   0x00, 0x00, 0x12, 0x00, 22,   0x80, 0x10,
                            0x00, 0x00, 0xBF, 0x0B, 0x37, 0x0D, 0,    0,    0,    0,
                            0,    'A',  'P',  'P',  0x2F, 0xAE, 0x02, 0x00, 0x00, 0x00};
    for (const auto& block : {std::vector<uint8_t>(cta, cta + sizeof cta),
                              std::vector<uint8_t>(tile, tile + sizeof tile)}) {
        std::vector<uint8_t> b(block);
        b.resize(128, 0);
        if (b[0] == 0x70) {
            unsigned sum = 0;
            for (size_t i = 1; i < 5u + b[2]; ++i)
                sum += b[i];
            b[5 + b[2]] = static_cast<uint8_t>(256 - sum % 256);
        }
        unsigned sum = 0;
        for (size_t i = 0; i < 127; ++i)
            sum += b[i];
        b[127] = static_cast<uint8_t>((256 - sum % 256) % 256);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(edid, nullptr);
    // Read while armed, checked after: the checks allocate.
    uint32_t values[9] = {};
    long counted = 0;
    {
        alloc_failure::Armed armed(1); // the first allocation, were there one, fails
        values[0] = KaGetEdidHdrStaticMetadata(edid).maxLuminanceCode;
        values[1] = KaGetEdidColorimetry(edid);
        values[2] = KaGetEdidVideoCodeCount(edid);
        values[3] = KaGetEdidVideoCodeAtIndex(edid, 0).native;
        values[4] = KaGetEdidAudioFormatCount(edid);
        values[5] = KaGetEdidAudioFormatAtIndex(edid, 0).maxChannels;
        values[6] = KaGetEdidSpeakerAllocation(edid);
        values[7] = KaGetEdidHdmi(edid).physicalAddress;
        values[8] = KaGetEdidTile(edid).tileWidth;
        counted = alloc_failure::disarm();
    }
    const uint32_t expected[9] = {160, 0x81E3, 2, 1, 1, 2, 1, 0x1000, 3008};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], expected[i]) << "value " << i;
    EXPECT_EQ(counted, 0);
    KaReleaseEdid(edid);
}

// Resampling a gamma channel between lengths its thread has not used before
// also computes and keeps their positions: a failure at any allocation reaches
// the caller, and the calls after it, kept positions or not, give the table a
// thread with nothing kept gives.
TEST_F(AllocFailure, ConvertLutSizeWithNewLengths)
{
    const size_t lengths[][2] = {{256, 1031}, {1031, 256}, {5000, 4999}};
    for (const auto& l : lengths) {
        std::vector<double> table(l[0]);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::sqrt(static_cast<double>(i) / static_cast<double>(l[0] - 1));
        std::vector<double> expected;
        std::thread([&] { expected = KaScreen::ConvertLutSize(table, l[1]); }).join();

        std::vector<double> result;
        sweep(
            "KaScreen::ConvertLutSize " + std::to_string(l[0]) + " -> " + std::to_string(l[1]),
            [&] { result = KaScreen::ConvertLutSize(table, l[1]); },
            [&](Outcome outcome, long k) {
                if (outcome == Outcome::Completed)
                    EXPECT_EQ(result, expected) << "allocation " << k;
                result.clear();
                result.shrink_to_fit();
            },
            // The positions a run computes stay with the thread.
            SweepRules{false, false});
        EXPECT_EQ(KaScreen::ConvertLutSize(table, l[1]), expected) << "after the sweep";
        if (HasFailure())
            return;
    }
}

TEST_F(AllocFailure, EdidClone)
{
    const std::vector<uint8_t> bytes = edidWithDisplayId();
    std::unique_ptr<KaEdid> original(KaEdid::NewEdidFromBytes(bytes));
    ASSERT_NE(original, nullptr);
    delete original->clone();

    KaEdid* copy = nullptr;
    sweep(
        "KaEdid::clone", [&] { copy = original->clone(); },
        [&](Outcome outcome, long k) {
            if (outcome == Outcome::Completed) {
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(copy->serial(), original->serial());
                EXPECT_EQ(copy->product(), original->product());
                EXPECT_EQ(copy->data(), original->data());
                delete copy;
            }
            copy = nullptr;
        });
}

// Sweeps KaFindScreens over the world now loaded; the reference list is taken first.
void sweepFindScreens(const std::string& what)
{
    KaFindScreens();
    const std::vector<std::string> reference = describeList();
    KaReleaseScreens();
    MACSIM_EXPECT_NO_LEAKS();

    uint32_t found = 0;
    sweep(
        what, [&] { found = KaFindScreens(); },
        [&](Outcome outcome, long k) {
            const std::vector<std::string> listed = describeList();
            if (outcome == Outcome::Completed) {
                EXPECT_EQ(listed, reference);
                EXPECT_EQ(found, reference.size());
            } else {
                // A failed update answers 0 and leaves no screen listed.
                EXPECT_EQ(found, 0u) << "after allocation " << k;
                EXPECT_TRUE(listed.empty()) << "after allocation " << k;
            }
            KaReleaseScreens();
            MACSIM_EXPECT_NO_LEAKS();
        },
        kCFunction);
}

TEST_F(AllocFailure, FindScreensOverDemoWorld)
{
    buildDemoWorld();
    sweepFindScreens("KaFindScreens (demo world)");
}

// The first enumeration of the process also makes the logger; a failure
// there must leave nothing behind either (LeakSanitizer and macsim watch).
TEST_F(AllocFailure, FirstFindScreensOfTheProcess)
{
    buildDemoWorld();
    sweep(
        "KaFindScreens (first of the process)", [] { KaFindScreens(); },
        [&](Outcome, long) {
            KaReleaseScreens();
            MACSIM_EXPECT_NO_LEAKS();
        },
        SweepRules{true, false, false});
}

TEST_F(AllocFailure, FindScreensOverEveryExampleWorld)
{
    const std::string folder = std::string(KA_SOURCE_DIR) + "/macsim/worlds";
    const std::vector<std::string> files = ka_test::filesEndingWith(folder, {".xml", ".plist"});
    if (files.empty())
        GTEST_SKIP() << "no example worlds in " << folder;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        macsim::reset();
        std::string error;
        ASSERT_TRUE(macsim::loadWorldFile(folder + "/" + name, &error)) << error;
        sweepFindScreens("KaFindScreens (" + name + ")");
        if (HasFailure())
            return;
    }
}

// Identical monitors: a failure while a search holds a passed-over service
// must release it too.
TEST_F(AllocFailure, FindScreensOverIdenticalMonitors)
{
    ka_test::addTwinMonitors(ka_test::TwinSource::DisplayConnect, 3, 2);
    ka_test::addTwinMonitors(ka_test::TwinSource::AppleCLCD2, 0, 2);
    sweepFindScreens("KaFindScreens (identical monitors)");
    macsim::reset();
    ka_test::addTwinMonitors(ka_test::TwinSource::AppleCLCD2, 3, 2);
    sweepFindScreens("KaFindScreens (identical Apple Silicon monitors)");
}

TEST_F(AllocFailure, AppleSiliconBuilder)
{
    buildDemoWorld();
    KaScreenManagerMac manager;
    const uint32_t service =
        manager.get_io_port_from_display_id_apple_silicon(kSiliconDisplay, "AppleCLCD2");
    ASSERT_NE(service, 0u);
    delete manager.get_edid_apple_silicon(service);

    KaEdid* edid = nullptr;
    sweep(
        "KaScreenManagerMac::get_edid_apple_silicon",
        [&] { edid = manager.get_edid_apple_silicon(service); },
        [&](Outcome outcome, long k) {
            if (outcome == Outcome::Completed) {
                ASSERT_NE(edid, nullptr);
                EXPECT_EQ(edid->product(), "LG HDR 4K");
                EXPECT_EQ(edid->serial(), "105NTABCD123");
                EXPECT_EQ(edid->preferredResolution().width, 3840);
                delete edid;
            }
            edid = nullptr;
        });
    IOObjectRelease(service);
}

TEST_F(AllocFailure, CoreDisplayBuilder)
{
    buildDemoWorld();
    KaScreenManagerMac manager;
    delete manager.get_edid_apple_silicon_core_display(kCoreDisplayDisplay);

    KaEdid* edid = nullptr;
    sweep(
        "KaScreenManagerMac::get_edid_apple_silicon_core_display",
        [&] { edid = manager.get_edid_apple_silicon_core_display(kCoreDisplayDisplay); },
        [&](Outcome outcome, long k) {
            if (outcome == Outcome::Completed) {
                ASSERT_NE(edid, nullptr);
                EXPECT_EQ(edid->product(), "LU28R55");
                EXPECT_EQ(edid->preferredResolution().width, 3840);
                delete edid;
            }
            edid = nullptr;
            MACSIM_EXPECT_NO_LEAKS();
        });
}

// Both steps of the size query, for the factory profile and a custom one.
// The profile lookup catches every exception inside itself, an allocation
// failure included, and answers "no path known": false with the size and the
// buffer untouched; no exception leaves the C function.
TEST_F(AllocFailure, GetScreenProfile)
{
    buildDemoWorld();
    ASSERT_GE(KaFindScreens(), 2u);
    for (uint32_t index : {0u, 1u}) {
        KaScreen* screen = KaGetScreenAtIndex(index);
        uint32_t needed = 0;
        ASSERT_TRUE(KaGetScreenProfile(screen, nullptr, &needed));
        std::vector<char> expected(needed);
        ASSERT_TRUE(KaGetScreenProfile(screen, expected.data(), &needed));
        std::vector<char> buffer(needed);

        uint32_t size = 0;
        bool ok = false;
        const std::string which = "KaGetScreenProfile (screen " + std::to_string(index) + ", ";
        sweep(
            which + "size query)",
            [&] {
                size = 0;
                ok = KaGetScreenProfile(screen, nullptr, &size);
            },
            [&](Outcome outcome, long k) {
                if (outcome == Outcome::Completed) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(size, needed);
                } else if (outcome == Outcome::Absorbed) {
                    EXPECT_FALSE(ok) << "allocation " << k;
                    EXPECT_EQ(size, 0u) << "allocation " << k;
                }
                MACSIM_EXPECT_NO_LEAKS();
            },
            kCFunction);
        sweep(
            which + "path)",
            [&] {
                size = needed;
                std::fill(buffer.begin(), buffer.end(), 'x');
                ok = KaGetScreenProfile(screen, buffer.data(), &size);
            },
            [&](Outcome outcome, long k) {
                if (outcome == Outcome::Completed) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(buffer, expected);
                } else if (outcome == Outcome::Absorbed) {
                    EXPECT_FALSE(ok) << "allocation " << k;
                    EXPECT_EQ(size, needed) << "allocation " << k;
                    EXPECT_EQ(buffer, std::vector<char>(needed, 'x')) << "allocation " << k;
                }
                MACSIM_EXPECT_NO_LEAKS();
            },
            kCFunction);
        if (HasFailure())
            return;
    }
}

// The counter itself: macsim's work is never counted, the library's is.
TEST_F(AllocFailure, CountsOnlyTheLibrarysAllocations)
{
    const std::vector<uint8_t> bytes = edidWithDisplayId();
    long counted = 0;
    {
        alloc_failure::Armed armed(0);
        macsim::addIntelMonitor(7, bytes, 0x10AC, 0x4123, 0x30303030);
        CFStringRef text =
            CFStringCreateWithCString(kCFAllocatorDefault, "counted?", kCFStringEncodingUTF8);
        CFRelease(text);
        counted = alloc_failure::disarm();
    }
    EXPECT_EQ(counted, 0) << "macsim's allocations were counted";

    KaEdid* edid = nullptr;
    {
        alloc_failure::Armed armed(0);
        edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        counted = alloc_failure::disarm();
    }
    EXPECT_GT(counted, 0) << "the library's allocations were not counted";
    KaReleaseEdid(edid);
}

// What a change callback saw, without allocating (the test's own code is
// counted with the library's).
struct SeenChanges {
    int batches = 0;
    uint32_t count = 0;
    KaScreenChange changes[4] = {};
};

void noteChanges(const KaScreenChange* changes, uint32_t count, void* userData)
{
    SeenChanges& seen = *static_cast<SeenChanges*>(userData);
    ++seen.batches;
    seen.count = count;
    for (uint32_t i = 0; i < count && i < 4; ++i)
        seen.changes[i] = changes[i];
}

// One add and remove first, so that macsim's own lists have grown once.
void warmUpChangeCallbacks()
{
    SeenChanges seen;
    EXPECT_TRUE(KaRemoveScreenChangeCallback(KaAddScreenChangeCallback(noteChanges, &seen)));
}

TEST_F(AllocFailure, AddAndRemoveScreenChangeCallback)
{
    warmUpChangeCallbacks();
    SeenChanges seen;
    uint32_t token = 0;
    sweep(
        "KaAddScreenChangeCallback", [&] { token = KaAddScreenChangeCallback(noteChanges, &seen); },
        [&](Outcome outcome, long k) {
            if (outcome == Outcome::Completed)
                EXPECT_NE(token, 0u);
            else
                EXPECT_EQ(token, 0u) << "after allocation " << k;
            EXPECT_EQ(macsim::reconfigurationCallbackCount(), token != 0 ? 1u : 0u);
            if (token != 0)
                EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
            EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
            MACSIM_EXPECT_NO_LEAKS();
        },
        kCFunction);
}

// A reconfiguration gathered and delivered with the k-th allocation failing:
// the batch arrives whole, or what could not be gathered is lost; nothing is
// left behind either way. The test makes the system's calls itself (from
// inside macsim they would not be counted): the "begin", the change, the
// reports, and AppKit's notice.
TEST_F(AllocFailure, GatherAndDeliverAScreenChange)
{
    warmUpChangeCallbacks();
    macsim::addDisplay(1, 0, 0, 1920, 1080).main();
    macsim::addScreen(1);
    macsim::world().hasApplication = true;
    SeenChanges seen;
    const uint32_t token = KaAddScreenChangeCallback(noteChanges, &seen);
    ASSERT_NE(token, 0u);
    const auto callbacks = macsim::reconfigurationCallbacks();
    const auto observers = macsim::screenParametersObservers();
    ASSERT_EQ(callbacks.size(), 1u);
    ASSERT_EQ(observers.size(), 1u);
    const uint32_t kBegin = 1u << 0, kAdd = 1u << 4, kDesktopShape = 1u << 12;
    sweep(
        "a display change gathered and delivered",
        [&] {
            callbacks[0].first(1, kBegin, callbacks[0].second);
            macsim::addDisplay(2, 1920, 0, 1920, 1080);
            callbacks[0].first(1, kDesktopShape, callbacks[0].second);
            callbacks[0].first(2, kAdd | kDesktopShape, callbacks[0].second);
            observers[0].first(observers[0].second);
        },
        [&](Outcome outcome, long k) {
            EXPECT_LE(seen.batches, 1) << "after allocation " << k;
            if (outcome == Outcome::Completed) {
                ASSERT_EQ(seen.batches, 1);
                ASSERT_EQ(seen.count, 2u);
                EXPECT_EQ(seen.changes[0].displayId, 2u);
                EXPECT_EQ(seen.changes[0].flags, KA_SCREEN_ADDED);
                EXPECT_EQ(seen.changes[1].displayId, 0u);
                EXPECT_EQ(seen.changes[1].flags, KA_SCREEN_MOVED | KA_SCREEN_PARAMETERS_CHANGED);
            }
            macsim::world().displays.pop_back();
            // A batch left half gathered goes with the next notice.
            observers[0].first(observers[0].second);
            seen = SeenChanges();
        },
        kCFunction);
    EXPECT_TRUE(KaRemoveScreenChangeCallback(token));
}

} // namespace
