// KaFrameworkLoader.h - the one seam through which the back end opens system
// framework images ("/System/Library/Frameworks/...") and looks symbols up.
//
// On a Mac this is the real dynamic loader. Elsewhere macsim serves its
// simulated framework images behind the same three calls and hands every
// other path to the real loader.
#ifndef KA_FRAMEWORK_LOADER_H
#define KA_FRAMEWORK_LOADER_H

#if defined(__APPLE__)
#include <dlfcn.h>
#else
#include <macsim/loader.h>
#endif

namespace ka {

inline void* frameworkOpen(const char* path, int mode)
{
#if defined(__APPLE__)
    return ::dlopen(path, mode);
#else
    return ::macsim_framework_open(path, mode);
#endif
}

inline void* frameworkSymbol(void* handle, const char* name)
{
#if defined(__APPLE__)
    return ::dlsym(handle, name);
#else
    return ::macsim_framework_symbol(handle, name);
#endif
}

inline int frameworkClose(void* handle)
{
#if defined(__APPLE__)
    return ::dlclose(handle);
#else
    return ::macsim_framework_close(handle);
#endif
}

} // namespace ka

#endif // KA_FRAMEWORK_LOADER_H
