// BenchSupport.h - what the benchmarks share: the EDID corpus, the switch that
// silences the library's logger, and the recording logging library's reset.
#ifndef KA_BENCH_SUPPORT_H
#define KA_BENCH_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KaLogger.h"

namespace kabench {

using Bytes = std::vector<uint8_t>;

struct EdidCorpus {
    std::string origin;       // the folder read, or "synthetic"
    std::vector<Bytes> edids; // in file-name order
};

// Every *.bin of <KA_SHARED_DIR>/edid/real (the environment variable wins over
// the folder the build was configured with), or a synthetic set when there is
// none. Read once; later calls return the same corpus.
const EdidCorpus& edidCorpus();

// Sets whether a logger forwards messages. Off, it behaves exactly as a logger
// that found no logging library; on again restores what it had resolved.
void setLoggerForwarding(scrilo::Logger& logger, bool on);

// <KA_SHARED_DIR> (the environment variable wins over the configured folder).
std::string sharedDir();

// Whether KaLogger::logger() found the recording stand-in beside the library.
bool recordingLibraryLoaded();

// The recording stand-in as the logger opened it, or null.
void* recordingLibraryHandle();

// Writes the corpus in use to dir as <index>.bin files; false on failure.
bool writeEdidCorpus(const std::string& dir);

// Forgets the messages the recording stand-in kept (they grow without bound).
void clearRecordedMessages();

// The message count the recording stand-in holds now.
size_t recordedMessageCount();

// A call that does nothing, kept out of line: the floor of a disabled logf.
void emptyCall(const void* object, int level, const char* format, ...);

} // namespace kabench

#endif // KA_BENCH_SUPPORT_H
