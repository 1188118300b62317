// CFCollections.cpp - macsim's CFArray and CFDictionary: the CF-type call
// backs, creation, mutation and lookup, retaining through the call backs as
// CF does.
#include "frameworks/CFTypes.h"

#include <string>

using namespace macsim;
using namespace macsim::detail;

extern "C" {
// Implements arrays and dictionaries as plain lists: an array holds its values, a dictionary
// key-value pairs searched from the front. Creation compares the caller's call-back tables with
// the kCFType ones by address and keeps the outcome as flags; from then on the flags, not the
// table's functions, decide whether items are retained and released, and whether keys are compared
// as objects. Pairs are stored here through dictionaryPut and found by key through indexOf.
// Getters hand out the stored pointers without retaining them, so a caller that outlives the
// collection must retain what it took.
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

// The addresses of these tables matter as much as their contents: retainsWith and newDictionary
// recognize them by pointer.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, typeRetain, typeRelease, nullptr, typeEqual};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       typeRetain, typeRelease,
                                                                nullptr, typeEqual,  typeHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, typeRetain, typeRelease, nullptr, typeEqual, typeHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, typeRetain, typeRelease,
                                                                    nullptr, typeEqual};
}

// Gives back the references taken when the values were stored. Nothing is released while the state
// is being torn down.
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
    // Keys and values are released independently, because a dictionary can be created to retain
    // only one of the two.
    for (auto& e : entries) {
        if (retainsKeys)
            releaseObject(lookup(e.first, nullptr));
        if (retainsValues)
            releaseObject(lookup(e.second, nullptr));
    }
}

// Finds a key's position by a linear search, or gives -1. The same pointer matches at once; a
// different pointer matches only in a dictionary that retains its keys, when the two objects are
// equal. Two separate strings with the text "a" are thus one key there, but two keys in a
// dictionary made without the key call backs.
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

// Wraps every C entry point: takes the lock.
#define MACSIM_LOCK Lock lock_(state().mutex)

extern "C" {

// ---- arrays ----

static bool retainsWith(const void* callBacks, const void* typeCallBacks)
{
    // Only the address counts: a null table, or a caller's own copy of the standard one, gives an
    // array that stores bare pointers and never retains them.
    return callBacks == typeCallBacks;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks)
{
    MACSIM_LOCK;
    // A null values pointer is accepted with a count of zero and gives an empty array.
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

// The capacity is ignored; the array grows as values are appended. Without the mutable flag set
// here, CFArrayAppendValue would refuse the array.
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
    // The sign is tested before the cast, since a negative index turned into size_t would become a
    // huge number. With three values, 0 to 2 are valid; -1 and 3 are counted as misuse and give
    // null.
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
    // Either key table leads to the same behaviour: keys are retained and compared by equality.
    d->retainsKeys = keyCallBacks == &kCFTypeDictionaryKeyCallBacks ||
                     keyCallBacks == &kCFCopyStringDictionaryKeyCallBacks;
    d->retainsValues = valueCallBacks == &kCFTypeDictionaryValueCallBacks;
    return d;
}

// The single place where pairs are stored for the calls below. With replace false an existing key
// keeps its old value; with add false a missing key is not inserted. CFDictionaryAddValue passes
// false and true, CFDictionarySetValue true and true.
static void dictionaryPut(__CFDictionary* d, const void* key, const void* value, bool replace,
                          bool add)
{
    long i = d->indexOf(key);
    if (i >= 0) {
        if (!replace)
            return;
        auto& e = d->entries[static_cast<size_t>(i)];
        if (d->retainsValues) {
            // The new value is retained before the old one is released. They may be the same
            // object, and releasing first could destroy it when the dictionary holds its last
            // reference.
            retainObject(lookup(value, "CFDictionarySetValue"));
            releaseObject(lookup(e.second, nullptr));
        }
        // Only the value changes. The entry keeps the key object it was first stored with, so the
        // caller's equal key is not retained.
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
    // A repeated key overwrites the earlier value: keys a, b, a with values 1, 2, 3 give two
    // entries, a with 3 and b with 2.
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
    // The capacity is journalled and must not be negative, but otherwise sets no limit and
    // reserves no room.
    if (capacity < 0 || shouldFail(Fault::DictionaryCreate))
        return nullptr;
    __CFDictionary* d = newDictionary(keyCallBacks, valueCallBacks);
    d->mutableDict = true;
    return d;
}

// The key as the journal shows it. Keys may be arbitrary pointers, so the text is read only after
// lookup finds an object and its type is string; other keys appear as "(key)".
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
    // Null means either a missing key or a stored null; CFDictionaryGetValueIfPresent tells the
    // two apart.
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
    // On a miss the caller's variable is left untouched.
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
    // Either output may be null to skip it. One that is given needs room for CFDictionaryGetCount
    // pointers; both are filled in entry order, so the same index in each belongs to one pair.
    for (size_t i = 0; i < d->entries.size(); ++i) {
        if (keys)
            keys[i] = d->entries[i].first;
        if (values)
            values[i] = d->entries[i].second;
    }
}

// The gate for the calls that change a dictionary: null when the object is not a dictionary, or
// when it is immutable, which is also counted as misuse.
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
    // The pair is copied out because erasing destroys the entry. Releasing comes last, so the
    // dictionary no longer lists the objects when they may die.
    auto e = d->entries[static_cast<size_t>(i)];
    d->entries.erase(d->entries.begin() + i);
    if (d->retainsKeys)
        releaseObject(lookup(e.first, nullptr));
    if (d->retainsValues)
        releaseObject(lookup(e.second, nullptr));
}

} // extern "C"
