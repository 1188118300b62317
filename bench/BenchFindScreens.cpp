// BenchFindScreens.cpp - KaFindScreens over simulated Macs of 1, 8, 32 and 128
// displays, for each source of the monitor's EDID record, and the platform
// calls one update makes (from macsim's journal, in a pass of its own).
//
// Sources:
//   iokit           EDID bytes of the IODisplayConnect service that
//                   CGDisplayIOServicePort names (Intel Macs)
//   iokit_registry  the same services found by walking the registry and
//                   matching the display's numbers (no CGDisplayIOServicePort)
//   apple_silicon   the display attributes of an AppleCLCD2 service
//   coredisplay     CoreDisplay's info dictionary
// The library's logger is silenced as when no logging library is installed;
// the ".logging" rows run with the recording stand-in instead.
#include <benchmark/benchmark.h>
#include <macsim/macsim.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "KaEdid.h"
#include "libkarvo2.h"
#include "mac/MacWorlds.h"

namespace kabench {

namespace {

using macsim::Value;

const char* const kSources[] = {"iokit", "iokit_registry", "apple_silicon", "coredisplay"};
const int kSizes[] = {1, 8, 32, 128};

uint32_t displayIdOf(int i)
{
    return 0x4280 + static_cast<uint32_t>(i);
}
const uint32_t kVendor = 0x10AC;
const uint32_t kModel = 0xA0B1;
uint32_t serialOf(int i)
{
    return 0x3155000 + static_cast<uint32_t>(i);
}

// The corpus EDIDs the decoder accepts, so that every display takes the
// source under test and never falls through to the next.
const std::vector<Bytes>& decodableEdids()
{
    static const std::vector<Bytes> edids = [] {
        std::vector<Bytes> kept;
        for (const Bytes& bytes : edidCorpus().edids) {
            if (KaEdid* edid =
                    KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
                kept.push_back(bytes);
                KaReleaseEdid(edid);
            }
        }
        if (kept.empty())
            kept.push_back(macsim::makeEdid("DEL", 0xA0B1, 12345, "DELL U2415"));
        return kept;
    }();
    return edids;
}

// A fresh world of n displays side by side, all served by one source.
void buildWorld(const std::string& source, int n)
{
    KaReleaseScreens();
    macsim::reset();
    const bool servicePort = source == "iokit";
    macsim::world().frameworks.cgDisplayIOServicePort = servicePort;
    for (int i = 0; i < n; ++i) {
        const uint32_t id = displayIdOf(i);
        const double x = 2560.0 * i;
        macsim::Display* display = nullptr;
        if (source == "iokit" || source == "iokit_registry") {
            const std::vector<Bytes>& edids = decodableEdids();
            display = &macsim::addIntelMonitor(id, edids[static_cast<size_t>(i) % edids.size()],
                                               kVendor, kModel, serialOf(i), x, 0, 2560, 1440);
        } else if (source == "apple_silicon") {
            char path[160];
            std::snprintf(path, sizeof path,
                          "IOService:/AppleARMPE/arm-io@10F00000/AppleT810xIO/disp%d@%X/AppleCLCD2",
                          i, 0x30000000 + i);
            char alnum[16];
            std::snprintf(alnum, sizeof alnum, "CN%08d", 410000 + i);
            ka_mac_test::addSiliconMonitor(id, "AppleCLCD2", path, kVendor, kModel, serialOf(i),
                                           "DELL U2723QE", alnum);
            macsim::addScreen(id, 2.0);
            display = macsim::world().findDisplay(id);
        } else {
            display = &macsim::addDisplay(id).numbers(kVendor, kModel, serialOf(i));
            display->coreDisplayInfo =
                ka_mac_test::coreDisplayInfo(kVendor, kModel, serialOf(i), "DELL U2723QE");
            macsim::addScreen(id, 2.0);
        }
        display->bounds(x, 0, 2560, 1440).refresh(60.0);
    }
}

void endWorld()
{
    KaReleaseScreens();
    macsim::reset();
}

// The calls of one update, by name.
std::map<std::string, size_t> journalOfOneUpdate()
{
    macsim::clearJournal();
    macsim::setJournalEnabled(true);
    KaFindScreens();
    macsim::setJournalEnabled(false);
    std::map<std::string, size_t> counts;
    for (const macsim::Call& call : macsim::journal())
        ++counts[call.name];
    macsim::clearJournal();
    return counts;
}

size_t total(const std::map<std::string, size_t>& counts)
{
    size_t sum = 0;
    for (const auto& entry : counts)
        sum += entry.second;
    return sum;
}

void FindScreens(benchmark::State& state, std::string source, int n, bool logging)
{
    buildWorld(source, n);
    setLoggerForwarding(KaLogger::logger(), false);
    const size_t calls = total(journalOfOneUpdate()); // untimed
    setLoggerForwarding(KaLogger::logger(), logging);
    clearRecordedMessages();

    uint32_t found = 0;
    unsigned sinceClear = 0;
    for (auto _ : state) {
        found = KaFindScreens();
        benchmark::DoNotOptimize(found);
        // The recording stand-in keeps every message; forgetting them now and
        // then keeps its memory flat (the cost is part of the logging).
        if (logging && ++sinceClear == 64) {
            clearRecordedMessages();
            sinceClear = 0;
        }
    }
    setLoggerForwarding(KaLogger::logger(), true);
    clearRecordedMessages();
    if (found != static_cast<uint32_t>(n))
        state.SkipWithError("the update did not list every display");
    state.counters["per"] = n;
    state.counters["displays"] = n;
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["calls_per_display"] = static_cast<double>(calls) / n;
    endWorld();
}

const bool registered = [] {
    for (const char* source : kSources) {
        for (int n : kSizes) {
            const std::string name =
                std::string("find_screens.") + source + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(name.c_str(), FindScreens, std::string(source), n, false)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (int n : {1, 8}) {
        const std::string name = "find_screens.iokit.logging/" + std::to_string(n);
        benchmark::RegisterBenchmark(name.c_str(), FindScreens, std::string("iokit"), n, true)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

// For each source: the calls one update makes at each size, per display, and
// the calls whose number per display grows with the number of displays.
int journalReport()
{
    setLoggerForwarding(KaLogger::logger(), false);
    for (const char* source : kSources) {
        std::map<int, std::map<std::string, size_t>> bySize;
        for (int n : kSizes) {
            buildWorld(source, n);
            bySize[n] = journalOfOneUpdate();
            endWorld();
        }
        std::printf("%-15s calls per update:", source);
        for (int n : kSizes)
            std::printf("  %d: %zu (%.1f/display)", n, total(bySize[n]),
                        static_cast<double>(total(bySize[n])) / n);
        std::printf("\n");
        // A call is superlinear when its count per display at the largest
        // size exceeds that at the smallest.
        std::vector<std::pair<double, std::string>> growing;
        const int small = kSizes[0];
        const int large = kSizes[sizeof kSizes / sizeof kSizes[0] - 1];
        for (const auto& entry : bySize[large]) {
            const double perLarge = static_cast<double>(entry.second) / large;
            const double perSmall = static_cast<double>(bySize[small][entry.first]) / small;
            if (perLarge > perSmall * 1.5 && perLarge >= 2.0)
                growing.emplace_back(perLarge, entry.first);
        }
        std::sort(growing.rbegin(), growing.rend());
        if (growing.empty())
            std::printf("%-15s   every call linear in the number of displays\n", "");
        for (const auto& g : growing) {
            std::printf("%-15s   grows: %-38s", "", g.second.c_str());
            for (int n : kSizes)
                std::printf("  %d: %zu", n, bySize[n][g.second]);
            std::printf("  (%.1f/display at %d)\n", g.first, large);
        }
    }
    setLoggerForwarding(KaLogger::logger(), true);
    return 0;
}

} // namespace kabench
