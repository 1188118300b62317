// Runs EDID decoding, LUT resampling and the string helpers on eight threads
// at once, makes the first use of the logger from several threads at once,
// and decodes and releases EDID records on worker threads while another
// thread enumerates the screens, and adds and removes change callbacks on
// worker threads while the main run loop delivers changes, and makes the first extension calls
// on the same records from several threads at once. Each thread checks its answers against
// ones computed on the main thread beforehand; ThreadSanitizer watches for races.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <macsim/macsim.h>
#include <macsim/reconfigure.h>

#include "EdidExtensionAnswers.h"
#include "KaEdid.h"
#include "KaLogger.h"
#include "KaScreen.h"
#include "KaString.h"
#include "TestFiles.h"
#include "libkarvo2.h"

namespace {

const int kThreads = 8;

// A valid base block with a name and serial descriptor.
std::vector<uint8_t> builtEdid(uint8_t variant)
{
    std::vector<uint8_t> b(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(b.data(), header, 8);
    b[8] = 0x10;
    b[9] = 0xAC;
    b[10] = variant;
    b[12] = variant;
    b[16] = 12;
    b[17] = 30;
    b[21] = 60;
    b[22] = 34;
    for (int i = 25; i < 35; ++i)
        b[i] = static_cast<uint8_t>(0x50 + i + variant);
    b[54] = 0x02;
    b[55] = 0x3A;
    b[56] = 0x80;
    b[58] = 0x71;
    b[59] = 0x38;
    b[61] = 0x40;
    const char* name = "THREADED";
    b[75] = 0xFC;
    std::memcpy(&b[77], name, std::strlen(name));
    b[77 + std::strlen(name)] = 0x0A;
    b[93] = 0xFF;
    b[95] = static_cast<uint8_t>('A' + variant % 26);
    b[96] = 0x0A;
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += b[i];
    b[127] = static_cast<uint8_t>(-sum);
    return b;
}

std::vector<std::vector<uint8_t>> edidInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (uint8_t v = 0; v < 16; ++v)
        inputs.push_back(builtEdid(v));
    const std::string folder = ka_test::realEdidDir();
    for (const std::string& name : ka_test::filesEndingWith(folder, {".bin"})) {
        std::vector<uint8_t> bytes = ka_test::readBinaryFile(folder + "/" + name);
        if (!bytes.empty())
            inputs.push_back(std::move(bytes));
    }
    return inputs;
}

// Everything a decoded record says, as one line.
std::string summary(const std::vector<uint8_t>& bytes)
{
    KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (edid == nullptr)
        return "invalid";
    KaEdid* copy = edid->clone();
    KaReleaseEdid(edid);
    const KaSize r = KaGetEdidPreferredResolution(copy);
    const KaChromaticity c = KaGetEdidChromaticity(copy);
    const KaManufactureYear y = KaGetEdidManufactureYear(copy);
    std::string text = std::string(KaGetEdidManufacturer(copy)) + "|" + KaGetEdidProductName(copy) +
                       "|" + KaGetEdidSerialNumber(copy) + "|" + std::to_string(r.width) + "x" +
                       std::to_string(r.height) + "|" + std::to_string(c.white.x) + "|" +
                       std::to_string(y.year) + "|" + std::to_string(KaGetEdidByteSize(copy));
    KaReleaseEdid(copy);
    return text;
}

std::vector<double> ramp(size_t size, double gamma)
{
    std::vector<double> table(size);
    for (size_t i = 0; i < size; ++i)
        table[i] = std::pow(static_cast<double>(i) / static_cast<double>(size - 1), gamma);
    return table;
}

std::vector<std::vector<double>> resampled(const std::vector<double>& table)
{
    std::vector<std::vector<double>> out;
    for (size_t size : {0u, 1u, 2u, 17u, 256u, 1024u, 4096u})
        out.push_back(KaScreen::ConvertLutSize(table, size));
    return out;
}

std::vector<std::string> stringWork(const std::string& text)
{
    std::vector<std::string> out;
    std::string lower = text, upper = text, replaced = text;
    out.push_back(KaStringToLower(lower));
    out.push_back(KaStringToUpper(upper));
    out.push_back(KaStringReplace(replaced, "-", "::"));
    out.push_back(KaStringTrim(text, "-"));
    out.push_back(KaStringGetFirstComponent(text, "-"));
    out.push_back(KaStringGetLastComponent(text, "-"));
    out.push_back(KaStringGetFirstComponentOf(text, " _"));
    out.push_back(KaStringGetLastComponentOf(text, " _"));
    for (const std::string& piece : KaStringSplit(text, " "))
        out.push_back(piece);
    out.push_back(KaStringContains(text, "U27") ? "contains" : "-");
    out.push_back(KaStringBegins(text, "DELL") ? "begins" : "-");
    out.push_back(KaStringEnds(text, "Q") ? "ends" : "-");
    return out;
}

// Releases every waiting thread at once, so that their first steps overlap.
class StartGate {
public:
    void wait()
    {
        ++m_waiting;
        while (!m_open.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void openWhen(int waiting)
    {
        while (m_waiting.load() < waiting)
            std::this_thread::yield();
        m_open.store(true, std::memory_order_release);
    }

private:
    std::atomic<int> m_waiting{0};
    std::atomic<bool> m_open{false};
};

TEST(Threads, DecodingResamplingAndStringsOnEightThreads)
{
    const std::vector<std::vector<uint8_t>> inputs = edidInputs();
    std::vector<std::string> expectedEdid;
    for (const auto& bytes : inputs)
        expectedEdid.push_back(summary(bytes));

    const std::vector<std::vector<double>> tables = {ramp(256, 1.0), ramp(256, 2.2),
                                                     ramp(1024, 0.45), ramp(3, 1.0)};
    std::vector<std::vector<std::vector<double>>> expectedLut;
    for (const auto& table : tables)
        expectedLut.push_back(resampled(table));

    const std::vector<std::string> texts = {
        "DELL U2720Q-A", "LG HDR 4K", "a-b-c d_e f", "", "---", "Zelvo Studio Display 27-inch"};
    std::vector<std::vector<std::string>> expectedStrings;
    for (const auto& text : texts)
        expectedStrings.push_back(stringWork(text));

    std::vector<int> mismatches(kThreads, 0);
    StartGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.wait();
            for (int round = 0; round < 3; ++round) {
                // Each thread starts at its own place so that different work overlaps.
                for (size_t i = 0; i < inputs.size(); ++i) {
                    const size_t j = (i + static_cast<size_t>(t) * 7) % inputs.size();
                    mismatches[t] += summary(inputs[j]) != expectedEdid[j];
                }
                for (size_t i = 0; i < tables.size(); ++i)
                    mismatches[t] += resampled(tables[i]) != expectedLut[i];
                for (size_t i = 0; i < texts.size(); ++i)
                    mismatches[t] += stringWork(texts[i]) != expectedStrings[i];
            }
        });
    }
    gate.openWhen(kThreads);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// A record keeps the facts of its extension blocks after the first call that
// needs them, and records may be read on several threads at once: eight
// threads make the first calls on the same fresh records together, each
// starting at its own record, and every answer is the one a caller's own
// record of the same bytes (which keeps nothing) gives.
TEST(Threads, FirstExtensionCallsOnOneRecordFromEightThreads)
{
    const std::vector<std::vector<uint8_t>> inputs = edidInputs();
    std::vector<KaEdid*> records;
    std::vector<std::string> expected;
    for (const auto& bytes : inputs) {
        KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (edid == nullptr)
            continue;
        records.push_back(edid);
        KaEdid own(bytes);
        expected.push_back(ka_test::extensionAnswers(&own));
    }
    ASSERT_FALSE(records.empty());
    std::vector<int> mismatches(kThreads, 0);
    StartGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.wait();
            for (size_t i = 0; i < records.size(); ++i) {
                const size_t j = (i + static_cast<size_t>(t) * 3) % records.size();
                mismatches[t] += ka_test::extensionAnswers(records[j]) != expected[j];
            }
        });
    }
    gate.openWhen(kThreads);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    for (KaEdid* edid : records)
        KaReleaseEdid(edid);
    EXPECT_EQ(macsim::totalLive(), 0);
}

