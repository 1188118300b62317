// Decoding synthetic EDIDs: validation, identity, texts, resolution,
// DisplayID, chromaticity, size and date.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EdidBuilder.h"
#include "KaEdid.h"
#include "KaEdidParser.h"

using ka_test::DisplayIdTiming;
using ka_test::EdidBuilder;

namespace {

using Bytes = std::vector<uint8_t>;

// Takes ownership of the raw pointer the factory hands back, so each test frees its object on
// leaving scope. Rejected bytes give a null pointer, which the tests read as false through
// ASSERT_TRUE and EXPECT_FALSE.
std::unique_ptr<KaEdid> decode(const Bytes& bytes)
{
    return std::unique_ptr<KaEdid>(KaEdid::NewEdidFromBytes(bytes));
}

// --- Validation ------------------------------------------------------------

TEST(EdidValidation, RejectsTooShortWrongHeaderAndBadChecksum)
{
    // The undamaged buffer has to decode first. Without that, the rejections below could come from
    // a fault in the builder's output and would prove nothing about the damage made here.
    const Bytes good = EdidBuilder().manufacturer("DEL").build();
    ASSERT_TRUE(decode(good));

    EXPECT_FALSE(decode(Bytes()));
    // A base block is 128 bytes, so 127 is the longest prefix that is still too short.
    EXPECT_FALSE(decode(Bytes(good.begin(), good.begin() + 127)));

    Bytes header = good;
    header[7] = 0xFF;
    // The checksum is recomputed after the header byte is changed, so that the sum is right again
    // and the header alone can cause the rejection.
    ka_test::FixBlockChecksum(header, 0);
    EXPECT_FALSE(decode(header));

    Bytes checksum = good;
    // Adding one moves the block sum from 0 to 1 modulo 256. The cast lets a checksum of 255 wrap
    // to 0, which still changes the sum by one.
    checksum[127] = static_cast<uint8_t>(checksum[127] + 1);
    EXPECT_FALSE(decode(checksum));
}

TEST(EdidValidation, DataHoldsTheWholeBuffer)
{
    const Bytes base = EdidBuilder().build();
    EXPECT_EQ(decode(base)->data(), base);

    ka_test::EdidBlock junk = {};
    junk[0] = 0x02;
    Bytes withExtensions = EdidBuilder().extension(junk).extension(junk, false).build();
    // With two 128-byte extensions the buffer is 384 bytes, and this byte makes it 385. The
    // comparison below therefore fails if the stored data is rounded down to whole blocks or cut
    // to the base block.
    withExtensions.push_back(0x42); // a trailing partial block is kept too
    auto edid = decode(withExtensions);
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->data(), withExtensions);
}

TEST(EdidValidation, BadExtensionChecksumLeavesBaseFieldsAlone)
{
    EdidBuilder builder;
    builder.manufacturer("SAM")
        .productCode(0x0F12)
        .serialNumber(77)
        .productName("S24")
        .detailedTiming(1920, 1080);
    // The plain buffer is built before the DisplayID timing is added to the same builder. Swapping
    // the two steps would put the extension in both buffers and leave nothing to compare.
    auto plain = decode(builder.build());
    DisplayIdTiming timing;
    timing.width = 3840;
    timing.height = 2160;
    // If the damaged block were used, its 3840x2160 would win over 1920x1080 by area, so the
    // 1920x1080 expected below shows that the block was ignored while the base block still
    // decoded.
    timing.breakBlockChecksum = true;
    auto damaged = decode(builder.displayIdTiming(timing).build());
    ASSERT_TRUE(plain);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->manufacturer(), plain->manufacturer());
    EXPECT_EQ(damaged->productId(), plain->productId());
    EXPECT_EQ(damaged->serial(), plain->serial());
    EXPECT_EQ(damaged->product(), plain->product());
    EXPECT_EQ(damaged->preferredResolution().width, 1920);
    EXPECT_EQ(damaged->preferredResolution().height, 1080);
}

// One call of validate_checksum: it sums `length` bytes from `offset` plus the checksum byte right
// after them, so the last index read is offset + length and this must be less than `size`.
struct ChecksumCase {
    size_t size;
    size_t offset;
    size_t length;
    bool expected;
};

