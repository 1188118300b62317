// The ioreg -a XML reader: whole trees, selections, bare fragments, and the
// clear errors for cut, nested and foreign XML.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include "DumpTexts.h"

#include <string>
#include <vector>

namespace {

using dump_texts::kXmlTree;
using dump_texts::plist;

// The tree comes from the shared kXmlTree text and plist() gives it its wrapper. The display is
// checked at index 3, so the order of the services is part of what is tested, not just their
// number.
TEST(IoregXml, AWholeTreeGivesEveryEntryWithItsPath)
{
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoregXml(plist(kXmlTree), &services, &error)) << error;
    ASSERT_EQ(services.size(), 4u);
    const macsim::Service& clcd = services[3];
    EXPECT_EQ(clcd.className, "AppleCLCD2");
    EXPECT_EQ(clcd.path, "IOService:/dispext0@28200000/AppleCLCD2");
    EXPECT_EQ(clcd.properties.find("IORegistryEntryID"), nullptr) << "ioreg's own keys go";
    // Each find returns a pointer that is used at once, so a missing level of the nested
    // dictionaries crashes the test here instead of failing an expectation.
    EXPECT_EQ(clcd.properties.find("DisplayAttributes")
                  ->find("ProductAttributes")
                  ->find("ProductID")
                  ->intValue(),
              53496);
}

TEST(IoregXml, SelectionsAndBareFragments)
{
    std::vector<macsim::Service> services;
    std::string error;
    // `ioreg -a -r -c AppleCLCD2`: an array of trees.
    const std::string selection = "<array><dict><key>IOObjectClass</key><string>AppleCLCD2</string>"
                                  "</dict><dict><key>IOObjectClass</key><string>AppleCLCD2</string>"
                                  "</dict></array>";
    ASSERT_TRUE(macsim::servicesFromIoregXml(plist(selection), &services, &error)) << error;
    EXPECT_EQ(services.size(), 2u);
    // A DisplayAttributes dictionary pasted on its own.
    ASSERT_TRUE(macsim::servicesFromIoregXml("<dict><key>ProductAttributes</key><dict/></dict>",
                                             &services, &error))
        << error;
    // The same vector still held the two services of the selection above, so a count of 1 also
    // shows that the reader replaces the old contents and does not append to them.
    ASSERT_EQ(services.size(), 1u);
    EXPECT_NE(services[0].properties.find("DisplayAttributes"), nullptr);
    EXPECT_TRUE(services[0].className.empty());
}

TEST(IoregXml, CutNestedOrForeignXmlIsRefused)
{
    const std::string tree = plist(kXmlTree);
    std::string deep;
    // 5000 arrays are opened here and none is closed, so the reader has to stop with an error
    // however deep the nesting goes.
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    const std::string cases[] = {tree.substr(0, tree.size() / 2), plist(deep),
                                 plist("<dict><key>Displays</key><array/></dict>"),
                                 plist("<array><string>x</string></array>")};
    for (const std::string& xml : cases) {
        std::vector<macsim::Service> services;
        // Declared inside the loop, so a message left by one case can't satisfy the check for the
        // next.
        std::string error;
        EXPECT_FALSE(macsim::servicesFromIoregXml(xml, &services, &error)) << xml.substr(0, 80);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
