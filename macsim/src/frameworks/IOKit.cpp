// IOKit.cpp - macsim's IOKit registry: matching, iterators, service
// references, properties, paths and display-info dictionaries.
#include "frameworks/CFTypes.h"
#include "frameworks/Handles.h"
#include "readers/EnvironmentWorld.h"

#include <IOKit/graphics/IOGraphicsLib.h>

#include <cstring>
#include <new>

using namespace macsim;
using namespace macsim::detail;

namespace macsim {
namespace detail {

// Service 2 gets 0x1003 + 8 = 0x100B, and serviceFor turns that back into index 2.
uint32_t serviceHandle(size_t index)
{
    return static_cast<uint32_t>(kServiceBase + 4 * index);
}

uint32_t aliasHandle(size_t index)
{
    return static_cast<uint32_t>(kAliasBase + 4 * index);
}

// Undoes serviceHandle and aliasHandle by trying both number ranges. With three services, 0x5000B
// lies outside the first range, is 8 past the second base and so names service 2 as an alias.
// isAlias may be null and is left untouched when nothing matches. The result points into the
// world's service list, so it must not be kept across a change of that list.
const Service* serviceFor(io_object_t handle, bool* isAlias)
{
    World& w = state().world;
    for (uint32_t base : {kServiceBase, kAliasBase}) {
        // The remainder test rejects numbers between two handles: 0x1005 is in range but names no
        // service.
        if (handle >= base && handle < base + 4 * w.services.size() && (handle - base) % 4 == 0) {
            if (isAlias)
                *isAlias = base == kAliasBase;
            return &w.services[(handle - base) / 4];
        }
    }
    return nullptr;
}

} // namespace detail
} // namespace macsim

#define MACSIM_LOCK Lock lock_(state().mutex)

