// macsim::Value and macsim::Key: what each accessor answers for every type,
// moves and copies, repeated keys, the key index around its threshold, and
// keys shared by the dictionaries a reader makes.
#include <macsim/dumps.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using macsim::Key;
using macsim::Value;

// These tests build values with the constructors and the array, dict, data and url factories, then
// check them through the accessors, by comparison, or by changing a copy. The loops over types
// draw on oneOfEach, whose values are chosen so that an empty or zero answer points to the type
// and not to the content. The later tests move from dictionaries with repeated keys to single
// keys, and end with the keys that an ioreg dump yields.
class ValueTest : public macsim::testing::WorldTest {};

// One value of each type, none of them empty.
std::vector<Value> oneOfEach()
{
    // The accessor test relies on these contents: the dictionary has to hold the key "a", and the
    // numbers have to differ from 0, or a value of the right type would look like one of the wrong
    // type.
    return {Value(),
            Value(true),
            Value(-7),
            Value(2.75),
            Value("text"),
            Value::data({1, 2, 3}),
            Value::array({1, "two"}),
            Value::dict({{"a", 1}, {"b", "x"}}),
            Value::url("/Library/ColorSync/Profiles/Display.icc")};
}

TEST_F(ValueTest, EachAccessorAnswersEmptyForTheOtherTypes)
{
    for (const Value& v : oneOfEach()) {
        SCOPED_TRACE(macsim::describe(v));
        const Value::Type t = v.type();
        // A URL answers text() just as a string does, so the two count as one kind here and differ
        // only in their type.
        const bool text = t == Value::Type::String || t == Value::Type::Url;
        EXPECT_EQ(v.text().empty(), !text);
        EXPECT_EQ(v.bytes().empty(), t != Value::Type::Data);
        EXPECT_EQ(v.items().empty(), t != Value::Type::Array);
        EXPECT_EQ(v.entries().empty(), t != Value::Type::Dict);
        EXPECT_EQ(v.find("a") == nullptr, t != Value::Type::Dict);
        const bool number =
            t == Value::Type::Bool || t == Value::Type::Integer || t == Value::Type::Real;
        // The real in the list, 2.75, is cut to 2 and so still counts as a number here. A real
        // such as 0.5 would give 0 and break this check.
        EXPECT_EQ(v.intValue() != 0, number);
        EXPECT_EQ(v.realValue() != 0.0, number);
        // A real is no bool: only bools and integers other than 0 are true.
        EXPECT_EQ(v.boolValue(), t == Value::Type::Bool || t == Value::Type::Integer);
        EXPECT_EQ(v.size() == 0, !text && t != Value::Type::Data && t != Value::Type::Array &&
                                     t != Value::Type::Dict);
    }
    EXPECT_EQ(Value(2.75).intValue(), 2);
    EXPECT_EQ(Value(-7).realValue(), -7.0);
}

TEST_F(ValueTest, ChangesMeantForAnotherTypeLeaveTheValueAsItIs)
{
    for (const Value& original : oneOfEach()) {
        // These three types accept at least one of the changes below, so they cannot serve as
        // values that stay as they are.
        if (original.isNull() || original.isDict() || original.isArray())
            continue;
        SCOPED_TRACE(macsim::describe(original));
        Value v = original;
        v.set("key", 1).set("inner", 2);
        v.push(3);
        // Even a value that is no array hands out a list that can be pushed to. The 4 must neither
        // reach the value nor turn up in the next call to items(), which has to be empty again.
        v.items().push_back(4);
        EXPECT_FALSE(v.erase("key"));
        EXPECT_EQ(v, original);
        EXPECT_TRUE(v.items().empty());
        EXPECT_TRUE(v.entries().empty());
    }
    // A null value becomes what the first change makes of it.
    Value d, a;
    d.set("k", 1);
    a.push(1);
    EXPECT_EQ(d, Value::dict({{"k", 1}}));
    EXPECT_EQ(a, Value::array({1}));
}

TEST_F(ValueTest, EmptyAndMovedFromValuesKeepTheirType)
{
    EXPECT_EQ(Value(""), Value(std::string()));
    EXPECT_TRUE(Value("").isString());
    EXPECT_NE(Value(""), Value::url(""));
    EXPECT_NE(Value::array(), Value::dict());
    EXPECT_EQ(Value::data({}).size(), 0u);
    // The loop variable is a copy on purpose: std::move on a const reference would select the
    // copy, and the moved-from state would go untested.
    for (Value v : oneOfEach()) {
        const Value::Type t = v.type();
        Value taken = std::move(v);
        EXPECT_EQ(v.type(), t);
        EXPECT_EQ(taken.type(), t);
    }
    Value list = Value::array();
    list.items().push_back("added");
    EXPECT_EQ(list, Value::array({"added"}));
}

