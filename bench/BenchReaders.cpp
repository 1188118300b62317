// BenchReaders.cpp - macsim's readers of outside text over inputs that grow:
// one dictionary of N distinct keys in each format (ioreg text, a property
// list, ioreg -a XML, system_profiler JSON), and ioreg trees of N nodes under
// a short and a 64 KiB name. Time per key or node stays flat when a reader is
// linear in its input; the rows show it.
#include <benchmark/benchmark.h>
#include <macsim/dumps.h>
#include <macsim/macsim.h>

#include <string>
#include <vector>

namespace kabench {

namespace {

std::string key(int64_t i)
{
    return "Key" + std::to_string(i);
}

std::string ioregTextOf(int64_t keys)
{
    std::string text = "+-o Display  <class IODisplayConnect, id 0x1, registered>\n    {\n";
    for (int64_t i = 0; i < keys; ++i)
        text += "      \"" + key(i) + "\" = " + std::to_string(i) + "\n";
    return text + "    }\n";
}

std::string plistDictOf(int64_t keys)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    for (int64_t i = 0; i < keys; ++i)
        xml += "<key>" + key(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    return xml + "</dict></plist>";
}

std::string profilerJsonOf(int64_t keys)
{
    std::string json = "{\"SPDisplaysDataType\":[{\"_name\":\"GPU\",\"spdisplays_ndrvs\":[{"
                       "\"_spdisplays_resolution\":\"1920 x 1080 @ 60.00Hz\"";
    for (int64_t i = 0; i < keys; ++i)
        json += ",\"" + key(i) + "\":" + std::to_string(i);
    return json + "}]}]}";
}

void perKey(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["keys"] = static_cast<double>(state.range(0));
}

void IoregTextKeys(benchmark::State& state)
{
    const std::string text = ioregTextOf(state.range(0));
    for (auto _ : state) {
        macsim::Value nodes;
        std::string error;
        benchmark::DoNotOptimize(macsim::readIoregText(text, &nodes, &error, nullptr));
    }
    perKey(state);
}

void PlistKeys(benchmark::State& state)
{
    const std::string xml = plistDictOf(state.range(0));
    for (auto _ : state) {
        std::string error;
        bool ok = false;
        benchmark::DoNotOptimize(macsim::valueFromPlistXml(xml, &error, &ok));
    }
    perKey(state);
}

void IoregXmlKeys(benchmark::State& state)
{
    const std::string xml = plistDictOf(state.range(0));
    for (auto _ : state) {
        std::vector<macsim::Service> services;
        std::string error;
        benchmark::DoNotOptimize(macsim::servicesFromIoregXml(xml, &services, &error));
    }
    perKey(state);
}

void ProfilerJsonKeys(benchmark::State& state)
{
    const std::string json = profilerJsonOf(state.range(0));
    for (auto _ : state) {
        std::vector<macsim::ProfiledDisplay> displays;
        std::string error;
        benchmark::DoNotOptimize(macsim::parseSystemProfilerJson(json, &displays, &error));
    }
    perKey(state);
}

// One node with a name of 64 KiB and N children, and N sibling nodes: read
// node by node for the display services, as the dump import does.
std::string ioregTreeOf(int64_t children, size_t nameLength)
{
    std::string text = "+-o " + std::string(nameLength, 'N') + "  <class IOService, id 0x1>\n";
    for (int64_t i = 0; i < children; ++i)
        text += "  +-o child" + std::to_string(i) + "  <class IOService, id 0x2>\n";
    return text + "  +-o display0  <class IODisplayConnect, id 0x3, registered>\n";
}

void IoregNodes(benchmark::State& state)
{
    const std::string text = ioregTreeOf(state.range(0), static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        std::vector<macsim::Service> services;
        std::string error, warning;
        benchmark::DoNotOptimize(macsim::readIoregServices(
            text, [](const macsim::Service& s) { return s.className == "IODisplayConnect"; },
            &services, &error, &warning));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["nodes"] = static_cast<double>(state.range(0));
}

void keyCounts(benchmark::internal::Benchmark* b)
{
    for (int64_t keys : {10000, 20000, 40000, 80000})
        b->Arg(keys);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(IoregTextKeys)->Name("reader_keys/ioreg_text")->Apply(keyCounts);
BENCHMARK(PlistKeys)->Name("reader_keys/plist")->Apply(keyCounts);
BENCHMARK(IoregXmlKeys)->Name("reader_keys/ioreg_xml")->Apply(keyCounts);
BENCHMARK(ProfilerJsonKeys)->Name("reader_keys/profiler_json")->Apply(keyCounts);

BENCHMARK(IoregNodes)
    ->Name("reader_ioreg_nodes")
    ->Args({10000, 8})
    ->Args({20000, 8})
    ->Args({40000, 8})
    ->Args({80000, 8})
    ->Args({1000, 65536})
    ->Args({2000, 65536})
    ->Args({4000, 65536})
    ->Args({8000, 65536})
    ->Unit(benchmark::kMillisecond);

} // namespace kabench
