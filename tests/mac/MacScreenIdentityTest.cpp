// A screen's physical size, built-in flag, UUID and localized name, captured
// by the enumeration, and the lookups by UUID and by display identifier.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "MacTestSupport.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;

// Both are in upper case because KaGetScreenUuid gives upper case, so its text compares with them
// directly. The lookup tests pass them in other spellings.
const char* const kBuiltinUuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const char* const kExternalUuid = "1E6E43A6-0C8D-4A4B-9B8F-2C0D9E7A5F11";

// The text a text function gives, by the two-step size query; "(none)" when
// the first step says there is none.
std::string textOf(bool (*get)(KaScreen*, char*, uint32_t*), KaScreen* screen)
{
    // With a null buffer the call only writes the size it needs, which counts the ending zero: 37
    // for a UUID of 36 characters.
    uint32_t size = 0;
    if (!get(screen, nullptr, &size))
        return "(none)";
    // The '#' filling makes a missing terminator visible: unless the second call writes a zero
    // into the last byte, back() is still '#'.
    std::vector<char> buffer(size, '#');
    EXPECT_TRUE(get(screen, buffer.data(), &size));
    EXPECT_EQ(buffer.back(), '\0');
    return std::string(buffer.data());
}

// A built-in Retina panel without an EDID size of its own, and an external
// monitor whose UUID the world gives.
void laptopWithMonitor()
{
    // The panel is 1512 wide from x = 0, so the monitor at x = 1512 touches its right edge. The
    // panel is added first and so becomes index 0 after the enumeration, the monitor index 1.
    macsim::Display& panel = macsim::addDisplay(1, 0, 0, 1512, 982);
    panel.isBuiltin = true;
    panel.uuid = kBuiltinUuid;
    panel.screenWidthMm = 302.0;
    panel.screenHeightMm = 196.0;
    macsim::addScreen(1, 2.0).named("Built-in Liquid Retina XDR Display");
    macsim::Display& monitor = macsim::addDisplay(2, 1512, 0, 2560, 1440);
    monitor.uuid = kExternalUuid;
    monitor.screenWidthMm = 596.7;
    monitor.screenHeightMm = 335.6;
    macsim::addScreen(2).named("DELL U2720Q");
}

TEST_F(MacWorldTest, SizeBuiltinUuidAndNameOfEachScreen)
{
    laptopWithMonitor();
    // Handles exist only after an enumeration, and the rest of the test reads both. The assertion
    // therefore stops the test here if either screen is missing.
    ASSERT_EQ(KaFindScreens(), 2u);
    KaScreen* panel = KaGetScreenAtIndex(0);
    KaScreen* monitor = KaGetScreenAtIndex(1);
    EXPECT_TRUE(KaIsScreenBuiltin(panel));
    EXPECT_FALSE(KaIsScreenBuiltin(monitor));
    EXPECT_TRUE(KaScreenSizeEqual(KaGetScreenPhysicalSize(panel), KaScreenSizeMake(302.0, 196.0)));
    EXPECT_TRUE(
        KaScreenSizeEqual(KaGetScreenPhysicalSize(monitor), KaScreenSizeMake(596.7, 335.6)));
    EXPECT_EQ(textOf(KaGetScreenUuid, panel), kBuiltinUuid);
    EXPECT_EQ(textOf(KaGetScreenUuid, monitor), kExternalUuid);
    EXPECT_EQ(textOf(KaGetScreenLocalizedName, panel), "Built-in Liquid Retina XDR Display");
    EXPECT_EQ(textOf(KaGetScreenLocalizedName, monitor), "DELL U2720Q");
}

// Empties the simulated system after the enumeration and reads the same handle again. A getter
// that asked the system at call time would now find no display, so these answers can only come
// from the captured record.
TEST_F(MacWorldTest, CapturedValuesOutliveChangesToTheSystem)
{
    laptopWithMonitor();
    ASSERT_EQ(KaFindScreens(), 2u);
    KaScreen* panel = KaGetScreenAtIndex(0);
    macsim::world().displays.clear();
    macsim::world().screens.clear();
    EXPECT_TRUE(KaIsScreenBuiltin(panel));
    EXPECT_EQ(textOf(KaGetScreenUuid, panel), kBuiltinUuid);
    EXPECT_EQ(textOf(KaGetScreenLocalizedName, panel), "Built-in Liquid Retina XDR Display");
    // The lookup by UUID searches the captured list too, since the system no longer has a display
    // 2.
    EXPECT_EQ(KaGetScreenForUuid(kExternalUuid), KaGetScreenAtIndex(1));
}

