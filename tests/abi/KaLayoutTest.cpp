// Layout of the value types and the exported classes, which callers compile
// into their own code: field offsets and sizes must never change.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "KaScreen.h"
#include "KaScreenManager.h"
#include "libkarvo2.h"

namespace {

// One row of the offset table: the offset the compiler gives this build, the offset that callers
// already rely on, and a name for the failure text. Keeping both numbers lets a mismatch print
// actual against expected.
struct FieldCase {
    const char* field;
    size_t offset;
    size_t expected;
};

// Adds no state of its own. It only gives the parameterised test a suite name, and each FieldCase
// becomes a separate test that can fail without hiding the others.
class ValueTypeLayout : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ValueTypeLayout, FieldLiesAtItsOffset)
{
    // The field name is streamed in because the two bare numbers would not tell which field has
    // moved.
    EXPECT_EQ(GetParam().offset, GetParam().expected) << GetParam().field;
}

// Builds one FieldCase from a type and a field. The adjacent string literals join, so
// KA_FIELD(KaPoint, x, 0) carries the text "KaPoint.x" next to offsetof(KaPoint, x) and 0. The
// expected value must be written by hand: deriving it from the type would make the comparison
// agree with any change.
#define KA_FIELD(type, field, expected)                                                            \
    FieldCase                                                                                      \
    {                                                                                              \
#type "." #field, offsetof(type, field), expected                                          \
    }

// Expected offsets are in bytes. A chromaticity component is 18 doubles: ten reserved, x at index
// 10, y at 11, then six reserved. The next component therefore starts 18 doubles later, with green
// at 144 bytes, blue at 288, white at 432 and the reserved one at 576. Inserting a field anywhere
// but at the end of a type moves every later row of that type.
INSTANTIATE_TEST_SUITE_P(
    Fields, ValueTypeLayout,
    ::testing::Values(
        KA_FIELD(KaPoint, x, 0), KA_FIELD(KaPoint, y, 4), KA_FIELD(KaSize, width, 0),
        KA_FIELD(KaSize, height, 4), KA_FIELD(KaRect, x, 0), KA_FIELD(KaRect, y, 4),
        KA_FIELD(KaRect, width, 8), KA_FIELD(KaRect, height, 12), KA_FIELD(KaScale, x, 0),
        KA_FIELD(KaScale, y, 8), KA_FIELD(KaScreenSize, width, 0),
        KA_FIELD(KaScreenSize, height, 8), KA_FIELD(KaChromaticityComponent, reserved0, 0),
        KA_FIELD(KaChromaticityComponent, x, 10 * sizeof(double)),
        KA_FIELD(KaChromaticityComponent, y, 11 * sizeof(double)),
        KA_FIELD(KaChromaticityComponent, reserved1, 12 * sizeof(double)),
        KA_FIELD(KaChromaticity, red, 0), KA_FIELD(KaChromaticity, green, 18 * sizeof(double)),
        KA_FIELD(KaChromaticity, blue, 36 * sizeof(double)),
        KA_FIELD(KaChromaticity, white, 54 * sizeof(double)),
        KA_FIELD(KaChromaticity, reserved, 72 * sizeof(double)),
        KA_FIELD(KaManufactureYear, type, 0), KA_FIELD(KaManufactureYear, year, 4),
        KA_FIELD(KaManufactureYear, week, 8), KA_FIELD(KaDisplayMode, size, 0),
        KA_FIELD(KaDisplayMode, pixelSize, 8), KA_FIELD(KaDisplayMode, refreshRate, 16),
        KA_FIELD(KaDisplayMode, bitsPerPixel, 24), KA_FIELD(KaDisplayMode, flags, 28),
        KA_FIELD(KaDisplayMode, ioFlags, 32), KA_FIELD(KaDisplayMode, ioModeId, 36),
        KA_FIELD(KaInsets, top, 0), KA_FIELD(KaInsets, left, 4), KA_FIELD(KaInsets, bottom, 8),
        KA_FIELD(KaInsets, right, 12), KA_FIELD(KaScreenEdr, current, 0),
        KA_FIELD(KaScreenEdr, potential, 8), KA_FIELD(KaScreenEdr, reference, 16),
        KA_FIELD(KaScreenEdr, known, 24), KA_FIELD(KaScreenChange, displayId, 0),
        KA_FIELD(KaScreenChange, flags, 4)));

