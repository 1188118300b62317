// A logging library that hands each message to a worker thread and waits for
// it, as asynchronous loggers with a flush do, while that worker decodes and
// releases an EDID record of its own: the enumeration must not hold the
// library's lock while it logs, or the two threads wait for each other for
// ever (ctest's timeout then ends the test).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <macsim/macsim.h>

#include "../logging/ScriloStandin.h"
#include "EdidBuilder.h"
#include "libkarvo2.h"

namespace {

ScriloStandin& standin()
{
    static ScriloStandin library(std::string(KA_BINARY_DIR) + "/libs/libscrilo2.dylib");
    return library;
}

std::vector<uint8_t> monitorEdid(uint16_t product, const std::string& name)
{
    return ka_test::EdidBuilder()
        .manufacturer("DEL")
        .productCode(product)
        .serialNumber(product)
        .detailedTiming(1920, 1080)
        .productName(name)
        .build();
}

// What the worker thread does with each message: the header allows decoding
// and releasing a record of one's own on any thread at any time.
struct WorkerTask {
    std::vector<uint8_t> bytes;
    std::atomic<int> handled{0};
    std::atomic<int> mismatches{0};
};

void decodeAndRelease(void* context, const char* /*text*/)
{
    auto* task = static_cast<WorkerTask*>(context);
    KaEdid* edid =
        KaCreateEdidFromBytes(task->bytes.data(), static_cast<uint32_t>(task->bytes.size()));
    if (edid == nullptr || std::strcmp(KaGetEdidProductName(edid), "WORKER") != 0)
        ++task->mismatches;
    KaReleaseEdid(edid);
    ++task->handled;
}

TEST(LoggingThreads, LoggerWaitingForAWorkerThatReleasesAnEdid)
{
    ASSERT_TRUE(standin().opened());
    macsim::reset();
    macsim::addIntelMonitor(1, monitorEdid(0x4001, "LEFT"), 0x10AC, 0x4001, 1, 0.0);
    macsim::addIntelMonitor(2, monitorEdid(0x4002, "RIGHT"), 0x10AC, 0x4002, 2, 1920.0);
    // The first update makes the manager, so that the worker's release really
    // asks the screen list whether a listed screen holds its record.
    ASSERT_EQ(KaFindScreens(), 2u);
    standin().clear();

    WorkerTask task;
    task.bytes = monitorEdid(0x5000, "WORKER");
    ASSERT_TRUE(standin().handOff(decodeAndRelease, &task));
    const uint32_t found = KaFindScreens();
    const uint32_t again = KaFindScreens();
    ASSERT_TRUE(standin().handOff(nullptr, nullptr));

    EXPECT_EQ(found, 2u);
    EXPECT_EQ(again, 2u);
    EXPECT_EQ(task.mismatches.load(), 0);
    // The trace of both updates, in order and unchanged, each message handled
    // by the worker before the next one was sent.
    std::vector<std::string> texts;
    for (const ReceivedMessage& message : standin().messages())
        texts.push_back(message.text);
    const std::vector<std::string> one = {
        "Screen update begin",
        "CGGetOnlineDisplayList(0) 0x00000001",
        "msg:EDID from display id: LEFT(00016385)",
        "Screen (0, 0) 1920 x 1080",
        "CGGetOnlineDisplayList(1) 0x00000002",
        "msg:EDID from display id: RIGHT(00016386)",
        "Screen (1920, 0) 1920 x 1080",
        "Screen update end, 2 screen(s) detected",
    };
    std::vector<std::string> both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(texts, both);
    EXPECT_EQ(task.handled.load(), static_cast<int>(both.size()));

    KaReleaseScreens();
    standin().clear();
    EXPECT_EQ(macsim::totalLive(), 0);
    macsim::reset();
}

} // namespace
