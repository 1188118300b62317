// BenchWorldLoad.cpp - loading a world file of 1,000, 8,000 and 32,000
// displays with macsim's world reader (the tool's --world). Each display ID is
// checked against those before it; the figure shows that this does not grow
// with the square of the count.
#include <benchmark/benchmark.h>
#include <macsim/macsim.h>

#include <string>

namespace kabench {

namespace {

std::string worldOfDisplays(int64_t count)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                      "<key>Displays</key><array>";
    for (int64_t i = 0; i < count; ++i)
        xml += "<dict><key>ID</key><integer>" + std::to_string(i + 1) + "</integer></dict>";
    return xml + "</array></dict></plist>";
}

void WorldLoad(benchmark::State& state)
{
    const std::string xml = worldOfDisplays(state.range(0));
    std::string error;
    for (auto _ : state) {
        const bool loaded = macsim::loadWorldXml(xml, &error);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["displays"] = static_cast<double>(state.range(0));
    macsim::reset();
}

} // namespace

BENCHMARK(WorldLoad)
    ->Name("world_load")
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond);

} // namespace kabench