// Offsets alone would not notice a field appended at the end or new tail padding. Either one
// changes the stride of an array and the amount of memory a caller sets aside for a returned
// value, so total sizes are pinned too.
TEST(ValueTypeSizes, AreExactlyTheirFields)
{
    EXPECT_EQ(sizeof(KaPoint), 2 * sizeof(int32_t));
    EXPECT_EQ(sizeof(KaSize), 2 * sizeof(int32_t));
    EXPECT_EQ(sizeof(KaRect), 4 * sizeof(int32_t));
    EXPECT_EQ(sizeof(KaScale), 2 * sizeof(double));
    EXPECT_EQ(sizeof(KaScreenSize), 2 * sizeof(double));
    EXPECT_EQ(sizeof(KaRotation), sizeof(int32_t));
    // The size check would also accept uint32_t or float, so the exact type is compared. The inner
    // parentheses keep the comma between the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((std::is_same<KaRotation, int32_t>::value));
    EXPECT_EQ(sizeof(KaChromaticityComponent), 18 * sizeof(double));
    // Five components of 18 doubles each: red, green, blue, white and the reserved one.
    EXPECT_EQ(sizeof(KaChromaticity), 90 * sizeof(double));
    EXPECT_EQ(sizeof(KaManufactureYear), 3 * sizeof(int32_t));
    EXPECT_TRUE((std::is_same<decltype(KaManufactureYear::year), int32_t>::value));
    // The last field starts at offset 36 and takes the remaining four bytes. 40 is a multiple of
    // 8, so the type needs no tail padding even with 8-byte alignment.
    EXPECT_EQ(sizeof(KaDisplayMode), 40u);
    EXPECT_EQ(sizeof(KaInsets), 4 * sizeof(int32_t));
    // Three doubles and the known bits, padded to the doubles' alignment.
    EXPECT_EQ(sizeof(KaScreenEdr), 4 * sizeof(double));
    EXPECT_EQ(sizeof(KaScreenChange), 2 * sizeof(uint32_t));
    EXPECT_TRUE((std::is_same<KaScreenChangeCallback,
                              void (*)(const KaScreenChange*, uint32_t, void*)>::value));
}

// Trivial means the values can be copied byte by byte and need no constructor to run, and standard
// layout is what makes them usable from C and offsetof well defined. A default member initialiser
// or a user-written constructor would already break the first property.
TEST(ValueTypeSizes, AreTrivialStandardLayoutTypes)
{
    EXPECT_TRUE(std::is_trivial<KaRect>::value && std::is_standard_layout<KaRect>::value);
    EXPECT_TRUE(std::is_trivial<KaChromaticity>::value &&
                std::is_standard_layout<KaChromaticity>::value);
    EXPECT_TRUE(std::is_trivial<KaManufactureYear>::value &&
                std::is_standard_layout<KaManufactureYear>::value);
    EXPECT_TRUE(std::is_trivial<KaDisplayMode>::value &&
                std::is_standard_layout<KaDisplayMode>::value);
    EXPECT_TRUE(std::is_trivial<KaInsets>::value && std::is_standard_layout<KaInsets>::value);
    EXPECT_TRUE(std::is_trivial<KaScreenEdr>::value && std::is_standard_layout<KaScreenEdr>::value);
}

