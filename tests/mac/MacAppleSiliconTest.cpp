// The Apple Silicon source: framebuffer services matched by their product
// attributes, and records built from DisplayAttributes and TimingElements.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include <IOKit/IOKitLib.h>

#include "KaEdid.h"
#include "KaEdidParser.h"
#include "KaScreenManagerMac.h"
#include "MacTestSupport.h"
#include "MacWorlds.h"

namespace {

using ka_mac_test::MacWorldTest;
using ka_mac_test::timing;
using macsim::Value;

// The tests put services with chosen properties into the simulated I/O Registry, let
// KaScreenManagerMac turn a service into a KaEdid, and check the fields that come out. The usual
// path is recordFrom, which registers one service, finds it again through the IOKit matching calls
// and hands it to get_edid_apple_silicon. The parameterised suites vary only the serial entries or
// the timing list, while the lookup test goes from a display number to its service. Services stay
// in the world after the call, so a test that calls recordFrom again resets the world first.
const char* const kPath = "IOService:/AppleARMPE/arm-io/dispext0/AppleCLCD2";

class AppleSilicon : public MacWorldTest {
protected:
    // The record built from a service with these properties; the service is
    // released again before returning.
    std::unique_ptr<KaEdid> recordFrom(Value properties)
    {
        // The service has to exist before the matching call below, which finds it by its class
        // name alone.
        macsim::addService("AppleCLCD2", kPath, std::move(properties));
        io_iterator_t iterator = 0;
        EXPECT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault,
                                               IOServiceMatching("AppleCLCD2"), &iterator),
                  0);
        // Only the first match is taken, so no other AppleCLCD2 service should be in the world at
        // this point.
        const io_service_t service = IOIteratorNext(iterator);
        // The returned pointer is owned by the caller. A null result becomes an empty unique_ptr,
        // which the tests check as false.
        std::unique_ptr<KaEdid> edid(manager.get_edid_apple_silicon(service));
        // The record has to stand on its own, because the tests read it after the service and the
        // iterator are gone.
        IOObjectRelease(service);
        IOObjectRelease(iterator);
        return edid;
    }
    static Value withAttributes(Value attributes)
    {
        return Value::dict({{"DisplayAttributes", std::move(attributes)}});
    }

    KaScreenManagerMac manager;
};

TEST_F(AppleSilicon, ProductAttributesFillTheIdentity)
{
    // Two numbers are chosen to show a conversion: 0x15F3A is wider than 16 bits, and the two
    // bytes of 0x1E6D differ, so a swap is visible.
    Value product = Value::dict({{"ManufacturerID", "GSM"},
                                 {"LegacyManufacturerID", 0x1E6D},
                                 {"ProductID", 0x15F3A},
                                 {"SerialNumber", 42},
                                 {"ProductName", "LG HDR 4K"},
                                 {"YearOfManufacture", 2019},
                                 {"WeekOfManufacture", 7}});
    std::unique_ptr<KaEdid> edid =
        recordFrom(withAttributes(Value::dict({{"ProductAttributes", product}})));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->manufacturer(), "GSM");
    // The vendor number is kept with its bytes swapped, 0x1E6D as 0x6D1E, which is the order
    // GetManufacturerName takes. Unswapped, 0x1E6D holds the five-bit letters 7, 19 and 13, which
    // are G, S and M.
    EXPECT_EQ(edid->manufacturerId(), 0x6D1E);
    EXPECT_EQ(KaEdidParser::GetManufacturerName(edid->manufacturerId()), "GSM");
    // Only the low 16 bits of the product number are kept, so 0x15F3A becomes 0x5F3A.
    EXPECT_EQ(edid->productId(), 0x5F3A);
    EXPECT_EQ(edid->serialId(), 42u);
    // Without a text serial the number is written in decimal and padded with zeros to eight
    // digits.
    EXPECT_EQ(edid->serial(), "00000042");
    EXPECT_EQ(edid->product(), "LG HDR 4K");
    EXPECT_EQ(edid->manufactureYear().type, 1);
    EXPECT_EQ(edid->manufactureYear().year, 2019);
    EXPECT_EQ(edid->manufactureYear().week, 7);
    // The record is built from properties, so there are no raw EDID bytes to hold.
    EXPECT_TRUE(edid->data().empty());
}

