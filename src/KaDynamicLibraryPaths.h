// KaDynamicLibraryPaths.h - the paths KaDynamicLibrary::load() tries, in order.
// Internal to libkarvo2.
#ifndef KA_DYNAMIC_LIBRARY_PATHS_H
#define KA_DYNAMIC_LIBRARY_PATHS_H

#include <string>
#include <vector>

namespace ka {

// The bare name first, then "<dir>/<name>" for each folder in list order; no
// "/" is added after an empty folder or one that already ends in "/".
std::vector<std::string> dynamic_library_candidates(const std::vector<std::string>& dirs,
                                                    const std::string& name);

} // namespace ka

#endif // KA_DYNAMIC_LIBRARY_PATHS_H