// Applications decode EDIDs from files or sockets on worker threads while their
// screen thread enumerates: KaReleaseEdid asks the screen list whether a
// listed screen holds the record, and the list is being replaced meanwhile.
TEST(Threads, OwnEdidsReleasedWhileAnotherThreadEnumerates)
{
    macsim::reset();
    for (uint32_t id = 1; id <= 3; ++id)
        macsim::addIntelMonitor(id, builtEdid(static_cast<uint8_t>(id)), 0x10AC,
                                static_cast<uint32_t>(0x4000 + id), id,
                                static_cast<double>(id - 1) * 1920.0);
    const std::vector<std::vector<uint8_t>> inputs = {builtEdid(20), builtEdid(21), builtEdid(22)};
    const int kWorkers = 4, kEnumerations = 300;
    std::atomic<bool> done{false};
    std::vector<int> mismatches(kWorkers, 0);
    std::vector<long> released(kWorkers, 0);
    int enumerated = 0;
    StartGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) {
        threads.emplace_back([&, t] {
            gate.wait();
            while (!done.load(std::memory_order_acquire)) {
                const std::vector<uint8_t>& bytes = inputs[static_cast<size_t>(t) % inputs.size()];
                KaEdid* edid =
                    KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
                mismatches[t] +=
                    edid == nullptr || std::strcmp(KaGetEdidProductName(edid), "THREADED") != 0;
                KaReleaseEdid(edid);
                ++released[t];
            }
        });
    }
    threads.emplace_back([&] {
        gate.wait();
        for (int i = 0; i < kEnumerations; ++i) {
            enumerated += KaFindScreens() == 3;
            // Now and then the whole manager goes, and the next update makes a new one.
            if (i % 10 == 9)
                KaReleaseScreens();
        }
        done.store(true, std::memory_order_release);
    });
    gate.openWhen(kWorkers + 1);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(enumerated, kEnumerations);
    for (int t = 0; t < kWorkers; ++t) {
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
        EXPECT_GT(released[t], 0) << "thread " << t;
    }
    // A listed screen's own record is still left alone.
    ASSERT_EQ(KaFindScreens(), 3u);
    KaEdid* listed = KaGetScreenEdid(KaGetScreenAtIndex(0));
    KaReleaseEdid(listed);
    EXPECT_EQ(KaGetScreenEdid(KaGetScreenAtIndex(0)), listed);
    EXPECT_STREQ(KaGetEdidProductName(listed), "THREADED");
    KaReleaseScreens();
    EXPECT_EQ(macsim::totalLive(), 0);
    macsim::reset();
}

