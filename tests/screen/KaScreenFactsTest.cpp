// The platform-neutral side of a screen's modes and texts: how a system's mode
// list is deduplicated, sorted and marked, and the size query that the text
// functions share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KaTextQuery.h"
#include "libkarvo2.h"
#include "screen/KaScreenFacts.h"

namespace {

// Feeds ka::tidyModes and ka::copyTextBySizeQuery fixed inputs from tables of cases and compares
// the outcome. For modes, mode() builds the entries, tidyModes drops, sorts and marks them, and
// ids() and currentAt() reduce the result to an order of ids and the index of the marked entry.
// For texts, a buffer filled with '#' shows which bytes a call wrote, and the size is compared
// after the call. The cases share no state, so their order does not matter.
KaDisplayMode mode(int32_t w, int32_t h, int32_t pw, int32_t ph, double hz, uint32_t bits = 24,
                   uint32_t flags = KA_MODE_USABLE_FOR_DESKTOP, int32_t id = 0,
                   uint32_t ioFlags = 0)
{
    // Filled by position: the record takes ioFlags before id, the reverse of the parameter order.
    return KaDisplayMode{{w, h}, {pw, ph}, hz, bits, flags, ioFlags, id};
}

// The mode ids of a list, which the cases give every mode to tell them apart.
std::vector<int32_t> ids(const std::vector<KaDisplayMode>& modes)
{
    std::vector<int32_t> out;
    for (const KaDisplayMode& m : modes)
        out.push_back(m.ioModeId);
    return out;
}

// Which entry carries KA_MODE_CURRENT (-1: none); at most one may.
int currentAt(const std::vector<KaDisplayMode>& modes)
{
    // EXPECT_EQ does not stop the function, so with two marked entries the test fails and the
    // index of the last one is returned.
    int at = -1;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].flags & KA_MODE_CURRENT) {
            EXPECT_EQ(at, -1) << "a second entry is marked current";
            at = static_cast<int>(i);
        }
    }
    return at;
}

