#include "scrilo/ScriloPaths.h"

#include <dlfcn.h>

namespace scrilo {

namespace {

using RegistryExportsPathFunc = const char* (*)();

// Closes the host library on every path, an allocation failure included.
class OpenedLibrary {
public:
    explicit OpenedLibrary(const std::string& path) : m_handle(::dlopen(path.c_str(), RTLD_LAZY)) {}
    ~OpenedLibrary()
    {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
    }
    OpenedLibrary(const OpenedLibrary&) = delete;
    OpenedLibrary& operator=(const OpenedLibrary&) = delete;

    void* handle() const { return m_handle; }

private:
    void* m_handle;
};

} // namespace

std::string locate_logging_library(const std::string& base)
{
    std::string path;
    const std::string hostPath = base + "/libs/" + kHostLibraryName;
    {
        const OpenedLibrary host(hostPath);
        if (host.handle() != nullptr) {
            auto exportsPath = reinterpret_cast<RegistryExportsPathFunc>(
                ::dlsym(host.handle(), kHostExportsEntryPoint));
            // The text belongs to the host library: it is copied before the library is closed.
            if (exportsPath != nullptr) {
                if (const char* folder = exportsPath())
                    path = std::string(folder) + "/" + kLoggingLibraryName;
            }
        }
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
