// The logger in each arrangement of the maker's libraries around a fake
// install: this executable lies in <base>/bin and the build prepares
// <base>/libs (and <base>/exports*) for the arrangement whose suite runs.
// The host library stand-in answers BRIDGO_STANDIN_EXPORTS_PATH, set by ctest.
#include "KaLogger.h"
#include "ScriloStandin.h"
#include "scrilo/ScriloPaths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The parent of the folder holding this executable, found without the library.
std::string fakeBase()
{
    char buffer[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    for (int i = 0; i < 2; ++i)
        path.erase(path.find_last_of('/'));
    return path;
}

bool fileExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Whether the file is loaded in this process, without loading it.
bool isOpen(const std::string& path)
{
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

std::string libsLogger()
{
    return fakeBase() + "/libs/libscrilo2.dylib";
}

// A second binding, to look at what the constructor resolved.
class ProbeLogger : public scrilo::Logger {
public:
    ProbeLogger() : Logger("probe") {}
    void* handle() const { return m_handle; }
    void* library() const { return m_library; }
    bool hasGetLogger() const { return m_get_logger != nullptr; }
    bool hasLog() const { return m_log != nullptr; }
    // The eight entry points that are resolved but never called.
    int otherEntryPointsResolved() const
    {
        int count = 0;
        for (OtherFunc f : {m_create, m_release, m_set_output_dir, m_set_output_level,
                            m_set_enabled_console_out, m_set_pool_size, m_set_rotation, m_sync})
            count += f != nullptr ? 1 : 0;
        return count;
    }
};

// A logger without the library must neither format nor touch its arguments:
// this one would crash if it were read.
const char* const kUnreadable = reinterpret_cast<const char*>(std::uintptr_t{1});

void expectInert()
{
    ProbeLogger probe;
    EXPECT_FALSE(probe.hasLog());
    KaLogger::logger().log(ScriloLevelTrace, "dropped");
    KaLogger::logger().logf(ScriloLevelTrace, "%s", kUnreadable);
}

void expectNothingReceivedAt(const std::string& path)
{
    ScriloStandin standin(path);
    ASSERT_TRUE(standin.opened()) << path;
    KaLogger::logger().log(ScriloLevelTrace, "not for this file");
    EXPECT_TRUE(standin.messages().empty());
}

// ---- no logging library anywhere ----

TEST(NoLibrary, PathIsTheLibsFolderAndComputedOnce)
{
    const char* first = scrilo::get_dll_load_name();
    EXPECT_EQ(std::string(first), libsLogger());
    EXPECT_EQ(scrilo::get_dll_load_name(), first);
    EXPECT_FALSE(fileExists(first));
}

TEST(NoLibrary, LoggerIsInert)
{
    ProbeLogger probe;
    EXPECT_EQ(probe.library(), nullptr);
    EXPECT_EQ(probe.handle(), nullptr);
    EXPECT_FALSE(probe.hasGetLogger());
    EXPECT_EQ(probe.otherEntryPointsResolved(), 0);
    expectInert();
}

// ---- the logging library in <base>/libs ----

class LibsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.opened());
        KaLogger::logger();
        m_standin.clear();
    }
    ScriloStandin m_standin{libsLogger()};
};

TEST_F(LibsFolder, PathIsTheLibsFolder)
{
    EXPECT_EQ(std::string(scrilo::get_dll_load_name()), libsLogger());
}

TEST_F(LibsFolder, EveryEntryPointIsResolved)
{
    ProbeLogger probe;
    EXPECT_NE(probe.library(), nullptr);
    EXPECT_TRUE(probe.hasGetLogger());
    EXPECT_TRUE(probe.hasLog());
    EXPECT_EQ(probe.otherEntryPointsResolved(), 8);
    EXPECT_EQ(probe.handle(), m_standin.handle());
}

TEST_F(LibsFolder, MessagesCarryNameLevelAndHandle)
{
    KaLogger& logger = KaLogger::logger();
    EXPECT_EQ(&logger, &KaLogger::logger());
    logger.log(ScriloLevelTrace, "Screen update begin");
    logger.logf(ScriloLevelTrace, "Display %u at %d,%d", 69733378u, -1920, 0);
    logger.log(ScriloLevelTrace, "");

    const std::vector<ReceivedMessage> received = m_standin.messages();
    const std::vector<std::string> texts = {"Screen update begin", "Display 69733378 at -1920,0",
                                            ""};
    ASSERT_EQ(received.size(), texts.size());
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].text, texts[i]);
        EXPECT_EQ(received[i].name, "libkarvo2");
        EXPECT_EQ(received[i].level, 2);
        EXPECT_EQ(received[i].handle, m_standin.handle());
    }
    EXPECT_EQ(m_standin.otherCalls(), 0u) << "only scrilo_get_logger and scrilo_log may be called";
}

TEST_F(LibsFolder, FormattedLengthsAroundTheBufferLimits)
{
    // A 10-character format: the buffers tried are 1034, 2068, 4136, 8272 and 16544 bytes.
    const size_t lengths[] = {1033, 1034, 2067, 2068, 16543, 16544, 40000};
    for (size_t length : lengths) {
        m_standin.clear();
        const std::string filler(length - 8, 'x');
        KaLogger::logger().logf(ScriloLevelTrace, "01234567%s", filler.c_str());
        const std::vector<ReceivedMessage> received = m_standin.messages();
        ASSERT_EQ(received.size(), 1u) << length;
        const std::string expected = length <= 16543 ? "01234567" + filler : std::string();
        EXPECT_EQ(received[0].text.size(), expected.size()) << length;
        EXPECT_TRUE(received[0].text == expected) << length;
        EXPECT_EQ(received[0].level, 2);
    }
}

