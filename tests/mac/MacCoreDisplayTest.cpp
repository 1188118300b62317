// The CoreDisplay source: the framework opened per call, its info
// dictionary read into a record, and everything closed on every path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KaEdid.h"
#include "KaEdidParser.h"
#include "KaScreenManagerMac.h"
#include "MacTestSupport.h"
#include "MacWorlds.h"

namespace {

using ka_mac_test::MacWorldTest;
using macsim::Value;

// The tests give display 1 an info dictionary in the simulated world, have
// get_edid_apple_silicon_core_display read it, and check the KaEdid or the null that comes back.
// For most fields recordFor does both steps and takes ownership of the record. Where the way of
// reading matters, the journal shows the number types, the order of the keys and the order of the
// clean-up; it has to be switched on before the call it should observe.
class CoreDisplay : public MacWorldTest {
protected:
    // Adds a new display 1 on each call, so it is meant to be called once per world.
    std::unique_ptr<KaEdid> recordFor(Value info)
    {
        macsim::addDisplay(1).coreDisplayInfo = std::move(info);
        return std::unique_ptr<KaEdid>(manager.get_edid_apple_silicon_core_display(1));
    }

    KaScreenManagerMac manager;
};

TEST_F(CoreDisplay, MissingFrameworkFunctionOrDictionaryGiveNull)
{
    // Each case takes away one of the three things the source needs and leaves the other two in
    // place.
    struct {
        const char* name;
        bool image;
        bool function;
        bool dictionary;
    } cases[] = {
        {"no framework", false, true, true},
        {"no function", true, false, true},
        {"no dictionary", true, true, false},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty world, which also makes the display added next
        // displays[0].
        macsim::reset();
        macsim::addDisplay(1).coreDisplayInfo = ka_mac_test::coreDisplayInfo(0x10AC, 1, 2, "X");
        if (!c.dictionary)
            macsim::world().displays[0].coreDisplayInfo.reset();
        macsim::world().frameworks.coreDisplayImage = c.image;
        macsim::world().frameworks.coreDisplayInfoFunction = c.function;
        macsim::setJournalEnabled(true);
        EXPECT_EQ(manager.get_edid_apple_silicon_core_display(1), nullptr) << c.name;
        // The function is called only if both the framework and the function were found. In the
        // third case it is called and returns no dictionary.
        EXPECT_EQ(macsim::called("CoreDisplay_DisplayCreateInfoDictionary"), c.image && c.function)
            << c.name;
        // A framework that failed to open must not be closed. One that opened is closed once, even
        // if the function is missing from it.
        EXPECT_EQ(macsim::callCount("macsim_framework_close"), c.image ? 1u : 0u) << c.name;
        // The framework handle, when one was opened, is closed again.
        MACSIM_EXPECT_NO_LEAKS();
    }
}

TEST_F(CoreDisplay, EmptyDictionaryGivesDefaults)
{
    std::unique_ptr<KaEdid> edid = recordFor(Value::dict());
    ASSERT_TRUE(edid);
    // A missing vendor number reads as 0. Its three five-bit letters are then all 0, and since 1
    // stands for A, 0 gives the character before it, '@'.
    EXPECT_EQ(edid->manufacturer(), "@@@");
    EXPECT_EQ(edid->manufacturerId(), 0);
    EXPECT_EQ(edid->productId(), 0);
    EXPECT_EQ(edid->serialId(), 0u);
    // The missing serial number is formatted like a 0, so the text is eight zeros and not empty.
    EXPECT_EQ(edid->serial(), "00000000");
    EXPECT_EQ(edid->product(), "");
    // The type is 1 even though neither a year nor a week was given.
    EXPECT_EQ(edid->manufactureYear().type, 1);
    EXPECT_EQ(edid->manufactureYear().year, 0);
    EXPECT_EQ(edid->manufactureYear().week, 0);
    EXPECT_EQ(edid->screenSize().width, 0.0);
    EXPECT_EQ(edid->chromaticity().red.x, 0.0);
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), KaSizeZero()));
    EXPECT_TRUE(edid->data().empty());
}

