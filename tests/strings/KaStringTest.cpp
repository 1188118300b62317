// The byte-string helpers: tests, cuts, split and replace, table-driven.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "KaString.h"

namespace {

using Strings = std::vector<std::string>;

// --- Contains, Begins, Ends -------------------------------------------------

enum class Check { Contains, Begins, Ends };

// std::string members carry their length, unlike const char*, so a row can hold a zero byte inside
// the text or pattern.
struct TestCase {
    Check check;
    std::string text;
    std::string pattern;
    bool expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TestCase. Without it a parameter is shown as raw object bytes. PrintToString also escapes bytes
// that would not print.
void PrintTo(const TestCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text) << " " << ::testing::PrintToString(c.pattern);
}

class StringTests : public ::testing::TestWithParam<TestCase> {};

TEST_P(StringTests, ByteForByteCaseSensitive)
{
    const TestCase& c = GetParam();
    // The switch names every enumerator and has no default, so a compiler can warn when Check
    // gains a value; until a case is added, got stays false.
    bool got = false;
    switch (c.check) {
    case Check::Contains:
        got = KaStringContains(c.text, c.pattern);
        break;
    case Check::Begins:
        got = KaStringBegins(c.text, c.pattern);
        break;
    case Check::Ends:
        got = KaStringEnds(c.text, c.pattern);
        break;
    }
    EXPECT_EQ(got, c.expected) << "text \"" << c.text << "\" pattern \"" << c.pattern << '"';
}

// An empty pattern is found in any text, even an empty one. "ABCBC" ends with "BC" although its
// first "BC" is at index 1, so Ends cannot rely on the first hit. A pattern longer than the text
// must give false, where an unsigned subtraction of the sizes would wrap. The zero-byte row needs
// its explicit lengths 3 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringTests,
    ::testing::Values(
        TestCase{Check::Contains, "", "", true}, TestCase{Check::Begins, "", "", true},
        TestCase{Check::Ends, "", "", true}, TestCase{Check::Contains, "ABC", "", true},
        TestCase{Check::Begins, "ABC", "", true}, TestCase{Check::Ends, "ABC", "", true},
        TestCase{Check::Contains, "ABC", "b", false}, TestCase{Check::Contains, "ABC", "BC", true},
        TestCase{Check::Contains, "AB", "ABC", false},
        TestCase{Check::Contains, std::string("A\0B", 3), std::string("\0B", 2), true},
        TestCase{Check::Begins, "ABC", "BC", false}, TestCase{Check::Begins, "ABC", "AB", true},
        TestCase{Check::Begins, "AB", "ABC", false}, TestCase{Check::Begins, "abc", "A", false},
        TestCase{Check::Ends, "ABCBC", "BC", true}, TestCase{Check::Ends, "BCA", "BC", false},
        TestCase{Check::Ends, "BC", "ABC", false}, TestCase{Check::Ends, "ABC", "ABC", true}));

// --- Cuts at a character set or a separator -------------------------------------

enum class Cut { Trim, First, Last, FirstOf, LastOf };

// For Trim, FirstOf and LastOf the argument is a set of single characters; for First and Last it
// is one separator matched whole.
struct CutCase {
    Cut cut;
    std::string text;
    std::string argument;
    std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text) << " " << ::testing::PrintToString(c.argument);
}

class StringCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(StringCuts, GiveTheDocumentedPart)
{
    const CutCase& c = GetParam();
    std::string got;
    switch (c.cut) {
    case Cut::Trim:
        got = KaStringTrim(c.text, c.argument);
        break;
    case Cut::First:
        got = KaStringGetFirstComponent(c.text, c.argument);
        break;
    case Cut::Last:
        got = KaStringGetLastComponent(c.text, c.argument);
        break;
    case Cut::FirstOf:
        got = KaStringGetFirstComponentOf(c.text, c.argument);
        break;
    case Cut::LastOf:
        got = KaStringGetLastComponentOf(c.text, c.argument);
        break;
    }
    EXPECT_EQ(got, c.expected) << "text \"" << c.text << "\" argument \"" << c.argument << '"';
}

// Trim drops everything from the first character of the set onwards, so "AB C_D" gives "AB", and
// it returns the whole text when none is found. The other four return an empty string then. First
// and FirstOf keep the separator ("a::"), Last and LastOf leave it out ("c"). With both slashes in
// the set, LastOf cuts at whichever comes last in the text, in either order of the set.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringCuts,
    ::testing::Values(
        CutCase{Cut::Trim, "ABC-123", "-", "ABC"}, CutCase{Cut::Trim, "ABC", "-", "ABC"},
        CutCase{Cut::Trim, "-ABC", "-", ""}, CutCase{Cut::Trim, "AB C_D", " _", "AB"},
        CutCase{Cut::Trim, "AB_C D", " _", "AB"}, CutCase{Cut::Trim, "ABC", "", "ABC"},
        CutCase{Cut::Trim, "", "-", ""}, CutCase{Cut::Trim, "ABC ", " ", "ABC"},
        CutCase{Cut::Trim, "DELL U2415-X", "-", "DELL U2415"},
        CutCase{Cut::First, "a::b::c", "::", "a::"}, CutCase{Cut::Last, "a::b::c", "::", "c"},
        CutCase{Cut::First, "abc", "::", ""}, CutCase{Cut::Last, "abc", "::", ""},
        CutCase{Cut::First, "a/b/c", "/", "a/"}, CutCase{Cut::Last, "a/b/c", "/", "c"},
        CutCase{Cut::First, "abc", "", ""}, CutCase{Cut::Last, "abc", "", ""},
        CutCase{Cut::Last, "a::", "::", ""}, CutCase{Cut::First, "::a", "::", "::"},
        CutCase{Cut::FirstOf, "a/b/c", "/", "a/"}, CutCase{Cut::LastOf, "a/b/c", "/", "c"},
        CutCase{Cut::FirstOf, "a\\b/c", "/\\", "a\\"},
        CutCase{Cut::LastOf, "C:\\dir/sub\\file.icc", "/\\", "file.icc"},
        CutCase{Cut::LastOf, "C:\\dir\\sub/file.icc", "\\/", "file.icc"},
        CutCase{Cut::LastOf, "abc/", "/", ""}, CutCase{Cut::LastOf, "abc", "/", ""},
        CutCase{Cut::FirstOf, "abc", "/", ""}, CutCase{Cut::FirstOf, "abc", "", ""},
        CutCase{Cut::LastOf, "a/b", "", ""}, CutCase{Cut::FirstOf, "", "/", ""},
        CutCase{Cut::LastOf, "", "/", ""}));

