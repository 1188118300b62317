// BenchDumpLine.cpp - `karvo2 edid` over one hex-dump line of 10 k to 80 k
// byte groups: a letter, then bytes that show as blanks, so that the
// characters of every count of bytes end in blanks. Time per group stays flat
// when the reader is linear in the line.
#include <benchmark/benchmark.h>

#include "input/EdidText.h"

#include <string>
#include <vector>

namespace kabench {

namespace {

void DumpLineGroups(benchmark::State& state)
{
    std::string line = "00000000: 41";
    for (int64_t i = 0; i < state.range(0); ++i)
        line += " 20";
    line += "\n";
    for (auto _ : state) {
        std::vector<karvo2::EdidPiece> pieces;
        std::string reason;
        benchmark::DoNotOptimize(karvo2::readEdidText(line.data(), line.size(), &pieces, &reason));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["groups"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(DumpLineGroups)
    ->Name("reader_dump_line")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

} // namespace kabench