// Every number, colour coordinates included, is read as a CFIndex (type 14).
TEST_F(AppleSilicon, EveryNumberIsReadAsCFIndex)
{
    // The same point serves all four colours, because this test looks at how the numbers are read
    // and not at their values.
    Value point = Value::dict({{"X", 41943}, {"Y", 21627}});
    Value attributes = Value::dict(
        {{"ProductAttributes", ka_mac_test::productAttributes(0x1E6D, 1, 2, "LG HDR 4K", "")},
         {"Chromaticity", Value::dict({{"Red", point}, {"Green", point}, {"Blue", point}})},
         {"DefaultWhitePoint", point},
         {"MaxHorizontalImageSize", 60},
         {"MaxVerticalImageSize", 34}});
    Value properties = Value::dict({{"DisplayAttributes", attributes},
                                    {"TimingElements", Value::array({timing(3840, 2160, true)})}});
    // The journal must be on before recordFrom runs, or the number reads would not be in it.
    macsim::setJournalEnabled(true);
    std::unique_ptr<KaEdid> edid = recordFrom(properties);
    ASSERT_TRUE(edid);
    // Five product numbers, eight coordinates, two image sizes, two active sizes.
    EXPECT_EQ(macsim::argsOf("CFNumberGetValue"), std::vector<std::string>(17, "14"));
}

// One combination of the two serial entries. A null Value means that the key is left out of the
// product attributes altogether.
struct SerialCase {
    const char* name;
    Value serialNumber;
    Value alnum;
    uint32_t serialId;
    const char* text;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// SerialCase.
void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from a GoogleTest base, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class AppleSiliconSerial : public AppleSilicon, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(AppleSiliconSerial, TextComesFromTheAlphanumericSerialElseTheNumber)
{
    const SerialCase& c = GetParam();
    Value product = Value::dict();
    // A key is set only for a non-null value, so that the "absent" case has an empty product
    // dictionary and not one with null entries.
    if (!c.serialNumber.isNull())
        product.set("SerialNumber", c.serialNumber);
    if (!c.alnum.isNull())
        product.set("AlphanumericSerialNumber", c.alnum);
    std::unique_ptr<KaEdid> edid =
        recordFrom(withAttributes(Value::dict({{"ProductAttributes", product}})));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->serialId(), c.serialId) << c.name;
    EXPECT_EQ(edid->serial(), c.text) << c.name;
}

// The number fills serialId even when the text wins. 0x01010101 counts as no serial and gives 0,
// and an empty or non-string text falls back to the number. Eight digits is a minimum width, so
// 825642060 keeps all nine. 0x100000005 keeps its low 32 bits, which are 5.
INSTANTIATE_TEST_SUITE_P(
    Mac, AppleSiliconSerial,
    ::testing::Values(SerialCase{"number", Value(42), Value(), 42, "00000042"},
                      SerialCase{"text wins", Value(42), Value("4S0QR63"), 42, "4S0QR63"},
                      SerialCase{"all 01", Value(0x01010101), Value(), 0, "00000000"},
                      SerialCase{"empty text", Value(7), Value(""), 7, "00000007"},
                      SerialCase{"text not a string", Value(7), Value(12), 7, "00000007"},
                      SerialCase{"nine digits", Value(825642060), Value(), 825642060, "825642060"},
                      SerialCase{"wider than 32 bits", Value(0x100000005LL), Value(), 5,
                                 "00000005"},
                      SerialCase{"absent", Value(), Value(), 0, "00000000"}));

