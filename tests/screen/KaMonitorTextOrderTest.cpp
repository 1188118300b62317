// The monitor functions of the C interface turn their two texts into strings
// in argument order, serial first. The executable replaces operator new with
// one that records the sizes it is asked for while recording is switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>
#include <string>

#include "libkarvo2.h"

namespace {

constexpr int kMaxRecorded = 64;
bool g_recording = false;
int g_recorded = 0;
std::size_t g_sizes[kMaxRecorded];

} // namespace

void* operator new(std::size_t size)
{
    if (g_recording && g_recorded < kMaxRecorded) {
        g_sizes[g_recorded++] = size;
    }
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

// Long enough that neither text fits a string's inline buffer, and of
// different lengths so that their allocations can be told apart.
const std::string kSerial(40, 'S');
const std::string kProduct(70, 'P');

struct MonitorCall {
    const char* name;
    void (*call)(const char* serial, const char* productName);
};

void PrintTo(const MonitorCall& c, std::ostream* os)
{
    *os << c.name;
}

const MonitorCall kCalls[] = {
    {"KaGetScreenForMonitor",
     [](const char* s, const char* p) { (void)KaGetScreenForMonitor(s, p); }},
    {"KaGetScreenCountForMonitor",
     [](const char* s, const char* p) { (void)KaGetScreenCountForMonitor(s, p); }},
    {"KaGetScreenForMonitorAtIndex",
     [](const char* s, const char* p) { (void)KaGetScreenForMonitorAtIndex(s, p, 1); }},
};

class MonitorTextOrder : public ::testing::TestWithParam<MonitorCall> {
protected:
    void SetUp() override { (void)KaGetScreenCount(); } // the manager exists, its list is empty
    void TearDown() override { KaReleaseScreens(); }
};

TEST_P(MonitorTextOrder, SerialBecomesAStringBeforeTheProductName)
{
    g_recorded = 0;
    g_recording = true;
    GetParam().call(kSerial.c_str(), kProduct.c_str());
    g_recording = false;
    ASSERT_GE(g_recorded, 2) << GetParam().name;
    EXPECT_EQ(g_sizes[0], kSerial.size() + 1) << "expected the serial's string first";
    EXPECT_EQ(g_sizes[1], kProduct.size() + 1) << "expected the product name's string second";
}

INSTANTIATE_TEST_SUITE_P(Functions, MonitorTextOrder, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<MonitorCall>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
