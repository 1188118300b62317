// Loader.cpp - the framework loader seam: simulated CoreGraphics and
// CoreDisplay images under "/System/Library/Frameworks/", the real loader
// for every other path.
#include "frameworks/CFTypes.h"

#include <macsim/loader.h>

#include <dlfcn.h>

#include <cstring>

using namespace macsim;
using namespace macsim::detail;

#define MACSIM_LOCK Lock lock_(state().mutex)

namespace {
// Only the addresses of these two variables matter. They serve as handles that are never null,
// differ from each other and cannot be mistaken for one that dlopen returned.
char g_coreGraphicsImage;
char g_coreDisplayImage;
const char kFrameworksPrefix[] = "/System/Library/Frameworks/";
} // namespace

extern "C" {

// Not called by name from outside: macsim_framework_symbol hands out its address when a program
// looks up "CoreDisplay_DisplayCreateInfoDictionary".
static CFDictionaryRef macsimCoreDisplayCreateInfoDictionary(CGDirectDisplayID display)
{
    MACSIM_LOCK;
    journalCall("CoreDisplay_DisplayCreateInfoDictionary", {std::to_string(display)});
    const Display* d = state().world.findDisplay(display);
    if (!d || !d->coreDisplayInfo || !d->coreDisplayInfo->isDict() ||
        shouldFail(Fault::CoreDisplayInfo))
        return nullptr;
    return static_cast<CFDictionaryRef>(makeCF(*d->coreDisplayInfo));
}

void* macsim_framework_open(const char* path, int mode)
{
    MACSIM_LOCK;
    journalCall("macsim_framework_open", {path ? path : "(null)", std::to_string(mode)});
    State& s = state();
    // The length leaves out the terminating zero, so this is a prefix test. A path under the
    // prefix never reaches dlopen: if it is neither of the two images, or the world switches that
    // image off, the result is null.
    if (path && std::strncmp(path, kFrameworksPrefix, sizeof kFrameworksPrefix - 1) == 0) {
        void* image = nullptr;
        if (std::strcmp(path, MACSIM_CORE_GRAPHICS_IMAGE) == 0 &&
            s.world.frameworks.coreGraphicsImage)
            image = &g_coreGraphicsImage;
        else if (std::strcmp(path, MACSIM_CORE_DISPLAY_IMAGE) == 0 &&
                 s.world.frameworks.coreDisplayImage)
            image = &g_coreDisplayImage;
        // Opens are counted per image, so two opens of the same image return the same handle and
        // need two closes.
        if (image)
            ++s.imageHandles[image];
        return image;
    }
    // A null path also comes here, and dlopen answers it with a handle for the main program.
    void* handle = ::dlopen(path, mode);
    if (handle)
        ++s.realHandles[handle];
    return handle;
}

void* macsim_framework_symbol(void* handle, const char* name)
{
    MACSIM_LOCK;
    journalCall("macsim_framework_symbol", {name ? name : "(null)"});
    State& s = state();
    if (!name)
        return nullptr;
    if (handle == &g_coreGraphicsImage || handle == &g_coreDisplayImage) {
        // The address of an image stays the same after it is closed, so only the count tells an
        // open handle from a stale one.
        if (!s.imageHandles.count(handle)) {
            noteMisuse(std::string("symbol lookup of \"") + name +
                       "\" in a closed framework image");
            return nullptr;
        }
        const Frameworks& f = s.world.frameworks;
        // Each function is offered only in its own image and only when the world's switch for it
        // is on. Any other name in a simulated image gives null and is not passed to dlsym.
        if (handle == &g_coreGraphicsImage && f.cgDisplayIOServicePort &&
            std::strcmp(name, "CGDisplayIOServicePort") == 0)
            return reinterpret_cast<void*>(&CGDisplayIOServicePort);
        if (handle == &g_coreGraphicsImage && f.cgDisplayModeCopyPixelEncoding &&
            std::strcmp(name, "CGDisplayModeCopyPixelEncoding") == 0)
            return reinterpret_cast<void*>(&CGDisplayModeCopyPixelEncoding);
        if (handle == &g_coreDisplayImage && f.coreDisplayInfoFunction &&
            std::strcmp(name, "CoreDisplay_DisplayCreateInfoDictionary") == 0)
            return reinterpret_cast<void*>(&macsimCoreDisplayCreateInfoDictionary);
        return nullptr;
    }
    // A handle that is not null must come from macsim_framework_open and still be open. A null
    // handle skips this test and goes to dlsym as it is.
    if (handle && !s.realHandles.count(handle)) {
        noteMisuse(std::string("symbol lookup of \"") + name + "\" in a handle that is not open");
        return nullptr;
    }
    return ::dlsym(handle, name);
}

int macsim_framework_close(void* handle)
{
    MACSIM_LOCK;
    journalCall("macsim_framework_close");
    State& s = state();
    // A handle is in at most one of the two maps, so the first hit settles the call. A null handle
    // is in neither and is noted as an over-release.
    for (auto* handles : {&s.imageHandles, &s.realHandles}) {
        auto it = handles->find(handle);
        if (it == handles->end())
            continue;
        // dlclose runs on every close, not just the last, because every counted open made its own
        // dlopen call.
        if (handles == &s.realHandles)
            ::dlclose(handle);
        if (--it->second == 0)
            handles->erase(it);
        return 0;
    }
    noteOverRelease("framework close of a handle that is not open");
    return -1;
}

} // extern "C"
