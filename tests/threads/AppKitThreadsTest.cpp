// The AppKit queries on two threads at once. Each thread has its own stack of
// autorelease pools, as on a Mac, so every object a query autoreleases goes
// back when that query's own pool is popped: macsim's accounting ends at 0,
// with no over-release and no use of a released object.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <macsim/appkit.h>
#include <macsim/macsim.h>
#include <macsim/testing.h>

#include "libkarvo2.h"

namespace {

class AppKitThreads : public macsim::testing::WorldTest {};

TEST_F(AppKitThreads, ScaleAndDepthFromTwoThreads)
{
    macsim::addScreen(1, 2.0, 0x208);
    macsim::addScreen(2, 1.0, 0x210);
    macsim::addScreen(3, 1.5, 0x208);
    const int kQueries = 1500;
    std::atomic<int> ready{0};
    std::vector<int> wrong(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            for (int i = 0; i < kQueries; ++i) {
                // The two threads ask in opposite orders, so that their pools
                // open and close interleaved.
                const uint32_t id = static_cast<uint32_t>(t == 0 ? 1 + i % 4 : 4 - i % 4);
                const double scale = KaObjcScreenGetScreenScale(id);
                const uint32_t depth = KaObjcScreenGetScreenColorDepth(id);
                const double wantScale = id == 1 ? 2.0 : id == 2 ? 1.0 : id == 3 ? 1.5 : 1.0;
                const uint32_t wantDepth = id == 2 ? 64u : 24u;
                wrong[t] += scale != wantScale || depth != wantDepth;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    const macsim::Counts counts = macsim::liveCounts();
    EXPECT_EQ(counts.overReleases, 0);
    EXPECT_EQ(counts.invalidObjects, 0);
    EXPECT_EQ(counts.unpooledAutoreleases, 0);
    EXPECT_EQ(counts.autoreleasePools, 0);
    EXPECT_EQ(macsim::totalLive(), 0);
}

// A pool belongs to the thread that pushed it: popping it on another thread
// is a misuse, and leaves the pool open on its own thread.
TEST_F(AppKitThreads, PoolPoppedOnAnotherThreadIsAMisuse)
{
    void* pool = objc_autoreleasePoolPush();
    std::thread other([pool] { objc_autoreleasePoolPop(pool); });
    other.join();
    EXPECT_EQ(macsim::liveCounts().overReleases, 1);
    EXPECT_EQ(macsim::liveCounts().autoreleasePools, 1);
    objc_autoreleasePoolPop(pool);
    EXPECT_EQ(macsim::liveCounts().autoreleasePools, 0);
    macsim::reset();
}

} // namespace
