// BenchDumps.cpp - real Macs' dumps: KaFindScreens over the world of a real
// Apple Silicon dump (three AppleCLCD2 services of about 100 KB each), a
// synthetic dump of those real nodes at 1 and 8 MiB read and enumerated, and
// the ioreg text reader over 60 MiB of non-display nodes against a floor that
// only finds the lines: every node kept (servicesFromIoreg), and as `--world`
// and `karvo2 import` read a dump (worldFromDumps, which keeps only the
// display services). The reader's peak memory is measured in a process of
// its own (--read-dump, --read-dump-as-tool), since a process's high-water
// mark cannot be reset.
#include <benchmark/benchmark.h>
#include <macsim/dumps.h>
#include <macsim/macsim.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "libkarvo2.h"

namespace kabench {

namespace {

const char* const kRealDump =
    "/macos-dumps/applesilicon-ioreg/glpi-agent-resources-AppleCLCD2-2.txt";

// The real dump's text, or empty when the shared folder is absent.
const std::string& realDump()
{
    static const std::string text = [] {
        std::string read;
        std::string error;
        if (!macsim::readDumpFile(sharedDir() + kRealDump, &read, &error))
            read.clear();
        return read;
    }();
    return text;
}

// The real dump's nodes after its first (which has no product attributes),
// each with its serial number.
struct NodeTemplate {
    std::string text;
    std::string serial; // "SerialNumber"=N as written
};

std::vector<NodeTemplate> displayNodes()
{
    std::vector<NodeTemplate> nodes;
    const std::string& text = realDump();
    std::vector<size_t> starts;
    for (size_t at = text.find("+-o "); at != std::string::npos; at = text.find("\n+-o ", at + 1))
        starts.push_back(text[at] == '\n' ? at + 1 : at);
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        NodeTemplate node{text.substr(starts[i], end - starts[i]), ""};
        const size_t serial = node.text.find("\"SerialNumber\"=");
        if (serial == std::string::npos)
            continue;
        const size_t stop = node.text.find_first_of(",}", serial);
        node.serial = node.text.substr(serial, stop - serial);
        nodes.push_back(node);
    }
    return nodes;
}

// A dump of at least mebibytes MiB made of the real display nodes, each copy
// with a serial number of its own so that each is a display of its own.
std::string syntheticDisplayDump(int mebibytes)
{
    const std::vector<NodeTemplate> nodes = displayNodes();
    std::string out;
    if (nodes.empty())
        return out;
    const size_t want = static_cast<size_t>(mebibytes) << 20;
    for (size_t copy = 0; out.size() < want; ++copy) {
        const NodeTemplate& node = nodes[copy % nodes.size()];
        std::string text = node.text;
        const size_t at = text.find(node.serial);
        text.replace(at, node.serial.size(),
                     "\"SerialNumber\"=" + std::to_string(700000000 + copy));
        out += text;
        if (out.back() != '\n')
            out += '\n';
    }
    return out;
}

// About mebibytes MiB of ioreg nodes that are no display: USB-like devices
// with strings, numbers, data and a nested dictionary, as most of a full
// `ioreg -l` is.
std::string nonDisplayDump(int mebibytes)
{
    std::string out;
    const size_t want = static_cast<size_t>(mebibytes) << 20;
    char line[1024];
    for (unsigned i = 0; out.size() < want; ++i) {
        std::snprintf(
            line, sizeof line,
            "  | +-o USB Device %u@%08x  <class IOUSBHostDevice, id 0x1000%05x, registered, "
            "matched, active, busy 0 (1 ms), retain 20>\n"
            "  |   {\n"
            "  |     \"USB Product Name\" = \"Keyboard Hub %u\"\n"
            "  |     \"idVendor\" = %u\n"
            "  |     \"idProduct\" = %u\n"
            "  |     \"locationID\" = %u\n"
            "  |     \"IOPowerManagement\" = {\"PowerOverrideOn\"=Yes,\"DevicePowerState\"=2,"
            "\"CurrentPowerState\"=2,\"CapabilityFlags\"=32768,\"MaxPowerState\"=2}\n"
            "  |     \"kUSBSerialNumberString\" = \"SN%08u\"\n"
            "  |     \"Descriptor\" = <12010002ef0201400d0555a01000010203010000>\n"
            "  |     \"Ports\" = (1,2,3,4)\n"
            "  |   }\n"
            "  |   \n",
            i, i, i & 0xFFFFF, i, 1452 + i % 7, 600 + i % 13, 0x14100000 + i, i);
        out += line;
    }
    return out;
}

// The world of a dump installed; false when it gives none.
bool installDump(const std::string& text, const char* name)
{
    macsim::ImportReport report;
    std::string error;
    if (!macsim::worldFromDumps({{name, text}}, &report, &error))
        return false;
    macsim::installWorld(std::move(report.world));
    return true;
}

void RealAppleSilicon(benchmark::State& state)
{
    KaReleaseScreens();
    macsim::reset();
    if (realDump().empty() || !installDump(realDump(), "AppleCLCD2-2.txt")) {
        state.SkipWithError("the shared dump is absent or gives no world");
        return;
    }
    setLoggerForwarding(KaLogger::logger(), false);
    uint32_t found = 0;
    for (auto _ : state) {
        found = KaFindScreens();
        benchmark::DoNotOptimize(found);
    }
    setLoggerForwarding(KaLogger::logger(), true);
    state.counters["displays"] = found;
    KaReleaseScreens();
    macsim::reset();
}

// Reading the dump, building its world and one KaFindScreens over it.
void SyntheticDump(benchmark::State& state)
{
    const std::string text = syntheticDisplayDump(static_cast<int>(state.range(0)));
    if (text.empty()) {
        state.SkipWithError("the shared dump is absent");
        return;
    }
    setLoggerForwarding(KaLogger::logger(), false);
    uint32_t found = 0;
    for (auto _ : state) {
        KaReleaseScreens();
        if (!installDump(text, "synthetic.txt")) {
            state.SkipWithError("the synthetic dump gives no world");
            break;
        }
        found = KaFindScreens();
        benchmark::DoNotOptimize(found);
    }
    setLoggerForwarding(KaLogger::logger(), true);
    state.counters["displays"] = found;
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    KaReleaseScreens();
    macsim::reset();
}

const std::string& largeNonDisplayDump()
{
    static const std::string text = nonDisplayDump(60);
    return text;
}

void IoregRead(benchmark::State& state)
{
    const std::string& text = largeNonDisplayDump();
    std::vector<macsim::Service> services;
    std::string error;
    for (auto _ : state) {
        services.clear();
        const bool read = macsim::servicesFromIoreg(text, &services, &error);
        benchmark::DoNotOptimize(read);
        if (!read) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["services"] = static_cast<double>(services.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The same text read as `--world` and `karvo2 import` read a dump: node by
// node, keeping only the display services (none here, so the reading ends
// with "no display in the dump").
void IoregReadAsTheTool(benchmark::State& state)
{
    const std::vector<macsim::DumpFile> files = {{"nondisplay.txt", largeNonDisplayDump()}};
    for (auto _ : state) {
        macsim::ImportReport report;
        std::string error;
        const bool built = macsim::worldFromDumps(files, &report, &error);
        benchmark::DoNotOptimize(built);
        if (built || error.find("no display") == std::string::npos) {
            state.SkipWithError(built ? "the dump gives a world" : error.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files[0].text.size()));
}

// The floor: every line of the text found and its first byte looked at, as
// any reader of lines must.
void IoregReadFloor(benchmark::State& state)
{
    const std::string& text = largeNonDisplayDump();
    for (auto _ : state) {
        size_t lines = 0;
        unsigned sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            sum += static_cast<unsigned char>(*p);
            const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
            p = nl != nullptr ? static_cast<const char*>(nl) + 1 : end;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
    benchmark::RegisterBenchmark("find_screens.real_apple_silicon", RealAppleSilicon)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("dump_screens.synthetic", SyntheticDump)
        ->Arg(1)
        ->Arg(8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ioreg_read.60mib", IoregRead)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ioreg_read.60mib.as_tool", IoregReadAsTheTool)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ioreg_read.60mib.floor", IoregReadFloor)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

long peakKilobytes()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Reads one ioreg dump file in this process and prints, as JSON, its size,
// the reading time and the peak resident memory before and after: every node
// kept (servicesFromIoreg), or with asTool as the tool reads a dump
// (worldFromDumps: display services only; a dump without any gives no world,
// which is no failure here).
int dumpReadReport(const char* path, bool asTool)
{
    std::string text;
    std::string error;
    if (!macsim::readDumpFile(path, &text, &error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    // The tool's reading takes the text in a DumpFile: moved there, not copied.
    std::vector<macsim::DumpFile> files;
    if (asTool)
        files.push_back({path, std::move(text)});
    const size_t bytes = asTool ? files[0].text.size() : text.size();
    const long before = peakKilobytes();
    std::vector<macsim::Service> services;
    macsim::ImportReport report;
    const auto start = std::chrono::steady_clock::now();
    bool read = false;
    if (asTool)
        read = macsim::worldFromDumps(files, &report, &error) ||
               error.find("no display") != std::string::npos;
    else
        read = macsim::servicesFromIoreg(text, &services, &error);
    const auto stop = std::chrono::steady_clock::now();
    if (!read) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("{\"reading\": \"%s\", \"bytes\": %zu, \"services\": %zu, \"seconds\": %.6f, "
                "\"peak_kb_before\": %ld, \"peak_kb\": %ld}\n",
                asTool ? "as_tool" : "every_node", bytes,
                asTool ? report.world.services.size() : services.size(),
                std::chrono::duration<double>(stop - start).count(), before, peakKilobytes());
    return 0;
}

// Writes the dumps the whole-process rows read: the real-size synthetic ones
// and the 60 MiB of non-display nodes.
bool writeDumpCorpus(const std::string& dir)
{
    const std::pair<const char*, std::string> files[] = {
        {"/nondisplay-60mib.txt", largeNonDisplayDump()},
        {"/synthetic-1mib.txt", syntheticDisplayDump(1)},
        {"/synthetic-8mib.txt", syntheticDisplayDump(8)},
    };
    for (const auto& file : files) {
        std::ofstream out(dir + file.first, std::ios::binary);
        out << file.second;
        if (!out)
            return false;
    }
    return true;
}

} // namespace kabench
