// The paths KaDynamicLibrary::load() tries, and their order.
#include "KaDynamicLibraryPaths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Compares the whole list that ka::dynamic_library_candidates builds from a row's folders and the
// name "libx.dylib", so a missing, extra or reordered path fails the row; the folders need not
// exist.
struct CandidateCase {
    const char* label;
    std::vector<std::string> dirs;
    std::vector<std::string> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CandidateCase& c, std::ostream* os)
{
    *os << c.label;
}

class DynamicLibraryCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(DynamicLibraryCandidates, BareNameFirstThenEachFolderInOrder)
{
    const CandidateCase& c = GetParam();
    EXPECT_EQ(ka::dynamic_library_candidates(c.dirs, "libx.dylib"), c.expected);
}

// A slash joins folder and name only where one is needed: "/opt/a" becomes "/opt/a/libx.dylib",
// while "/opt/b/" gains none. An empty folder gets no slash either, so it yields the bare name a
// second time and not "/libx.dylib".
const CandidateCase kCandidateCases[] = {
    {"NoFolders", {}, {"libx.dylib"}},
    {"SlashAddedOnlyWhenMissing",
     {"/opt/a", "/opt/b/"},
     {"libx.dylib", "/opt/a/libx.dylib", "/opt/b/libx.dylib"}},
    {"EmptyFolderRepeatsBareName", {""}, {"libx.dylib", "libx.dylib"}},
    {"RootGetsNoSecondSlash", {"/"}, {"libx.dylib", "/libx.dylib"}},
    {"DuplicatesTriedTwice",
     {"/opt/a", "/opt/a"},
     {"libx.dylib", "/opt/a/libx.dylib", "/opt/a/libx.dylib"}},
    {"FoldersStoredUnchanged",
     {"rel/dir", "//", "/opt/./a//"},
     {"libx.dylib", "rel/dir/libx.dylib", "//libx.dylib", "/opt/./a//libx.dylib"}},
};

INSTANTIATE_TEST_SUITE_P(Paths, DynamicLibraryCandidates, ::testing::ValuesIn(kCandidateCases),
                         [](const ::testing::TestParamInfo<CandidateCase>& info) {
                             return std::string(info.param.label);
                         });

} // namespace
