// BenchLookup.cpp - monitor and point lookups over 128 screens, against the
// same number of string comparisons and rectangle tests made directly.
//
// The wanted monitor and point belong to the last screen, so every lookup
// looks at every screen; the serials differ from the first character on
// only in the last digits, as real serial texts of one model do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KaScreenManager.h"
#include "TestScreenManager.h"
#include "libkarvo2.h"
#include "screen/KaScreenManagerInstance.h"

namespace {

const int kScreens = 128;
const int kWidth = 1920;
const int kHeight = 1080;

std::string serialOf(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "CN0%07d", 4100 + i);
    return text;
}

const char* const kProduct = "DELL U2415";

std::vector<katest::ScreenSpec> screenSpecs()
{
    std::vector<katest::ScreenSpec> specs;
    for (int i = 0; i < kScreens; ++i) {
        // Every other screen names its model with a revision suffix.
        const std::string product = i % 2 == 0 ? kProduct : std::string(kProduct) + "-B";
        specs.push_back(
            katest::monitorAt(KaRectMake(i * kWidth, 0, kWidth, kHeight), serialOf(i), product));
    }
    return specs;
}

// Installs a manager listing the 128 screens; removes it when done.
struct ListedScreens {
    ListedScreens()
    {
        manager = new katest::TestScreenManager(screenSpecs());
        ka::installScreenManagerForTesting(manager);
        manager->update();
    }
    ~ListedScreens() { ka::installScreenManagerForTesting(nullptr); }
    katest::TestScreenManager* manager;
};

const std::string wantedSerial = serialOf(kScreens - 1);
const std::string wantedProduct = kProduct;
const KaPoint wantedPoint = {(kScreens - 1) * kWidth + 100, 500};

void perLookup(benchmark::State& state)
{
    state.counters["per"] = 1;
    state.counters["screens"] = kScreens;
}

void MonitorLookup(benchmark::State& state)
{
    ListedScreens listed;
    const KaScreenManager* manager = listed.manager;
    for (auto _ : state) {
        KaScreen* screen = manager->screenForMonitor(wantedSerial, wantedProduct, 0);
        benchmark::DoNotOptimize(screen);
    }
    perLookup(state);
}

void MonitorLookupC(benchmark::State& state)
{
    ListedScreens listed;
    for (auto _ : state) {
        KaScreen* screen = KaGetScreenForMonitor(wantedSerial.c_str(), wantedProduct.c_str());
        benchmark::DoNotOptimize(screen);
    }
    perLookup(state);
}

// 128 serial comparisons and one product comparison, over the texts stored flat.
void MonitorLookupFloor(benchmark::State& state)
{
    std::vector<std::string> serials;
    for (int i = 0; i < kScreens; ++i)
        serials.push_back(serialOf(i));
    const std::vector<std::string> products(kScreens, kProduct);
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < kScreens; ++i) {
            if (serials[i] == wantedSerial && products[i] == wantedProduct) {
                found = i;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    perLookup(state);
}

void PointLookup(benchmark::State& state)
{
    ListedScreens listed;
    const KaScreenManager* manager = listed.manager;
    for (auto _ : state) {
        KaScreen* screen = manager->screenForPoint(wantedPoint, 0);
        benchmark::DoNotOptimize(screen);
    }
    perLookup(state);
}

void PointLookupC(benchmark::State& state)
{
    ListedScreens listed;
    for (auto _ : state) {
        KaScreen* screen = KaGetScreenForPoint(wantedPoint);
        benchmark::DoNotOptimize(screen);
    }
    perLookup(state);
}

// 128 half-open rectangle tests over the rectangles stored flat.
void PointLookupFloor(benchmark::State& state)
{
    std::vector<KaRect> rects;
    for (int i = 0; i < kScreens; ++i)
        rects.push_back(KaRectMake(i * kWidth, 0, kWidth, kHeight));
    for (auto _ : state) {
        const KaPoint point = wantedPoint;
        benchmark::DoNotOptimize(point);
        int found = -1;
        for (int i = 0; i < kScreens; ++i) {
            const KaRect& r = rects[i];
            const int64_t right = static_cast<int64_t>(r.x) + r.width;
            const int64_t bottom = static_cast<int64_t>(r.y) + r.height;
            if (r.x <= point.x && point.x < right && r.y <= point.y && point.y < bottom)
                found = i;
        }
        benchmark::DoNotOptimize(found);
    }
    perLookup(state);
}

} // namespace

BENCHMARK(MonitorLookup)->Name("lookup_monitor_128");
BENCHMARK(MonitorLookupC)->Name("lookup_monitor_128.c_interface");
BENCHMARK(MonitorLookupFloor)->Name("lookup_monitor_128.floor");
BENCHMARK(PointLookup)->Name("lookup_point_128");
BENCHMARK(PointLookupC)->Name("lookup_point_128.c_interface");
BENCHMARK(PointLookupFloor)->Name("lookup_point_128.floor");
