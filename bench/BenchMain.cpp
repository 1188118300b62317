// BenchMain.cpp - the benchmark binary's entry point and shared helpers.
//
//   ka_bench [Google Benchmark options]   run the benchmarks
//   ka_bench --journal-report             untimed: the platform calls one update
//                                          makes per world, by call name
//   ka_bench --edid-corpus-origin          the EDID folder read (or "synthetic") and count
//   ka_bench --write-edid-corpus DIR       writes the EDIDs in use to DIR/<index>.bin
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "EdidBuilder.h"

namespace kabench {

// These are declared here by hand, without a shared header. A changed parameter list shows up as a
// link error, but a changed return type does not, because C++ function symbols do not encode it;
// keep both sides in step.
int journalReport(); // BenchFindScreens.cpp

int dumpReadReport(const char* path, bool asTool); // BenchDumps.cpp
bool writeDumpCorpus(const std::string& dir);      // BenchDumps.cpp

// A variable that is set but empty counts as unset and falls back to the configured folder.
std::string sharedDir()
{
    const char* env = std::getenv("KA_SHARED_DIR");
    return env != nullptr && *env != '\0' ? std::string(env) : std::string(KA_SHARED_DIR);
}

namespace {

// Gives bare file names, not paths. A folder that cannot be opened gives an empty list, which
// loadCorpus answers with the synthetic set.
std::vector<std::string> binFiles(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr)
        return names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        // Longer than four characters, so a file called just ".bin" is passed over and the
        // subtraction cannot wrap.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
            names.push_back(name);
    }
    ::closedir(handle);
    // readdir promises no order; sorting keeps a given index on the same EDID from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A spread of shapes: base blocks alone, with names and serial texts, and with
// a DisplayID extension, under several manufacturers.
std::vector<Bytes> syntheticEdids()
{
    const char* const makers[] = {"DEL", "SAM", "GSM", "ACI", "BNQ", "APP", "LEN", "QVA"};
    std::vector<Bytes> edids;
    // The differing moduli mix the features. For i = 12: maker BNQ, product 0x100C, serial 100012,
    // week 13, 62 by 32 cm, 1920x1080, and all three optional parts, as 12 divides by 2, 3 and 4.
    for (int i = 0; i < 64; ++i) {
        ka_test::EdidBuilder builder;
        builder.manufacturer(makers[i % 8])
            .productCode(static_cast<uint16_t>(0x1000 + i))
            .serialNumber(static_cast<uint32_t>(100000 + i))
            .weekYear(static_cast<uint8_t>(1 + i % 52), static_cast<uint8_t>(20 + i % 15))
            .screenSizeCm(static_cast<uint8_t>(50 + i % 20), static_cast<uint8_t>(30 + i % 10))
            .detailedTiming(1920 + 64 * (i % 4), 1080 + 36 * (i % 4));
        if (i % 2 == 0)
            builder.productName("MONITOR " + std::to_string(i));
        if (i % 3 == 0)
            builder.serialText("SN" + std::to_string(700000 + i));
        // A multiple of 4 is even too, so each EDID with this extension also carries a product
        // name.
        if (i % 4 == 0)
            builder.displayIdTiming({3840, 2160, true});
        edids.push_back(builder.build());
    }
    return edids;
}

EdidCorpus loadCorpus()
{
    EdidCorpus corpus;
    const std::string dir = sharedDir() + "/edid/real";
    for (const std::string& name : binFiles(dir)) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened also reads as empty, so it is skipped without an error.
        if (!bytes.empty())
            corpus.edids.push_back(std::move(bytes));
    }
    if (!corpus.edids.empty()) {
        corpus.origin = dir;
    } else {
        corpus.origin = "synthetic";
        corpus.edids = syntheticEdids();
    }
    return corpus;
}

// Names the resolved logging entry point through this class, which may.
struct LoggerAccess : scrilo::Logger {
    using Slot = LogFunc scrilo::Logger::*;
    // The member pointer has the base class's type, so it applies to any scrilo::Logger, not just
    // to a LoggerAccess.
    static Slot logSlot() { return &LoggerAccess::m_log; }
};

// The search runs once and its result is kept, even a null one. The logger must therefore have
// been created before the first call, or the library would count as absent for the rest of the
// run.
void* recordingLibrary()
{
    // Already open in this process when the logger found it; RTLD_NOLOAD
    // never opens a second copy.
    static void* library = [] {
        Dl_info info;
        void* handle = nullptr;
        if (::dladdr(reinterpret_cast<void*>(&kabench::emptyCall), &info) != 0 &&
            info.dli_fname != nullptr) {
            std::string path = info.dli_fname; // <build>/bin/ka_bench
            // For /b/bin/ka_bench, slash is 6 and parent is 2, which gives
            // /b/libs/libscrilo2.dylib. A path such as bin/ka_bench has no second slash and leaves
            // the handle null.
            const size_t slash = path.rfind('/');
            const size_t parent =
                slash == std::string::npos ? std::string::npos : path.rfind('/', slash - 1);
            if (parent != std::string::npos)
                handle = ::dlopen((path.substr(0, parent) + "/libs/libscrilo2.dylib").c_str(),
                                  RTLD_LAZY | RTLD_NOLOAD);
        }
        // The handle is never closed, so function pointers looked up through it stay valid.
        return handle;
    }();
    return library;
}

} // namespace

