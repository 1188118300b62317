// The replay runner of a fuzz target: feeds each file named on the command line,
// and every file under each folder named, to LLVMFuzzerTestOneInput once. It lets
// every target build with any compiler and lets its corpus run as an ordinary test.
// Exits 77 (a skip to CTest) when nothing was given that exists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace fs = std::filesystem;

namespace {

bool runFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // A copy of exactly the input's size, so reads past its end are caught.
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    // The empty input first: every target must take it.
    LLVMFuzzerTestOneInput(nullptr, 0);

    size_t files = 0;
    bool anyPath = false;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.empty() && arg[0] == '-')
            continue; // libFuzzer flags, accepted and ignored
        const fs::path path(arg);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            anyPath = true;
            std::vector<fs::path> entries;
            for (const auto& entry : fs::recursive_directory_iterator(path, ec))
                if (entry.is_regular_file())
                    entries.push_back(entry.path());
            std::sort(entries.begin(), entries.end());
            for (const fs::path& file : entries) {
                ok = runFile(file) && ok;
                ++files;
            }
        } else if (fs::is_regular_file(path, ec)) {
            anyPath = true;
            ok = runFile(path) && ok;
            ++files;
        } else {
            std::fprintf(stderr, "replay: %s is missing, skipped\n", arg.c_str());
        }
    }
    std::printf("replayed %zu inputs\n", files);
    if (!ok)
        return 1;
    return (argc > 1 && !anyPath) ? 77 : 0;
}
