// CoreFoundation.cpp - macsim's CF objects: base calls, null, booleans,
// numbers and data (strings: CFString.cpp; arrays and dictionaries: CFCollections.cpp).
#include "frameworks/CFTypes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace macsim;
using namespace macsim::detail;

// Implements reference counting, equality, hashing, numbers and data as C calls over plain C++
// structs. Apart from the constant type-ID getters, an entry point takes the state lock and then
// resolves its reference through lookup or lookupAs, falling back to zero, false or null when
// nothing is found. CFEqual hands resolved objects to equalObjects, which calls itself for the
// contents of arrays and dictionaries. A number comes in through readNumber, which reduces it to
// an int64 or a double, and goes out through CFNumberGetValue, which converts it and reports
// whether it fitted.
static __CFAllocator g_allocatorSystem;
static __CFAllocator g_allocatorNull;
static __CFNull g_null;
static __CFBoolean g_true(true);
static __CFBoolean g_false(false);

extern "C" {
// The default allocator is a plain null. The create calls below ignore their allocator argument,
// so which of these constants a caller passes makes no difference to them.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &g_allocatorSystem;
const CFAllocatorRef kCFAllocatorNull = &g_allocatorNull;
const CFNullRef kCFNull = &g_null;
const CFBooleanRef kCFBooleanTrue = &g_true;
const CFBooleanRef kCFBooleanFalse = &g_false;
}

