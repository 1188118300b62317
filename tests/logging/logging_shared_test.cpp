// KaLogger from outside the library: the exported instance function.
#include "KaLogger.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Six threads each store the address that KaLogger::logger() gives them in their own slot; once
// they are joined, all slots and a later call on the main thread must agree.
TEST(KaLoggerShared, OneInstanceForEveryThread)
{
    constexpr int kThreads = 6;
    std::vector<KaLogger*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([i, &seen] { seen[i] = &KaLogger::logger(); });
    for (std::thread& thread : threads)
        thread.join();
    for (KaLogger* logger : seen)
        EXPECT_EQ(logger, seen[0]);
    EXPECT_EQ(&KaLogger::logger(), seen[0]);
}

} // namespace
