// A screen's display modes through the C interface, over macsim worlds with
// the cases real Macs show: HiDPI twins listed only with the duplicate-modes
// option, refresh 0 on a built-in panel, a ProMotion list, a current mode that
// the list lacks, exact duplicates, a 30-bit twin, interlaced and stretched
// modes, modes without a pixel encoding; plus faults and the null handle.
#include <gtest/gtest.h>

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "MacTestSupport.h"
#include "libkarvo2.h"

namespace {

using ka_mac_test::MacWorldTest;
using macsim::DisplayMode;

// Bits that the worlds put into ioFlags. The library keeps them raw in its own ioFlags field and
// also translates some into flags: kNative gives KA_MODE_NATIVE, kDefault KA_MODE_DEFAULT, and so
// on. The two bits of kValidSafe add nothing to the expected flags.
const uint32_t kNative = 0x02000000;
const uint32_t kDefault = 0x00000004;
const uint32_t kInterlaced = 0x00000040;
const uint32_t kStretched = 0x00000800;
const uint32_t kValidSafe = 0x00000003;

// Turns a mode into one line, so that whole lists can be compared at once and a failure shows
// every field that differs. The raw ioFlags are not part of it and are checked separately.
std::string describe(const KaDisplayMode& m)
{
    // std::to_string gives six decimals, of which the first five characters are kept: 59.940000
    // becomes 59.94, 60.000000 becomes 60.00 and 0.000000 becomes 0.000.
    return std::to_string(m.size.width) + "x" + std::to_string(m.size.height) + "/" +
           std::to_string(m.pixelSize.width) + "x" + std::to_string(m.pixelSize.height) + "@" +
           std::to_string(m.refreshRate).substr(0, 5) + " " + std::to_string(m.bitsPerPixel) +
           "b flags " + std::to_string(m.flags) + " id " + std::to_string(m.ioModeId);
}

// Keeps the library's own order, so a comparison with an expected list checks the sorting as well
// as the contents.
std::vector<std::string> listedModes(KaScreen* screen)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < KaGetScreenModeCount(screen); ++i)
        out.push_back(describe(KaGetScreenModeAtIndex(screen, i)));
    return out;
}

// Short names for the flags most expected values are built from. A mode that is usable and current
// has both bits set.
const uint32_t kUsable = KA_MODE_USABLE_FOR_DESKTOP;
const uint32_t kCurrent = KA_MODE_CURRENT;

// A Retina laptop: the 2x modes appear only with the duplicate-modes option;
// the panel reports refresh 0; the current mode is the 1440 x 900 HiDPI one.
void retinaLaptop()
{
    macsim::Display& d = macsim::addDisplay(1, 0, 0, 1440, 900);
    d.isBuiltin = true;
    // addMode returns the mode it has just added, so one statement can add it and set a field.
    d.addMode(2880, 1800, 2880, 1800, 0.0, 1).ioFlags = kValidSafe | kNative;
    d.addMode(1440, 900, 2880, 1800, 0.0, 2).onlyWithDuplicates = true;
    // modes.back() is still the mode added by the statement above, id 2, which needs a second
    // field set.
    d.modes.back().ioFlags = kValidSafe | kDefault;
    d.addMode(1280, 800, 2560, 1600, 0.0, 3).onlyWithDuplicates = true;
    d.addMode(1280, 800, 1280, 800, 0.0, 4);
    // This mode is not usable for the desktop and has no other mark, so its expected flags are 0.
    // It is listed all the same.
    d.addMode(640, 480, 640, 480, 0.0, 5).usableForDesktopGUI = false;
    // The argument is a position in the order of adding, not a mode id: position 1 is the mode
    // with id 2.
    d.currentModeAt(1);
    macsim::addScreen(1, 2.0);
}