__attribute__((noinline)) void emptyCall(const void* object, int level, const char* format, ...)
{
    // Keeps the call and its arguments from being folded away.
    asm volatile("" : : "r"(object), "r"(level), "r"(format) : "memory");
}

const EdidCorpus& edidCorpus()
{
    static const EdidCorpus corpus = loadCorpus();
    return corpus;
}

void setLoggerForwarding(scrilo::Logger& logger, bool on)
{
    // One saved entry point per logger is enough for the benchmarks' use.
    static std::vector<
        std::pair<scrilo::Logger*, void (*)(void*, const char*, ScriloLevel, const char*)>>
        saved;
    const LoggerAccess::Slot slot = LoggerAccess::logSlot();
    auto it = std::find_if(saved.begin(), saved.end(),
                           [&](const auto& entry) { return entry.first == &logger; });
    // Saved only on the first call for a logger, before its slot is overwritten. Saving again on a
    // second "off" would store null and lose the entry point.
    if (it == saved.end()) {
        saved.emplace_back(&logger, logger.*slot);
        // emplace_back may move the elements, so the iterator is taken afresh.
        it = saved.end() - 1;
    }
    logger.*slot = on ? it->second : nullptr;
}

void* recordingLibraryHandle()
{
    // Creating the logger comes first, since the lookup below finds only a library that is already
    // open.
    KaLogger::logger();
    return recordingLibrary();
}

bool writeEdidCorpus(const std::string& dir)
{
    const std::vector<Bytes>& edids = edidCorpus().edids;
    for (size_t i = 0; i < edids.size(); ++i) {
        char name[32];
        // Index 7 becomes /007.bin. The zero padding makes name order match corpus order for up to
        // 1000 files, so reading the folder back keeps the sequence.
        std::snprintf(name, sizeof name, "/%03zu.bin", i);
        std::ofstream out(dir + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(edids[i].data()),
                  static_cast<std::streamsize>(edids[i].size()));
        // A failed open is caught here too, for instance when dir does not exist; files already
        // written stay.
        if (!out)
            return false;
    }
    return true;
}

bool recordingLibraryLoaded()
{
    KaLogger::logger();
    return recordingLibrary() != nullptr;
}

void clearRecordedMessages()
{
    // Looked up on the first call only; without the library or the symbol, clearing does nothing.
    static auto clear = reinterpret_cast<void (*)()>(
        recordingLibrary() != nullptr ? ::dlsym(recordingLibrary(), "scrilo_standin_clear")
                                      : nullptr);
    if (clear != nullptr)
        clear();
}

size_t recordedMessageCount()
{
    static auto count = reinterpret_cast<size_t (*)()>(
        recordingLibrary() != nullptr ? ::dlsym(recordingLibrary(), "scrilo_standin_message_count")
                                      : nullptr);
    // Zero can mean either no messages or no recording library.
    return count != nullptr ? count() : 0;
}

} // namespace kabench

int main(int argc, char** argv)
{
    // The logger exists before any benchmark switches it.
    KaLogger::logger();
    // The first option matched here decides the exit status, and no benchmark runs. An option
    // missing its argument matches nothing and is left for the unrecognized-argument check below.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--journal-report") == 0)
            return kabench::journalReport();
        if (std::strcmp(argv[i], "--write-edid-corpus") == 0 && i + 1 < argc)
            return kabench::writeEdidCorpus(argv[i + 1]) ? 0 : 1;
        if (std::strcmp(argv[i], "--read-dump") == 0 && i + 1 < argc)
            return kabench::dumpReadReport(argv[i + 1], false);
        if (std::strcmp(argv[i], "--read-dump-as-tool") == 0 && i + 1 < argc)
            return kabench::dumpReadReport(argv[i + 1], true);
        if (std::strcmp(argv[i], "--write-dump-corpus") == 0 && i + 1 < argc)
            return kabench::writeDumpCorpus(argv[i + 1]) ? 0 : 1;
        if (std::strcmp(argv[i], "--edid-corpus-origin") == 0) {
            // The count comes last, after the final space, as a folder name may itself contain
            // spaces.
            std::printf("%s %zu\n", kabench::edidCorpus().origin.c_str(),
                        kabench::edidCorpus().edids.size());
            return 0;
        }
    }
    // Loading the corpus now keeps the file reading out of the first benchmark that uses it.
    const kabench::EdidCorpus& corpus = kabench::edidCorpus();
    benchmark::AddCustomContext("edid_corpus",
                                corpus.origin + " (" + std::to_string(corpus.edids.size()) + ")");
    benchmark::AddCustomContext("logging_library",
                                kabench::recordingLibraryLoaded() ? "recording stand-in" : "none");
    // Initialize removes the flags it knows from argv, so whatever remains is reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
