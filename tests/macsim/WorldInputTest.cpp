// Hostile world inputs: pipes and devices named as worlds or ioreg dumps,
// endless and oversized dumps, and nesting deep enough to overflow a recursive
// parser. Each must give an error promptly, never hang or crash.
#include <macsim/testing.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using WorldInput = macsim::testing::WorldTest;

std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

// A world with one service whose properties come from the ioreg file `dump`.
std::string worldReadingDump(const std::string& dump)
{
    return plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
                 "<key>PropertiesFromIoreg</key><dict><key>File</key><string>" +
                 dump + "</string></dict></dict></array></dict>");
}

// A world whose first service's properties hold `levels` nested arrays.
std::string worldNesting(size_t levels, bool closed = true)
{
    std::string open, close;
    for (size_t i = 0; i < levels; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
                 "<key>Properties</key><dict><key>A</key>" +
                 open + (closed ? close + "</dict></dict></array></dict>" : std::string()));
}

// Runs `load` on a thread; when it has not returned after ten seconds (a read
// blocked on the pipe), opens the pipe for writing so that it can return, and fails.
bool loadsPromptly(const std::string& fifo, const std::function<bool()>& load)
{
    std::future<bool> result = std::async(std::launch::async, load);
    if (result.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    result.wait();
    return false;
}

class Fifo {
public:
    explicit Fifo(const std::string& name) : m_path(::testing::TempDir() + name)
    {
        std::remove(m_path.c_str());
        EXPECT_EQ(mkfifo(m_path.c_str(), 0600), 0);
    }
    ~Fifo() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

TEST_F(WorldInput, PipesAndDevicesAreRefusedWithoutBlocking)
{
    const Fifo fifo("macsim-world-fifo");
    std::string worldError, dumpError;
    EXPECT_TRUE(loadsPromptly(fifo.path(), [&] {
        return macsim::loadWorldFile(fifo.path(), &worldError);
    })) << "loading a pipe as a world blocked";
    EXPECT_NE(worldError.find(fifo.path() + ": it is not a regular file"), std::string::npos)
        << worldError;

    EXPECT_TRUE(loadsPromptly(fifo.path(), [&] {
        return macsim::loadWorldXml(worldReadingDump(fifo.path()), &dumpError);
    })) << "reading a pipe as an ioreg dump blocked";
    EXPECT_NE(dumpError.find("Services[0].PropertiesFromIoreg.File"), std::string::npos)
        << dumpError;
    EXPECT_NE(dumpError.find("it is not a regular file"), std::string::npos) << dumpError;

    // /dev/zero never ends; it is refused before a byte is read.
    std::string error;
    EXPECT_FALSE(macsim::loadWorldXml(worldReadingDump("/dev/zero"), &error));
    EXPECT_NE(error.find("it is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(macsim::loadWorldFile("/dev/zero", &error));
    EXPECT_NE(error.find("/dev/zero: it is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(macsim::loadWorldFile(::testing::TempDir(), &error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_TRUE(macsim::world().services.empty());
}

TEST_F(WorldInput, OversizedIoregDumpIsRefusedUnread)
{
    // A sparse file: 64 MiB and one byte, none of it on disk.
    const std::string dump = ::testing::TempDir() + "macsim-huge-dump.txt";
    const int fd = ::open(dump.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t(64) << 20) + 1), 0);
    ::close(fd);
    std::string error;
    EXPECT_FALSE(macsim::loadWorldXml(worldReadingDump(dump), &error));
    EXPECT_NE(error.find("larger than 64 MiB"), std::string::npos) << error;
    std::remove(dump.c_str());
}

TEST_F(WorldInput, NestingIsBoundedBeforeTheParser)
{
    struct Case {
        size_t levels;
        bool closed;
        bool loads;
    };
    // The world, its top dictionary, the services array, one service and its
    // properties dictionary take five of the 200 levels, the innermost array's
    // level is the last: 195 arrays fit.
    const Case cases[] = {
        {195, true, true},
        {196, true, false},
        {200000, true, false},  // 2.8 MB, closed properly: overflowed the stack when converted
        {300000, false, false}, // never closed: crashed inside libplist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + (c.closed ? " closed" : " unclosed"));
        std::string error;
        EXPECT_EQ(macsim::loadWorldXml(worldNesting(c.levels, c.closed), &error), c.loads) << error;
        if (!c.loads)
            EXPECT_NE(error.find("nested deeper than 200 levels"), std::string::npos) << error;
        macsim::reset();
    }
    // Comments, CDATA and self-closing elements are not levels
    std::string deepLooking;
    for (int i = 0; i < 300; ++i)
        deepLooking += "<array/><!-- <array> --><string><![CDATA[<array>]]></string>";
    std::string error;
    EXPECT_TRUE(macsim::loadWorldXml(
        plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
              "<key>Properties</key><dict><key>A</key><array>" +
              deepLooking + "</array></dict></dict></array></dict>"),
        &error))
        << error;
}

TEST_F(WorldInput, DeepIoregDumpIsRefused)
{
    std::string open, close;
    for (int i = 0; i < 100000; ++i) {
        open += "(";
        close += ")";
    }
    macsim::Value out;
    std::string error;
    EXPECT_FALSE(macsim::parseIoregValue(open + close, &out, &error));
    EXPECT_NE(error.find("nesting too deep"), std::string::npos) << error;
}

} // namespace
