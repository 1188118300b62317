// The EDID record: construction defaults, clone, the maker test, and every
// accessor and C function compiled as C++ (null handles included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EdidBuilder.h"
#include "KaEdid.h"
#include "libkarvo2.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the EDID record from both sides: the C++ accessors of KaEdid and the C functions that
// take a KaEdid pointer as their handle. Some tests construct a record directly, which stores
// bytes without decoding them, and then set its fields by hand. Others decode an image assembled
// by EdidBuilder, so that the expected values follow from the builder's arguments. The fixture
// near the end creates one decoded record before each of its tests and releases it afterwards.
void expectAllZero(const KaChromaticity& c)
{
    // Walks the whole struct as one run of doubles, so the reserved members are checked too. This
    // holds only while reserved0 of red comes first and the struct contains nothing but doubles.
    const double* d = &c.red.reserved0[0];
    for (size_t i = 0; i < sizeof(KaChromaticity) / sizeof(double); ++i) {
        EXPECT_EQ(d[i], 0.0) << "double " << i;
    }
}

TEST(EdidRecord, ConstructedRecordIsEmptyAndKeepsItsBytes)
{
    // None of the three inputs is a valid EDID, yet construction accepts them all. Decoding
    // belongs to NewEdidFromBytes; the constructor only stores the bytes and leaves the other
    // fields zero or empty.
    for (const Bytes& bytes : {Bytes(), Bytes{1, 2, 3}, Bytes(300, 0xAB)}) {
        const KaEdid edid(bytes);
        EXPECT_EQ(edid.manufacturerId(), 0);
        EXPECT_EQ(edid.productId(), 0);
        EXPECT_EQ(edid.serialId(), 0u);
        EXPECT_EQ(edid.manufacturer(), "");
        EXPECT_EQ(edid.product(), "");
        EXPECT_EQ(edid.serial(), "");
        EXPECT_EQ(edid.preferredResolution().width, 0);
        EXPECT_EQ(edid.preferredResolution().height, 0);
        EXPECT_EQ(edid.screenSize().width, 0.0);
        EXPECT_EQ(edid.screenSize().height, 0.0);
        expectAllZero(edid.chromaticity());
        EXPECT_EQ(edid.manufactureYear().type, 0);
        EXPECT_EQ(edid.manufactureYear().year, 0);
        EXPECT_EQ(edid.manufactureYear().week, 0);
        EXPECT_EQ(edid.data(), bytes);
        EXPECT_FALSE(edid.isZelvoMonitor());
    }
}

// Addresses are compared, not values, so an accessor that returned a copy would not pass. The C
// text getters need this, because they hand out pointers into the record's own strings.
TEST(EdidRecord, AccessorsReturnReferencesToTheFields)
{
    KaEdid edid{Bytes()};
    edid.m_manufacturerId = 0xAC10;
    edid.m_productId = 7;
    edid.m_serialId = 9;
    edid.m_manufacturer = "DEL";
    edid.m_product = "U2415";
    edid.m_serial = "SER";
    edid.m_preferredResolution = KaSizeMake(1920, 1200);
    edid.m_chromaticity.white.x = 0.3125;
    edid.m_screenSize = KaScreenSizeMake(520.0, 320.0);
    // The order is type, year, week.
    edid.m_manufactureYear = {1, 2015, 12};
    EXPECT_EQ(&edid.manufacturerId(), &edid.m_manufacturerId);
    EXPECT_EQ(&edid.productId(), &edid.m_productId);
    EXPECT_EQ(&edid.serialId(), &edid.m_serialId);
    EXPECT_EQ(&edid.manufacturer(), &edid.m_manufacturer);
    EXPECT_EQ(&edid.product(), &edid.m_product);
    EXPECT_EQ(&edid.serial(), &edid.m_serial);
    EXPECT_EQ(&edid.preferredResolution(), &edid.m_preferredResolution);
    EXPECT_EQ(&edid.chromaticity(), &edid.m_chromaticity);
    EXPECT_EQ(&edid.screenSize(), &edid.m_screenSize);
    EXPECT_EQ(&edid.manufactureYear(), &edid.m_manufactureYear);
    EXPECT_EQ(&edid.data(), &edid.m_data);
    EXPECT_EQ(edid.manufactureYear().week, 12);
}

