// FrameworkImage.h - framework images opened as the library opens them: with
// the system's loader on a Mac; elsewhere macsim serves its simulated images.
#ifndef KARVO2_TOOL_FRAMEWORKIMAGE_H
#define KARVO2_TOOL_FRAMEWORKIMAGE_H

#include <dlfcn.h>
#if !defined(__APPLE__)
#include <macsim/loader.h>
#endif

#include <memory>

namespace karvo2 {

// Framework images are opened as the library opens them: with the system's
// loader on a Mac; elsewhere macsim serves its simulated images.
inline void* openImage(const char* path)
{
#if defined(__APPLE__)
    return dlopen(path, RTLD_LAZY);
#else
    return macsim_framework_open(path, RTLD_LAZY);
#endif
}

inline void* imageSymbol(void* image, const char* name)
{
#if defined(__APPLE__)
    return dlsym(image, name);
#else
    return macsim_framework_symbol(image, name);
#endif
}

struct ImageCloser {
    void operator()(void* image) const
    {
#if defined(__APPLE__)
        dlclose(image);
#else
        macsim_framework_close(image);
#endif
    }
};
using Image = std::unique_ptr<void, ImageCloser>;

} // namespace karvo2

#endif