// GoogleTest finds this overload through the parameter's type and uses it to show the case.
// Without it, a struct that has no stream operator is shown as raw bytes.
void PrintTo(const ChecksumCase& c, std::ostream* os)
{
    *os << "size " << c.size << " offset " << c.offset << " length " << c.length;
}

class ValidateChecksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ValidateChecksum, NeedsEveryByteInsideTheBuffer)
{
    // Bytes 0..size-1 are zero, so any range that fits sums to 0.
    const ChecksumCase& c = GetParam();
    const Bytes bytes(c.size, 0);
    EXPECT_EQ(KaEdidParser().validate_checksum(bytes, c.offset, c.length), c.expected)
        << "size " << c.size << " offset " << c.offset << " length " << c.length;
}

// The pairs sit on both sides of the limit: offset 0 with length 127 reads up to index 127, which
// fits in 128 bytes but not in 127. Length 0 still needs one byte, hence the difference between
// sizes 0 and 1. For offset 1 and length SIZE_MAX, a plain offset + length + 1 gives 1, which
// would pass a naive comparison with the size.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ValidateChecksum,
    ::testing::Values(ChecksumCase{128, 0, 127, true}, ChecksumCase{127, 0, 127, false},
                      ChecksumCase{256, 128, 127, true}, ChecksumCase{255, 128, 127, false},
                      ChecksumCase{0, 0, 0, false}, ChecksumCase{1, 0, 0, true},
                      ChecksumCase{128, 200, 0, false},
                      // offset + length + 1 wraps around to a small number.
                      ChecksumCase{128, 1, SIZE_MAX, false}, ChecksumCase{128, SIZE_MAX, 1, false},
                      ChecksumCase{128, SIZE_MAX, SIZE_MAX, false}));

TEST(EdidValidation, ChecksumAddsTheFollowingByte)
{
    // 1 + 2 + 3 + 250 = 256, which is 0 modulo 256. With length 2 the byte 3 takes the checksum's
    // place and the sum is 6; with 251 at the end the sum is 257, leaving 1.
    Bytes bytes = {1, 2, 3, 250};
    EXPECT_TRUE(KaEdidParser().validate_checksum(bytes, 0, 3));
    EXPECT_FALSE(KaEdidParser().validate_checksum(bytes, 0, 2));
    bytes[3] = 251;
    EXPECT_FALSE(KaEdidParser().validate_checksum(bytes, 0, 3));
}

TEST(EdidValidation, HeaderNeedsAFullBlock)
{
    const Bytes good = EdidBuilder().build();
    EXPECT_TRUE(KaEdidParser().validate_header(good));
    // Eight bytes hold the complete header pattern, yet the answer is false: the size is part of
    // the check, so a caller can't use it on a bare header.
    EXPECT_FALSE(KaEdidParser().validate_header(Bytes(good.begin(), good.begin() + 8)));
}

TEST(EdidValidation, EveryHeaderByteIsCompared)
{
    const Bytes good = EdidBuilder().build();
    for (size_t i = 0; i < 8; ++i) {
        Bytes bytes = good;
        // Flipping the lowest bit turns 0x00 into 0x01 and 0xFF into 0xFE, the smallest possible
        // damage. Since the checksum is then repaired, decode can only fail because of the header.
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ 0x01);
        ka_test::FixBlockChecksum(bytes, 0);
        EXPECT_FALSE(KaEdidParser().validate_header(bytes)) << "header byte " << i;
        EXPECT_FALSE(decode(bytes)) << "header byte " << i;
    }
}

// --- Identity ----------------------------------------------------------------

struct ManufacturerCase {
    // The two bytes are kept in the order they have in the EDID, at offsets 8 and 9. The letters
    // are packed with the high byte first, while the numeric id is read with the low byte first.
    uint8_t byte8;
    uint8_t byte9;
    const char* letters;
};

void PrintTo(const ManufacturerCase& c, std::ostream* os)
{
    *os << c.letters;
}

class ManufacturerName : public ::testing::TestWithParam<ManufacturerCase> {};