TEST(EdidRecord, CloneCopiesEveryFieldAndOutlivesTheSource)
{
    // Sets a distinct value for each field, so that a field the clone left out would differ from
    // its source.
    std::unique_ptr<KaEdid> source(
        KaEdid::NewEdidFromBytes(ka_test::EdidBuilder()
                                     .manufacturer("QVC")
                                     .productCode(0x1234)
                                     .serialNumber(555)
                                     .weekYear(10, 30)
                                     .screenSizeCm(60, 34)
                                     .chromaticity({640, 330}, {300, 600}, {150, 60}, {320, 337})
                                     .detailedTiming(2560, 1440)
                                     .productName("ZELVO 27")
                                     .serialText("ZV-0001")
                                     .displayIdTiming({3840, 2160, false})
                                     .build()));
    ASSERT_TRUE(source);
    std::unique_ptr<KaEdid> copy(source->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->manufacturerId(), source->manufacturerId());
    EXPECT_EQ(copy->productId(), source->productId());
    EXPECT_EQ(copy->serialId(), source->serialId());
    EXPECT_EQ(copy->manufacturer(), source->manufacturer());
    EXPECT_EQ(copy->product(), source->product());
    EXPECT_EQ(copy->serial(), source->serial());
    EXPECT_TRUE(KaSizeEqual(copy->preferredResolution(), source->preferredResolution()));
    // Compares bit patterns, which covers the reserved members as well as the colour points.
    EXPECT_EQ(0,
              std::memcmp(&copy->chromaticity(), &source->chromaticity(), sizeof(KaChromaticity)));
    EXPECT_TRUE(KaScreenSizeEqual(copy->screenSize(), source->screenSize()));
    EXPECT_EQ(copy->manufactureYear().year, source->manufactureYear().year);
    EXPECT_EQ(copy->manufactureYear().week, source->manufactureYear().week);
    EXPECT_EQ(copy->data(), source->data());
    // Equal contents at different addresses: the clone has its own byte buffer.
    EXPECT_NE(copy->data().data(), source->data().data());

    // Taken from the copy before the source goes away. If the clone shared storage with its
    // source, this reference would dangle after the reset.
    const std::string& product = copy->product();
    source.reset();
    EXPECT_EQ(product, "ZELVO 27");
    EXPECT_EQ(copy->serial(), "ZV-0001");
    // The width comes from the DisplayID timing of 3840x2160, which wins here over the detailed
    // timing of 2560x1440.
    EXPECT_EQ(copy->preferredResolution().width, 3840);
    EXPECT_TRUE(copy->isZelvoMonitor());
}

