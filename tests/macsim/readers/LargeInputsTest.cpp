// Inputs far larger than any real dump: one dictionary of 100,000 keys in each
// format macsim reads, and the value tree behind them. Each reader must take
// time linear in its input; a quadratic one takes minutes here, which ctest's
// timeout for these tests (set in CMakeLists.txt) turns into a failure. The
// figures themselves are in the benchmarks (reader_keys/*).
#include <macsim/dumps.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using macsim::Value;

const int kKeys = 100000;

std::string key(int i)
{
    return "Key" + std::to_string(i);
}

// Every key at its place, in the order set, with its own value.
void expectKeysInOrder(const Value& dict, int count)
{
    ASSERT_TRUE(dict.isDict());
    ASSERT_EQ(dict.size(), static_cast<size_t>(count));
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        const Value* value = dict.find(key(i));
        wrong += value == nullptr || value->intValue() != i || dict.entries()[i].first != key(i);
    }
    EXPECT_EQ(wrong, 0);
}

class LargeInputs : public macsim::testing::WorldTest {};

TEST_F(LargeInputs, DictionaryOfManyKeysKeepsOrderAndFindsEachKey)
{
    Value dict = Value::dict();
    for (int i = 0; i < kKeys; ++i)
        dict.set(key(i), i);
    expectKeysInOrder(dict, kKeys);
    EXPECT_EQ(dict.find("Key-1"), nullptr);

    // A key set again keeps its place and takes the new value.
    dict.set(key(7), 7);
    dict.set(key(kKeys / 2), -5);
    EXPECT_EQ(dict.size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(dict.entries()[kKeys / 2].first, key(kKeys / 2));
    EXPECT_EQ(dict.find(key(kKeys / 2))->intValue(), -5);

    // A copy finds its own entries after the original changes.
    const Value copy = dict;
    dict.set(key(3), 300);
    EXPECT_EQ(copy.find(key(3))->intValue(), 3);
    EXPECT_EQ(dict.find(key(3))->intValue(), 300);
    EXPECT_EQ(copy, copy);
    EXPECT_NE(copy, dict);

    // Erasing a key moves the later ones up; every one is still found.
    ASSERT_TRUE(dict.erase(key(0)));
    EXPECT_EQ(dict.find(key(0)), nullptr);
    EXPECT_EQ(dict.find(key(1)), &dict.entries()[0].second);
    EXPECT_EQ(dict.find(key(kKeys - 1)), &dict.entries()[kKeys - 2].second);
    EXPECT_FALSE(dict.erase(key(0)));
}

TEST_F(LargeInputs, SmallDictionariesGrowPastTheLinearSearch)
{
    // Around the size where the index is made, and back down by erasing.
    for (int count = 0; count <= 20; ++count) {
        Value dict;
        for (int i = 0; i < count; ++i)
            dict.set(key(i), i);
        dict.set(key(count / 2), count / 2); // again: no new entry
        if (count > 0)
            expectKeysInOrder(dict, count);
        for (int i = count - 1; i >= 0; --i) {
            ASSERT_TRUE(dict.erase(key(i)));
            expectKeysInOrder(dict, i);
        }
    }
}

TEST_F(LargeInputs, IoregTextNodeWithManyKeys)
{
    std::string text = "+-o Display  <class IODisplayConnect, id 0x1, registered>\n    {\n";
    for (int i = 0; i < kKeys; ++i)
        text += "      \"" + key(i) + "\" = " + std::to_string(i) + "\n";
    text += "    }\n";
    Value nodes;
    std::string error, warning;
    ASSERT_TRUE(macsim::readIoregText(text, &nodes, &error, &warning)) << error;
    ASSERT_EQ(nodes.size(), 1u);
    expectKeysInOrder(*nodes.items()[0].find("Properties"), kKeys);
}

TEST_F(LargeInputs, IoregGrepLinesWithManyKeys)
{
    std::string text;
    for (int i = 0; i < kKeys; ++i)
        text += "    \"" + key(i) + "\" = " + std::to_string(i) + "\n";
    Value nodes;
    std::string error, warning;
    ASSERT_TRUE(macsim::readIoregText(text, &nodes, &error, &warning)) << error;
    ASSERT_EQ(nodes.size(), 1u);
    expectKeysInOrder(*nodes.items()[0].find("Properties"), kKeys);
}

std::string plistDict(int count, const std::string& first = "")
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + first;
    for (int i = 0; i < count; ++i)
        xml += "<key>" + key(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    return xml + "</dict></plist>";
}

TEST_F(LargeInputs, PropertyListWithManyKeys)
{
    std::string error;
    bool ok = false;
    const Value dict = macsim::valueFromPlistXml(plistDict(kKeys), &error, &ok);
    ASSERT_TRUE(ok) << error;
    expectKeysInOrder(dict, kKeys);
    // And back to XML and in again.
    const std::string xml = macsim::plistXmlFromValue(dict);
    const Value again = macsim::valueFromPlistXml(xml, &error, &ok);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(again, dict);
}

TEST_F(LargeInputs, IoregXmlServiceWithManyKeys)
{
    std::vector<macsim::Service> services;
    std::string error;
    const std::string xml =
        plistDict(kKeys, "<key>IOObjectClass</key><string>IODisplayConnect</string>");
    ASSERT_TRUE(macsim::servicesFromIoregXml(xml, &services, &error)) << error;
    ASSERT_EQ(services.size(), 1u);
    expectKeysInOrder(services[0].properties, kKeys);
}

TEST_F(LargeInputs, ProfilerJsonDisplayWithManyKeys)
{
    std::string json = "{\"SPDisplaysDataType\":[{\"_name\":\"GPU\",\"spdisplays_ndrvs\":[{"
                       "\"_name\":\"DELL\",\"_spdisplays_resolution\":\"1920 x 1080 @ 60.00Hz\"";
    for (int i = 0; i < kKeys; ++i)
        json += ",\"" + key(i) + "\":" + std::to_string(i);
    json += "}]}]}";
    std::vector<macsim::ProfiledDisplay> displays;
    std::string error;
    ASSERT_TRUE(macsim::parseSystemProfilerJson(json, &displays, &error)) << error;
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].name, "DELL");
}

} // namespace