extern "C" {

const mach_port_t kIOMasterPortDefault = MACH_PORT_NULL;
const mach_port_t kIOMainPortDefault = MACH_PORT_NULL;

// Builds a dictionary with a single entry, the class name to look for.
// IOServiceGetMatchingServices releases it, so a caller that passes it on must not release it
// again.
CFMutableDictionaryRef IOServiceMatching(const char* name)
{
    MACSIM_LOCK;
    journalCall("IOServiceMatching", {name ? name : "(null)"});
    if (!name)
        return nullptr;
    auto* d = create<__CFDictionary>();
    d->mutableDict = true;
    d->entries.emplace_back(makeString(kIOProviderClassKey), makeString(name));
    return d;
}

// True for the service's own class and for any class in its superclass list, so matching on a base
// class also finds services of derived classes.
static bool conforms(const Service& s, const std::string& cls)
{
    if (s.className == cls)
        return true;
    for (const std::string& super : s.superclasses)
        if (super == cls)
            return true;
    return false;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t, CFDictionaryRef matching,
                                           io_iterator_t* existing)
{
    useEnvironmentWorld();
    MACSIM_LOCK;
    State& s = state();
    auto* d = lookupAs<__CFDictionary>(matching, kTypeDictionary, "IOServiceGetMatchingServices");
    // The class name is copied into a string because the dictionary is released before the
    // matching loop runs. It stays empty when the dictionary lacks the provider class key; such a
    // request matches no service, yet still succeeds with an iterator that has nothing to give.
    std::string cls;
    if (d) {
        CFStringRef key = __CFStringMakeConstantString(kIOProviderClassKey);
        long i = d->indexOf(key);
        if (i >= 0)
            cls = stringText(static_cast<CFStringRef>(d->entries[static_cast<size_t>(i)].second));
    }
    journalCall("IOServiceGetMatchingServices", {cls});
    // The matching dictionary is consumed on every path, as on a Mac.
    if (d)
        releaseObject(d);
    // Cleared before any failure return, so a caller that ignores the error code finds a null
    // handle and not an old value.
    if (existing)
        *existing = IO_OBJECT_NULL;
    if (!d || !existing)
        return kIOReturnBadArgument;
    if (shouldFail(Fault::MatchingServices))
        return kIOReturnNoResources;
    IoIterator it;
    // The iterator stores positions in the service list, not handles or references; a reference is
    // counted only when IOIteratorNext hands the service out.
    for (size_t k = 0; k < s.world.services.size(); ++k)
        if (!cls.empty() && conforms(s.world.services[k], cls))
            it.services.push_back(k);
    // The counter only moves forward here, in the same steps of 4 as service handles, so the
    // number of a released iterator is not given to the next one and late use of it can be
    // noticed.
    uint32_t handle = s.nextIterator;
    s.nextIterator += 4;
    s.iterators.emplace(handle, std::move(it));
    *existing = handle;
    return kIOReturnSuccess;
}

// Hands out the next matching service and counts one reference on it, which the caller gives back
// with IOObjectRelease. The end of the list and an unknown iterator both return IO_OBJECT_NULL;
// only the second is noted as misuse.
io_object_t IOIteratorNext(io_iterator_t iterator)
{
    MACSIM_LOCK;
    journalCall("IOIteratorNext");
    State& s = state();
    auto it = s.iterators.find(iterator);
    if (it == s.iterators.end()) {
        noteMisuse("IOIteratorNext on a released or unknown iterator " + hex(iterator));
        return IO_OBJECT_NULL;
    }
    IoIterator& i = it->second;
    // Stored positions beyond the end of the service list are skipped, which covers a world that
    // has fewer services now than when the iterator was made.
    while (i.position < i.services.size()) {
        size_t index = i.services[i.position++];
        if (index < s.world.services.size()) {
            uint32_t h = serviceHandle(index);
            // References are counted per handle, not per iterator: if two iterators return the
            // same service, its count is 2 and it needs two releases.
            ++s.serviceRefs[h];
            return h;
        }
    }
    return IO_OBJECT_NULL;
}

// Only the position goes back to the start. References to services already handed out stay
// counted, and a second walk adds new ones. An unknown iterator is ignored without a note.
void IOIteratorReset(io_iterator_t iterator)
{
    MACSIM_LOCK;
    auto it = state().iterators.find(iterator);
    if (it != state().iterators.end())
        it->second.position = 0;
}

Boolean IOIteratorIsValid(io_iterator_t iterator)
{
    MACSIM_LOCK;
    return state().iterators.count(iterator) != 0;
}

kern_return_t IOObjectRelease(io_object_t object)
{
    MACSIM_LOCK;
    // A release never fails on a Mac and runs in destructors: with memory
    // exhausted the journal entry is dropped instead of throwing.
    try {
        journalCall("IOObjectRelease", {hex(object)});
    } catch (const std::bad_alloc&) {
    }
    State& s = state();
    if (object == IO_OBJECT_NULL)
        return kIOReturnBadArgument;
    // Iterators are tried first, then services. Once the last reference is gone the entry is
    // erased, and from then on the handle counts as unknown.
    auto it = s.iterators.find(object);
    if (it != s.iterators.end()) {
        if (--it->second.refs <= 0)
            s.iterators.erase(it);
        return kIOReturnSuccess;
    }
    bool alias = false;
    if (serviceFor(object, &alias)) {
        // The two handles of one service are counted apart. Releasing the lent alias succeeds only
        // against a reference counted on the alias, such as one added by IOObjectRetain; it cannot
        // use up one that IOIteratorNext gave for the service handle.
        auto& refs = alias ? s.aliasRefs : s.serviceRefs;
        auto r = refs.find(object);
        if (r != refs.end() && r->second > 0) {
            // The entry is removed at zero, so the map holds only handles that still have
            // references.
            if (--r->second == 0)
                refs.erase(r);
            return kIOReturnSuccess;
        }
        noteOverRelease(alias ? "IOObjectRelease of the service CGDisplayIOServicePort lent "
                                "(CoreGraphics owns it)"
                              : "IOObjectRelease of service " + hex(object) +
                                    " not held (over-release)");
        return KERN_INVALID_RIGHT;
    }
    noteOverRelease("IOObjectRelease of unknown object " + hex(object));
    return KERN_INVALID_RIGHT;
}

kern_return_t IOObjectRetain(io_object_t object)
{
    MACSIM_LOCK;
    State& s = state();
    auto it = s.iterators.find(object);
    if (it != s.iterators.end()) {
        ++it->second.refs;
        return kIOReturnSuccess;
    }
    bool alias = false;
    if (serviceFor(object, &alias)) {
        // A handle with no entry starts from 0, so a first retain makes its count 1 and allows
        // exactly one matching release.
        ++(alias ? s.aliasRefs : s.serviceRefs)[object];
        return kIOReturnSuccess;
    }
    noteMisuse("IOObjectRetain of unknown object " + hex(object));
    return kIOReturnBadArgument;
}

// Looks up a service for the calls below and notes misuse for a number that names none. A null
// handle just gives null without a note. Iterator handles are not services either, which is why
// IOObjectGetClass checks for them before it calls this.
static const Service* usableService(io_object_t object, const char* what)
{
    const Service* svc = serviceFor(object, nullptr);
    if (!svc && object != IO_OBJECT_NULL)
        noteMisuse(std::string(what) + " on unknown object " + hex(object));
    return svc;
}

// The buffer must have room for a whole io_name_t, 128 bytes. strncpy writes no terminator when
// the name fills its limit, so the last byte is set by hand; names longer than 127 bytes are cut.
static void copyName(char* out, const std::string& name)
{
    std::strncpy(out, name.c_str(), sizeof(io_name_t) - 1);
    out[sizeof(io_name_t) - 1] = '\0';
}

kern_return_t IOObjectGetClass(io_object_t object, io_name_t className)
{
    MACSIM_LOCK;
    if (!className)
        return kIOReturnBadArgument;
    if (state().iterators.count(object)) {
        copyName(className, "IOUserIterator");
        return kIOReturnSuccess;
    }
    const Service* svc = usableService(object, "IOObjectGetClass");
    if (!svc)
        return kIOReturnBadArgument;
    copyName(className, svc->className);
    return kIOReturnSuccess;
}

Boolean IOObjectConformsTo(io_object_t object, const io_name_t className)
{
    MACSIM_LOCK;
    const Service* svc = usableService(object, "IOObjectConformsTo");
    return svc && className && conforms(*svc, className);
}

// Services are compared by the entry they resolve to, so the handle 0x100B and its alias 0x5000B
// are equal when service 2 exists. If the first handle names no service, the bare numbers are
// compared.
Boolean IOObjectIsEqualTo(io_object_t object, io_object_t anObject)
{
    MACSIM_LOCK;
    const Service* a = serviceFor(object, nullptr);
    const Service* b = serviceFor(anObject, nullptr);
    return a ? a == b : object == anObject;
}

CFStringRef IOObjectCopySuperclassForClass(CFStringRef classname)
{
    MACSIM_LOCK;
    const std::string cls = stringText(classname);
    journalCall("IOObjectCopySuperclassForClass", {cls});
    if (cls.empty())
        return nullptr;
    // Superclasses lists the chain nearest first, so the class after `cls` in
    // any service's chain is its superclass.
    for (const Service& s : state().world.services) {
        std::vector<std::string> chain{s.className};
        chain.insert(chain.end(), s.superclasses.begin(), s.superclasses.end());
        // The loop stops one short of the end because the last class has no successor: in a chain
        // A, B, C, asking for B gives C, while asking for C moves on to the next service.
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            if (chain[i] == cls)
                return makeString(chain[i + 1]);
    }
    return nullptr;
}

kern_return_t IORegistryEntryCreateCFProperties(io_registry_entry_t entry,
                                                CFMutableDictionaryRef* properties, CFAllocatorRef,
                                                IOOptionBits options)
{
    MACSIM_LOCK;
    journalCall("IORegistryEntryCreateCFProperties", {hex(entry), hex(options)});
    const Service* svc = usableService(entry, "IORegistryEntryCreateCFProperties");
    if (!svc || !properties)
        return kIOReturnBadArgument;
    if (shouldFail(Fault::RegistryProperties))
        return kIOReturnNoResources;
    // A service whose properties are not a dictionary gives an empty dictionary and success, not
    // an error.
    Value props = svc->properties.isDict() ? svc->properties : Value::dict();
    auto* d = const_cast<__CFDictionary*>(static_cast<const __CFDictionary*>(makeCF(props)));
    // The caller receives a mutable dictionary, so the flag has to be set on the object that
    // makeCF built.
    d->mutableDict = true;
    *properties = d;
    return kIOReturnSuccess;
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef, IOOptionBits)
{
    MACSIM_LOCK;
    std::string k = stringText(key);
    journalCall("IORegistryEntryCreateCFProperty", {hex(entry), k});
    const Service* svc = usableService(entry, "IORegistryEntryCreateCFProperty");
    if (!svc || shouldFail(Fault::RegistryProperty))
        return nullptr;
    const Value* v = svc->properties.find(k);
    return v ? makeCF(*v) : nullptr;
}

CFStringRef IORegistryEntryCopyPath(io_registry_entry_t entry, const io_name_t plane)
{
    MACSIM_LOCK;
    journalCall("IORegistryEntryCopyPath", {hex(entry), plane ? plane : "(null)"});
    const Service* svc = usableService(entry, "IORegistryEntryCopyPath");
    // Short-circuiting puts the fault last: it is asked for only when the service, the plane and
    // the path would otherwise give an answer. Only the IOService plane has paths here.
    if (!svc || !plane || std::strcmp(plane, kIOServicePlane) != 0 || svc->path.empty() ||
        shouldFail(Fault::RegistryPath))
        return nullptr;
    return makeString(svc->path);
}

kern_return_t IORegistryEntryGetName(io_registry_entry_t entry, io_name_t name)
{
    MACSIM_LOCK;
    const Service* svc = usableService(entry, "IORegistryEntryGetName");
    if (!svc || !name)
        return kIOReturnBadArgument;
    // Without a stored name, one is taken from the last part of the path, up to its "@": a path
    // ending in "/disp0@1F" gives "disp0". A path without a slash falls back to the class name.
    std::string n = svc->name;
    if (n.empty()) {
        size_t slash = svc->path.rfind('/');
        n = slash == std::string::npos ? svc->className : svc->path.substr(slash + 1);
        size_t at = n.find('@');
        if (at != std::string::npos)
            n.resize(at);
    }
    copyName(name, n);
    return kIOReturnSuccess;
}

CFDictionaryRef IODisplayCreateInfoDictionary(io_service_t framebuffer, IOOptionBits options)
{
    MACSIM_LOCK;
    journalCall("IODisplayCreateInfoDictionary", {hex(framebuffer), hex(options)});
    const Service* svc = usableService(framebuffer, "IODisplayCreateInfoDictionary");
    if (!svc || shouldFail(Fault::DisplayInfoDictionary))
        return nullptr;
    // The preferred-name dictionary is used only when the option asks for it and the service has
    // one; otherwise the full display info answers, even though the option was set.
    const std::optional<Value>& info =
        (options & kIODisplayOnlyPreferredName) && svc->preferredNameInfo ? svc->preferredNameInfo
                                                                          : svc->displayInfo;
    if (!info || !info->isDict())
        return nullptr;
    return static_cast<CFDictionaryRef>(makeCF(*info));
}

} // extern "C"