TEST_F(LibsFolder, FormattingErrorSendsAnEmptyMessage)
{
    // In the C locale a non-ASCII wide character cannot be converted.
    KaLogger::logger().logf(ScriloLevelTrace, "%ls", L"\u00e9");
    const std::vector<ReceivedMessage> received = m_standin.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, "");
    EXPECT_EQ(received[0].name, "libkarvo2");
}

TEST_F(LibsFolder, DestructionCallsNoEntryPoint)
{
    {
        ProbeLogger probe;
    }
    EXPECT_EQ(m_standin.otherCalls(), 0u)
        << "scrilo_release, scrilo_sync and the rest stay uncalled";
}

TEST(LibsFolderDestruction, ClosesTheLibrary)
{
    if (isOpen(libsLogger()))
        GTEST_SKIP() << "another logger of this process holds the library";
    {
        ProbeLogger probe;
        ASSERT_NE(probe.library(), nullptr);
        EXPECT_TRUE(isOpen(libsLogger()));
    }
    EXPECT_FALSE(isOpen(libsLogger()));
}

// Run in a process of its own, so the threads race for the first use.
TEST(LibsFolderFirstUse, ManyThreadsAtOnce)
{
    ScriloStandin standin(libsLogger());
    ASSERT_TRUE(standin.opened());
    constexpr int kThreads = 8;
    std::vector<KaLogger*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &seen] {
            seen[i] = &KaLogger::logger();
            seen[i]->logf(ScriloLevelTrace, "thread %d", i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (KaLogger* logger : seen)
        EXPECT_EQ(logger, seen[0]);
    EXPECT_EQ(standin.messages().size(), static_cast<size_t>(kThreads));
    EXPECT_EQ(standin.getLoggerCalls(), 1u) << "one logger constructed";
}

// ---- the host library names a folder without the logging library ----

TEST(HostElsewhere, LoggingStaysOffDespiteTheLibsFolder)
{
    ASSERT_TRUE(fileExists(libsLogger()));
    EXPECT_EQ(std::string(scrilo::get_dll_load_name()),
              fakeBase() + "/exports-empty/libscrilo2.dylib");
    ProbeLogger probe;
    EXPECT_EQ(probe.library(), nullptr);
    expectInert();
    expectNothingReceivedAt(libsLogger());
}

// ---- the host library names a folder holding the logging library ----

TEST(HostFound, MessagesGoToTheHostFolder)
{
    const std::string path = fakeBase() + "/exports/libscrilo2.dylib";
    EXPECT_EQ(std::string(scrilo::get_dll_load_name()), path);
    ScriloStandin standin(path);
    ASSERT_TRUE(standin.opened());
    KaLogger::logger().log(ScriloLevelTrace, "via host");
    const std::vector<ReceivedMessage> received = standin.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, "via host");
}

// ---- the host library answers null ----

TEST(HostNull, FallsBackToTheLibsFolderAndAsksOnce)
{
    const char* first = scrilo::get_dll_load_name();
    EXPECT_EQ(std::string(first), libsLogger());
    EXPECT_STREQ(scrilo::get_dll_load_name(), first);
    const char* calls = std::getenv("BRIDGO_STANDIN_CALLS");
    ASSERT_NE(calls, nullptr);
    EXPECT_STREQ(calls, "1");

    ScriloStandin standin(libsLogger());
    standin.clear();
    KaLogger::logger().log(ScriloLevelTrace, "fallback");
    EXPECT_EQ(standin.messages().size(), 1u);
    EXPECT_STREQ(std::getenv("BRIDGO_STANDIN_CALLS"), "1");
}

// ---- the host library answers an empty folder ----

TEST(HostEmptyFolder, PathIsUnderTheRoot)
{
    EXPECT_EQ(std::string(scrilo::get_dll_load_name()), "/libscrilo2.dylib");
}

// ---- the host library lacks its entry point ----

TEST(HostWithoutEntryPoint, FallsBackToTheLibsFolder)
{
    EXPECT_EQ(std::string(scrilo::get_dll_load_name()), libsLogger());
    ProbeLogger probe;
    EXPECT_TRUE(probe.hasLog());
}

// ---- the logging library lacks scrilo_log ----

TEST(WithoutLog, LibraryOpenButLoggerInert)
{
    ProbeLogger probe;
    EXPECT_NE(probe.library(), nullptr);
    EXPECT_TRUE(probe.hasGetLogger());
    EXPECT_EQ(probe.otherEntryPointsResolved(), 8);
    ScriloStandin standin(libsLogger());
    EXPECT_EQ(probe.handle(), standin.handle());
    expectInert();
}

// ---- the logging library lacks scrilo_get_logger ----

TEST(WithoutGetLogger, MessagesSentWithANullHandle)
{
    ProbeLogger probe;
    EXPECT_FALSE(probe.hasGetLogger());
    EXPECT_EQ(probe.handle(), nullptr);

    ScriloStandin standin(libsLogger());
    standin.clear();
    KaLogger::logger().log(ScriloLevelTrace, "plain");
    KaLogger::logger().logf(ScriloLevelTrace, "%s", "formatted");
    const std::vector<ReceivedMessage> received = standin.messages();
    ASSERT_EQ(received.size(), 2u);
    for (const ReceivedMessage& message : received) {
        EXPECT_EQ(message.handle, nullptr);
        EXPECT_EQ(message.name, "libkarvo2");
        EXPECT_EQ(message.level, 2);
    }
    EXPECT_EQ(received[1].text, "formatted");
}

} // namespace
