// ScriloPaths.h - where the logging library lies: the base folder derived from
// the running executable, and the search through the host-integration library.
// Internal to libkarvo2.
#ifndef KA_SCRILO_PATHS_H
#define KA_SCRILO_PATHS_H

#include <string>

namespace scrilo {

// File names of the maker's libraries, the same on every host.
constexpr const char* kHostLibraryName = "libBridgo.dylib";
constexpr const char* kLoggingLibraryName = "libscrilo2.dylib";
constexpr const char* kHostExportsEntryPoint = "Brg_GetRegistryExportsPath";

// Full path of the logging library, computed on the first call and kept for
// the life of the process; the text is owned by static storage.
const char* get_dll_load_name();

// The parent of the folder holding the main executable, without a trailing
// separator; empty when the executable cannot be located.
std::string get_executable_path();

// The search behind get_dll_load_name(), without the cache: the folder named
// by "<base>/libs/libBridgo.dylib" when it names one, else "<base>/libs",
// followed by "/libscrilo2.dylib". Opens and closes the host library.
std::string locate_logging_library(const std::string& base);

} // namespace scrilo

#endif // KA_SCRILO_PATHS_H
