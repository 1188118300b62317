#include "KaDynamicLibrary.h"

#include "KaDynamicLibraryPaths.h"

#include <dlfcn.h>

namespace ka {

std::vector<std::string> dynamic_library_candidates(const std::vector<std::string>& dirs,
                                                    const std::string& name)
{
    std::vector<std::string> candidates;
    candidates.reserve(dirs.size() + 1);
    candidates.push_back(name);
    for (const std::string& dir : dirs) {
        std::string path = dir;
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += name;
        candidates.push_back(path);
    }
    return candidates;
}

} // namespace ka

KaDynamicLibrary::KaDynamicLibrary() : m_handle(nullptr), m_available(false), m_loaded(false) {}

KaDynamicLibrary::~KaDynamicLibrary()
{
    // The base behaviour on purpose: a derived object is already gone here.
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
    m_available = false;
    m_loaded = false;
}

bool KaDynamicLibrary::load(const std::string& name)
{
    if (m_handle != nullptr)
        return true;
    // An empty name names no library (glibc would hand back the main program),
    // and one with a NUL byte would open a different file than it names.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    for (const std::string& path : ka::dynamic_library_candidates(m_libraryDirs, name)) {
        if (path.find('\0') != std::string::npos)
            continue;
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY);
        if (handle != nullptr) {
            m_handle = handle;
            m_loaded = true;
            return true;
        }
    }
    return false;
}

void KaDynamicLibrary::release()
{
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
    m_available = false;
    m_loaded = false;
}

bool KaDynamicLibrary::isAvailable() const
{
    return m_available;
}

bool KaDynamicLibrary::isLoaded() const
{
    return m_loaded;
}

void KaDynamicLibrary::appendLibraryDir(const std::string& dir)
{
    m_libraryDirs.push_back(dir);
}

void KaDynamicLibrary::removeLibraryDirs()
{
    m_libraryDirs.clear();
}
