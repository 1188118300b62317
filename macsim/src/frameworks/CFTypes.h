// CFTypes.h - the concrete CF object types behind macsim's opaque refs.
// Internal to macsim.
#ifndef MACSIM_CFTYPES_H
#define MACSIM_CFTYPES_H

#include "world/State.h"

#include <CoreGraphics/CoreGraphics.h>
#include <CoreVideo/CoreVideo.h>

#include <string>
#include <utility>
#include <vector>

struct __CFAllocator : macsim::detail::Object {
    __CFAllocator() : Object(macsim::detail::kTypeAllocator, true) {}
};

struct __CFNull : macsim::detail::Object {
    __CFNull() : Object(macsim::detail::kTypeNull, true) {}
};

struct __CFBoolean : macsim::detail::Object {
    explicit __CFBoolean(bool v) : Object(macsim::detail::kTypeBoolean, true), value(v) {}
    bool value;
};

struct __CFString : macsim::detail::Object {
    __CFString() : Object(macsim::detail::kTypeString) {}
    explicit __CFString(std::string text, bool immortalObject = false)
        : Object(macsim::detail::kTypeString, immortalObject), utf8(std::move(text))
    {
    }
    std::string utf8;
};

struct __CFNumber : macsim::detail::Object {
    __CFNumber() : Object(macsim::detail::kTypeNumber) {}
    CFNumberType type = kCFNumberSInt64Type;
    bool isFloat = false;
    int64_t i = 0;
    double d = 0.0;
};

struct __CFData : macsim::detail::Object {
    __CFData() : Object(macsim::detail::kTypeData) {}
    std::vector<UInt8> bytes;
};

struct __CFArray : macsim::detail::Object {
    __CFArray() : Object(macsim::detail::kTypeArray) {}
    ~__CFArray() override;
    bool retains = true;
    bool mutableArray = false;
    std::vector<const void*> values;
};

struct __CFDictionary : macsim::detail::Object {
    __CFDictionary() : Object(macsim::detail::kTypeDictionary) {}
    ~__CFDictionary() override;
    bool retainsKeys = true;
    bool retainsValues = true;
    bool mutableDict = false;
    std::vector<std::pair<const void*, const void*>> entries;

    // Index of key (CF keys compared with CFEqual), or -1.
    long indexOf(const void* key) const;
};

struct __CFURL : macsim::detail::Object {
    __CFURL() : Object(macsim::detail::kTypeURL) {}
    std::string path; // absolute POSIX path; directories end with "/"
};

struct __CFUUID : macsim::detail::Object {
    __CFUUID() : Object(macsim::detail::kTypeUUID) {}
    uint8_t bytes[16] = {};
};

struct __CFBundle : macsim::detail::Object {
    __CFBundle() : Object(macsim::detail::kTypeBundle, true) {}
};

struct CGDisplayMode : macsim::detail::Object {
    CGDisplayMode() : Object(macsim::detail::kTypeDisplayMode) {}
    macsim::DisplayMode mode;
};

namespace macsim {
namespace detail {
// A new mode object (counted as the caller's) for one of the display's
// modes, with the sizes left 0 filled in from the bounds.
CGDisplayMode* newModeObject(const Display& display, const DisplayMode& mode);
} // namespace detail
} // namespace macsim

struct __CVDisplayLink : macsim::detail::Object {
    __CVDisplayLink() : Object(macsim::detail::kTypeDisplayLink) {}
    uint32_t display = 0;
    CVTime period = {0, 0, kCVTimeIsIndefinite};
};

// An AppKit NSScreen stand-in: the index of its Screen in the world.
struct MacsimScreenObject : macsim::detail::Object {
    MacsimScreenObject() : Object(macsim::detail::kTypeScreen) {}
    size_t index = 0;
};

// The main run loop: macsim's only one, immortal.
struct __CFRunLoop : macsim::detail::Object {
    __CFRunLoop() : Object(macsim::detail::kTypeRunLoop, true) {}
};

struct __CFRunLoopSource : macsim::detail::Object {
    __CFRunLoopSource() : Object(macsim::detail::kTypeRunLoopSource) {}
    ~__CFRunLoopSource() override;
    CFRunLoopSourceContext context = {};
    bool valid = true;
    bool signalled = false;
};

namespace macsim {
namespace detail {

template <class T> T* create(Category category = Category::CF)
{
    T* obj = new T();
    registerObject(obj, category);
    return obj;
}

bool equalObjects(const Object* a, const Object* b);

} // namespace detail
} // namespace macsim

#endif // MACSIM_CFTYPES_H
