// BenchLogging.cpp - the cost of a log call: with no logging library (one
// test, against an empty call) and with the recording stand-in for a typical
// message of the display enumeration.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>

#include "BenchSupport.h"
#include "KaLogger.h"

namespace {

// A logger whose library search found nothing, as when the maker's library is
// not installed.
scrilo::Logger& inertLogger()
{
    static scrilo::Logger logger("libkarvo2-bench");
    kabench::setLoggerForwarding(logger, false);
    return logger;
}

const char* const kFormat = "CGGetOnlineDisplayList(%d) 0x%08X";

void LogDisabled(benchmark::State& state)
{
    const scrilo::Logger& logger = inertLogger();
    int index = 3;
    unsigned id = 0x4280;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
        logger.logf(ScriloLevelTrace, kFormat, index, id);
    }
    state.counters["per"] = 1;
}

void LogDisabledFloor(benchmark::State& state)
{
    const scrilo::Logger& logger = inertLogger();
    int index = 3;
    unsigned id = 0x4280;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
        kabench::emptyCall(&logger, ScriloLevelTrace, kFormat, index, id);
    }
    state.counters["per"] = 1;
}

void LogRecording(benchmark::State& state)
{
    if (!kabench::recordingLibraryLoaded()) {
        state.SkipWithError("the recording logging library is not beside the library");
        return;
    }
    const KaLogger& logger = KaLogger::logger();
    kabench::clearRecordedMessages();
    int index = 3;
    unsigned id = 0x4280;
    unsigned sinceClear = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
        logger.logf(ScriloLevelTrace, kFormat, index, id);
        if (++sinceClear == 1024) {
            kabench::clearRecordedMessages();
            sinceClear = 0;
        }
    }
    kabench::clearRecordedMessages();
    state.counters["per"] = 1;
}

// The recording library's own share: the message formatted into a buffer on
// the stack and handed straight to its entry point.
void LogRecordingFloor(benchmark::State& state)
{
    using LogFunc = void (*)(void*, const char*, ScriloLevel, const char*);
    using GetLoggerFunc = void* (*)();
    void* library = kabench::recordingLibraryHandle();
    LogFunc log =
        library != nullptr ? reinterpret_cast<LogFunc>(::dlsym(library, "scrilo_log")) : nullptr;
    GetLoggerFunc getLogger =
        library != nullptr ? reinterpret_cast<GetLoggerFunc>(::dlsym(library, "scrilo_get_logger"))
                           : nullptr;
    if (log == nullptr || getLogger == nullptr) {
        state.SkipWithError("the recording logging library is not beside the library");
        return;
    }
    void* handle = getLogger();
    kabench::clearRecordedMessages();
    int index = 3;
    unsigned id = 0x4280;
    unsigned sinceClear = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index);
        char message[256];
        std::snprintf(message, sizeof message, kFormat, index, id);
        log(handle, "libkarvo2", ScriloLevelTrace, message);
        if (++sinceClear == 1024) {
            kabench::clearRecordedMessages();
            sinceClear = 0;
        }
    }
    kabench::clearRecordedMessages();
    state.counters["per"] = 1;
}

} // namespace

BENCHMARK(LogDisabled)->Name("logf_no_library");
BENCHMARK(LogDisabledFloor)->Name("logf_no_library.floor");
BENCHMARK(LogRecording)->Name("logf_recording_library");
BENCHMARK(LogRecordingFloor)->Name("logf_recording_library.floor");