struct MakerCase {
    const char* manufacturer;
    bool zelvo;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// MakerCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MakerCase& c, std::ostream* os)
{
    *os << '"' << c.manufacturer << '"';
}

class ZelvoMonitor : public ::testing::TestWithParam<MakerCase> {};

TEST_P(ZelvoMonitor, ExactThreeLetterCodesOnly)
{
    KaEdid edid{Bytes()};
    edid.m_manufacturer = GetParam().manufacturer;
    edid.m_manufacturerId = 0x5644; // plays no part
    EXPECT_EQ(edid.isZelvoMonitor(), GetParam().zelvo) << '"' << GetParam().manufacturer << '"';
}

// Four codes count. The near misses show that the comparison is case-sensitive and covers the full
// length: "QV" is too short, and "QVCX" fails although it begins with a listed code.
INSTANTIATE_TEST_SUITE_P(Codes, ZelvoMonitor,
                         ::testing::Values(MakerCase{"QVA", true}, MakerCase{"QVB", true},
                                           MakerCase{"QVC", true}, MakerCase{"QVD", true},
                                           MakerCase{"QVE", false}, MakerCase{"qvc", false},
                                           MakerCase{"QV", false}, MakerCase{"QVCX", false},
                                           MakerCase{"", false}, MakerCase{"DEL", false}));

// --- The C functions, as a C++ caller sees them --------------------------------

TEST(EdidFunctions, NullHandleGivesNeutralValues)
{
    EXPECT_FALSE(KaIsEdidZelvoMonitor(nullptr));
    EXPECT_EQ(KaGetEdidManufacturerId(nullptr), 0);
    EXPECT_EQ(KaGetEdidProductId(nullptr), 0);
    EXPECT_EQ(KaGetEdidSerialId(nullptr), 0u);
    // A null handle gives a null text pointer, whereas a record with no text gives an empty
    // string.
    EXPECT_EQ(KaGetEdidManufacturer(nullptr), nullptr);
    EXPECT_EQ(KaGetEdidProductName(nullptr), nullptr);
    EXPECT_EQ(KaGetEdidSerialNumber(nullptr), nullptr);
    EXPECT_TRUE(KaSizeEqual(KaGetEdidPreferredResolution(nullptr), KaSizeZero()));
    expectAllZero(KaGetEdidChromaticity(nullptr));
    const KaScreenSize size = KaGetEdidScreenSize(nullptr);
    EXPECT_EQ(size.width, 0.0);
    EXPECT_EQ(size.height, 0.0);
    const KaManufactureYear year = KaGetEdidManufactureYear(nullptr);
    EXPECT_EQ(year.type, 0);
    EXPECT_EQ(year.year, 0);
    EXPECT_EQ(year.week, 0);
    EXPECT_EQ(KaGetEdidByteSize(nullptr), 0u);
    // The nines are a marker: a call that reports 0 bytes must also leave the buffer as it was.
    unsigned char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(KaGetEdidByteData(nullptr, buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(buffer[0], 9);
    // Either a null pointer or a zero length is enough to be refused.
    EXPECT_EQ(KaCreateEdidFromBytes(nullptr, 128), nullptr);
    EXPECT_EQ(KaCreateEdidFromBytes(buffer, 0), nullptr);
    KaReleaseEdid(nullptr);
}

class EdidFunctionsOnRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = ka_test::EdidBuilder()
                    .manufacturer("QVB")
                    .productCode(0x0102)
                    .serialNumber(0x01010101)
                    .weekYear(255, 28)
                    .screenSizeCm(34, 19)
                    .chromaticity({655, 338}, {307, 614}, {154, 61}, {320, 337})
                    .detailedTiming(1920, 1080)
                    .productName("ZELVO 15")
                    .displayIdTiming({1280, 800, false})
                    .build();
        edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // If this fails, GoogleTest skips the test body but still runs TearDown, which then
        // releases a null pointer; KaReleaseEdid accepts that.
        ASSERT_NE(edid, nullptr);
    }
    void TearDown() override { KaReleaseEdid(edid); }

    // Kept beside the record so that tests can compare what it returns with what went in.
    Bytes bytes;
    KaEdid* edid = nullptr;
};

TEST_F(EdidFunctionsOnRecord, GettersForwardToTheRecord)
{
    EXPECT_TRUE(KaIsEdidZelvoMonitor(edid));
    // Five bits per letter: Q is 17, V is 22 and B is 2, which packs to 0x46C2 with the high byte
    // first.
    EXPECT_EQ(KaGetEdidManufacturerId(edid), 0xC246); // bytes 46 C2 read little-endian
    EXPECT_EQ(KaGetEdidProductId(edid), 0x0102);
    // The serial number 0x01010101 reads back as 0. As the image has no serial text, the text
    // getter falls back to that number written with eight digits.
    EXPECT_EQ(KaGetEdidSerialId(edid), 0u);
    EXPECT_STREQ(KaGetEdidManufacturer(edid), "QVB");
    EXPECT_STREQ(KaGetEdidProductName(edid), "ZELVO 15");
    EXPECT_STREQ(KaGetEdidSerialNumber(edid), "00000000");
    EXPECT_EQ(KaGetEdidManufacturer(edid), edid->manufacturer().c_str()); // the record's storage
    // This time the detailed timing wins over the DisplayID timing of 1280x800, so neither source
    // takes precedence in every case.
    EXPECT_TRUE(KaSizeEqual(KaGetEdidPreferredResolution(edid), KaSizeMake(1920, 1080)));
    const KaChromaticity c = KaGetEdidChromaticity(edid);
    // Chromaticity is stored as 10-bit fractions: 655 / 1024 is about 0.64.
    EXPECT_DOUBLE_EQ(c.red.x, 655 / 1024.0);
    EXPECT_EQ(c.reserved.x, 0.0);
    // The EDID holds centimetres and the record millimetres, so 34 x 19 becomes 340 x 190.
    EXPECT_TRUE(KaScreenSizeEqual(KaGetEdidScreenSize(edid), KaScreenSizeMake(340.0, 190.0)));
    const KaManufactureYear year = KaGetEdidManufactureYear(edid);
    // Week 255 marks a model year, giving type 2 and no week. The year counts from 1990: 1990 + 28
    // = 2018.
    EXPECT_EQ(year.type, 2);
    EXPECT_EQ(year.year, 2018);
    EXPECT_EQ(year.week, 0);
}

TEST_F(EdidFunctionsOnRecord, ByteDataCopiesAtMostTheBufferSize)
{
    // A base block of 128 bytes plus one extension block of 128 for the DisplayID timing.
    ASSERT_EQ(KaGetEdidByteSize(edid), 256u);

    // One byte longer than the size passed on, so that the last one serves as a guard.
    std::vector<unsigned char> small(101, 0xEE);
    EXPECT_EQ(KaGetEdidByteData(edid, small.data(), 100), 100u);
    EXPECT_TRUE(std::equal(small.begin(), small.begin() + 100, bytes.begin()));
    EXPECT_EQ(small[100], 0xEE); // nothing past the count

    std::vector<unsigned char> large(1000, 0xEE);
    EXPECT_EQ(KaGetEdidByteData(edid, large.data(), 1000), 256u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), large.begin()));
    EXPECT_EQ(large[256], 0xEE);

    // A zero size or a null destination copies nothing and returns 0.
    EXPECT_EQ(KaGetEdidByteData(edid, large.data(), 0), 0u);
    EXPECT_EQ(KaGetEdidByteData(edid, nullptr, 1000), 0u);
}