namespace macsim {
namespace detail {

// Expects resolved objects and takes no lock, so the caller must hold it. Two nulls count as equal
// here, which matters for nested values; CFEqual answers false for a null before it gets this far.
bool equalObjects(const Object* a, const Object* b)
{
    if (a == b)
        return true;
    // The type comparison is what makes the static casts below valid, so it has to come before the
    // switch.
    if (!a || !b || a->typeId != b->typeId)
        return false;
    switch (a->typeId) {
    case kTypeString:
        return static_cast<const __CFString*>(a)->utf8 == static_cast<const __CFString*>(b)->utf8;
    case kTypeNumber: {
        auto* x = static_cast<const __CFNumber*>(a);
        auto* y = static_cast<const __CFNumber*>(b);
        // A mixed pair is compared as doubles, so the integer 3 equals 3.0. Two integers skip this
        // branch because doubles would merge large values such as 9007199254740992 and
        // 9007199254740993.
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
        // Equal sizes are required before the loop, which indexes both arrays with the same i.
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
        // Entry order does not matter, since each key is searched for in the other dictionary.
        // With equal sizes and unique keys, one pass in this direction is enough.
        for (auto& e : x->entries) {
            long j = y->indexOf(e.first);
            // A negative index means the key is absent; it must be tested before the cast to
            // size_t.
            if (j < 0 || !equalObjects(lookup(e.second, nullptr),
                                       lookup(y->entries[static_cast<size_t>(j)].second, nullptr)))
                return false;
        }
        return true;
    }
    // Types without a case, such as null and booleans, are equal only by the pointer test at the
    // top.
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
    // The argument comes back unchanged even if the lookup found nothing and no count was raised.
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    MACSIM_LOCK;
    State& s = state();
    auto* obj = static_cast<const Object*>(cf);
    // The type name for the journal is read before the release, because the object may be gone
    // afterwards.
    const Object* known = lookup(cf, nullptr);
    // A release never fails on a Mac and runs in destructors: with memory
    // exhausted the journal entry is dropped instead of throwing.
    try {
        journalCall("CFRelease", {known ? typeName(known->typeId) : "(unknown)"});
    } catch (const std::bad_alloc&) {
    }
    if (!cf) {
        noteOverRelease("CFRelease(NULL), which crashes on a Mac");
        return;
    }
    // Immortal objects leave before the live check, so releasing one neither changes a count nor
    // gets noted as an over-release.
    if (s.immortals.count(obj))
        return;
    // Up to this point obj has served only as a set key, so a stale address is detected without
    // reading through it.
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
    // Immortal objects report the largest CFIndex instead of their refs field.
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
    // Both arguments are looked up before either is tested, so a null first argument does not skip
    // the second lookup.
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
        // Numbers that compare equal need equal hashes: 3 and 3.0 both give 3. Dropping the
        // fraction makes 2.5 collide with 2, which a hash permits.
        return static_cast<CFHashCode>(n->isFloat ? static_cast<int64_t>(n->d) : n->i);
    }
    // The remaining types share one hash per type. That is coarse, but it agrees with
    // equalObjects, which never matches objects of different types.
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

// ---- numbers ----

static bool readNumber(CFNumberType type, const void* p, __CFNumber* n)
{
    // Cleared first, so the integer cases need not touch it and just the floating ones set it to
    // true.
    n->isFloat = false;
    switch (type) {
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): an SInt8 is sign-extended on purpose.
    case kCFNumberSInt8Type:
    case kCFNumberCharType: {
        int8_t v;
        // memcpy works for a pointer of any alignment. The byte is read as signed, so the bit
        // pattern of 200 becomes -56.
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
        // These types are read as 8 bytes, as on a 64-bit Mac, so p must point to 8 readable bytes
        // whatever size the host gives long.
        std::memcpy(&v, p, 8);
        n->i = v;
        return true;
    }
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        float v;
        std::memcpy(&v, p, 4);
        // Widening keeps the float's exact value, so 0.1f is stored as about 0.10000000149, not as
        // the double 0.1.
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
    // The input is decoded into a stack object first, so an unknown type returns null before
    // create has made an object that nobody would release.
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
    // Both stored forms take 8 bytes, so a number created from an SInt8 also reports 8.
    return lookupAs<__CFNumber>(number, kTypeNumber, "CFNumberGetByteSize") ? 8 : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    MACSIM_LOCK;
    auto* n = lookupAs<__CFNumber>(number, kTypeNumber, "CFNumberIsFloatType");
    return n && n->isFloat;
}

} // extern "C"

// Writes sizeof(T) bytes to out even when the result is inexact; the return value tells whether
// the number survived unchanged. Out-of-range floats are clamped while integers wrap: into int8_t,
// 300.0 gives 127 and the integer 300 gives 44, both with false.
template <class T> static bool storeInteger(const __CFNumber* n, void* out)
{
    T v;
    bool exact;
    if (n->isFloat) {
        double d = n->d;
        // The range test must precede the cast, which is undefined for values that do not fit. The
        // upper limit is written as -min, an exact power of two (128 for int8_t), because the
        // int64 maximum would round up when turned into a double.
        if (std::isnan(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d >= -static_cast<double>(std::numeric_limits<T>::min())) {
            // NaN is not below zero, so it takes the maximum.
            v = d < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
            exact = false;
        } else {
            v = static_cast<T>(d);
            exact = static_cast<double>(v) == d;
        }
    } else {
        v = static_cast<T>(static_cast<uint64_t>(n->i)); // keeps the low bits, as CF does
        // Widening back exposes lost high bits: 300 was cut to 44, and 44 differs from 300.
        exact = static_cast<int64_t>(v) == n->i;
    }
    std::memcpy(out, &v, sizeof v);
    return exact;
}

extern "C" {

// valuePtr needs room for the width of theType, not of the stored number. A lossy conversion still
// writes its result before returning false; an unresolved number or unknown type leaves the buffer
// alone.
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
        // For a stored double just the range counts, not lost precision: 0.1 returns true and
        // 1e300 false, while infinities and NaN pass.
        if (n->isFloat)
            return !std::isfinite(d) ||
                   std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
        // An integer must survive the trip to float and back: 16777217 becomes 16777216, so the
        // answer is false. The 9.0e18 limit is tested before the cast to int64_t, keeping d inside
        // the range where that cast is defined.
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
    // A null pointer is accepted with length 0 and gives an empty data object.
    if (length < 0 || (!bytes && length > 0))
        return nullptr;
    auto* d = create<__CFData>();
    // The bytes are copied, so the caller may free or change its buffer afterwards.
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
    // Empty data gives null, since data() of an empty vector need not be null. Otherwise the
    // pointer leads into the object's own storage and must not be used after the object is freed.
    return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer)
{
    MACSIM_LOCK;
    journalCall("CFDataGetBytes", {std::to_string(range.location), std::to_string(range.length)});
    auto* d = lookupAs<__CFData>(theData, kTypeData, "CFDataGetBytes");
    if (!d || !buffer)
        return;
    // The order matters: signs first, so the casts hold, then location, so the subtraction cannot
    // wrap. Comparing with the remaining bytes also avoids overflow in location + length. With 10
    // bytes, location 8 and length 3 is refused because 2 remain; location 10 and length 0 passes.
    if (range.location < 0 || range.length < 0 ||
        static_cast<size_t>(range.location) > d->bytes.size() ||
        static_cast<size_t>(range.length) > d->bytes.size() - static_cast<size_t>(range.location)) {
        noteMisuse("CFDataGetBytes: range outside the data");
        return;
    }
    std::memcpy(buffer, d->bytes.data() + range.location, static_cast<size_t>(range.length));
}

} // extern "C"
