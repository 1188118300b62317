// CaptureValues.h - building a capture's property list with CoreFoundation
// calls: dictionaries and arrays filled with owned values, and copies of what
// the frameworks answer reduced to the types a property list holds.
#ifndef KARVO2_TOOL_CAPTUREVALUES_H
#define KARVO2_TOOL_CAPTUREVALUES_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace karvo2 {

struct CFReleaser {
    void operator()(const void* object) const
    {
        if (object)
            CFRelease(object);
    }
};
// An owned CoreFoundation object, released when it goes.
template <class Ref> using CFOwned = std::unique_ptr<std::remove_pointer_t<Ref>, CFReleaser>;

// Makes the objects of one capture. A call whose object CoreFoundation does not
// make marks the whole capture broken(), so it is never written half-made.
class PlistBuilder {
public:
    CFMutableDictionaryRef newDict();
    CFMutableArrayRef newArray();
    CFNumberRef integer(int64_t value);
    CFNumberRef real(double value);
    CFStringRef text(const std::string& utf8);

    // Stores `value` under `key` and releases it (the dictionary keeps its own
    // reference). A null value marks the capture broken; a null dictionary
    // (already marked) only releases the value.
    void put(CFMutableDictionaryRef dict, CFStringRef key, CFTypeRef value);
    void append(CFMutableArrayRef array, CFTypeRef value);
    // Stores kCFBooleanTrue or kCFBooleanFalse (constants, never made).
    void flag(CFMutableDictionaryRef dict, CFStringRef key, bool value);

    // An owned copy of what a framework answered, as property-list types only:
    // URLs become their POSIX paths, UUIDs their text; values of other types
    // (null, dates, unknown objects) and dictionary keys that are not strings
    // are left out and counted. Null for a value that is left out itself.
    CFTypeRef plistCopy(CFTypeRef value, int depth = 0);

    bool broken() const { return m_broken; }
    size_t leftOut() const { return m_leftOut; }

private:
    template <class Ref> Ref made(Ref object)
    {
        if (!object)
            m_broken = true;
        return object;
    }

    bool m_broken = false;
    size_t m_leftOut = 0;
};

} // namespace karvo2

#endif
