// The base folder from the main bundle's executable, and the logging library
// path derived from it. macsim's world names the executable.
#include "scrilo/ScriloPaths.h"

#include <gtest/gtest.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Sets the main executable in macsim's world, calls the path functions and compares the text they
// return. get_executable_path() works its answer out anew on each call, so its cases can follow
// one another with different executables. get_dll_load_name() keeps its first answer, so its two
// tests at the end must each make the first call in their process. In between, the journal shows
// which buffer sizes were tried, and injected faults show what a failing CoreFoundation call leads
// to.
struct PathCase {
    const char* label;
    std::string executable;
    std::string expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.label;
}

class ExecutablePathCases : public macsim::testing::WorldTest,
                            public ::testing::WithParamInterface<PathCase> {};

TEST_P(ExecutablePathCases, BaseIsTheParentOfTheExecutablesFolder)
{
    const PathCase& c = GetParam();
    macsim::world().mainExecutable = c.executable;
    EXPECT_EQ(scrilo::get_executable_path(), c.expected);
}

// Two components are dropped, the file and its folder: "/usr/local/bin/karvo2" becomes
// "/usr/local/bin" and then "/usr/local". Spaces and non-ASCII characters must come back as they
// are, not percent-encoded as in a URL.
const PathCase kPathCases[] = {
    {"Bundle", "/Applications/Tool.app/Contents/MacOS/Tool", "/Applications/Tool.app/Contents"},
    {"PlainFolder", "/usr/local/bin/karvo2", "/usr/local"},
    {"NonAscii", "/Users/zo\u00eb/Caf\u00e9.app/Contents/MacOS/Caf\u00e9",
     "/Users/zo\u00eb/Caf\u00e9.app/Contents"},
    {"Spaces", "/Volumes/My Disk/Tool Kit/bin/tool", "/Volumes/My Disk/Tool Kit"},
};

INSTANTIATE_TEST_SUITE_P(Executables, ExecutablePathCases, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.label);
                         });

class ExecutablePath : public macsim::testing::WorldTest {
protected:
    // The buffer sizes CFStringGetCString was offered, in order.
    std::vector<std::string> conversionSizes(const std::string& base)
    {
        macsim::world().mainExecutable = base + "/bin/tool";
        // The journal has to be on before the call whose arguments are read back below.
        macsim::setJournalEnabled(true);
        m_result = scrilo::get_executable_path();
        return macsim::argsOf("CFStringGetCString");
    }
    // Result of the run made by conversionSizes(), kept so that a test can check sizes and path
    // from the same call; it is empty until then.
    std::string m_result;
};

TEST_F(ExecutablePath, LongPathTakesADoubledBuffer)
{
    // The base is 1501 bytes, 1502 with its ending NUL: too long for 1024, within 2048.
    const std::string base = "/" + std::string(1500, 'd');
    EXPECT_EQ(conversionSizes(base), (std::vector<std::string>{"1024", "2048"}));
    EXPECT_EQ(m_result, base);
}

TEST_F(ExecutablePath, PathBeyondTheLargestBufferIsEmpty)
{
    std::string base;
    // Each step adds 201 bytes, so the loop stops after 349 steps at 70149 bytes, more than the
    // largest buffer of 65536. The sizes double seven times over and then the search gives up with
    // an empty path, not a truncated one.
    while (base.size() < 70000)
        base += "/" + std::string(200, 'e');
    EXPECT_EQ(conversionSizes(base), (std::vector<std::string>{"1024", "2048", "4096", "8192",
                                                               "16384", "32768", "65536"}));
    EXPECT_EQ(m_result, "");
}

TEST_F(ExecutablePath, FailedConversionIsRetriedInALargerBuffer)
{
    // "/opt/tool" would fit the first buffer, so the second size can only come from the injected
    // failure. CFStringGetCString reports just false, which does not tell a short buffer from
    // another error, hence the retry.
    macsim::setFaultOnCall(macsim::Fault::StringGetCString, 1);
    EXPECT_EQ(conversionSizes("/opt/tool"), (std::vector<std::string>{"1024", "2048"}));
    EXPECT_EQ(m_result, "/opt/tool");
}

struct FaultCase {
    const char* label;
    macsim::Fault fault;
    // Counted from 1: the call that fails. 0 makes every call fail.
    long onCall;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as FaultCase.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.label;
}

class ExecutablePathFaults : public macsim::testing::WorldTest,
                             public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ExecutablePathFaults, AnyFailureGivesAnEmptyBaseAndReleasesEverything)
{
    macsim::world().mainExecutable = "/Applications/Tool.app/Contents/MacOS/Tool";
    if (GetParam().onCall == 0)
        macsim::setFault(GetParam().fault);
    else
        macsim::setFaultOnCall(GetParam().fault, GetParam().onCall);
    EXPECT_EQ(scrilo::get_executable_path(), "");
}

// Deleting the last path component happens twice, first giving the MacOS folder and then Contents,
// so each step has its own row. The conversion row needs 0, because a single failure is made good
// by the next larger buffer.
const FaultCase kFaultCases[] = {
    {"NoExecutableUrl", macsim::Fault::BundleExecutableURL, 1},
    {"NoExecutablesFolder", macsim::Fault::URLDeletingLastPathComponent, 1},
    {"NoBaseFolder", macsim::Fault::URLDeletingLastPathComponent, 2},
    {"NoFileSystemPath", macsim::Fault::URLCopyFileSystemPath, 1},
    {"ConversionFailsEveryTime", macsim::Fault::StringGetCString, 0},
};

INSTANTIATE_TEST_SUITE_P(Faults, ExecutablePathFaults, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.label);
                         });

// The logging library's path is kept from the first call; each of these
// suites runs in a process of its own.
TEST(BundleLoadName, FallbackBesideTheExecutablesFolder)
{
    macsim::reset();
    macsim::world().mainExecutable = "/Applications/Tool.app/Contents/MacOS/Tool";
    EXPECT_STREQ(scrilo::get_dll_load_name(),
                 "/Applications/Tool.app/Contents/libs/libscrilo2.dylib");
    // A fresh computation would now give "/elsewhere/libs/libscrilo2.dylib"; the unchanged answer
    // shows that the first one was kept.
    macsim::world().mainExecutable = "/elsewhere/bin/tool";
    EXPECT_STREQ(scrilo::get_dll_load_name(),
                 "/Applications/Tool.app/Contents/libs/libscrilo2.dylib");
    MACSIM_EXPECT_NO_LEAKS();
    macsim::reset();
}

TEST(NoExecutableLoadName, SearchStartsAtTheRoot)
{
    macsim::reset();
    macsim::setFault(macsim::Fault::BundleExecutableURL);
    // The failed URL lookup leaves the base empty, so "/libs/libscrilo2.dylib" is appended to
    // nothing and becomes an absolute path.
    EXPECT_STREQ(scrilo::get_dll_load_name(), "/libs/libscrilo2.dylib");
    MACSIM_EXPECT_NO_LEAKS();
    macsim::reset();
}

} // namespace
