// BenchLut.cpp - resampling one gamma channel, 256 to 1024 entries and back,
// against allocating the output and writing it in one pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchLutFloor.h"
#include "KaScreen.h"

namespace {

std::vector<double> ramp(size_t n)
{
    std::vector<double> table(n);
    for (size_t i = 0; i < n; ++i)
        table[i] = static_cast<double>(i) / static_cast<double>(n - 1);
    return table;
}

void ConvertLut(benchmark::State& state, size_t from, size_t to)
{
    const std::vector<double> table = ramp(from);
    const size_t newSize = to;
    for (auto _ : state) {
        std::vector<double> result = KaScreen::ConvertLutSize(table, newSize);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.counters["per"] = 1;
}

// The output allocated, then one read and one write per output entry
// (BenchLutFloor.cpp), into storage that is not filled first.
void ConvertLutFloor(benchmark::State& state, size_t from, size_t to)
{
    const std::vector<double> table = ramp(from);
    const size_t n = table.size();
    const size_t m = to;
    for (auto _ : state) {
        const double* in = table.data();
        benchmark::DoNotOptimize(in);
        std::unique_ptr<double[]> result(new double[m]);
        kabench::resampleFloor(in, n, result.get(), m);
        benchmark::DoNotOptimize(result.get());
        benchmark::ClobberMemory();
    }
    state.counters["per"] = 1;
}

const bool registered = [] {
    const size_t sizes[][2] = {{256, 1024}, {1024, 256}};
    for (const auto& size : sizes) {
        const std::string name =
            "lut_" + std::to_string(size[0]) + "_to_" + std::to_string(size[1]);
        benchmark::RegisterBenchmark(name.c_str(), ConvertLut, size[0], size[1]);
        benchmark::RegisterBenchmark((name + ".floor").c_str(), ConvertLutFloor, size[0], size[1]);
    }
    return true;
}();

} // namespace
