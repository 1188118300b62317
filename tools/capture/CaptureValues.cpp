// CaptureValues.cpp - the property-list builder of `karvo2 capture`.
#include "capture/CaptureValues.h"

#include <vector>

namespace karvo2 {

// Registry properties nest a few levels; anything deeper than this is no
// display data. The bound keeps the whole world file (a value sits a few
// levels below its top) well within the nesting the world loader accepts.
constexpr int kMaxDepth = 128;

// The kCFType callbacks make the dictionary retain its keys and values, which is what lets put()
// release its own reference after storing. A null result has already marked the capture broken
// through made().
CFMutableDictionaryRef PlistBuilder::newDict()
{
    return made(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks));
}

CFMutableArrayRef PlistBuilder::newArray()
{
    return made(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
}

CFNumberRef PlistBuilder::integer(int64_t value)
{
    return made(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value));
}

CFNumberRef PlistBuilder::real(double value)
{
    return made(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value));
}

// The text ends at the first NUL byte, since only c_str() is passed. Bytes that are not valid
// UTF-8 give null and so mark the capture broken.
CFStringRef PlistBuilder::text(const std::string& utf8)
{
    return made(
        CFStringCreateWithCString(kCFAllocatorDefault, utf8.c_str(), kCFStringEncodingUTF8));
}

void PlistBuilder::put(CFMutableDictionaryRef dict, CFStringRef key, CFTypeRef value)
{
    if (!value) {
        m_broken = true;
        return;
    }
    if (dict)
        CFDictionarySetValue(dict, key, value);
    // Released even when there is no dictionary, so a nested call such as put(dict, key,
    // integer(5)) leaks nothing after newDict() has failed.
    CFRelease(value);
}

void PlistBuilder::append(CFMutableArrayRef array, CFTypeRef value)
{
    if (!value) {
        m_broken = true;
        return;
    }
    if (array)
        CFArrayAppendValue(array, value);
    CFRelease(value);
}

// Nothing to release here: the boolean constants are not owned by the caller.
void PlistBuilder::flag(CFMutableDictionaryRef dict, CFStringRef key, bool value)
{
    if (dict)
        CFDictionarySetValue(dict, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

// Recurses through arrays and dictionaries, one depth step per level. The caller owns the result
// in every branch, whether it was retained, converted or rebuilt.
CFTypeRef PlistBuilder::plistCopy(CFTypeRef value, int depth)
{
    // Null must be caught before CFGetTypeID, which needs an object. Depth 128 is still copied and
    // 129 is left out, which also ends a container that holds itself.
    if (!value || depth > kMaxDepth) {
        ++m_leftOut;
        return nullptr;
    }
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID() || type == CFNumberGetTypeID() ||
        type == CFBooleanGetTypeID() || type == CFDataGetTypeID())
        return CFRetain(value);
    // A conversion that yields null marks the capture broken through made(); it is not counted in
    // m_leftOut.
    if (type == CFURLGetTypeID())
        return made(CFURLCopyFileSystemPath(static_cast<CFURLRef>(value), kCFURLPOSIXPathStyle));
    if (type == CFUUIDGetTypeID())
        return made(CFUUIDCreateString(kCFAllocatorDefault, static_cast<CFUUIDRef>(value)));
    if (type == CFArrayGetTypeID()) {
        CFArrayRef source = static_cast<CFArrayRef>(value);
        CFMutableArrayRef copy = newArray();
        // Items left out close the gap: a string, a date and a number become an array of two, so
        // later positions shift.
        for (CFIndex i = 0, n = CFArrayGetCount(source); copy && i < n; ++i)
            if (CFTypeRef item = plistCopy(CFArrayGetValueAtIndex(source, i), depth + 1))
                append(copy, item);
        return copy;
    }
    if (type == CFDictionaryGetTypeID()) {
        CFDictionaryRef source = static_cast<CFDictionaryRef>(value);
        const CFIndex n = CFDictionaryGetCount(source);
        // These pointers are borrowed from the source dictionary and must not be released here.
        std::vector<const void*> keys(static_cast<size_t>(n)), values(static_cast<size_t>(n));
        if (n > 0)
            CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
        CFMutableDictionaryRef copy = newDict();
        for (size_t i = 0; copy && i < keys.size(); ++i) {
            if (!keys[i] || CFGetTypeID(keys[i]) != CFStringGetTypeID()) {
                ++m_leftOut;
                continue;
            }
            // A value left out takes its key with it; the nested call has already counted it.
            if (CFTypeRef item = plistCopy(values[i], depth + 1))
                put(copy, static_cast<CFStringRef>(keys[i]), item);
        }
        return copy;
    }
    ++m_leftOut;
    return nullptr;
}

} // namespace karvo2