// The values are picked so that a swapped or mixed-up field shows: the coordinates all differ, the
// product number exceeds 16 bits, and the pixel height is left out.
TEST_F(CoreDisplay, DictionaryFillsEveryField)
{
    Value info = Value::dict(
        {{"DisplayVendorID", 0x1E6D},
         {"DisplayProductID", 0x12345},
         {"DisplaySerialNumber", 42},
         {"DisplayProductName", Value::dict({{"de_DE", "Bildschirm"}, {"en_US", "Monitor"}})},
         {"DisplayYearManufacture", 2020},
         {"DisplayWeekManufacture", 12},
         {"DisplayHorizontalImageSize", 600},
         {"DisplayVerticalImageSize", 340},
         {"DisplayRedPointX", 0.64},
         {"DisplayRedPointY", 0.33},
         {"DisplayGreenPointX", 0.3},
         {"DisplayGreenPointY", 0.6},
         {"DisplayBluePointX", 0.15},
         {"DisplayBluePointY", 0.06},
         {"DisplayWhitePointX", 0.3127},
         {"DisplayWhitePointY", 0.329},
         {"kCGDisplayPixelWidth", 2560}});
    std::unique_ptr<KaEdid> edid = recordFor(info);
    ASSERT_TRUE(edid);
    // The vendor number is stored with its two bytes swapped, as in the Apple Silicon source.
    EXPECT_EQ(edid->manufacturerId(), 0x6D1E);
    EXPECT_EQ(edid->manufacturer(), KaEdidParser::GetManufacturerName(0x6D1E));
    // Only the low 16 bits of 0x12345 are kept.
    EXPECT_EQ(edid->productId(), 0x2345);
    EXPECT_EQ(edid->serialId(), 42u);
    EXPECT_EQ(edid->serial(), "00000042");
    // The en_US name is picked by its key, although another language is listed before it.
    EXPECT_EQ(edid->product(), "Monitor");
    EXPECT_EQ(edid->manufactureYear().type, 1);
    EXPECT_EQ(edid->manufactureYear().year, 2020);
    EXPECT_EQ(edid->manufactureYear().week, 12);
    EXPECT_EQ(edid->screenSize().width, 600.0);
    EXPECT_EQ(edid->screenSize().height, 340.0);
    const KaChromaticity& c = edid->chromaticity();
    // The coordinates are already fractions and are stored unchanged, so exact comparison works
    // here.
    EXPECT_EQ(c.red.x, 0.64);
    EXPECT_EQ(c.red.y, 0.33);
    EXPECT_EQ(c.green.x, 0.3);
    EXPECT_EQ(c.green.y, 0.6);
    EXPECT_EQ(c.blue.x, 0.15);
    EXPECT_EQ(c.blue.y, 0.06);
    EXPECT_EQ(c.white.x, 0.3127);
    EXPECT_EQ(c.white.y, 0.329);
    EXPECT_EQ(c.reserved.x, 0.0);
    // A missing height becomes 0 on its own and does not discard the width.
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), KaSizeMake(2560, 0)));
}

// Integers are read as CFIndex (number type 14), the colour coordinates as
// doubles (type 13), in the order of the record's fields.
TEST_F(CoreDisplay, NumbersAreReadAsCFIndexAndCoordinatesAsDoubles)
{
    Value info = Value::dict({{"DisplayVendorID", 0x1E6D},
                              {"DisplayProductID", 1},
                              {"DisplaySerialNumber", 2},
                              {"DisplayYearManufacture", 2020},
                              {"DisplayWeekManufacture", 12},
                              {"DisplayHorizontalImageSize", 600},
                              {"DisplayVerticalImageSize", 340},
                              {"DisplayRedPointX", 0.64},
                              {"DisplayRedPointY", 0.33},
                              {"DisplayGreenPointX", 0.3},
                              {"DisplayGreenPointY", 0.6},
                              {"DisplayBluePointX", 0.15},
                              {"DisplayBluePointY", 0.06},
                              {"DisplayWhitePointX", 0.3127},
                              {"DisplayWhitePointY", 0.329},
                              {"kCGDisplayPixelWidth", 2560},
                              {"kCGDisplayPixelHeight", 1440}});
    macsim::setJournalEnabled(true);
    std::unique_ptr<KaEdid> edid = recordFor(info);
    ASSERT_TRUE(edid);
    // The first seven are vendor, product, serial number, year, week and the two image sizes. Then
    // come x and y of four colour points, and last the pixel width and height.
    std::vector<std::string> expected(7, "14");
    expected.insert(expected.end(), 8, "13");
    expected.insert(expected.end(), 2, "14");
    EXPECT_EQ(macsim::argsOf("CFNumberGetValue"), expected);
}