TEST_F(ValueTest, AValueTakesOneOfItsOwnPartsOver)
{
    Value tree = Value::dict({{"child", Value::dict({{"leaf", Value::array({1, 2})}})}});
    // The source lies inside the value being assigned to. The assignment has to secure that part
    // before it drops the old content, or it would read freed memory. This step moves the part;
    // the two below copy theirs, taking the tree from {"leaf": [1, 2]} to [1, 2] and then to 2.
    tree = std::move(*tree.find("child"));
    EXPECT_EQ(tree, Value::dict({{"leaf", Value::array({1, 2})}}));
    tree = *tree.find("leaf");
    EXPECT_EQ(tree, Value::array({1, 2}));
    tree = tree.items()[1];
    EXPECT_EQ(tree, Value(2));
}

TEST_F(ValueTest, CopiesAreIndependent)
{
    for (const Value& original : oneOfEach()) {
        Value copy = original;
        EXPECT_EQ(copy, original);
        // A dictionary is changed by set and an array by push, so each container gets one change
        // that sticks. If the copy shared storage with the original, both would change and still
        // compare equal.
        copy.set("added", 1);
        copy.push(1);
        if (original.isDict() || original.isArray())
            EXPECT_NE(copy, original);
    }
}

TEST_F(ValueTest, RepeatedKeysKeepTheirFirstPlaceAndTheirLastValue)
{
    // Below and above the size where dictionaries get their index.
    for (const int count : {3, 8, 9, 40}) {
        SCOPED_TRACE(count);
        std::vector<Value::Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.emplace_back("k" + std::to_string(i), i);
        // The repeats come in the opposite order to the first occurrences, so a dictionary that
        // moved a repeated key to the end would be noticed. For a count of 3, the entries k0=0,
        // k1=1, k2=2, k1=-1, k0=-2 must become k0=-2, k1=-1, k2=2.
        entries.emplace_back("k1", -1);
        entries.emplace_back("k0", -2);
        const Value d = Value::dict(std::move(entries));
        ASSERT_EQ(d.size(), static_cast<size_t>(count));
        EXPECT_EQ(d.entries()[0].first, "k0");
        EXPECT_EQ(d.entries()[1].first, "k1");
        EXPECT_EQ(d.find("k0")->intValue(), -2);
        EXPECT_EQ(d.find("k1")->intValue(), -1);
        // With at least 3 keys the last one is never k0 or k1, so it must still have its original
        // number. The key after it was never added and must not be found.
        EXPECT_EQ(d.find(Key("k" + std::to_string(count - 1)))->intValue(), count - 1);
        EXPECT_EQ(d.find("k" + std::to_string(count)), nullptr);
    }
}

TEST_F(ValueTest, KeysCompareByTheirText)
{
    // The same text is held by two keys made separately, so equality cannot come from shared
    // storage; only the copy made below shares its text with its source.
    const Key a("IODisplayEDID"), b(std::string("IODisplayEDID")), empty;
    const Key copy = a;
    EXPECT_TRUE(copy.sharedWith(a));
    EXPECT_FALSE(b.sharedWith(a));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "IODisplayEDID");
    EXPECT_EQ(std::string("IODisplayEDID"), a);
    EXPECT_NE(a, "IODisplayEDI");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, Key(""));
    EXPECT_EQ(empty.str(), "");
    EXPECT_EQ("\"" + a + "\"", "\"IODisplayEDID\"");
    EXPECT_EQ(a.size(), 13u);
    EXPECT_STREQ(a.c_str(), "IODisplayEDID");
}

TEST_F(ValueTest, TheIoregReaderGivesEachKeyItsTextOnce)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "+-o Device " + std::to_string(i) +
                "  <class IOService, id 0x1>\n  {\n    \"IOPowerManagement\" = "
                "{\"DevicePowerState\"=2,\"CurrentPowerState\"=2}\n    \"a\\\"b\" = 1\n  }\n";
    std::vector<macsim::Service> services;
    std::string error;
    ASSERT_TRUE(macsim::servicesFromIoreg(text, &services, &error)) << error;
    ASSERT_EQ(services.size(), 20u);
    // Both references point into the first service and stay valid because the list is not changed
    // after reading. They are the yardstick for the sharing checks on all 20 services, the first
    // one included.
    const Value::Entry& first = services[0].properties.entries()[0];
    const Value::Entry& escaped = services[0].properties.entries()[1];
    // The dump writes this key with a backslash before the quote. The reader has to remove it, and
    // the unescaped key must still be shared between services.
    EXPECT_EQ(escaped.first, "a\"b");
    for (const macsim::Service& s : services) {
        ASSERT_EQ(s.properties.size(), 2u);
        EXPECT_TRUE(s.properties.entries()[0].first.sharedWith(first.first));
        EXPECT_TRUE(s.properties.entries()[1].first.sharedWith(escaped.first));
        // Sharing has to reach into nested dictionaries too: this compares CurrentPowerState, the
        // second key inside IOPowerManagement.
        EXPECT_TRUE(s.properties.entries()[0].second.entries()[1].first.sharedWith(
            first.second.entries()[1].first));
    }
}

} // namespace