// Parts of the attributes are missing or of the wrong type here, and each part must be read
// without depending on the others.
TEST_F(AppleSilicon, ChromaticitySizeAndTimingsWithoutProductAttributes)
{
    Value attributes = Value::dict(
        {{"Chromaticity", Value::dict({{"Red", Value::dict({{"X", 42598}, {"Y", 21627}})},
                                       {"Green", Value::dict({{"X", 32768}})},
                                       {"Blue", "not a colour point"}})},
         {"DefaultWhitePoint", Value::dict({{"X", 20480}, {"Y", 21561}})},
         {"MaxHorizontalImageSize", 60},
         {"MaxVerticalImageSize", 34}});
    Value properties = withAttributes(attributes);
    properties.set("TimingElements",
                   Value::array({timing(800, 600, false), timing(640, 480, true)}));
    std::unique_ptr<KaEdid> edid = recordFrom(properties);
    ASSERT_TRUE(edid);
    // Without product attributes the identity keeps its defaults.
    EXPECT_EQ(edid->manufactureYear().type, 0);
    EXPECT_EQ(edid->serial(), "");
    EXPECT_EQ(edid->manufacturerId(), 0);

    const KaChromaticity& c = edid->chromaticity();
    // The coordinates arrive as integers in units of 1/65536: 32768 gives 0.5 and 42598 gives
    // about 0.65. Green has no Y and blue is not a dictionary, so those coordinates stay 0.
    EXPECT_DOUBLE_EQ(c.red.x, 42598 / 65536.0);
    EXPECT_DOUBLE_EQ(c.red.y, 21627 / 65536.0);
    EXPECT_DOUBLE_EQ(c.green.x, 0.5);
    EXPECT_DOUBLE_EQ(c.green.y, 0.0);
    EXPECT_DOUBLE_EQ(c.blue.x, 0.0);
    EXPECT_DOUBLE_EQ(c.white.x, 20480 / 65536.0);
    EXPECT_DOUBLE_EQ(c.white.y, 21561 / 65536.0);
    // The structure is walked as a flat run of doubles, 18 to an entry. Only positions 10 and 11
    // of an entry may hold a coordinate: i = 28 is skipped because 28 % 18 is 10, while i = 30
    // must be zero. This catches a value written to the wrong place.
    const double* entries = reinterpret_cast<const double*>(&c);
    for (size_t i = 0; i < sizeof(KaChromaticity) / sizeof(double); ++i) {
        const size_t inEntry = i % 18;
        if (inEntry != 10 && inEntry != 11)
            EXPECT_EQ(entries[i], 0.0) << i;
    }
    EXPECT_EQ(c.reserved.x, 0.0);
    // Image sizes are multiplied by ten, 60 becoming 600, whereas the CoreDisplay source keeps its
    // sizes as given.
    EXPECT_DOUBLE_EQ(edid->screenSize().width, 600.0);
    EXPECT_DOUBLE_EQ(edid->screenSize().height, 340.0);
    // The marked 640 x 480 wins although 800 x 600 is larger and comes first.
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), KaSizeMake(640, 480)));
}

// An empty attribute dictionary is still enough for a record. The serial stays "" because there
// are no product attributes at all; an empty ProductAttributes dictionary would give "00000000".
TEST_F(AppleSilicon, EmptyAttributesGiveAnEmptyRecord)
{
    std::unique_ptr<KaEdid> edid = recordFrom(withAttributes(Value::dict()));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->manufacturer(), "");
    EXPECT_EQ(edid->product(), "");
    EXPECT_EQ(edid->serial(), "");
    EXPECT_EQ(edid->serialId(), 0u);
    EXPECT_EQ(edid->manufactureYear().type, 0);
    EXPECT_EQ(edid->screenSize().width, 0.0);
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), KaSizeZero()));
}

TEST_F(AppleSilicon, NoRecordWithoutDisplayAttributes)
{
    // The key is present here but its value is not a dictionary, which counts the same as a
    // missing key.
    EXPECT_FALSE(recordFrom(Value::dict({{"DisplayAttributes", "not a dictionary"}})));
    // Removes the service of the previous call, so that the next lookup cannot return it.
    macsim::reset();
    EXPECT_FALSE(recordFrom(Value::dict()));
    macsim::reset();
    // The attributes in the next call would give a record, as the test above shows, so the null
    // result comes from the failing property read.
    macsim::setFault(macsim::Fault::RegistryProperty);
    EXPECT_FALSE(recordFrom(withAttributes(Value::dict())));
    // A service of 0 is the null I/O object, and it gives null as well.
    EXPECT_EQ(manager.get_edid_apple_silicon(0), nullptr);
}

// A timing list and the size that must be chosen from it; {0, 0} stands for no usable timing.
struct ResolutionCase {
    const char* name;
    std::vector<Value> timings;
    KaSize expected;
};

void PrintTo(const ResolutionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreferredResolution : public AppleSilicon,
                            public ::testing::WithParamInterface<ResolutionCase> {};

// The attributes are left empty so that the timing list alone decides the result.
TEST_P(PreferredResolution, MarkedTimingWinsElseTheLargest)
{
    const ResolutionCase& c = GetParam();
    Value properties = withAttributes(Value::dict());
    properties.set("TimingElements", Value::array(c.timings));
    std::unique_ptr<KaEdid> edid = recordFrom(properties);
    ASSERT_TRUE(edid);
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), c.expected))
        << c.name << ": " << edid->preferredResolution().width << " x "
        << edid->preferredResolution().height;
}

