// InputFileTest.cpp - the one reader of the files the tool is given: what opens
// and what is refused, the size limit, and pipes, which never make it wait for
// a writer that does not come and are read to their end when one does.
#include "input/InputFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using karvo2::InputFailure;

class InputFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/ka-input-file-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        for (const char* f : {"/file", "/pipe", "/big", "/folder"})
            std::remove((dir + f).c_str());
        rmdir(dir.c_str());
    }
    std::string write(const char* name, const std::string& text)
    {
        const std::string path = dir + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }
    std::string dir;
};

TEST_F(InputFile, ReadsWhatOpensAndNamesWhatDoesNot)
{
    const std::string file = write("/file", "00 ff ff ff");
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t limit;
        InputFailure failure;
        std::string data, reason;
    };
    const Case cases[] = {
        {file, 100, InputFailure::None, "00 ff ff ff", ""},
        {file, 11, InputFailure::None, "00 ff ff ff", ""}, // exactly the limit
        {file, 10, InputFailure::TooLarge, "", ""},
        {dir + "/missing", 100, InputFailure::Unreadable, "", "No such file or directory"},
        {dir + "/folder", 100, InputFailure::Unreadable, "", "it is a folder"},
        {"", 100, InputFailure::Unreadable, "", "No such file or directory"},
        {"/dev/null", 100, InputFailure::None, "", ""},
        {"/dev/zero", 1000, InputFailure::TooLarge, "", ""},
        // No one writes to the pipe: it reads as empty at once.
        {dir + "/pipe", 100, InputFailure::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string data = "left over", reason;
        EXPECT_EQ(karvo2::readInputFile(c.path, c.limit, &data, &reason), c.failure);
        EXPECT_EQ(data, c.data);
        if (c.failure == InputFailure::Unreadable)
            EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(InputFile, OpenableFileRefusesFoldersAndWithRegularOnlyPipesAndDevices)
{
    const std::string file = write("/file", "x");
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool regularOnly;
        std::string reason; // empty: openable
    };
    const Case cases[] = {
        {file, false, ""},
        {file, true, ""},
        {dir + "/pipe", false, ""},
        {dir + "/pipe", true, "it is not a regular file"},
        {"/dev/null", true, "it is not a regular file"},
        {dir + "/folder", false, "it is a folder"},
        {dir + "/missing", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(karvo2::openableFile(c.path, &reason, c.regularOnly), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(InputFile, PipeWithAWriterIsReadToItsEnd)
{
    // The path of a pipe whose writer sends its second half a little later: a
    // reader that gave up when no byte was waiting would read only the first.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "first ", 6), 6);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(ends[1], "second", 6), 6);
        ::close(ends[1]);
    });
    std::string data, reason;
    const InputFailure failure =
        karvo2::readInputFile("/dev/fd/" + std::to_string(ends[0]), 100, &data, &reason);
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(failure, InputFailure::None) << reason;
    EXPECT_EQ(data, "first second");
}

} // namespace