TEST_P(ManufacturerName, DecodesFiveBitLettersWithoutValidation)
{
    const ManufacturerCase& c = GetParam();
    // For DEL the bytes 0x10 0xAC give the id 0xAC10. Swapped back to 0x10AC, the five-bit groups
    // below bit 15 are 4, 5 and 12; adding 64 to each gives 'D', 'E' and 'L'. Dropping the swap
    // would give other letters.
    const uint16_t id = static_cast<uint16_t>(c.byte8 | (c.byte9 << 8));
    EXPECT_EQ(KaEdidParser::GetManufacturerName(id), c.letters);
    // The static and the member form must agree, and the full decode below must give the same
    // letters while manufacturerId() keeps the unswapped number.
    EXPECT_EQ(KaEdidParser().get_manufacturer_name(id), c.letters);
    auto edid = decode(EdidBuilder().manufacturerBytes(c.byte8, c.byte9).build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->manufacturer(), c.letters);
    EXPECT_EQ(edid->manufacturerId(), id);
}

INSTANTIATE_TEST_SUITE_P(Codes, ManufacturerName,
                         ::testing::Values(ManufacturerCase{0x10, 0xAC, "DEL"}, // Dell
                                           ManufacturerCase{0x4C, 0x2D, "SAM"}, // Samsung
                                           ManufacturerCase{0x04, 0x21, "AAA"},
                                           ManufacturerCase{0x6B, 0x5A, "ZZZ"},
                                           ManufacturerCase{0x00, 0x00, "@@@"},
                                           ManufacturerCase{0x7F, 0xFF, "___"},   // 31 gives '_'
                                           ManufacturerCase{0xFF, 0xFF, "___"},   // bit 15 ignored
                                           ManufacturerCase{0x6F, 0x7B, "[[["})); // 27 gives '['

TEST(EdidIdentity, ProductAndSerialAreLittleEndian)
{
    auto edid = decode(EdidBuilder().productCode(0xA0B1).serialNumber(0x12345678).build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->productId(), 0xA0B1);
    EXPECT_EQ(edid->serialId(), 0x12345678u);
    // The low byte of the product code 0xA0B1 comes first, at offset 10. This checks the raw
    // layout separately, as a builder and a parser that both used the wrong order would still
    // agree on the value.
    EXPECT_EQ(edid->data()[10], 0xB1);
}

struct SerialCase {
    uint32_t serialId;
    std::string descriptor; // empty: no serial descriptor
    // This differs from serialId for 0x01010101, which decodes as 0, as if no number had been
    // given.
    uint32_t expectedId;
    std::string expectedText;
};

void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << c.serialId << " \"" << c.descriptor << '"';
}

class SerialText : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialText, DescriptorElseZeroPaddedNumber)
{
    const SerialCase& c = GetParam();
    EdidBuilder builder;
    // A name descriptor is present in each case, so a lookup that ignored the descriptor tag would
    // return "NAME" instead of the serial text or the number.
    builder.serialNumber(c.serialId).productName("NAME");
    if (!c.descriptor.empty()) {
        builder.serialText(c.descriptor);
    }
    auto edid = decode(builder.build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->serialId(), c.expectedId);
    EXPECT_EQ(edid->serial(), c.expectedText);
}

// Eight digits is a minimum width: 12345 becomes "00012345", while 123456789 keeps its nine
// digits. A descriptor replaces the text but not the id, so 0x01010101 with "ABC123" still has id
// 0. A text of 14 characters comes back with 13, the size of the descriptor's text field.
INSTANTIATE_TEST_SUITE_P(Serials, SerialText,
                         ::testing::Values(SerialCase{0x01010101, "", 0, "00000000"},
                                           SerialCase{12345, "", 12345, "00012345"},
                                           SerialCase{0, "", 0, "00000000"},
                                           SerialCase{123456789, "", 123456789, "123456789"},
                                           SerialCase{0xFFFFFFFF, "", 0xFFFFFFFF, "4294967295"},
                                           SerialCase{0x01010101, "ABC123", 0, "ABC123"},
                                           SerialCase{42, "1234567890123", 42, "1234567890123"},
                                           SerialCase{42, "12345678901234", 42, "1234567890123"}));

// --- Descriptor texts ----------------------------------------------------------

struct TextCase {
    std::string rawBytes; // the 13 text bytes exactly
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.rawBytes);
}

class DescriptorText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DescriptorText, EndsAtLineFeedOrZeroKeepsOtherBytes)
{
    const TextCase& c = GetParam();
    // 0xFC is the tag of the product name descriptor, so product() returns the text under test.
    auto edid = decode(EdidBuilder().rawTextDescriptor(0xFC, c.rawBytes).build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->product(), c.expected);
}