// Another English variant such as en_GB is no substitute, and there is no fallback to the first
// name in the dictionary.
TEST_F(CoreDisplay, NameNeedsTheEnglishEntry)
{
    std::unique_ptr<KaEdid> edid = recordFor(Value::dict(
        {{"DisplayProductName", Value::dict({{"en_GB", "Monitor"}, {"fr_FR", "Ecran"}})}}));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->product(), "");
}

TEST_F(CoreDisplay, SerialOfAllOnesDiscardsTheRecord)
{
    macsim::setJournalEnabled(true);
    // 0x01010101 rejects the whole record here, whereas the Apple Silicon source keeps its record
    // and sets the number to 0.
    EXPECT_FALSE(recordFor(ka_mac_test::coreDisplayInfo(0x10AC, 1, 0x01010101, "X")));
    // The dictionary is released before the framework is closed.
    EXPECT_TRUE(macsim::calledInOrder(
        {"CoreDisplay_DisplayCreateInfoDictionary", "CFRelease", "macsim_framework_close"}));
    EXPECT_EQ(
        macsim::argsOf("macsim_framework_open"),
        (std::vector<std::string>{"/System/Library/Frameworks/CoreDisplay.framework/CoreDisplay"}));
    EXPECT_EQ(macsim::argsOf("macsim_framework_open", 1), (std::vector<std::string>{"1"}));
    // The fixture's accounting shows the dictionary released and the framework closed.
}

TEST_F(CoreDisplay, WrongTypesCountAsAbsent)
{
    // Strings stand where numbers are expected, a plain string where the names dictionary belongs,
    // and a null for the pixel height. The results must be the defaults of an empty dictionary.
    std::unique_ptr<KaEdid> edid =
        recordFor(Value::dict({{"DisplayVendorID", "DEL"},
                               {"DisplaySerialNumber", "123"},
                               {"DisplayProductName", "Monitor"},
                               {"DisplayRedPointX", "0.64"},
                               {"kCGDisplayPixelHeight", Value::null()}}));
    ASSERT_TRUE(edid);
    EXPECT_EQ(edid->manufacturer(), "@@@");
    EXPECT_EQ(edid->serial(), "00000000");
    EXPECT_EQ(edid->product(), "");
    EXPECT_EQ(edid->chromaticity().red.x, 0.0);
    EXPECT_EQ(edid->preferredResolution().height, 0);
}

TEST_F(CoreDisplay, PixelWidthIsReadBeforePixelHeight)
{
    // Both pixel sizes are set here, so that the expected size does not depend on what the helper
    // puts in.
    Value info = ka_mac_test::coreDisplayInfo(0x10AC, 1, 2, "X");
    info.set("kCGDisplayPixelWidth", 2560);
    info.set("kCGDisplayPixelHeight", 1440);
    macsim::setJournalEnabled(true);
    std::unique_ptr<KaEdid> edid = recordFor(info);
    ASSERT_TRUE(edid);
    EXPECT_TRUE(KaSizeEqual(edid->preferredResolution(), KaSizeMake(2560, 1440)));
    // The size alone would not show the order of the reads, so the journal is checked for it.
    EXPECT_EQ(ka_mac_test::keysRead({"kCGDisplayPixelWidth", "kCGDisplayPixelHeight"}),
              (std::vector<std::string>{"kCGDisplayPixelWidth", "kCGDisplayPixelHeight"}));
}

} // namespace