TEST(StringCuts, ArgumentsAreLeftUnchanged)
{
    const std::string text = "a/b";
    const std::string set = "/";
    KaStringTrim(text, set);
    KaStringGetLastComponentOf(text, set);
    EXPECT_EQ(text, "a/b");
    EXPECT_EQ(set, "/");
}

// --- Split ---------------------------------------------------------------------

struct SplitCase {
    std::string text;
    std::string separator;
    Strings expected;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text) << " " << ::testing::PrintToString(c.separator);
}

class StringSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StringSplit, NonEmptyPiecesInOrder)
{
    const SplitCase& c = GetParam();
    // Vectors compare by length and then element by element, so a stray empty piece fails the row.
    EXPECT_EQ(KaStringSplit(c.text, c.separator), c.expected)
        << "text \"" << c.text << "\" separator \"" << c.separator << '"';
}

// Empty pieces are dropped, so ",,," gives nothing and ",a,,b," gives two pieces. In "aaa" the
// separator "aa" matches at index 0 and leaves "a", as matches do not overlap. An empty separator
// leaves the text as one piece, or as none when the text is empty too.
INSTANTIATE_TEST_SUITE_P(Cases, StringSplit,
                         ::testing::Values(SplitCase{",a,,b,", ",", {"a", "b"}},
                                           SplitCase{"a, b", ", ", {"a", "b"}},
                                           SplitCase{"abc", ",", {"abc"}}, SplitCase{"", ",", {}},
                                           SplitCase{",,,", ",", {}}, SplitCase{"aaa", "aa", {"a"}},
                                           SplitCase{"a::b::c", "::", {"a", "b", "c"}},
                                           SplitCase{"abc", "", {"abc"}}, SplitCase{"", "", {}}));

// --- Replace and case mapping ------------------------------------------------------

struct ReplaceCase {
    std::string text;
    std::string from;
    std::string to;
    std::string expected;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text) << " " << ::testing::PrintToString(c.from) << " "
        << ::testing::PrintToString(c.to);
}

class StringReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StringReplace, LeftToRightWithoutRescanning)
{
    const ReplaceCase& c = GetParam();
    std::string text = c.text;
    std::string& result = KaStringReplace(text, c.from, c.to);
    // Comparing addresses shows that the function returns its argument and not a copy, so calls
    // can be chained.
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, c.expected) << "text \"" << c.text << "\" from \"" << c.from << "\" to \""
                                << c.to << '"';
}

// Replaced text is not searched again: each "a" of "aaa" becomes "aa", six in all, where
// rescanning would never end. Turning "aa" into "b" uses up the first two letters and leaves "ba".
// "abab" gives "baba"; repeating the search would find the "ab" at index 1 and go on to "bbaa". An
// empty from changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringReplace,
    ::testing::Values(ReplaceCase{"a.b.c", ".", "::", "a::b::c"},
                      ReplaceCase{"abc", "x", "y", "abc"}, ReplaceCase{"abc", "b", "", "ac"},
                      ReplaceCase{"aaa", "a", "aa", "aaaaaa"}, ReplaceCase{"aaa", "aa", "b", "ba"},
                      ReplaceCase{"abc", "abc", "abc", "abc"}, ReplaceCase{"abc", "", "", "abc"},
                      ReplaceCase{"abc", "", "x", "abc"}, ReplaceCase{"", "a", "b", ""},
                      ReplaceCase{"xax", "x", "", "a"}, ReplaceCase{"abab", "ab", "ba", "baba"}));

struct CaseMapCase {
    std::string text;
    std::string lower;
    std::string upper;
};

void PrintTo(const CaseMapCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

class StringCaseMapping : public ::testing::TestWithParam<CaseMapCase> {};

TEST_P(StringCaseMapping, OnlyAsciiLettersChange)
{
    const CaseMapCase& c = GetParam();
    // Both mappings work in place, so each starts from its own copy of the text.
    std::string lower = c.text;
    std::string upper = c.text;
    EXPECT_EQ(&KaStringToLower(lower), &lower);
    EXPECT_EQ(&KaStringToUpper(upper), &upper);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
}

// The bytes C3, A9 and FF lie above 7F and pass through unchanged in both directions, as do
// digits, hyphen and space. In the last row the mapping goes on past the zero byte: B at index 2
// becomes b.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringCaseMapping,
    ::testing::Values(CaseMapCase{"abc-1", "abc-1", "ABC-1"}, CaseMapCase{"", "", ""},
                      CaseMapCase{"DeLL U2415", "dell u2415", "DELL U2415"},
                      CaseMapCase{"\xC3\xA9\xFF", "\xC3\xA9\xFF", "\xC3\xA9\xFF"},
                      CaseMapCase{std::string("a\0B", 3), std::string("a\0b", 3),
                                  std::string("A\0B", 3)}));

} // namespace
