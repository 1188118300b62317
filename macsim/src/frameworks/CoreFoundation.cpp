// CoreFoundation.cpp - macsim's CF objects: base calls, null, booleans,
// strings, numbers, data, arrays, dictionaries.
#include "frameworks/CFTypes.h"
#include "frameworks/Utf8.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace macsim;
using namespace macsim::detail;

static __CFAllocator g_allocatorSystem;
static __CFAllocator g_allocatorNull;
static __CFNull g_null;
static __CFBoolean g_true(true);
static __CFBoolean g_false(false);

extern "C" {
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &g_allocatorSystem;
const CFAllocatorRef kCFAllocatorNull = &g_allocatorNull;
const CFNullRef kCFNull = &g_null;
const CFBooleanRef kCFBooleanTrue = &g_true;
const CFBooleanRef kCFBooleanFalse = &g_false;

static const void* typeRetain(CFAllocatorRef, const void* value)
{
    return CFRetain(value);
}
static void typeRelease(CFAllocatorRef, const void* value)
{
    CFRelease(value);
}
static Boolean typeEqual(const void* a, const void* b)
{
    return CFEqual(a, b);
}
static CFHashCode typeHash(const void* v)
{
    return CFHash(v);
}

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, typeRetain, typeRelease, nullptr, typeEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       typeRetain, typeRelease,
                                                                nullptr, typeEqual,  typeHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, typeRetain, typeRelease, nullptr, typeEqual, typeHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, typeRetain, typeRelease,
                                                                    nullptr, typeEqual};
}

__CFArray::~__CFArray()
{
    if (retains && !state().tearingDown)
        for (const void* v : values)
            releaseObject(lookup(v, nullptr));
}

__CFDictionary::~__CFDictionary()
{
    if (state().tearingDown)
        return;
    for (auto& e : entries) {
        if (retainsKeys)
            releaseObject(lookup(e.first, nullptr));
        if (retainsValues)
            releaseObject(lookup(e.second, nullptr));
    }
}

long __CFDictionary::indexOf(const void* key) const
{
    const Object* k = retainsKeys ? lookup(key, nullptr) : nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first == key)
            return static_cast<long>(i);
        if (k && retainsKeys && equalObjects(k, lookup(entries[i].first, nullptr)))
            return static_cast<long>(i);
    }
    return -1;
}