// The side table that keeps modes, UUIDs and names is written by each
// enumeration beside worker threads releasing their own EDID records, and
// read by several threads at once between enumerations, as the lookups are.
TEST(Threads, ScreenDetailsBesideReleasesAndConcurrentLookups)
{
    macsim::reset();
    const char* const uuids[3] = {"11111111-0000-0000-0000-00000000000A",
                                  "22222222-0000-0000-0000-00000000000B",
                                  "33333333-0000-0000-0000-00000000000C"};
    for (uint32_t id = 1; id <= 3; ++id) {
        macsim::Display& d = macsim::addIntelMonitor(id, builtEdid(static_cast<uint8_t>(id)),
                                                     0x10AC, static_cast<uint32_t>(0x4000 + id), id,
                                                     static_cast<double>(id - 1) * 1920.0);
        d.uuid = uuids[id - 1];
        d.addMode(1920, 1080, 1920, 1080, 60.0, 1);
        d.addMode(1920, 1080, 3840, 2160, 60.0, 2);
        d.addMode(1280, 720, 1280, 720, 60.0, 3);
        d.currentModeAt(id % 3);
        macsim::world().screens[id - 1].named("Monitor " + std::to_string(id));
    }

    // Enumerations beside releases of the workers' own records.
    const std::vector<uint8_t> own = builtEdid(30);
    std::atomic<bool> done{false};
    std::vector<int> mismatches(kThreads, 0);
    StartGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            gate.wait();
            while (!done.load(std::memory_order_acquire)) {
                KaEdid* edid = KaCreateEdidFromBytes(own.data(), static_cast<uint32_t>(own.size()));
                mismatches[t] += edid == nullptr;
                KaReleaseEdid(edid);
            }
        });
    }
    threads.emplace_back([&] {
        gate.wait();
        for (int i = 0; i < 100; ++i)
            mismatches[3] +=
                KaFindScreens() != 3 || KaGetScreenModeCount(KaGetScreenForUuid(uuids[i % 3])) != 3;
        done.store(true, std::memory_order_release);
    });
    gate.openWhen(4);
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();

    // Readers at once, each checking against answers taken beforehand.
    ASSERT_EQ(KaFindScreens(), 3u);
    auto answers = [&](uint32_t id) {
        KaScreen* screen = KaGetScreenForDisplayId(id);
        char uuid[37] = {};
        char name[32] = {};
        uint32_t uuidSize = sizeof uuid, nameSize = sizeof name;
        KaGetScreenUuid(screen, uuid, &uuidSize);
        KaGetScreenLocalizedName(screen, name, &nameSize);
        std::string text = std::string(uuid) + "|" + name + "|" +
                           std::to_string(KaGetScreenModeCount(screen)) + "|" +
                           std::to_string(KaGetScreenCurrentMode(screen).ioModeId) + "|" +
                           std::to_string(KaGetScreenWorkArea(screen).x) + "|" +
                           std::to_string(KaGetScreenEdr(screen).known);
        return text + (KaGetScreenForUuid(uuid) == screen ? "|found" : "|lost");
    };
    std::vector<std::string> expected;
    for (uint32_t id = 1; id <= 3; ++id)
        expected.push_back(answers(id));
    StartGate readers;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            readers.wait();
            for (int round = 0; round < 50; ++round)
                for (uint32_t id = 1; id <= 3; ++id)
                    mismatches[t] += answers(id) != expected[id - 1];
        });
    }
    readers.openWhen(kThreads);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    KaReleaseScreens();
    EXPECT_EQ(macsim::totalLive(), 0);
    macsim::reset();
}