TEST_F(MacWorldTest, RetinaTwinsAreListedWithTheCurrentOneMarked)
{
    retinaLaptop();
    // The journal must be on before the enumeration, since the options passed to
    // CGDisplayCopyAllDisplayModes are read back from it below.
    macsim::setJournalEnabled(true);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    // Larger sizes come first, and at equal size the mode with more pixels leads: id 3 with 2560 x
    // 1600 pixels stands before id 4 with 1280 x 800.
    const std::vector<std::string> expected = {
        "2880x1800/2880x1800@0.000 24b flags " + std::to_string(kUsable | KA_MODE_NATIVE) + " id 1",
        "1440x900/2880x1800@0.000 24b flags " +
            std::to_string(kUsable | KA_MODE_DEFAULT | kCurrent) + " id 2",
        "1280x800/2560x1600@0.000 24b flags " + std::to_string(kUsable) + " id 3",
        "1280x800/1280x800@0.000 24b flags " + std::to_string(kUsable) + " id 4",
        "640x480/640x480@0.000 24b flags 0 id 5"};
    EXPECT_EQ(listedModes(screen), expected);
    // The list was asked for with the duplicate low-resolution modes shown.
    EXPECT_EQ(macsim::argsOf("CGDisplayCopyAllDisplayModes", 1),
              std::vector<std::string>({"duplicates"}));

    // The current mode is returned as its own value but must equal its list entry in full,
    // including the KA_MODE_CURRENT mark.
    const KaDisplayMode current = KaGetScreenCurrentMode(screen);
    EXPECT_EQ(describe(current), expected[1]);
    EXPECT_EQ(current.ioFlags, kValidSafe | kDefault);
    EXPECT_EQ(current.refreshRate, 0.0);
}

TEST_F(MacWorldTest, ProMotionRatesSortHighestFirst)
{
    macsim::Display& d = macsim::addDisplay(1, 0, 0, 1512, 982);
    // The rates are added out of order so that the expected order can only come from sorting. The
    // cast drops the fraction, giving 59.94 the id 59, which stays distinct from the 60 of the 60
    // Hz mode.
    for (const double hz : {60.0, 120.0, 48.0, 59.94, 50.0})
        d.addMode(1512, 982, 3024, 1964, hz, static_cast<int32_t>(hz));
    // Position 1 is the 120 Hz mode as added. After sorting it stands at index 0, so the mark has
    // to follow the mode and not its old position.
    d.currentModeAt(1);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    ASSERT_EQ(KaGetScreenModeCount(screen), 5u);
    const double expected[] = {120.0, 60.0, 59.94, 50.0, 48.0};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(KaGetScreenModeAtIndex(screen, i).refreshRate, expected[i]) << i;
    EXPECT_TRUE(KaGetScreenModeAtIndex(screen, 0).flags & KA_MODE_CURRENT);
    EXPECT_DOUBLE_EQ(KaGetScreenCurrentMode(screen).refreshRate, 120.0);
}

// An external 4K: a 30-bit twin of the 60 Hz mode, an exact duplicate under
// another mode id, an interlaced and a stretched mode; the current mode is
// not in the list at all (as some displays report).
TEST_F(MacWorldTest, DuplicatesTwinsFlagsAndAnAbsentCurrentMode)
{
    macsim::Display& d = macsim::addDisplay(2, 0, 0, 3840, 2160);
    d.addMode(3840, 2160, 3840, 2160, 60.0, 10).ioFlags = kValidSafe | kNative;
    DisplayMode& twin = d.addMode(3840, 2160, 3840, 2160, 60.0, 11);
    twin.ioFlags = kValidSafe | kNative;
    // Only the encoding separates this mode from id 10 apart from the id, and the resulting depth
    // of 30 instead of 24 is enough to keep both.
    twin.pixelEncoding = std::string(macsim::kPixelEncoding30Bit);
    d.addMode(3840, 2160, 3840, 2160, 60.0, 12).ioFlags = kValidSafe | kNative; // duplicate of 10
    d.addMode(1920, 1080, 1920, 1080, 60.0, 13).ioFlags = kValidSafe | kInterlaced;
    d.addMode(1920, 1080, 1920, 1080, 60.0, 14).ioFlags = kValidSafe | kStretched;
    // Replaces the display's current mode with a fresh one that is not added to modes. The
    // expected text shows 60 Hz, 24 bits and a pixel size equal to the size, none of which is set
    // here.
    d.mode = DisplayMode{};
    d.mode->width = 2560;
    d.mode->height = 1440;
    d.mode->modeId = 99;
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    // Five modes were added and four remain. Id 12 equals id 10 in all but its id, and the earlier
    // one is kept. Ids 13 and 14 share size, rate and depth but differ in flags, so both stay. The
    // deeper 30-bit mode precedes its 24-bit twin, and no entry is marked current because id 99 is
    // not listed.
    const std::vector<std::string> expected = {
        "3840x2160/3840x2160@60.00 30b flags " + std::to_string(kUsable | KA_MODE_NATIVE) +
            " id 11",
        "3840x2160/3840x2160@60.00 24b flags " + std::to_string(kUsable | KA_MODE_NATIVE) +
            " id 10",
        "1920x1080/1920x1080@60.00 24b flags " + std::to_string(kUsable | KA_MODE_INTERLACED) +
            " id 13",
        "1920x1080/1920x1080@60.00 24b flags " + std::to_string(kUsable | KA_MODE_STRETCHED) +
            " id 14"};
    EXPECT_EQ(listedModes(screen), expected);
    const KaDisplayMode current = KaGetScreenCurrentMode(screen);
    EXPECT_EQ(describe(current), "2560x1440/2560x1440@60.00 24b flags " +
                                     std::to_string(kUsable | kCurrent) + " id 99");
}