// expectedIds lists the surviving modes in output order, so one comparison covers both dropping
// and sorting. expectedCurrent is an index into that tidied list, not an id: {2, 1} with id 1
// marked gives 1.
struct TidyCase {
    const char* name;
    std::vector<KaDisplayMode> system;
    bool hasCurrent;
    KaDisplayMode current;
    std::vector<int32_t> expectedIds;
    int expectedCurrent;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name with a failing
// case; the instantiation below passes no name generator, so the tests themselves are only
// numbered.
void PrintTo(const TidyCase& c, std::ostream* os)
{
    *os << c.name;
}

class TidyModes : public ::testing::TestWithParam<TidyCase> {};

TEST_P(TidyModes, DropsDuplicatesSortsAndMarksTheCurrentMode)
{
    const TidyCase& c = GetParam();
    const std::vector<KaDisplayMode> tidy = ka::tidyModes(c.system, c.hasCurrent, c.current);
    EXPECT_EQ(ids(tidy), c.expectedIds);
    EXPECT_EQ(currentAt(tidy), c.expectedCurrent);
}

// Fills the current slot of rows whose hasCurrent is false; those rows expect -1, so this value
// must not lead to a mark.
const KaDisplayMode kNone = {};

// Each sort key decides only ties of the one before: pixel area, width, refresh rate, scale, bits,
// system order. Area uses the second size: 2880 x 1800 = 5184000 precedes 1920 x 1080 = 2073600,
// although 1440 x 900 is smaller. Duplicates are judged without id and raw flags, but marking
// compares those too, so a current mode whose twin was kept stays unmarked. An incoming
// KA_MODE_CURRENT bit must not keep twins apart. NaN differs from itself, hence no mark in the
// last row.
INSTANTIATE_TEST_SUITE_P(
    Screen, TidyModes,
    ::testing::Values(
        TidyCase{"empty list, current mode elsewhere", {}, true, mode(1, 1, 1, 1, 60), {}, -1},
        TidyCase{"larger pixel area first",
                 {mode(1280, 800, 1280, 800, 60, 24, 1, 1),
                  mode(1440, 900, 2880, 1800, 60, 24, 1, 2),
                  mode(1920, 1080, 1920, 1080, 60, 24, 1, 3)},
                 false,
                 kNone,
                 {2, 3, 1},
                 -1},
        TidyCase{"same area: the wider first",
                 {mode(1000, 2000, 1000, 2000, 60, 24, 1, 1),
                  mode(2000, 1000, 2000, 1000, 60, 24, 1, 2)},
                 false,
                 kNone,
                 {2, 1},
                 -1},
        TidyCase{"same pixels: higher refresh first, 0 Hz last",
                 {mode(1512, 982, 3024, 1964, 0.0, 24, 1, 1),
                  mode(1512, 982, 3024, 1964, 59.94, 24, 1, 2),
                  mode(1512, 982, 3024, 1964, 120.0, 24, 1, 3),
                  mode(1512, 982, 3024, 1964, 48.0, 24, 1, 4)},
                 false,
                 kNone,
                 {3, 2, 4, 1},
                 -1},
        TidyCase{"same pixels and rate: lower scale first (the 1x mode before the 2x twin)",
                 {mode(1920, 1080, 3840, 2160, 60, 24, 1, 1),
                  mode(3840, 2160, 3840, 2160, 60, 24, 1, 2)},
                 false,
                 kNone,
                 {2, 1},
                 -1},
        TidyCase{"then more bits first (the 30-bit twin)",
                 {mode(3840, 2160, 3840, 2160, 60, 24, 1, 1),
                  mode(3840, 2160, 3840, 2160, 60, 30, 1, 2)},
                 false,
                 kNone,
                 {2, 1},
                 -1},
        TidyCase{"then the system's order",
                 {mode(800, 600, 800, 600, 60, 24, KA_MODE_USABLE_FOR_DESKTOP, 1),
                  mode(800, 600, 800, 600, 60, 24, 0, 2),
                  mode(800, 600, 800, 600, 60, 24, KA_MODE_INTERLACED, 3)},
                 false,
                 kNone,
                 {1, 2, 3},
                 -1},
        TidyCase{"exact duplicates count once, as the first with its id and raw flags",
                 {mode(1920, 1080, 1920, 1080, 60, 24, 1, 7, 0x3),
                  mode(1920, 1080, 1920, 1080, 60, 24, 1, 8, 0x7),
                  mode(1920, 1080, 1920, 1080, 60, 24, 1, 9, 0x3)},
                 false,
                 kNone,
                 {7},
                 -1},
        TidyCase{
            "a differing flag keeps a twin apart",
            {mode(1920, 1080, 1920, 1080, 60, 24, KA_MODE_USABLE_FOR_DESKTOP, 1),
             mode(1920, 1080, 1920, 1080, 60, 24, KA_MODE_USABLE_FOR_DESKTOP | KA_MODE_NATIVE, 2)},
            false,
            kNone,
            {1, 2},
            -1},
        TidyCase{"a system mode that claims to be current is not trusted",
                 {mode(1920, 1080, 1920, 1080, 60, 24, KA_MODE_CURRENT, 1),
                  mode(1920, 1080, 1920, 1080, 60, 24, 0, 2)},
                 false,
                 kNone,
                 {1},
                 -1},
        TidyCase{"current: the first entry equal in every field",
                 {mode(1920, 1080, 1920, 1080, 60, 24, 1, 1),
                  mode(2560, 1440, 2560, 1440, 60, 24, 1, 2),
                  mode(1920, 1080, 1920, 1080, 60, 24, 1, 1)},
                 true,
                 mode(1920, 1080, 1920, 1080, 60, 24, 1, 1),
                 {2, 1},
                 1},
        TidyCase{"current absent from the list: no entry marked",
                 {mode(1920, 1080, 1920, 1080, 60, 24, 1, 1)},
                 true,
                 mode(1920, 1080, 1920, 1080, 60, 24, 1, 5),
                 {1},
                 -1},
        TidyCase{"current equal to a dropped duplicate: its id differs, no entry marked",
                 {mode(1920, 1080, 1920, 1080, 60, 24, 1, 1),
                  mode(1920, 1080, 1920, 1080, 60, 24, 1, 2)},
                 true,
                 mode(1920, 1080, 1920, 1080, 60, 24, 1, 2),
                 {1},
                 -1},
        TidyCase{"a NaN rate sorts last and never equals the current mode",
                 {mode(800, 600, 800, 600, std::nan(""), 24, 1, 1),
                  mode(800, 600, 800, 600, 60, 24, 1, 2)},
                 true,
                 mode(800, 600, 800, 600, std::nan(""), 24, 1, 1),
                 {2, 1},
                 -1}));

// The current bit is left out of the comparison, so a marked list entry still equals the same mode
// without the mark.
TEST(SameMode, ComparesEveryFieldButTheCurrentBit)
{
    const KaDisplayMode a = mode(1, 2, 3, 4, 60, 24, KA_MODE_NATIVE, 9, 0x4);
    KaDisplayMode b = a;
    b.flags |= KA_MODE_CURRENT;
    EXPECT_TRUE(ka::sameMode(a, b));
    b.ioFlags = 0x5;
    EXPECT_FALSE(ka::sameMode(a, b));
    // Starting again from a leaves the id as the only difference; the changed ioFlags alone would
    // already make the modes unequal.
    b = a;
    b.ioModeId = 8;
    EXPECT_FALSE(ka::sameMode(a, b));
}

// ---- the text size query ----

struct QueryCase {
    const char* name;
    const char* text; // null: no text to give
    bool nullBuffer;
    bool nullSize;
    uint32_t sizeIn;
    bool expectedResult;
    // With nullSize the function never sees the variable, so that row expects its sizeIn, 7, back.
    uint32_t expectedSize;
    std::string expectedBuffer; // the whole buffer afterwards ('#' = untouched)
};

void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextSizeQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(TextSizeQuery, FollowsTheOneRule)
{
    const QueryCase& c = GetParam();
    // A std::string must not be built from a null pointer. The call below still passes nullptr for
    // a missing text, which keeps it apart from an empty one.
    const std::string text = c.text ? c.text : "";
    // Twelve bytes exceed the largest size claimed together with a real buffer, 8, so a write past
    // *size shows up as a lost '#'.
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    uint32_t size = c.sizeIn;
    const bool result = ka::copyTextBySizeQuery(
        c.text ? &text : nullptr, c.nullBuffer ? nullptr : buffer, c.nullSize ? nullptr : &size);
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(size, c.expectedSize);
    EXPECT_EQ(std::string(buffer, sizeof buffer), c.expectedBuffer);
}

const std::string kUntouched(12, '#');

// A fit needs the text plus its zero, 5 bytes for "abcd". With 8 offered, 4 letters and 4 zeros
// are written and *size stays 8; with 4 offered nothing is written and *size becomes 5. A null
// buffer makes the incoming 99 irrelevant. Literals with embedded zeros pass their length, because
// a std::string made from the bare literal would stop at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Screen, TextSizeQuery,
    ::testing::Values(
        QueryCase{"null buffer asks for the size", "abcd", true, false, 99, true, 5, kUntouched},
        QueryCase{"exact fit", "abcd", false, false, 5, true, 5,
                  std::string("abcd\0", 5) + "#######"},
        QueryCase{"larger buffer is zero-filled to *size", "abcd", false, false, 8, true, 8,
                  std::string("abcd\0\0\0\0", 8) + "####"},
        QueryCase{"one byte short: nothing written, size told", "abcd", false, false, 4, false, 5,
                  kUntouched},
        QueryCase{"size 0: nothing written, size told", "abcd", false, false, 0, false, 5,
                  kUntouched},
        QueryCase{"null size", "abcd", false, true, 7, false, 7, kUntouched},
        QueryCase{"no text: nothing touched", nullptr, false, false, 7, false, 7, kUntouched},
        QueryCase{"no text, null buffer: size untouched", nullptr, true, false, 7, false, 7,
                  kUntouched},
        QueryCase{"empty text is size 1", "", true, false, 0, true, 1, kUntouched},
        QueryCase{"empty text into one byte", "", false, false, 1, true, 1,
                  std::string("\0", 1) + "###########"},
        QueryCase{"empty text, size 0", "", false, false, 0, false, 1, kUntouched}));

} // namespace