// Marked timings are compared only with each other, and size means area. 600 x 400 and 400 x 600
// both cover 240000, so the first stays; the same holds for 1024 x 768 against 768 x 1024.
// Elements that are no dictionary are skipped, and a marked one without sizes adds nothing. In the
// last case 65536 x 65536 is 4294967296, which beats 4000000000 only if areas are wider than 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Mac, PreferredResolution,
    ::testing::Values(
        ResolutionCase{
            "marked wins", {timing(800, 600, false), timing(640, 480, true)}, {640, 480}},
        ResolutionCase{
            "largest unmarked", {timing(640, 480, false), timing(800, 600, false)}, {800, 600}},
        ResolutionCase{"equal areas keep the first",
                       {timing(600, 400, false), timing(400, 600, false)},
                       {600, 400}},
        ResolutionCase{"largest marked",
                       {timing(640, 480, true), timing(1024, 768, true), timing(768, 1024, true)},
                       {1024, 768}},
        ResolutionCase{"empty", {}, {0, 0}},
        ResolutionCase{
            "odd elements", {Value("x"), Value(), Value::dict({{"IsPreferred", 1}})}, {0, 0}},
        ResolutionCase{"huge areas",
                       {timing(2000000000, 2, false), timing(65536, 65536, false)},
                       {65536, 65536}}));

TEST_F(AppleSilicon, PreferredResolutionOfNullOrAbsentTimings)
{
    // Both helpers accept null, which is what a missing dictionary entry looks like to them, and
    // answer with zeros.
    EXPECT_TRUE(KaSizeEqual(manager.get_preffered_resolution(nullptr), KaSizeZero()));
    const KaChromaticityComponent none = manager.get_chromaticity_component(nullptr);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
}

TEST_F(AppleSilicon, LookupMatchesTheProductAttributesOfTheClass)
{
    // The two monitors share 4268 and 53496 and differ in the number that follows, so the shared
    // pair alone cannot tell them apart.
    ka_mac_test::addSiliconMonitor(1, "AppleCLCD2", "IOService:/one", 4268, 53496, 1, "A", "");
    ka_mac_test::addSiliconMonitor(2, "AppleCLCD2", "IOService:/two", 4268, 53496, 2, "B", "");
    macsim::addService("AppleCLCD2", "IOService:/three"); // no properties of interest

    const KaScreenManagerMac::Service second =
        manager.get_io_port_from_display_id_apple_silicon(2, "AppleCLCD2");
    // The lookup hands over a reference that the caller must release, which happens below once the
    // record has been built.
    ASSERT_NE(second, 0u);
    std::unique_ptr<KaEdid> edid(manager.get_edid_apple_silicon(second));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->product(), "B");
    IOObjectRelease(second);

    // Display 3 has numbers that no service carries. The service without attributes must not be
    // taken as a match for it.
    macsim::addDisplay(3).numbers(1, 1, 1);
    EXPECT_EQ(manager.get_io_port_from_display_id_apple_silicon(3, "AppleCLCD2"), 0u);
    // Display 2 does have a service, but not in this class, so the class name really limits the
    // search.
    EXPECT_EQ(manager.get_io_port_from_display_id_apple_silicon(2, "IOMobileFramebufferShim"), 0u);
    // Display 1 has a matching service, so the 0 can only come from the failing matching call.
    macsim::setFault(macsim::Fault::MatchingServices);
    EXPECT_EQ(manager.get_io_port_from_display_id_apple_silicon(1, "AppleCLCD2"), 0u);
}

// The order is fixed on purpose: if both sizes were read inside the arguments of one call, C++
// would leave open which is read first.
TEST_F(AppleSilicon, EachTimingIsReadWidthFirst)
{
    // Each element's horizontal active size, then its vertical one.
    macsim::setJournalEnabled(true);
    std::unique_ptr<KaEdid> edid = recordFrom(Value::dict(
        {{"DisplayAttributes", Value::dict()},
         {"TimingElements", Value::array({timing(1920, 1080, false), timing(800, 600, true)})}}));
    ASSERT_TRUE(edid);
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), KaSizeMake(800, 600)));
    // The journal is filtered to these three keys. "Active" occurs under both axes, so the axis
    // key before it tells which size was read.
    EXPECT_EQ(ka_mac_test::keysRead({"HorizontalAttributes", "VerticalAttributes", "Active"}),
              (std::vector<std::string>{"HorizontalAttributes", "Active", "VerticalAttributes",
                                        "Active", "HorizontalAttributes", "Active",
                                        "VerticalAttributes", "Active"}));
}

} // namespace
