// Hostile world inputs: pipes and devices named as worlds or ioreg dumps,
// endless and oversized dumps, and nesting deep enough to overflow a recursive
// parser. Each must give an error promptly, never hang or crash.
#include <macsim/dumps.h>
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

// Display IDs are checked against a set, not pairwise: 32,000 displays load
// (7 s when each was compared with all before it; bench/ measures it), and a
// repeated ID names the display that had it first.
TEST_F(WorldInput, ManyDisplaysLoadAndARepeatedIdNamesTheFirst)
{
    const size_t kDisplays = 32000;
    std::string displays;
    for (size_t i = 0; i < kDisplays; ++i)
        displays += "<dict><key>ID</key><integer>" + std::to_string(i + 1) + "</integer></dict>";
    std::string error;
    ASSERT_TRUE(macsim::loadWorldXml(
        plist("<dict><key>Displays</key><array>" + displays + "</array></dict>"), &error))
        << error;
    EXPECT_EQ(macsim::world().displays.size(), kDisplays);
    macsim::reset();
    EXPECT_FALSE(
        macsim::loadWorldXml(plist("<dict><key>Displays</key><array>" + displays +
                                   "<dict><key>ID</key><integer>4</integer></dict></array></dict>"),
                             &error));
    EXPECT_NE(error.find("Displays[32000].ID: display ID 4 appears twice (first in Displays[3])"),
              std::string::npos)
        << error;
}

// Values a world file may spell but could not save and load again, or that
// libplist would read as something else, are refused with their place.
TEST_F(WorldInput, ValuesThatCannotComeBackAreRefused)
{
    const std::string gamma2 = "<key>GammaCapacity</key><integer>2</integer><key>Gamma</key><dict>"
                               "<key>Red</key><array><real>0</real><real>";
    const std::string gammaRest = "</real></array><key>Green</key><array><real>0</real><real>1"
                                  "</real></array><key>Blue</key><array><real>0</real><real>1"
                                  "</real></array></dict>";
    auto display = [](const std::string& id, const std::string& more) {
        return plist("<dict><key>Displays</key><array><dict><key>ID</key><integer>" + id +
                     "</integer>" + more + "</dict></array></dict>");
    };
    auto property = [](const std::string& value) {
        return plist("<dict><key>Services</key><array><dict><key>Class</key><string>X</string>"
                     "<key>Properties</key><dict><key>P</key>" +
                     value + "</dict></dict></array></dict>");
    };
    struct Case {
        std::string xml;
        const char* words;
    };
    const Case cases[] = {
        // libplist reads integers with strtoull: 1.5 would be 1, 010 would be 8.
        {display("1.5", ""), "<integer>1.5</integer> is not a whole number"},
        {display("010", ""), "<integer>010</integer> is not a whole number"},
        {display("12abc", ""), "<integer>12abc</integer> is not a whole number"},
        {display("", ""), "<integer></integer> is not a whole number"},
        // The same 64 bits as -1: both readings are named, with the range.
        {display("18446744073709551615", ""),
         "Displays[0].ID: integer -1 (or 18446744073709551615) out of range (expected 0 to "
         "4294967295)"},
        {display("4294967296", ""), "integer 4294967296 out of range (expected 0 to 4294967295)"},
        // Saved, a date would come back as a number.
        {property("<date>2024-01-01T00:00:00Z</date>"), "line 1: a <date>"},
        // Saved, the string would be cut at the zero byte.
        {property(std::string("<string>a\0b</string>", 20)),
         "Services[0].Properties.P: a string holding a zero byte"},
        // gamma N would print rows that gamma --set refuses.
        {display("1", gamma2 + "nan" + gammaRest), "Displays[0].Gamma.Red[1]: expected a finite"},
        {display("1", gamma2 + "inf" + gammaRest), "Displays[0].Gamma.Red[1]: expected a finite"},
        {display("1", gamma2 + "1e300" + gammaRest), "Displays[0].Gamma.Red[1]: expected a finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::string error;
        EXPECT_FALSE(macsim::loadWorldXml(c.xml, &error));
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
        EXPECT_TRUE(macsim::world().displays.empty() && macsim::world().services.empty());
    }
    // Whole numbers in every spelling libplist and this reader agree on.
    for (const char* id : {"7", " 7 ", "+7", "0x7"}) {
        SCOPED_TRACE(id);
        std::string error;
        ASSERT_TRUE(macsim::loadWorldXml(display(id, ""), &error)) << error;
        EXPECT_EQ(macsim::world().displays.at(0).id, 7u);
        macsim::reset();
    }
    std::string error;
    ASSERT_TRUE(macsim::loadWorldXml(property("<integer>-5</integer>"), &error)) << error;
    EXPECT_EQ(macsim::world().services.at(0).properties.find("P")->intValue(), -5);
    // A comment may mention anything.
    ASSERT_TRUE(macsim::loadWorldXml(property("<!-- <date/> <integer>1.5</integer> -->"
                                              "<integer>1</integer>"),
                                     &error))
        << error;

    // A world built in code with such a string is not saved cut short.
    macsim::reset();
    macsim::addService("X", "IOService:/X", macsim::Value::dict({{"P", std::string("a\0b", 3)}}));
    const std::string path = ::testing::TempDir() + "macsim-zero-byte.plist";
    EXPECT_FALSE(macsim::saveWorldFile(path, &error));
    EXPECT_NE(error.find("Services[0].Properties.P is a string holding a zero byte"),
              std::string::npos)
        << error;
    std::remove(path.c_str());
}

} // namespace