// The case with an embedded zero passes its length, because building a std::string from a plain
// literal would already stop at that zero. The last case mixes a two-byte UTF-8 character with a
// lone 0xE9, which is not valid UTF-8, so converting or checking the text would change it.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptorText,
    ::testing::Values(TextCase{"DELL\n        ", "DELL"}, TextCase{"ABCDEF\n      ", "ABCDEF"},
                      TextCase{"PADDED       ", "PADDED       "}, // no line feed: spaces stay
                      TextCase{std::string("AB\0CD", 5), "AB"}, TextCase{"\nXYZ", ""},
                      TextCase{"\xC3\xA9t\xE9", "\xC3\xA9t\xE9"})); // bytes copied as they are

TEST(EdidDescriptors, FirstMatchingDescriptorWinsAndTimingsAreSkipped)
{
    // A base block has four 18-byte descriptor slots, and this test fills all of them. A search by
    // tag alone would stop at this first one and return a text beginning with 'X'.
    std::array<uint8_t, 18> timingWithTag = {};
    timingWithTag[0] = 0x01; // pixel clock: a timing, even with FC at byte 3
    timingWithTag[3] = 0xFC;
    timingWithTag[5] = 'X';
    auto edid = decode(EdidBuilder()
                           .descriptor(timingWithTag)
                           .serialText("SER1")
                           .productName("FIRST")
                           .productName("SECOND")
                           .build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->product(), "FIRST");
    EXPECT_EQ(edid->serial(), "SER1");
}

TEST(EdidDescriptors, MissingNameIsEmpty)
{
    auto edid = decode(EdidBuilder().detailedTiming(1024, 768).build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->product(), "");
    // The tag 0xFE is absent from this block, so the general lookup gives an empty string just as
    // product() does for a missing name.
    EXPECT_EQ(KaEdidParser().parse_18byte_descriptor_string(edid->data(), 0xFE), "");
}

// --- Preferred resolution ------------------------------------------------------

struct Timing {
    int width;
    int height;
};

struct ResolutionCase {
    const char* name;
    std::vector<Timing> baseTimings;
    // Tells whether displayId is added to the builder at all; when false, displayId is a
    // placeholder and is ignored.
    bool hasDisplayId;
    DisplayIdTiming displayId;
    KaSize expected;
};

void PrintTo(const ResolutionCase& c, std::ostream* os)
{
    *os << c.name;
}

DisplayIdTiming displayIdOf(int width, int height, bool preferred)
{
    // Fields not set here keep their defaults, which describe a well-formed block. The damaged
    // variants start from this and change only the tag, the payload length and the section
    // checksum flag.
    DisplayIdTiming t;
    t.width = width;
    t.height = height;
    t.preferred = preferred;
    return t;
}

DisplayIdTiming damagedDisplayId(uint8_t tag, uint8_t payload, bool badSection)
{
    // 5120x2880 marked as preferred would beat the 1920x1080 base timing if the block were
    // accepted, so a damaged block that slips through can't go unnoticed.
    DisplayIdTiming t = displayIdOf(5120, 2880, true);
    t.dataBlockTag = tag;
    t.payloadLength = payload;
    t.breakSectionChecksum = badSection;
    return t;
}

class PreferredResolution : public ::testing::TestWithParam<ResolutionCase> {};

// A candidate marked preferred wins whatever its size; otherwise the largest area wins and a tie
// keeps the earlier one. Base timings come before the DisplayID timing, and with no candidate the
// result is 0x0.
TEST_P(PreferredResolution, PicksPreferredElseLargestArea)
{
    const ResolutionCase& c = GetParam();
    EdidBuilder builder;
    for (const Timing& t : c.baseTimings) {
        builder.detailedTiming(t.width, t.height);
    }
    if (c.hasDisplayId) {
        builder.displayIdTiming(c.displayId);
    }
    auto edid = decode(builder.build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->preferredResolution().width, c.expected.width);
    EXPECT_EQ(edid->preferredResolution().height, c.expected.height);
}

const DisplayIdTiming kNoDisplayId;