// The exported classes, field for field in their declared order; library
// types stand in as raw storage of their size so the mirrors stay standard
// layout and offsetof is well defined on them.
template <typename T> struct Storage {
    // The alignment matters as much as the size: without alignas the bytes could start at any
    // address, and the fields after them would no longer fall where they do after a real T.
    alignas(T) unsigned char bytes[sizeof(T)];
};

// Mirror of KaScreen, starting with the hidden vtable pointer. With 8-byte pointers and a 24-byte
// std::string it gives screenId 8, bounds 32, colorDepth 48, refreshRate 56 after four bytes of
// padding, scale 64, rotation 80, primary 84, mirroring 85, edid 88 and a total of 96. The
// compiler works these out, so the test also holds with a standard library whose string has
// another size.
struct ScreenLayout {
    void* vtable;
    Storage<std::string> screenId;
    KaRect bounds;
    uint32_t colorDepth;
    double refreshRate;
    KaScale scale;
    KaRotation rotation;
    bool primary;
    bool mirroring;
    KaEdid* edid;
};

// The manager holds one vector after its vtable pointer. Another non-static data member that
// enlarges the class makes the size comparison fail; static members do not count towards it.
struct ScreenManagerLayout {
    void* vtable;
    Storage<std::vector<KaScreen*>> screens;
};

// Callers that embed, allocate or derive from these classes have the size compiled in. Equal sizes
// do not prove the order of the fields, which the next test measures for KaScreen.
TEST(ClassSizes, MatchTheirFieldLists)
{
    EXPECT_EQ(sizeof(KaScreen), sizeof(ScreenLayout));
    EXPECT_EQ(alignof(KaScreen), alignof(ScreenLayout));
    EXPECT_EQ(sizeof(KaScreenManager), sizeof(ScreenManagerLayout));
}

TEST(ClassLayout, ScreenFieldsLieWhereTheirOrderPutsThem)
{
    // Private fields are reached through the record's own accessors, which
    // return references into the object.
    const KaScreen screen(KaRect{1, 2, 3, 4}, 24, 60.0, KaScale{1, 1}, 0, nullptr);
    const char* base = reinterpret_cast<const char*>(&screen);
    // Distance in bytes from the start of the object. Taking const void* lets one lambda serve
    // fields of every type.
    auto at = [base](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - base);
    };
    // Taking the address works only because the accessors return references; one that returned a
    // copy would not compile here. The EDID pointer is returned by value and so has no address to
    // measure, which leaves its place to the size check.
    EXPECT_EQ(at(&screen.screenId()), offsetof(ScreenLayout, screenId));
    EXPECT_EQ(at(&screen.bounds()), offsetof(ScreenLayout, bounds));
    EXPECT_EQ(at(&screen.colorDepth()), offsetof(ScreenLayout, colorDepth));
    EXPECT_EQ(at(&screen.refreshRate()), offsetof(ScreenLayout, refreshRate));
    EXPECT_EQ(at(&screen.scale()), offsetof(ScreenLayout, scale));
    EXPECT_EQ(at(&screen.rotation()), offsetof(ScreenLayout, rotation));
    EXPECT_EQ(at(&screen.isPrimary()), offsetof(ScreenLayout, primary));
    EXPECT_EQ(at(&screen.isMirroring()), offsetof(ScreenLayout, mirroring));
}

// The version packs four numbers into one uint32_t, one byte each, highest first: 0x02050001 reads
// as 2, 5, 0, 1. Callers can therefore compare versions as plain integers.
TEST(LibraryVersion, IsTwoFiveZeroOne)
{
    const uint32_t version = KaLibraryVersion();
    EXPECT_EQ(version, 0x02050001u);
    EXPECT_EQ(version >> 24, 2u);
    // Shifting by 16 leaves 0x0205, so the mask is needed to drop the leading 2 and keep the 5.
    EXPECT_EQ((version >> 16) & 0xFF, 5u);
    EXPECT_EQ((version >> 8) & 0xFF, 0u);
    EXPECT_EQ(version & 0xFF, 1u);
}

} // namespace