TEST_F(EdidFunctionsOnRecord, CallersBufferIsNotKept)
{
    Bytes scratch = bytes;
    KaEdid* own = KaCreateEdidFromBytes(scratch.data(), static_cast<uint32_t>(scratch.size()));
    ASSERT_NE(own, nullptr);
    // Wipes the caller's bytes after creation; a record that still pointed at them would now
    // return zeros.
    std::fill(scratch.begin(), scratch.end(), 0);
    EXPECT_STREQ(KaGetEdidProductName(own), "ZELVO 15");
    EXPECT_EQ(own->data(), bytes);
    KaReleaseEdid(own);
}

TEST(EdidFunctions, CreateRejectsInvalidBytes)
{
    Bytes good = ka_test::EdidBuilder().build();
    // The buffer itself holds a complete EDID. Only the stated length is wrong, one byte short of
    // a base block.
    EXPECT_EQ(KaCreateEdidFromBytes(good.data(), 127), nullptr);
    // Breaks the fixed header, whose first byte is 0x00, and puts the checksum off by one as well.
    good[0] = 0x01;
    EXPECT_EQ(KaCreateEdidFromBytes(good.data(), static_cast<uint32_t>(good.size())), nullptr);
}

TEST(EdidFunctions, RecordWithoutBytesHasEmptyTexts)
{
    // Allocated with new because KaReleaseEdid below takes ownership and destroys it.
    KaEdid* edid = new KaEdid(Bytes());
    EXPECT_EQ(KaGetEdidByteSize(edid), 0u);
    unsigned char buffer[8];
    EXPECT_EQ(KaGetEdidByteData(edid, buffer, sizeof(buffer)), 0u);
    ASSERT_NE(KaGetEdidProductName(edid), nullptr);
    EXPECT_STREQ(KaGetEdidProductName(edid), "");
    EXPECT_STREQ(KaGetEdidSerialNumber(edid), "");
    EXPECT_STREQ(KaGetEdidManufacturer(edid), "");
    KaReleaseEdid(edid);
}

} // namespace