// 1600x900 and 1440x1000 both cover 1,440,000 pixels, so the first stays; 1080x1920 loses to the
// base timing for the same reason. 4095 is the largest 12-bit size. The area 65536 x 65536 is
// 2^32, which becomes 0 in 32 bits and would then lose to 1920x1080. One timing takes 20 payload
// bytes: 19 are too few, while 40 have room for two, of which the first is read.
INSTANTIATE_TEST_SUITE_P(
    Candidates, PreferredResolution,
    ::testing::Values(
        ResolutionCase{"None", {}, false, kNoDisplayId, {0, 0}},
        ResolutionCase{
            "LargerSecond", {{1920, 1080}, {1920, 1200}}, false, kNoDisplayId, {1920, 1200}},
        ResolutionCase{
            "LargerFirst", {{1920, 1200}, {1920, 1080}}, false, kNoDisplayId, {1920, 1200}},
        ResolutionCase{
            "EqualAreaKeepsEarlier", {{1600, 900}, {1440, 1000}}, false, kNoDisplayId, {1600, 900}},
        ResolutionCase{"TwelveBitSizes", {{4095, 4095}}, false, kNoDisplayId, {4095, 4095}},
        ResolutionCase{"DisplayIdPreferredBeatsLarger",
                       {{7680, 4320}},
                       true,
                       displayIdOf(1280, 720, true),
                       {1280, 720}},
        ResolutionCase{"DisplayIdCompetesByArea",
                       {{1920, 1080}},
                       true,
                       displayIdOf(3840, 2160, false),
                       {3840, 2160}},
        ResolutionCase{"DisplayIdSmallerLoses",
                       {{1920, 1080}},
                       true,
                       displayIdOf(1280, 720, false),
                       {1920, 1080}},
        ResolutionCase{"DisplayIdEqualAreaLoses",
                       {{1920, 1080}},
                       true,
                       displayIdOf(1080, 1920, false),
                       {1920, 1080}},
        // 65536 x 65536 overflows a 32-bit area.
        ResolutionCase{"DisplayIdMaximum",
                       {{1920, 1080}},
                       true,
                       displayIdOf(65536, 65536, false),
                       {65536, 65536}},
        ResolutionCase{"DisplayIdSmallest", {}, true, displayIdOf(1, 1, false), {1, 1}},
        ResolutionCase{"WrongDataBlockTag",
                       {{1920, 1080}},
                       true,
                       damagedDisplayId(0x22, 20, false),
                       {1920, 1080}},
        ResolutionCase{
            "ShortPayload", {{1920, 1080}}, true, damagedDisplayId(0x03, 19, false), {1920, 1080}},
        ResolutionCase{
            "LongPayloadReadsFirstOnly", {}, true, damagedDisplayId(0x03, 40, false), {5120, 2880}},
        ResolutionCase{"BadSectionChecksum",
                       {{1920, 1080}},
                       true,
                       damagedDisplayId(0x03, 20, true),
                       {1920, 1080}}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) {
        // The string becomes part of the test's name, so case names must be unique and made of
        // letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST(DisplayIdBlock, FoundInAnyWholeValidExtension)
{
    ka_test::EdidBlock cta = {};
    cta[0] = 0x02;
    const Bytes bytes =
        EdidBuilder().extension(cta).displayIdTiming(displayIdOf(2560, 1440, false)).build();
    ASSERT_EQ(bytes.size(), 384u);
    // The base block and the CTA block take 128 bytes each, so the DisplayID block begins at 256.
    // The result points into the caller's vector and is valid only while that vector keeps its
    // storage.
    EXPECT_EQ(KaEdidParser().get_display_id_extension_block_ptr(bytes), bytes.data() + 256);
}

TEST(DisplayIdBlock, IncompleteOrDamagedBlocksAreNotUsed)
{
    const KaEdidParser parser;
    const Bytes whole = EdidBuilder().displayIdTiming(displayIdOf(2560, 1440, true)).build();
    ASSERT_NE(parser.get_display_id_extension_block_ptr(whole), nullptr);

    // 128 + 100 bytes: the extension does not fit whole.
    const Bytes partial(whole.begin(), whole.begin() + 228);
    EXPECT_EQ(parser.get_display_id_extension_block_ptr(partial), nullptr);
    auto edid = decode(partial);
    ASSERT_TRUE(edid);
    // The base block is intact, so decoding succeeds; with no base timing and no usable extension
    // there is no candidate left, and the width is 0.
    EXPECT_EQ(edid->preferredResolution().width, 0);

    EXPECT_EQ(parser.get_display_id_extension_block_ptr(Bytes(whole.begin(), whole.begin() + 128)),
              nullptr);
    EXPECT_EQ(parser.get_display_id_extension_block_ptr(Bytes()), nullptr);

    Bytes wrongTag = whole;
    wrongTag[128] = 0x71;
    // With the checksum repaired, the changed tag is the sole reason for refusing the block.
    ka_test::FixBlockChecksum(wrongTag, 128);
    EXPECT_EQ(parser.get_display_id_extension_block_ptr(wrongTag), nullptr);

    DisplayIdTiming badBlock = displayIdOf(2560, 1440, true);
    badBlock.breakBlockChecksum = true;
    EXPECT_EQ(
        parser.get_display_id_extension_block_ptr(EdidBuilder().displayIdTiming(badBlock).build()),
        nullptr);
}

TEST(DisplayIdBlock, SectionChecksumBeyondTheBufferIsNotUsed)
{
    // N = 255 puts the section checksum at block offset 260, past a 256-byte buffer.
    Bytes bytes = EdidBuilder().displayIdTiming(displayIdOf(2560, 1440, true)).build();
    // Byte 130 is byte 2 of the extension and holds N, the section's length. The block checksum is
    // then recomputed, so the refusal must come from the section check.
    bytes[130] = 255;
    ka_test::FixBlockChecksum(bytes, 128);
    EXPECT_EQ(KaEdidParser().get_display_id_extension_block_ptr(bytes), nullptr);
}

TEST(DisplayIdBlock, SectionChecksumMayLieInTheNextBlockButNotPastTheEnd)
{
    // N = 123 puts the section checksum at block offset 128: the first byte of
    // the following block, which here completes the section's sum.
    ka_test::EdidBlock next = {};
    Bytes bytes =
        EdidBuilder().displayIdTiming(displayIdOf(2560, 1440, true)).extension(next).build();
    ASSERT_EQ(bytes.size(), 384u);
    bytes[130] = 123;
    // This must come before the sum below, because the block checksum at 255 is itself inside the
    // section's range.
    ka_test::FixBlockChecksum(bytes, 128);
    unsigned sum = 0;
    // The section starts after the extension tag, so byte 128 is left out of the sum.
    for (size_t i = 129; i < 256; ++i) {
        sum += bytes[i];
    }
    // The outer mask turns 256 into 0 when the sum is already a multiple of 256. Here the whole
    // block sums to 0 with its tag 0x70 included, so bytes 129 to 255 sum to 0x90 and the value
    // stored is 0x70. That is also the DisplayID tag, yet the result expected below is the first
    // block, at 128.
    bytes[256] = static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF);
    ka_test::FixBlockChecksum(bytes, 256);
    const KaEdidParser parser;
    EXPECT_EQ(parser.get_display_id_extension_block_ptr(bytes), bytes.data() + 128);

    // Cut to 256 bytes the checksum byte lies just past the end. The vector
    // keeps its storage, so a walk that read one byte too far would still
    // find the completing value there and accept the block.
    Bytes cut = bytes;
    cut.resize(256);
    EXPECT_EQ(parser.get_display_id_extension_block_ptr(cut), nullptr);
}

TEST(DisplayIdBlock, ExtensionCountIsNotConsulted)
{
    Bytes bytes = EdidBuilder().displayIdTiming(displayIdOf(2560, 1440, true)).build();
    // Byte 126 holds the number of extensions. Even when it says 0, the block is found, so the
    // search goes by the bytes present in the buffer.
    bytes[126] = 0;
    ka_test::FixBlockChecksum(bytes, 0);
    auto edid = decode(bytes);
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->preferredResolution().width, 2560);
}