TEST_F(MacWorldTest, AUuidIsUpperCaseEvenWhenTheWorldGivesLowerCase)
{
    macsim::addDisplay(7).uuid = "abcdef01-2345-6789-abcd-ef0123456789";
    // Without one the world derives it from the id and the monitor numbers.
    macsim::addDisplay(8, 1920).numbers(0x10AC, 0xD0F8, 0x12345678);
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(textOf(KaGetScreenUuid, KaGetScreenAtIndex(0)),
              "ABCDEF01-2345-6789-ABCD-EF0123456789");
    // The id 8 fills the first group as 00000008, vendor and model follow as 10AC and D0F8, and
    // the serial 0x12345678 is split: its high half gives 1234, its low half 5678, padded with
    // zeros to twelve digits.
    EXPECT_EQ(textOf(KaGetScreenUuid, KaGetScreenAtIndex(1)),
              "00000008-10AC-D0F8-1234-000000005678");
}

// One world for the localized name and the text expected from it. A localizedName of nullopt
// stands for a nil answer, which differs from an empty string, and an expected "(none)" means that
// the getter returned false.
struct NameCase {
    const char* name;
    std::optional<std::string> localizedName;
    int major, minor; // 0: every selector
    bool fault;
    const char* expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class LocalizedName : public MacWorldTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LocalizedName, ComesFromAppKitWhereItExists)
{
    const NameCase& c = GetParam();
    macsim::addDisplay(1);
    macsim::Screen& screen = macsim::addScreen(1);
    screen.localizedName = c.localizedName;
    // The version and the fault must be in place before KaFindScreens, because the name is read
    // during the enumeration and not by the getter.
    if (c.major != 0)
        macsim::poseAsMacOS(c.major, c.minor);
    if (c.fault)
        macsim::setFault(macsim::Fault::LocalizedName);
    ASSERT_EQ(KaFindScreens(), 1u);
    EXPECT_EQ(textOf(KaGetScreenLocalizedName, KaGetScreenAtIndex(0)), c.expected);
}

// The 10.15 and 10.14 rows give the screen the same name, so only the version decides between the
// text and "(none)": NSScreen has localizedName from 10.15 on. The empty-name row keeps a name of
// no characters apart from having none.
INSTANTIATE_TEST_SUITE_P(
    Mac, LocalizedName,
    ::testing::Values(NameCase{"macOS 10.15", std::string("Built-in Retina Display"), 10, 15, false,
                               "Built-in Retina Display"},
                      NameCase{"UTF-8", std::string("Écran \xE2\x80\x93 27\xE2\x80\xB3"), 0, 0,
                               false, "Écran \xE2\x80\x93 27\xE2\x80\xB3"},
                      NameCase{"an empty name is a name", std::string(""), 0, 0, false, ""},
                      NameCase{"macOS 10.14 has no property",
                               std::string("Built-in Retina Display"), 10, 14, false, "(none)"},
                      NameCase{"nil", std::nullopt, 0, 0, false, "(none)"},
                      NameCase{"fault", std::string("Built-in Retina Display"), 0, 0, true,
                               "(none)"}));

TEST_F(MacWorldTest, AnEmptyNameFitsInOneByte)
{
    macsim::addDisplay(1);
    macsim::addScreen(1).named("");
    ASSERT_EQ(KaFindScreens(), 1u);
    uint32_t size = 0;
    EXPECT_TRUE(KaGetScreenLocalizedName(KaGetScreenAtIndex(0), nullptr, &size));
    EXPECT_EQ(size, 1u);
    // The size of 1 from the query is passed on unchanged, so one char is a sufficient buffer and
    // receives just the terminator.
    char one = '#';
    EXPECT_TRUE(KaGetScreenLocalizedName(KaGetScreenAtIndex(0), &one, &size));
    EXPECT_EQ(one, '\0');
}

TEST_F(MacWorldTest, ScreensWithoutAnAnswerHaveNoUuidOrName)
{
    macsim::addDisplay(1).uuid = kBuiltinUuid;
    macsim::setFault(macsim::Fault::DisplayUUID);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    // 40 bytes would hold the 37 of a UUID, so the false below comes from the missing UUID and not
    // from a short buffer. In this case the size stays 40, whereas a short buffer has it set to
    // 37.
    uint32_t size = 40;
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(KaGetScreenUuid(screen, buffer, &size));
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(textOf(KaGetScreenLocalizedName, screen), "(none)"); // no AppKit screen
    // The display is still listed, but a record without a UUID matches no lookup, not even for the
    // UUID the world holds.
    EXPECT_EQ(KaGetScreenForUuid(kBuiltinUuid), nullptr);
    EXPECT_FALSE(KaIsScreenBuiltin(screen));
}

