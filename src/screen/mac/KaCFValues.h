// KaCFValues.h - how the macOS back end reads dictionaries of the operating
// system, and scoped owners for the objects it obtains. Internal.
//
// A value counts only when its key is present, the value is not null and its
// type is the expected one; otherwise the caller's default stands. Integers
// are read as pointer-sized signed numbers and narrowed by the caller.
#ifndef KA_CF_VALUES_H
#define KA_CF_VALUES_H

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

namespace ka {

// The value under key when it has the type typeId; null otherwise, also
// for a null dictionary. Borrowed from the dictionary.
inline CFTypeRef dictionaryValue(CFDictionaryRef dictionary, CFStringRef key, CFTypeID typeId)
{
    if (dictionary == nullptr || key == nullptr)
        return nullptr;
    const void* value = nullptr;
    if (!CFDictionaryGetValueIfPresent(dictionary, key, &value) || value == nullptr)
        return nullptr;
    return CFGetTypeID(value) == typeId ? value : nullptr;
}

inline CFDictionaryRef dictionaryDictionary(CFDictionaryRef dictionary, CFStringRef key)
{
    return static_cast<CFDictionaryRef>(dictionaryValue(dictionary, key, CFDictionaryGetTypeID()));
}

inline CFArrayRef dictionaryArray(CFDictionaryRef dictionary, CFStringRef key)
{
    return static_cast<CFArrayRef>(dictionaryValue(dictionary, key, CFArrayGetTypeID()));
}

inline CFStringRef dictionaryString(CFDictionaryRef dictionary, CFStringRef key)
{
    return static_cast<CFStringRef>(dictionaryValue(dictionary, key, CFStringGetTypeID()));
}

inline CFDataRef dictionaryData(CFDictionaryRef dictionary, CFStringRef key)
{
    return static_cast<CFDataRef>(dictionaryValue(dictionary, key, CFDataGetTypeID()));
}

// The number under key as a CFIndex (kCFNumberCFIndexType); 0 when absent.
inline CFIndex dictionaryIndex(CFDictionaryRef dictionary, CFStringRef key)
{
    CFIndex result = 0;
    CFNumberRef number =
        static_cast<CFNumberRef>(dictionaryValue(dictionary, key, CFNumberGetTypeID()));
    // A lossy conversion reports false but still stores the value, which is kept.
    if (number != nullptr)
        CFNumberGetValue(number, kCFNumberCFIndexType, &result);
    return result;
}

// The number under key as a double (kCFNumberDoubleType); 0.0 when absent.
inline double dictionaryDouble(CFDictionaryRef dictionary, CFStringRef key)
{
    double result = 0.0;
    CFNumberRef number =
        static_cast<CFNumberRef>(dictionaryValue(dictionary, key, CFNumberGetTypeID()));
    if (number != nullptr)
        CFNumberGetValue(number, kCFNumberDoubleType, &result);
    return result;
}

// Whether the boolean under key is present and true.
inline bool dictionaryTrue(CFDictionaryRef dictionary, CFStringRef key)
{
    CFBooleanRef value =
        static_cast<CFBooleanRef>(dictionaryValue(dictionary, key, CFBooleanGetTypeID()));
    return value != nullptr && CFBooleanGetValue(value);
}

// Owns one reference of a CoreFoundation object and releases it with CFRelease.
class ScopedCF {
public:
    explicit ScopedCF(CFTypeRef object = nullptr) : m_object(object) {}
    ~ScopedCF() { reset(); }
    ScopedCF(const ScopedCF&) = delete;
    ScopedCF& operator=(const ScopedCF&) = delete;

    void reset()
    {
        if (m_object != nullptr)
            CFRelease(m_object);
        m_object = nullptr;
    }

private:
    CFTypeRef m_object;
};

// Owns one reference of an IOKit object and releases it with IOObjectRelease.
class ScopedIOObject {
public:
    explicit ScopedIOObject(io_object_t object = 0) : m_object(object) {}
    ~ScopedIOObject() { reset(); }
    ScopedIOObject(const ScopedIOObject&) = delete;
    ScopedIOObject& operator=(const ScopedIOObject&) = delete;

    io_object_t get() const { return m_object; }
    // Releases the reference held, then holds object's.
    void reset(io_object_t object = 0)
    {
        if (m_object != 0)
            IOObjectRelease(m_object);
        m_object = object;
    }
    // Hands the reference to the caller.
    io_object_t release()
    {
        io_object_t object = m_object;
        m_object = 0;
        return object;
    }

private:
    io_object_t m_object;
};

} // namespace ka

#endif // KA_CF_VALUES_H