TEST(Threads, FirstUseOfTheLoggerFromSeveralThreads)
{
    std::vector<KaLogger*> seen(kThreads, nullptr);
    StartGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.wait();
            seen[t] = &KaLogger::logger();
        });
    }
    gate.openWhen(kThreads);
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], &KaLogger::logger()) << "thread " << t;
}

} // namespace

namespace {

void countChange(const KaScreenChange* changes, uint32_t count, void* userData)
{
    if (count > 0 && changes != nullptr)
        static_cast<std::atomic<long>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// Worker threads add and remove change callbacks, the last remove ending the
// system registration and the next first add making it again, while the
// "main thread" plugs and unplugs a display and runs the main run loop, which
// delivers to whatever is registered then.
TEST(Threads, ChangeCallbacksAddedAndRemovedWhileTheMainRunLoopDelivers)
{
    macsim::reset();
    macsim::addDisplay(1, 0, 0, 1920, 1080).main();
    macsim::addScreen(1);
    const int kWorkers = 3, kReconfigurations = 200;
    std::atomic<bool> done{false};
    std::vector<std::atomic<long>> calls(kWorkers);
    std::vector<std::atomic<long>> added(kWorkers);
    std::vector<int> refused(kWorkers, 0);
    StartGate gate;
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) {
        threads.emplace_back([&, t] {
            gate.wait();
            while (!done.load(std::memory_order_acquire)) {
                const uint32_t token = KaAddScreenChangeCallback(countChange, &calls[t]);
                if (token == 0) {
                    ++refused[t];
                    continue;
                }
                added[t].fetch_add(1, std::memory_order_relaxed);
                std::this_thread::yield();
                refused[t] += !KaRemoveScreenChangeCallback(token);
            }
        });
    }
    threads.emplace_back([&] {
        gate.wait();
        // At least kReconfigurations, and on until every worker has added a
        // few times (a loaded machine may start one late).
        auto everyWorkerAdded = [&] {
            for (const std::atomic<long>& count : added)
                if (count.load(std::memory_order_relaxed) < 3)
                    return false;
            return true;
        };
        for (int i = 0; i < kReconfigurations || (!everyWorkerAdded() && i < 1000000); ++i) {
            macsim::reconfigure([i](macsim::World& w) {
                if (i % 2 == 0)
                    macsim::addDisplay(2, 1920, 0, 1920, 1080);
                else
                    w.displays.pop_back();
            });
            macsim::runMainLoop();
        }
        done.store(true, std::memory_order_release);
    });
    gate.openWhen(kWorkers + 1);
    for (std::thread& thread : threads)
        thread.join();
    macsim::runMainLoop();
    for (int t = 0; t < kWorkers; ++t) {
        EXPECT_EQ(refused[t], 0) << "thread " << t;
        EXPECT_GT(added[t].load(), 0) << "thread " << t;
    }
    EXPECT_EQ(macsim::reconfigurationCallbackCount(), 0u);
    EXPECT_EQ(macsim::totalLive(), 0);
    macsim::reset();
}