TEST_F(MacWorldTest, TheSizeQueryOfTheUuid)
{
    macsim::addDisplay(1).uuid = kBuiltinUuid;
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    // The 3 is a deliberately wrong start value: with a null buffer the incoming size is not
    // treated as a limit, and the call replaces it with 37.
    uint32_t size = 3;
    EXPECT_TRUE(KaGetScreenUuid(screen, nullptr, &size));
    EXPECT_EQ(size, 37u);
    // The array is longer than the 40 bytes later offered, so that buffer[40] can serve as a
    // guard: it must still be '#' after the successful call.
    char buffer[48];
    std::memset(buffer, '#', sizeof buffer);
    size = 36; // one short: nothing written
    EXPECT_FALSE(KaGetScreenUuid(screen, buffer, &size));
    EXPECT_EQ(size, 37u);
    EXPECT_EQ(buffer[0], '#');
    size = 40; // larger: the text, its zero, zeros to the end
    EXPECT_TRUE(KaGetScreenUuid(screen, buffer, &size));
    EXPECT_EQ(size, 40u);
    EXPECT_STREQ(buffer, kBuiltinUuid);
    for (int i = 36; i < 40; ++i)
        EXPECT_EQ(buffer[i], '\0') << i;
    EXPECT_EQ(buffer[40], '#');
    // Without a size pointer the call cannot know the buffer's length, and it fails even though a
    // buffer is given.
    EXPECT_FALSE(KaGetScreenUuid(screen, buffer, nullptr));
}

// ---- lookups ----

struct UuidLookupCase {
    // A UUID to look up and the index it should find. The table holds an index because handles
    // exist only once the test has enumerated its world.
    const char* name;
    const char* uuid;
    int expectedIndex; // -1: none
};

void PrintTo(const UuidLookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupByUuid : public MacWorldTest, public ::testing::WithParamInterface<UuidLookupCase> {};

TEST_P(LookupByUuid, FindsTheFirstListedScreenInAnyCase)
{
    const UuidLookupCase& c = GetParam();
    laptopWithMonitor();
    // A third display that shares the monitor's UUID, as identical monitors can.
    macsim::addDisplay(3, 4072, 0, 2560, 1440).uuid = kExternalUuid;
    // The third display comes last, at index 2, and its UUID equals that of index 1. A search that
    // kept the last match would therefore return the wrong handle in the shared row.
    ASSERT_EQ(KaFindScreens(), 3u);
    KaScreen* expected = c.expectedIndex < 0 ? nullptr : KaGetScreenAtIndex(c.expectedIndex);
    EXPECT_EQ(KaGetScreenForUuid(c.uuid), expected);
}

// Letter case is ignored, but the text must otherwise match in full: 35 or 37 characters, or the
// 38 with braces, find nothing. Empty and null text are accepted as input and give null.
INSTANTIATE_TEST_SUITE_P(
    Mac, LookupByUuid,
    ::testing::Values(
        UuidLookupCase{"upper case", "37D8832A-2D66-02CA-B9F7-8F30A301B230", 0},
        UuidLookupCase{"lower case", "37d8832a-2d66-02ca-b9f7-8f30a301b230", 0},
        UuidLookupCase{"shared: the first in list order", "1e6e43a6-0C8D-4a4b-9B8F-2c0d9e7a5f11",
                       1},
        UuidLookupCase{"unknown", "00000000-0000-0000-0000-000000000000", -1},
        UuidLookupCase{"one character short", "37D8832A-2D66-02CA-B9F7-8F30A301B23", -1},
        UuidLookupCase{"one character long", "37D8832A-2D66-02CA-B9F7-8F30A301B2300", -1},
        UuidLookupCase{"braces", "{37D8832A-2D66-02CA-B9F7-8F30A301B230}", -1},
        UuidLookupCase{"empty", "", -1}, UuidLookupCase{"null", nullptr, -1}));

TEST_F(MacWorldTest, LookupByDisplayId)
{
    laptopWithMonitor();
    ASSERT_EQ(KaFindScreens(), 2u);
    EXPECT_EQ(KaGetScreenForDisplayId(1), KaGetScreenAtIndex(0));
    EXPECT_EQ(KaGetScreenForDisplayId(2), KaGetScreenAtIndex(1));
    // Neither 3 nor 0 belongs to a listed display, and both give null rather than some default
    // screen.
    EXPECT_EQ(KaGetScreenForDisplayId(3), nullptr);
    EXPECT_EQ(KaGetScreenForDisplayId(0), nullptr);
    // Releasing empties the list, so identifiers that were found a moment ago now give null. The
    // old handles are not used after this point.
    KaReleaseScreens();
    EXPECT_EQ(KaGetScreenForDisplayId(1), nullptr);
    EXPECT_EQ(KaGetScreenForUuid(kBuiltinUuid), nullptr);
}

TEST_F(MacWorldTest, NullHandleGivesTheNeutralValues)
{
    // The 9 and the '#' bytes are markers: a call on a null handle must return false without
    // touching the size or the buffer.
    uint32_t size = 9;
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_FALSE(KaGetScreenUuid(nullptr, buffer, &size));
    EXPECT_FALSE(KaGetScreenLocalizedName(nullptr, nullptr, &size));
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_FALSE(KaIsScreenBuiltin(nullptr));
    EXPECT_TRUE(KaScreenSizeEqual(KaGetScreenPhysicalSize(nullptr), KaScreenSizeZero()));
}

} // namespace