namespace macsim {
namespace detail {

bool equalObjects(const Object* a, const Object* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->typeId != b->typeId)
        return false;
    switch (a->typeId) {
    case kTypeString:
        return static_cast<const __CFString*>(a)->utf8 == static_cast<const __CFString*>(b)->utf8;
    case kTypeNumber: {
        auto* x = static_cast<const __CFNumber*>(a);
        auto* y = static_cast<const __CFNumber*>(b);
        if (x->isFloat || y->isFloat)
            return (x->isFloat ? x->d : static_cast<double>(x->i)) ==
                   (y->isFloat ? y->d : static_cast<double>(y->i));
        return x->i == y->i;
    }
    case kTypeData:
        return static_cast<const __CFData*>(a)->bytes == static_cast<const __CFData*>(b)->bytes;
    case kTypeURL:
        return static_cast<const __CFURL*>(a)->path == static_cast<const __CFURL*>(b)->path;
    case kTypeUUID:
        return std::memcmp(static_cast<const __CFUUID*>(a)->bytes,
                           static_cast<const __CFUUID*>(b)->bytes, 16) == 0;
    case kTypeArray: {
        auto* x = static_cast<const __CFArray*>(a);
        auto* y = static_cast<const __CFArray*>(b);
        if (x->values.size() != y->values.size())
            return false;
        for (size_t i = 0; i < x->values.size(); ++i)
            if (!equalObjects(lookup(x->values[i], nullptr), lookup(y->values[i], nullptr)))
                return false;
        return true;
    }
    case kTypeDictionary: {
        auto* x = static_cast<const __CFDictionary*>(a);
        auto* y = static_cast<const __CFDictionary*>(b);
        if (x->entries.size() != y->entries.size())
            return false;
        for (auto& e : x->entries) {
            long j = y->indexOf(e.first);
            if (j < 0 || !equalObjects(lookup(e.second, nullptr),
                                       lookup(y->entries[static_cast<size_t>(j)].second, nullptr)))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

CFStringRef makeString(const std::string& utf8)
{
    auto* s = create<__CFString>();
    s->utf8 = utf8;
    return s;
}

} // namespace detail
} // namespace macsim

// Wraps every C entry point: takes the lock.
#define MACSIM_LOCK Lock lock_(state().mutex)

extern "C" {

CFTypeRef CFRetain(CFTypeRef cf)
{
    MACSIM_LOCK;
    if (const Object* obj = lookup(cf, "CFRetain"))
        retainObject(obj);
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    MACSIM_LOCK;
    State& s = state();
    auto* obj = static_cast<const Object*>(cf);
    const Object* known = lookup(cf, nullptr);
    journalCall("CFRelease", {known ? typeName(known->typeId) : "(unknown)"});
    if (!cf) {
        noteOverRelease("CFRelease(NULL), which crashes on a Mac");
        return;
    }
    if (s.immortals.count(obj))
        return;
    if (!s.live.count(obj)) {
        noteOverRelease("CFRelease of a released or unknown object (over-release)");
        return;
    }
    releaseObject(obj);
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    MACSIM_LOCK;
    const Object* obj = lookup(cf, "CFGetRetainCount");
    if (!obj)
        return 0;
    return obj->immortal ? std::numeric_limits<CFIndex>::max() : obj->refs;
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    MACSIM_LOCK;
    const Object* obj = lookup(cf, "CFGetTypeID");
    return obj ? obj->typeId : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    MACSIM_LOCK;
    const Object* a = lookup(cf1, "CFEqual");
    const Object* b = lookup(cf2, "CFEqual");
    return a && b && equalObjects(a, b);
}

CFHashCode CFHash(CFTypeRef cf)
{
    MACSIM_LOCK;
    const Object* obj = lookup(cf, "CFHash");
    if (!obj)
        return 0;
    if (obj->typeId == kTypeString)
        return std::hash<std::string>()(static_cast<const __CFString*>(obj)->utf8);
    if (obj->typeId == kTypeNumber) {
        auto* n = static_cast<const __CFNumber*>(obj);
        return static_cast<CFHashCode>(n->isFloat ? static_cast<int64_t>(n->d) : n->i);
    }
    return obj->typeId;
}

CFTypeID CFNullGetTypeID(void)
{
    return kTypeNull;
}
CFTypeID CFBooleanGetTypeID(void)
{
    return kTypeBoolean;
}
CFTypeID CFStringGetTypeID(void)
{
    return kTypeString;
}
CFTypeID CFNumberGetTypeID(void)
{
    return kTypeNumber;
}
CFTypeID CFDataGetTypeID(void)
{
    return kTypeData;
}
CFTypeID CFArrayGetTypeID(void)
{
    return kTypeArray;
}
CFTypeID CFDictionaryGetTypeID(void)
{
    return kTypeDictionary;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    MACSIM_LOCK;
    auto* b = lookupAs<__CFBoolean>(boolean, kTypeBoolean, "CFBooleanGetValue");
    return b && b->value;
}

// ---- strings ----

static bool decodeToUtf8(const char* bytes, size_t n, CFStringEncoding encoding, std::string* out)
{
    out->clear();
    switch (encoding) {
    case kCFStringEncodingUTF8:
        if (!utf8::valid(bytes, n))
            return false;
        out->assign(bytes, n);
        return true;
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return false;
        out->assign(bytes, n);
        return true;
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingMacRoman:
        // MacRoman is treated as Latin-1: only its ASCII half is expected here.
        for (size_t i = 0; i < n; ++i)
            utf8::append(out, static_cast<unsigned char>(bytes[i]));
        return true;
    default:
        return false;
    }
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    MACSIM_LOCK;
    journalCall("CFStringCreateWithCString", {cStr ? cStr : "(null)"});
    if (!cStr || shouldFail(Fault::StringCreate))
        return nullptr;
    std::string text;
    if (!decodeToUtf8(cStr, std::strlen(cStr), encoding, &text))
        return nullptr;
    return makeString(text);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean)
{
    MACSIM_LOCK;
    journalCall("CFStringCreateWithBytes", {std::to_string(numBytes)});
    if ((!bytes && numBytes) || numBytes < 0 || shouldFail(Fault::StringCreate))
        return nullptr;
    std::string text;
    if (!decodeToUtf8(reinterpret_cast<const char*>(bytes), static_cast<size_t>(numBytes), encoding,
                      &text))
        return nullptr;
    return makeString(text);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString)
{
    MACSIM_LOCK;
    auto* s = lookupAs<__CFString>(theString, kTypeString, "CFStringCreateCopy");
    return s ? makeString(s->utf8) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    MACSIM_LOCK;
    journalCall("CFStringGetLength");
    auto* s = lookupAs<__CFString>(theString, kTypeString, "CFStringGetLength");
    return s ? static_cast<CFIndex>(utf8::utf16Length(s->utf8)) : 0;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    MACSIM_LOCK;
    journalCall("CFStringGetCString", {std::to_string(bufferSize)});
    auto* s = lookupAs<__CFString>(theString, kTypeString, "CFStringGetCString");
    if (!s || !buffer || bufferSize <= 0 || shouldFail(Fault::StringGetCString))
        return false;
    std::string encoded;
    if (encoding == kCFStringEncodingUTF8) {
        encoded = s->utf8;
    } else if (encoding == kCFStringEncodingASCII || encoding == kCFStringEncodingISOLatin1 ||
               encoding == kCFStringEncodingMacRoman) {
        const unsigned limit = encoding == kCFStringEncodingASCII ? 0x80 : 0x100;
        for (uint32_t cp : utf8::codePoints(s->utf8)) {
            if (cp >= limit)
                return false;
            encoded.push_back(static_cast<char>(cp));
        }
    } else {
        return false;
    }
    const size_t room = static_cast<size_t>(bufferSize) - 1;
    if (encoded.size() > room) {
        // Like the real call: the characters that fit are written, with no terminator.
        size_t cut = encoding == kCFStringEncodingUTF8 ? utf8::prefixLength(encoded, room) : room;
        std::memcpy(buffer, encoded.data(), cut);
        return false;
    }
    std::memcpy(buffer, encoded.data(), encoded.size());
    buffer[encoded.size()] = '\0';
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding)
{
    MACSIM_LOCK;
    lookupAs<__CFString>(theString, kTypeString, "CFStringGetCStringPtr");
    return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0)
        return kCFNotFound;
    if (encoding == kCFStringEncodingUTF8)
        return length > std::numeric_limits<CFIndex>::max() / 3 ? static_cast<CFIndex>(kCFNotFound)
                                                                : length * 3;
    return length;
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFOptionFlags)
{
    MACSIM_LOCK;
    auto* a = lookupAs<__CFString>(theString1, kTypeString, "CFStringCompare");
    auto* b = lookupAs<__CFString>(theString2, kTypeString, "CFStringCompare");
    if (!a || !b)
        return kCFCompareEqualTo;
    int c = a->utf8.compare(b->utf8);
    return c < 0 ? kCFCompareLessThan : (c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

CFStringRef __CFStringMakeConstantString(const char* cStr)
{
    MACSIM_LOCK;
    // Interned for the life of the process, like the real constant strings.
    static auto* interned = new std::map<std::string, __CFString*>();
    std::string key = cStr ? cStr : "";
    auto it = interned->find(key);
    if (it != interned->end())
        return it->second;
    auto* s = new __CFString(key, true);
    interned->emplace(key, s);
    return s;
}

// ---- numbers ----

static bool readNumber(CFNumberType type, const void* p, __CFNumber* n)
{
    n->isFloat = false;
    switch (type) {
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): an SInt8 is sign-extended on purpose.
    case kCFNumberSInt8Type:
    case kCFNumberCharType: {
        int8_t v;
        std::memcpy(&v, p, 1);
        n->i = v;
        return true;
    }
    case kCFNumberSInt16Type:
    case kCFNumberShortType: {
        int16_t v;
        std::memcpy(&v, p, 2);
        n->i = v;
        return true;
    }
    case kCFNumberSInt32Type:
    case kCFNumberIntType: {
        int32_t v;
        std::memcpy(&v, p, 4);
        n->i = v;
        return true;
    }
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType: {
        int64_t v;
        std::memcpy(&v, p, 8);
        n->i = v;
        return true;
    }
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        float v;
        std::memcpy(&v, p, 4);
        n->d = v;
        n->isFloat = true;
        return true;
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: {
        double v;
        std::memcpy(&v, p, 8);
        n->d = v;
        n->isFloat = true;
        return true;
    }
    default:
        return false;
    }
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    MACSIM_LOCK;
    if (!valuePtr)
        return nullptr;
    __CFNumber probe;
    if (!readNumber(theType, valuePtr, &probe))
        return nullptr;
    auto* n = create<__CFNumber>();
    n->type = theType;
    n->isFloat = probe.isFloat;
    n->i = probe.i;
    n->d = probe.d;
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    MACSIM_LOCK;
    auto* n = lookupAs<__CFNumber>(number, kTypeNumber, "CFNumberGetType");
    if (!n)
        return 0;
    // Like CF, the stored form is reported, not the creation type.
    return n->isFloat ? kCFNumberFloat64Type : kCFNumberSInt64Type;
}

CFIndex CFNumberGetByteSize(CFNumberRef number)
{
    MACSIM_LOCK;
    return lookupAs<__CFNumber>(number, kTypeNumber, "CFNumberGetByteSize") ? 8 : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    MACSIM_LOCK;
    auto* n = lookupAs<__CFNumber>(number, kTypeNumber, "CFNumberIsFloatType");
    return n && n->isFloat;
}

} // extern "C"

template <class T> static bool storeInteger(const __CFNumber* n, void* out)
{
    T v;
    bool exact;
    if (n->isFloat) {
        double d = n->d;
        if (std::isnan(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d >= -static_cast<double>(std::numeric_limits<T>::min())) {
            v = d < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
            exact = false;
        } else {
            v = static_cast<T>(d);
            exact = static_cast<double>(v) == d;
        }
    } else {
        v = static_cast<T>(static_cast<uint64_t>(n->i)); // keeps the low bits, as CF does
        exact = static_cast<int64_t>(v) == n->i;
    }
    std::memcpy(out, &v, sizeof v);
    return exact;
}

extern "C" {

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    MACSIM_LOCK;
    journalCall("CFNumberGetValue", {std::to_string(theType)});
    auto* n = lookupAs<__CFNumber>(number, kTypeNumber, "CFNumberGetValue");
    if (!n || !valuePtr)
        return false;
    switch (theType) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return storeInteger<int8_t>(n, valuePtr);
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return storeInteger<int16_t>(n, valuePtr);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return storeInteger<int32_t>(n, valuePtr);
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return storeInteger<int64_t>(n, valuePtr);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        double d = n->isFloat ? n->d : static_cast<double>(n->i);
        float f = static_cast<float>(d);
        std::memcpy(valuePtr, &f, sizeof f);
        if (n->isFloat)
            return !std::isfinite(d) ||
                   std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
        return static_cast<double>(f) == d && d == static_cast<double>(n->i) &&
               std::fabs(d) < 9.0e18 && static_cast<int64_t>(d) == n->i;
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: {
        double d = n->isFloat ? n->d : static_cast<double>(n->i);
        std::memcpy(valuePtr, &d, sizeof d);
        return n->isFloat || (std::fabs(d) < 9.0e18 && static_cast<int64_t>(d) == n->i);
    }
    default:
        return false;
    }
}

// ---- data ----

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    MACSIM_LOCK;
    if (length < 0 || (!bytes && length > 0))
        return nullptr;
    auto* d = create<__CFData>();
    d->bytes.assign(bytes, bytes + length);
    return d;
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    MACSIM_LOCK;
    auto* d = lookupAs<__CFData>(theData, kTypeData, "CFDataGetLength");
    return d ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    MACSIM_LOCK;
    auto* d = lookupAs<__CFData>(theData, kTypeData, "CFDataGetBytePtr");
    return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer)
{
    MACSIM_LOCK;
    journalCall("CFDataGetBytes", {std::to_string(range.location), std::to_string(range.length)});
    auto* d = lookupAs<__CFData>(theData, kTypeData, "CFDataGetBytes");
    if (!d || !buffer)
        return;
    if (range.location < 0 || range.length < 0 ||
        static_cast<size_t>(range.location) > d->bytes.size() ||
        static_cast<size_t>(range.length) > d->bytes.size() - static_cast<size_t>(range.location)) {
        noteMisuse("CFDataGetBytes: range outside the data");
        return;
    }
    std::memcpy(buffer, d->bytes.data() + range.location, static_cast<size_t>(range.length));
}

// ---- arrays ----

static bool retainsWith(const void* callBacks, const void* typeCallBacks)
{
    return callBacks == typeCallBacks;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks)
{
    MACSIM_LOCK;
    if (numValues < 0 || (!values && numValues > 0))
        return nullptr;
    auto* a = create<__CFArray>();
    a->retains = retainsWith(callBacks, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < numValues; ++i) {
        if (a->retains)
            retainObject(lookup(values[i], "CFArrayCreate"));
        a->values.push_back(values[i]);
    }
    return a;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    MACSIM_LOCK;
    auto* a = create<__CFArray>();
    a->retains = retainsWith(callBacks, &kCFTypeArrayCallBacks);
    a->mutableArray = true;
    return a;
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    MACSIM_LOCK;
    auto* a = lookupAs<__CFArray>(theArray, kTypeArray, "CFArrayGetCount");
    return a ? static_cast<CFIndex>(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    MACSIM_LOCK;
    auto* a = lookupAs<__CFArray>(theArray, kTypeArray, "CFArrayGetValueAtIndex");
    if (!a)
        return nullptr;
    if (idx < 0 || static_cast<size_t>(idx) >= a->values.size()) {
        noteMisuse("CFArrayGetValueAtIndex: index " + std::to_string(idx) + " out of bounds");
        return nullptr;
    }
    return a->values[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value)
{
    MACSIM_LOCK;
    auto* a =
        const_cast<__CFArray*>(lookupAs<__CFArray>(theArray, kTypeArray, "CFArrayAppendValue"));
    if (!a)
        return;
    if (!a->mutableArray) {
        noteMisuse("CFArrayAppendValue on an immutable array");
        return;
    }
    if (a->retains)
        retainObject(lookup(value, "CFArrayAppendValue"));
    a->values.push_back(value);
}

// ---- dictionaries ----

static __CFDictionary* newDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                                     const CFDictionaryValueCallBacks* valueCallBacks)
{
    auto* d = create<__CFDictionary>();
    d->retainsKeys = keyCallBacks == &kCFTypeDictionaryKeyCallBacks ||
                     keyCallBacks == &kCFCopyStringDictionaryKeyCallBacks;
    d->retainsValues = valueCallBacks == &kCFTypeDictionaryValueCallBacks;
    return d;
}

static void dictionaryPut(__CFDictionary* d, const void* key, const void* value, bool replace,
                          bool add)
{
    long i = d->indexOf(key);
    if (i >= 0) {
        if (!replace)
            return;
        auto& e = d->entries[static_cast<size_t>(i)];
        if (d->retainsValues) {
            retainObject(lookup(value, "CFDictionarySetValue"));
            releaseObject(lookup(e.second, nullptr));
        }
        e.second = value;
        return;
    }
    if (!add)
        return;
    if (d->retainsKeys)
        retainObject(lookup(key, "CFDictionary key"));
    if (d->retainsValues)
        retainObject(lookup(value, "CFDictionary value"));
    d->entries.emplace_back(key, value);
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    MACSIM_LOCK;
    journalCall("CFDictionaryCreate", {std::to_string(numValues)});
    if (numValues < 0 || ((!keys || !values) && numValues > 0) ||
        shouldFail(Fault::DictionaryCreate))
        return nullptr;
    __CFDictionary* d = newDictionary(keyCallBacks, valueCallBacks);
    for (CFIndex i = 0; i < numValues; ++i)
        dictionaryPut(d, keys[i], values[i], true, true);
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    MACSIM_LOCK;
    journalCall("CFDictionaryCreateMutable", {std::to_string(capacity)});
    if (capacity < 0 || shouldFail(Fault::DictionaryCreate))
        return nullptr;
    __CFDictionary* d = newDictionary(keyCallBacks, valueCallBacks);
    d->mutableDict = true;
    return d;
}

static std::string keyText(const void* key)
{
    const Object* k = lookup(key, nullptr);
    if (k && k->typeId == kTypeString)
        return static_cast<const __CFString*>(k)->utf8;
    return "(key)";
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    MACSIM_LOCK;
    auto* d = lookupAs<__CFDictionary>(theDict, kTypeDictionary, "CFDictionaryGetCount");
    return d ? static_cast<CFIndex>(d->entries.size()) : 0;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key)
{
    MACSIM_LOCK;
    journalCall("CFDictionaryContainsKey", {keyText(key)});
    auto* d = lookupAs<__CFDictionary>(theDict, kTypeDictionary, "CFDictionaryContainsKey");
    return d && d->indexOf(key) >= 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
    MACSIM_LOCK;
    journalCall("CFDictionaryGetValue", {keyText(key)});
    auto* d = lookupAs<__CFDictionary>(theDict, kTypeDictionary, "CFDictionaryGetValue");
    if (!d)
        return nullptr;
    long i = d->indexOf(key);
    return i >= 0 ? d->entries[static_cast<size_t>(i)].second : nullptr;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value)
{
    MACSIM_LOCK;
    journalCall("CFDictionaryGetValueIfPresent", {keyText(key)});
    auto* d = lookupAs<__CFDictionary>(theDict, kTypeDictionary, "CFDictionaryGetValueIfPresent");
    if (!d)
        return false;
    long i = d->indexOf(key);
    if (i < 0)
        return false;
    if (value)
        *value = d->entries[static_cast<size_t>(i)].second;
    return true;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
    MACSIM_LOCK;
    auto* d = lookupAs<__CFDictionary>(theDict, kTypeDictionary, "CFDictionaryGetKeysAndValues");
    if (!d)
        return;
    for (size_t i = 0; i < d->entries.size(); ++i) {
        if (keys)
            keys[i] = d->entries[i].first;
        if (values)
            values[i] = d->entries[i].second;
    }
}

static __CFDictionary* mutableDict(CFMutableDictionaryRef theDict, const char* what)
{
    auto* d = const_cast<__CFDictionary*>(lookupAs<__CFDictionary>(theDict, kTypeDictionary, what));
    if (d && !d->mutableDict) {
        noteMisuse(std::string(what) + " on an immutable dictionary");
        return nullptr;
    }
    return d;
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    MACSIM_LOCK;
    journalCall("CFDictionaryAddValue", {keyText(key)});
    if (__CFDictionary* d = mutableDict(theDict, "CFDictionaryAddValue"))
        dictionaryPut(d, key, value, false, true);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    MACSIM_LOCK;
    journalCall("CFDictionarySetValue", {keyText(key)});
    if (__CFDictionary* d = mutableDict(theDict, "CFDictionarySetValue"))
        dictionaryPut(d, key, value, true, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key)
{
    MACSIM_LOCK;
    __CFDictionary* d = mutableDict(theDict, "CFDictionaryRemoveValue");
    if (!d)
        return;
    long i = d->indexOf(key);
    if (i < 0)
        return;
    auto e = d->entries[static_cast<size_t>(i)];
    d->entries.erase(d->entries.begin() + i);
    if (d->retainsKeys)
        releaseObject(lookup(e.first, nullptr));
    if (d->retainsValues)
        releaseObject(lookup(e.second, nullptr));
}

} // extern "C"