TEST(ResolutionCandidates, CollectedInOrderWithFlags)
{
    const Bytes bytes = EdidBuilder()
                            .detailedTiming(1920, 1080)
                            .productName("X")
                            .detailedTiming(1280, 1024)
                            .displayIdTiming(displayIdOf(3840, 2160, true))
                            .build();
    const KaEdidParser parser;
    std::vector<KaEdidParser::Resolution> candidates;
    // Both calls append to the same vector without clearing it, so the order of the calls sets the
    // order of the candidates and thereby who wins a tie. The name descriptor between the two
    // timings adds no entry. The return value is false when nothing was added, as the bare block
    // below shows.
    EXPECT_TRUE(parser.parse_detailed_timing_resolution(bytes, candidates));
    EXPECT_TRUE(parser.parse_display_id_extension_block_resolution(bytes, candidates));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].width, 1920);
    EXPECT_EQ(candidates[1].height, 1024);
    EXPECT_FALSE(candidates[1].preferred);
    EXPECT_EQ(candidates[2].width, 3840);
    EXPECT_TRUE(candidates[2].preferred);

    std::vector<KaEdidParser::Resolution> none;
    const Bytes bare = EdidBuilder().build();
    EXPECT_FALSE(parser.parse_detailed_timing_resolution(bare, none));
    EXPECT_FALSE(parser.parse_display_id_extension_block_resolution(bare, none));
    EXPECT_TRUE(none.empty());
}

