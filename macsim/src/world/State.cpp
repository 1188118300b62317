// State.cpp - the object registry, accounting, journal and faults.
#include "world/State.h"

#include <atomic>
#include <dlfcn.h>

#include <cstdio>
#include <new>

namespace macsim {
namespace detail {

// Built on the first call, so static constructors in any file can use it, whatever order they run
// in.
State& state()
{
    // Never destroyed: CF constants and late callers may reach it during exit.
    static State* s = new State;
    return *s;
}

// An immortal object enters its set here and takes the lock itself. An ordinary one is unknown to
// lookup until registerObject is called for it.
Object::Object(CFTypeID t, bool immortalObject) : typeId(t), immortal(immortalObject)
{
    if (immortal) {
        Lock lock(state().mutex);
        state().immortals.insert(this);
    }
}

// Returns a reference into the counts so that registering and releasing change the same field.
static long& counterFor(Category category)
{
    Counts& c = state().counts;
    switch (category) {
    case Category::DisplayMode:
        return c.displayModes;
    case Category::DisplayLink:
        return c.displayLinks;
    case Category::CF:
        break;
    }
    return c.cfObjects;
}

// The category is stored so that the final release lowers the counter raised here. The insert may
// throw for lack of memory; it comes before the count, which then stays right.
void registerObject(Object* obj, Category category)
{
    obj->category = category;
    state().live.insert(obj);
    ++counterFor(category);
}

// CF passes objects as pointers to const, so the cast is needed to change the reference count.
void retainObject(const Object* obj)
{
    if (obj && !obj->immortal)
        ++const_cast<Object*>(obj)->refs;
}

void releaseObject(const Object* obj)
{
    if (!obj || obj->immortal)
        return;
    Object* o = const_cast<Object*>(obj);
    // An object starts with one reference: a retain makes 2, the first release 1 and the second 0,
    // which frees it.
    if (--o->refs > 0)
        return;
    State& s = state();
    // It leaves the registry and the count before the delete, so a lookup made while its
    // destructor runs no longer finds it.
    s.live.erase(o);
    --counterFor(o->category);
    delete o;
}

const Object* lookup(CFTypeRef cf, const char* what)
{
    State& s = state();
    auto* obj = static_cast<const Object*>(cf);
    // Only the address is compared and nothing is read through it, so a pointer to an object
    // already freed can be asked about.
    if (cf && (s.live.count(obj) || s.immortals.count(obj)))
        return obj;
    if (what) {
        // Building the text can itself run out of memory. noteMisuse catches its own failure, so
        // what arrives here was thrown before it counted, and the count in the handler is not a
        // second one.
        try {
            noteMisuse(std::string(what) + (cf ? ": released or unknown object" : ": NULL object"));
        } catch (const std::bad_alloc&) {
            ++state().counts.invalidObjects; // counted, without its line
        }
    }
    return nullptr;
}

// The lines of misuse and the journal are records for tests: when memory runs
// out they lose an entry rather than throw out of a release (CFRelease and the
// like never fail on a Mac, and run in destructors). The counts stay exact.
void noteMisuse(const std::string& text)
{
    State& s = state();
    ++s.counts.invalidObjects;
    try {
        s.misuse.push_back(text);
    } catch (const std::bad_alloc&) {
    }
}

// Has a counter of its own but shares the list of lines with noteMisuse, so the report shows both
// in the order they happened.
void noteOverRelease(const std::string& text)
{
    State& s = state();
    ++s.counts.overReleases;
    try {
        s.misuse.push_back(text);
    } catch (const std::bad_alloc&) {
    }
}

// Takes no lock, so the caller must hold it. While the journal is off the call leaves no trace,
// and turning it on later does not bring it back.
void journalCall(const char* name, std::vector<std::string> args)
{
    State& s = state();
    if (!s.journalOn)
        return;
    try {
        s.journal.push_back(Call{name, std::move(args)});
    } catch (const std::bad_alloc&) {
    }
}

// Calls are counted only once the fault has an entry, so the count starts when a test sets it.
// With nth = 3 the calls give false, false, true and then false again; with on set each call
// fails.
bool shouldFail(Fault fault)
{
    State& s = state();
    auto it = s.faults.find(fault);
    if (it == s.faults.end())
        return false;
    FaultState& f = it->second;
    ++f.calls;
    return f.on || (f.nth > 0 && f.calls == f.nth);
}

std::string hex(uint64_t v)
{
    // The longest result, 0x and 16 digits with the final null, takes 19 bytes. 255 gives 0xff.
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Expects the lock to be held. Immortal objects are not in the live set and survive.
void destroyAll()
{
    State& s = state();
    // Containers must not release their children: every child is in the set too.
    s.tearingDown = true;
    // The pointers are copied and the set emptied before the first delete, so the set is not
    // walked while destructors run and no lookup finds a half-destroyed object.
    std::vector<const Object*> all;
    all.reserve(s.live.size());
    s.live.forEach([&](const Object* obj) { all.push_back(obj); });
    s.live.clear();
    for (const Object* obj : all)
        delete const_cast<Object*>(obj);
    s.tearingDown = false;
    // The loader counts opens, so each handle is closed as often as it is recorded here.
    for (auto& h : s.realHandles)
        for (long i = 0; i < h.second; ++i)
            ::dlclose(h.first);
    s.realHandles.clear();
    s.imageHandles.clear();
    s.serviceRefs.clear();
    s.aliasRefs.clear();
    s.iterators.clear();
    s.pools.clear();
    s.reconfigurationCallbacks.clear();
    s.noticeObservers.clear();
    s.mainLoopSources.clear();
    s.mainLoop.clear();
}

} // namespace detail

using namespace detail;

namespace {
// Atomic because it is read and set without the state lock.
std::atomic<bool> g_worldSetUp{false};
} // namespace

void detail::worldSetUp()
{
    g_worldSetUp = true;
}

// The exchange sets the flag and returns its old value in one step, so of two threads that arrive
// together just one gets true. After worldSetUp() the answer is false.
bool detail::claimWorldSetUp()
{
    return !g_worldSetUp.exchange(true);
}

// Takes no lock. The reference stays good across reset(), which assigns a new World to the same
// object.
World& world()
{
    return state().world;
}

void reset()
{
    State& s = state();
    Lock lock(s.mutex);
    // destroyAll deletes objects without lowering their counters, so the counts are zeroed below.
    // That and the clearing of the journal and misuse come after it, to wipe whatever destructors
    // recorded as well.
    destroyAll();
    s.world = World{};
    worldSetUp();
    s.journalOn = false;
    s.journal.clear();
    s.faults.clear();
    s.counts = Counts{};
    s.misuse.clear();
}

Counts liveCounts()
{
    State& s = state();
    Lock lock(s.mutex);
    // Objects, modes and links are counted as they come and go; the remaining resources are summed
    // here from their tables, so those fields of the stored counts are overwritten in the copy.
    Counts c = s.counts;
    c.ioObjects = 0;
    for (auto& r : s.serviceRefs)
        c.ioObjects += r.second;
    for (auto& r : s.aliasRefs)
        c.ioObjects += r.second;
    for (auto& it : s.iterators)
        c.ioObjects += it.second.refs;
    c.frameworkHandles = 0;
    for (auto& h : s.imageHandles)
        c.frameworkHandles += h.second;
    for (auto& h : s.realHandles)
        c.frameworkHandles += h.second;
    // Adds up the depth of every thread's stack: two pools on one thread and one on another make
    // 3.
    c.autoreleasePools = 0;
    for (auto& stack : s.pools)
        c.autoreleasePools += static_cast<long>(stack.second.size());
    c.reconfigurationCallbacks = static_cast<long>(s.reconfigurationCallbacks.size());
    c.screenParametersObservers = static_cast<long>(s.noticeObservers.size());
    return c;
}

// Sums what is still held; misuse, over-releases and autoreleases without a pool are not part of
// it.
long totalLive()
{
    Counts c = liveCounts();
    return c.cfObjects + c.ioObjects + c.displayModes + c.displayLinks + c.frameworkHandles +
           c.autoreleasePools + c.reconfigurationCallbacks + c.screenParametersObservers;
}

const char* detail::typeName(CFTypeID t)
{
    switch (t) {
    case kTypeString:
        return "CFString";
    case kTypeNumber:
        return "CFNumber";
    case kTypeData:
        return "CFData";
    case kTypeArray:
        return "CFArray";
    case kTypeDictionary:
        return "CFDictionary";
    case kTypeURL:
        return "CFURL";
    case kTypeUUID:
        return "CFUUID";
    case kTypeDisplayMode:
        return "CGDisplayMode";
    case kTypeDisplayLink:
        return "CVDisplayLink";
    case kTypeScreen:
        return "NSScreen";
    case kTypeRunLoopSource:
        return "CFRunLoopSource";
    case kTypeNull:
        return "CFNull";
    case kTypeBoolean:
        return "CFBoolean";
    case kTypeBundle:
        return "CFBundle";
    // Allocators and run loops have no name of their own here and share this one.
    default:
        return "CF object";
    }
}

std::vector<std::string> accountingReport()
{
    State& s = state();
    Lock lock(s.mutex);
    std::vector<std::string> lines;
    std::map<std::string, long> byType;
    // Grouping by name gives one line per type, sorted by name, such as "2 live CFString".
    s.live.forEach([&](const Object* obj) { ++byType[typeName(obj->typeId)]; });
    lines.reserve(byType.size());
    for (auto& t : byType)
        lines.push_back(std::to_string(t.second) + " live " + t.first);
    // Entries whose count went back to 0 may remain in the table and give no line.
    for (auto& r : s.serviceRefs)
        if (r.second)
            lines.push_back(std::to_string(r.second) +
                            " unreleased reference(s) to IOKit service " + hex(r.first));
    for (auto& r : s.aliasRefs)
        if (r.second)
            lines.push_back(std::to_string(r.second) +
                            " unreleased retain(s) of CoreGraphics' service " + hex(r.first));
    for (auto& it : s.iterators)
        lines.push_back("unreleased IOKit iterator " + hex(it.first));
    for (auto& h : s.imageHandles)
        if (h.second)
            lines.push_back(std::to_string(h.second) +
                            " open handle(s) of a simulated framework image");
    for (auto& h : s.realHandles)
        lines.push_back(std::to_string(h.second) + " open dlopen handle(s)");
    for (auto& stack : s.pools)
        if (!stack.second.empty())
            lines.push_back(std::to_string(stack.second.size()) +
                            " autorelease pool(s) not popped on one thread");
    if (!s.reconfigurationCallbacks.empty())
        lines.push_back(std::to_string(s.reconfigurationCallbacks.size()) +
                        " display reconfiguration callback(s) still registered");
    if (!s.noticeObservers.empty())
        lines.push_back(std::to_string(s.noticeObservers.size()) +
                        " screen-parameters observer(s) still registered");
    if (s.counts.unpooledAutoreleases)
        lines.push_back(std::to_string(s.counts.unpooledAutoreleases) +
                        " object(s) autoreleased with no pool in place");
    for (const std::string& m : s.misuse)
        lines.push_back(m);
    return lines;
}

void setJournalEnabled(bool on)
{
    Lock lock(state().mutex);
    state().journalOn = on;
}

bool journalEnabled()
{
    Lock lock(state().mutex);
    return state().journalOn;
}

// Returns a copy made under the lock, so later calls do not change what the caller reads.
std::vector<Call> journal()
{
    Lock lock(state().mutex);
    return state().journal;
}

void clearJournal()
{
    Lock lock(state().mutex);
    state().journal.clear();
}

bool called(const std::string& name)
{
    return callCount(name) > 0;
}

size_t callCount(const std::string& name)
{
    return callsNamed(name).size();
}

std::vector<Call> callsNamed(const std::string& name)
{
    Lock lock(state().mutex);
    std::vector<Call> out;
    for (const Call& c : state().journal)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// Looks for the names as a subsequence: other calls may lie between them. For a journal of A, B, C
// the names A, C match and C, A do not. A name given twice needs two calls, and an empty list
// matches any journal.
bool calledInOrder(const std::vector<std::string>& names)
{
    Lock lock(state().mutex);
    size_t next = 0;
    for (const Call& c : state().journal) {
        if (next < names.size() && c.name == names[next])
            ++next;
    }
    return next == names.size();
}

std::vector<std::string> argsOf(const std::string& name, size_t index)
{
    std::vector<std::string> out;
    // A call with too few arguments adds an empty string, so entry k still belongs to the k-th
    // call of that name.
    for (const Call& c : callsNamed(name))
        out.push_back(index < c.args.size() ? c.args[index] : std::string());
    return out;
}

// Replaces a fault set for one call, and starts the count again.
void setFault(Fault fault, bool on)
{
    Lock lock(state().mutex);
    FaultState& f = state().faults[fault];
    f.on = on;
    f.nth = 0;
    f.calls = 0;
}

// Counts from now, not from the start of the run; with n of 0 or less no call fails.
void setFaultOnCall(Fault fault, long n)
{
    Lock lock(state().mutex);
    FaultState& f = state().faults[fault];
    f.on = false;
    f.nth = n;
    f.calls = 0;
}

// Drops the entries themselves, so calls are no longer counted either.
void clearFaults()
{
    Lock lock(state().mutex);
    state().faults.clear();
}

} // namespace macsim