TEST_F(MacWorldTest, WithoutTheOptionTheTwinsWouldBeMissing)
{
    // What the option changes, asked of macsim directly: the HiDPI entry
    // appears only when the key is true.
    retinaLaptop();
    // Null options hide the modes marked onlyWithDuplicates, ids 2 and 3, which leaves 3 of the 5.
    CFArrayRef plain = CGDisplayCopyAllDisplayModes(1, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CFArrayGetCount(plain), 3);
    // A CoreGraphics Copy function hands ownership to its caller, so the array has to be released
    // here.
    CFRelease(plain);
    ASSERT_EQ(KaFindScreens(), 1u);
    EXPECT_EQ(KaGetScreenModeCount(KaGetScreenAtIndex(0)), 5u);
}

// A pixel encoding and the colour depth it should give. symbolPresent tells whether the world's
// CoreGraphics has the function that returns encodings at all; without it the depth is unknown and
// reported as 0.
struct EncodingCase {
    const char* name;
    std::optional<std::string> encoding;
    bool symbolPresent;
    uint32_t expectedBits;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PixelEncodings : public MacWorldTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(PixelEncodings, CountTheColourLetters)
{
    const EncodingCase& c = GetParam();
    macsim::Display& d = macsim::addDisplay(1);
    d.addMode(1920, 1080, 1920, 1080, 60.0, 1).pixelEncoding = c.encoding;
    d.currentModeAt(0);
    // Set before KaFindScreens, because the enumeration reads the depth into the record.
    macsim::world().frameworks.cgDisplayModeCopyPixelEncoding = c.symbolPresent;
    ASSERT_EQ(KaFindScreens(), 1u);
    EXPECT_EQ(KaGetScreenModeAtIndex(KaGetScreenAtIndex(0), 0).bitsPerPixel, c.expectedBits);
    // The single mode is both the list entry and the current mode, and the depth must be the same
    // through either getter.
    EXPECT_EQ(KaGetScreenCurrentMode(KaGetScreenAtIndex(0)).bitsPerPixel, c.expectedBits);
}

// The depth is the number of R, G and B letters: "-RRRRRGGGGGBBBBB" has five of each and gives 15,
// its dash not counted, while the eight P of the indexed row give 0. A 32-bit pixel likewise
// counts as 24.
INSTANTIATE_TEST_SUITE_P(
    Mac, PixelEncodings,
    ::testing::Values(EncodingCase{"32-bit", std::string(macsim::kPixelEncoding32Bit), true, 24},
                      EncodingCase{"30-bit", std::string(macsim::kPixelEncoding30Bit), true, 30},
                      EncodingCase{"16-bit", std::string("-RRRRRGGGGGBBBBB"), true, 15},
                      EncodingCase{"indexed", std::string("PPPPPPPP"), true, 0},
                      EncodingCase{"no encoding", std::nullopt, true, 0},
                      EncodingCase{"no such function", std::string(macsim::kPixelEncoding32Bit),
                                   false, 0}));

// One failing system call and what must survive it: the number of listed modes, whether a current
// mode is known, and the depth of each listed mode.
struct ModeFaultCase {
    const char* name;
    macsim::Fault fault;
    uint32_t expectedCount;
    bool expectedCurrent;
    uint32_t expectedBits;
};

void PrintTo(const ModeFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModeFaults : public MacWorldTest, public ::testing::WithParamInterface<ModeFaultCase> {};

TEST_P(ModeFaults, GiveTheNeutralValuesForWhatFailed)
{
    const ModeFaultCase& c = GetParam();
    retinaLaptop();
    macsim::setFault(c.fault);
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    EXPECT_EQ(KaGetScreenModeCount(screen), c.expectedCount);
    const KaDisplayMode current = KaGetScreenCurrentMode(screen);
    // A missing current mode is all zeros, while one that exists has at least KA_MODE_CURRENT set,
    // so nonzero flags serve as the test for its presence.
    EXPECT_EQ(current.flags != 0, c.expectedCurrent);
    EXPECT_EQ(current.pixelSize.width, c.expectedCurrent ? 2880 : 0);
    // Collects whether some list entry carries the current mark. With an empty list the loop has
    // no rounds and marked stays false, which is why the check after it also asks for a count
    // above 0.
    bool marked = false;
    for (uint32_t i = 0; i < KaGetScreenModeCount(screen); ++i) {
        marked = marked || (KaGetScreenModeAtIndex(screen, i).flags & KA_MODE_CURRENT) != 0;
        EXPECT_EQ(KaGetScreenModeAtIndex(screen, i).bitsPerPixel, c.expectedBits);
    }
    EXPECT_EQ(marked, c.expectedCurrent && c.expectedCount > 0);
    // The rest of the record is unharmed.
    EXPECT_EQ(KaGetScreenBounds(screen).width, 1440);
}

// The list and the current mode fail independently: without the list the current mode is still
// given, and without the current mode all 5 entries remain but none is marked. A failed encoding
// costs only the depth.
INSTANTIATE_TEST_SUITE_P(
    Mac, ModeFaults,
    ::testing::Values(ModeFaultCase{"mode list", macsim::Fault::CopyAllDisplayModes, 0, true, 24},
                      ModeFaultCase{"current mode", macsim::Fault::CopyDisplayMode, 5, false, 24},
                      ModeFaultCase{"pixel encoding", macsim::Fault::PixelEncoding, 5, true, 0}));

TEST_F(MacWorldTest, AnEmptyListGivesTheCurrentModeAloneAndNoModeGivesNone)
{
    // No modes are added to this display, yet it counts one, its current mode. That differs from a
    // list call that fails, which gives a count of 0 in ModeFaults.
    macsim::addDisplay(1).refresh(59.94);
    // With the current mode taken away as well there is nothing to list, and the getters give 0
    // and an all-zero mode.
    macsim::addDisplay(2, 1920).mode.reset();
    ASSERT_EQ(KaFindScreens(), 2u);
    KaScreen* first = KaGetScreenAtIndex(0);
    ASSERT_EQ(KaGetScreenModeCount(first), 1u);
    EXPECT_TRUE(KaGetScreenModeAtIndex(first, 0).flags & KA_MODE_CURRENT);
    EXPECT_EQ(KaGetScreenModeAtIndex(first, 0).size.width, 1920);
    EXPECT_DOUBLE_EQ(KaGetScreenCurrentMode(first).refreshRate, 59.94);

    KaScreen* second = KaGetScreenAtIndex(1);
    EXPECT_EQ(KaGetScreenModeCount(second), 0u);
    EXPECT_EQ(KaGetScreenCurrentMode(second).flags, 0u);
    EXPECT_EQ(KaGetScreenCurrentMode(second).size.width, 0);
}

TEST_F(MacWorldTest, ModesAreCapturedByTheEnumeration)
{
    retinaLaptop();
    ASSERT_EQ(KaFindScreens(), 1u);
    KaScreen* screen = KaGetScreenAtIndex(0);
    const std::vector<std::string> before = listedModes(screen);
    // A mode change shows only after the next enumeration.
    macsim::world().displays[0].currentModeAt(0);
    // Drops the 640 x 480 mode, id 5. The old record keeps all five entries, and the next
    // enumeration finds four, with the current mark moved to id 1 at index 0.
    macsim::world().displays[0].modes.pop_back();
    EXPECT_EQ(listedModes(screen), before);
    ASSERT_EQ(KaFindScreens(), 1u);
    // The handle is fetched again after the second enumeration and not carried over from the
    // first.
    screen = KaGetScreenAtIndex(0);
    EXPECT_EQ(KaGetScreenModeCount(screen), 4u);
    EXPECT_TRUE(KaGetScreenModeAtIndex(screen, 0).flags & KA_MODE_CURRENT);
}

TEST_F(MacWorldTest, NullHandleAndIndexOutOfRangeGiveZeros)
{
    retinaLaptop();
    ASSERT_EQ(KaFindScreens(), 1u);
    const KaDisplayMode none = {};
    // Index 5 is the first one past the five modes and 0xFFFFFFFF the largest possible, so both
    // ends of the invalid range are tried along with null handles.
    for (const KaDisplayMode& m :
         {KaGetScreenModeAtIndex(nullptr, 0), KaGetScreenCurrentMode(nullptr),
          KaGetScreenModeAtIndex(KaGetScreenAtIndex(0), 5),
          KaGetScreenModeAtIndex(KaGetScreenAtIndex(0), 0xFFFFFFFFu)}) {
        // Comparing the bytes covers all fields at once, so a field left unset in one of these
        // results would show.
        EXPECT_EQ(std::memcmp(&m, &none, sizeof m), 0) << describe(m);
    }
    EXPECT_EQ(KaGetScreenModeCount(nullptr), 0u);
}

} // namespace