// --- Chromaticity, size, date -----------------------------------------------------

void expectOnlyXYSet(const KaChromaticityComponent& c)
{
    // The comparison is exact on purpose: these fields must be plain zeros, not small values left
    // by a calculation.
    for (double d : c.reserved0)
        EXPECT_EQ(d, 0.0);
    for (double d : c.reserved1)
        EXPECT_EQ(d, 0.0);
}

TEST(EdidChromaticity, TenBitValuesOverTheirLowBits)
{
    // sRGB primaries as edid-decode prints them, in 10-bit units.
    auto edid =
        decode(EdidBuilder().chromaticity({655, 338}, {307, 614}, {154, 61}, {320, 337}).build());
    ASSERT_TRUE(edid);
    const KaChromaticity& c = edid->chromaticity();
    EXPECT_DOUBLE_EQ(c.red.x, 655 / 1024.0);
    EXPECT_DOUBLE_EQ(c.red.y, 338 / 1024.0);
    EXPECT_DOUBLE_EQ(c.green.x, 307 / 1024.0);
    EXPECT_DOUBLE_EQ(c.green.y, 614 / 1024.0);
    EXPECT_DOUBLE_EQ(c.blue.x, 154 / 1024.0);
    EXPECT_DOUBLE_EQ(c.blue.y, 61 / 1024.0);
    EXPECT_DOUBLE_EQ(c.white.x, 320 / 1024.0);
    EXPECT_DOUBLE_EQ(c.white.y, 337 / 1024.0);
    for (const KaChromaticityComponent* e : {&c.red, &c.green, &c.blue, &c.white, &c.reserved}) {
        expectOnlyXYSet(*e);
    }
    EXPECT_EQ(c.reserved.x, 0.0);
    EXPECT_EQ(c.reserved.y, 0.0);
}

TEST(EdidChromaticity, AllOnesGiveTheLargestFraction)
{
    EdidBuilder builder;
    // Bytes 25 and 26 hold the low bit pairs and 27 to 34 the high bytes. All ones give 255 * 4 +
    // 3 = 1023 for each coordinate, so the fraction stays below 1.
    for (size_t offset = 25; offset <= 34; ++offset)
        builder.baseByte(offset, 0xFF);
    auto edid = decode(builder.build());
    ASSERT_TRUE(edid);
    const KaChromaticity& c = edid->chromaticity();
    for (const KaChromaticityComponent* e : {&c.red, &c.green, &c.blue, &c.white}) {
        EXPECT_DOUBLE_EQ(e->x, 1023 / 1024.0);
        EXPECT_DOUBLE_EQ(e->y, 1023 / 1024.0);
    }
}

TEST(EdidChromaticity, ComponentMatchesTheWholeDecode)
{
    // The low bit pairs are 1,2 for red, 3,2 for green, 1,2 for blue and 3,0 for white, so using
    // the shift of a neighbouring entry changes a result.
    const Bytes bytes =
        EdidBuilder().chromaticity({1, 2}, {3, 1022}, {513, 514}, {1023, 0}).build();
    const KaEdidParser parser;
    const KaChromaticity all = parser.parse_chromaticity_coordinates(bytes);
    const KaChromaticityComponent* entries[] = {&all.red, &all.green, &all.blue, &all.white};
    for (uint32_t i = 0; i < 4; ++i) {
        // The offsets 27, 29, 31 and 33 are the high x bytes of red, green, blue and white, which
        // matches the order of `entries`; each y byte follows its x byte.
        const KaChromaticityComponent one = parser.parse_chromaticity_component(bytes, 27 + 2 * i);
        EXPECT_EQ(one.x, entries[i]->x) << "entry " << i;
        EXPECT_EQ(one.y, entries[i]->y) << "entry " << i;
    }
    EXPECT_DOUBLE_EQ(all.green.y, 1022 / 1024.0);
    // Offsets other than the four x bytes give an all-zero point.
    const KaChromaticityComponent other = parser.parse_chromaticity_component(bytes, 100);
    EXPECT_EQ(other.x, 0.0);
    EXPECT_EQ(other.y, 0.0);
}

