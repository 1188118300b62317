#include "scrilo/ScriloPaths.h"

#include <dlfcn.h>

namespace scrilo {

namespace {

using RegistryExportsPathFunc = const char* (*)();

} // namespace

std::string locate_logging_library(const std::string& base)
{
    std::string path;
    const std::string hostPath = base + "/libs/" + kHostLibraryName;
    if (void* host = ::dlopen(hostPath.c_str(), RTLD_LAZY)) {
        auto exportsPath = reinterpret_cast<RegistryExportsPathFunc>(::dlsym(host, kHostExportsEntryPoint));
        if (exportsPath != nullptr) {
            // The text belongs to the host library: copy it before closing.
            if (const char* folder = exportsPath())
                path = std::string(folder) + "/" + kLoggingLibraryName;
        }
        ::dlclose(host);
    }
    if (path.empty())
        path = base + "/libs/" + kLoggingLibraryName;
    return path;
}

const char* get_dll_load_name()
{
    // The search is never empty, so one thread-safe initialisation computes it
    // exactly once even when several threads ask together.
    static const std::string path = locate_logging_library(get_executable_path());
    return path.c_str();
}

} // namespace scrilo