TEST(EdidScreenSize, CentimetresToMillimetresZeroKept)
{
    auto edid = decode(EdidBuilder().screenSizeCm(53, 30).build());
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->screenSize().width, 530.0);
    EXPECT_EQ(edid->screenSize().height, 300.0);
    auto unknown = decode(EdidBuilder().screenSizeCm(0, 0).build());
    EXPECT_EQ(unknown->screenSize().width, 0.0);
    // 255 cm is the largest value the byte can hold and gives 2550 mm, so the product must not be
    // kept in eight bits. The zero height stays zero beside a known width.
    auto big = decode(EdidBuilder().screenSizeCm(255, 0).build());
    EXPECT_EQ(big->screenSize().width, 2550.0);
    EXPECT_EQ(big->screenSize().height, 0.0);
}

struct DateCase {
    uint8_t week;
    uint8_t year;
    // The initialisers give type, year and week in this order.
    KaManufactureYear expected;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << "week " << int(c.week) << " year " << int(c.year);
}

class ManufactureDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ManufactureDate, WeekByteSelectsTheType)
{
    const DateCase& c = GetParam();
    auto edid = decode(EdidBuilder().weekYear(c.week, c.year).build());
    ASSERT_TRUE(edid);
    const KaManufactureYear& d = edid->manufactureYear();
    EXPECT_EQ(d.type, c.expected.type) << "week byte " << int(c.week);
    EXPECT_EQ(d.year, c.expected.year) << "week byte " << int(c.week);
    EXPECT_EQ(d.week, c.expected.week) << "week byte " << int(c.week);
}

// The year is 1990 plus the byte, so 25 gives 2015 and 255 gives 2245. Week bytes 0 and 1 to 54
// give type 1, with 0 meaning no week. Both 55 and 254, the ends of the unused range, give all
// zeros even though the year byte is set. 255 marks a model year: type 2, with week 0.
INSTANTIATE_TEST_SUITE_P(
    Dates, ManufactureDate,
    ::testing::Values(DateCase{0, 25, {1, 2015, 0}}, DateCase{1, 0, {1, 1990, 1}},
                      DateCase{54, 255, {1, 2245, 54}}, DateCase{55, 25, {0, 0, 0}},
                      DateCase{254, 25, {0, 0, 0}}, DateCase{255, 30, {2, 2020, 0}}));

// --- Short buffers given to the single decoding steps ----------------------------

TEST(EdidSteps, ShortBuffersGiveNeutralValues)
{
    const KaEdidParser parser;
    // Twenty bytes are enough to contain the identity and date fields, and 0xFF makes a read
    // visible: the manufacturer id would be 0xFFFF and the date type 2. The zeros expected below
    // therefore show that each step checks for a large enough buffer before it reads.
    const Bytes shortBuffer(20, 0xFF);
    std::vector<KaEdidParser::Resolution> candidates;
    EXPECT_EQ(parser.parse_manufacturer_id(shortBuffer), 0);
    EXPECT_EQ(parser.parse_product_id(shortBuffer), 0);
    EXPECT_EQ(parser.parse_serial_id(shortBuffer), 0u);
    EXPECT_EQ(parser.parse_product_name(shortBuffer), "");
    // With no descriptor to read and an id of 0, the text falls back to the padded number, so a
    // short buffer gives eight zeros and not an empty string.
    EXPECT_EQ(parser.parse_serial(shortBuffer), "00000000");
    EXPECT_EQ(parser.parse_resolution(shortBuffer).width, 0);
    EXPECT_FALSE(parser.parse_detailed_timing_resolution(shortBuffer, candidates));
    EXPECT_EQ(parser.parse_chromaticity_coordinates(shortBuffer).red.x, 0.0);
    EXPECT_EQ(parser.parse_screen_size(shortBuffer).width, 0.0);
    EXPECT_EQ(parser.parse_manufacture_year(shortBuffer).type, 0);
    EXPECT_EQ(parser.parseEdidData(shortBuffer), nullptr);
}

} // namespace
