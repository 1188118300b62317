// State.h - macsim's global state behind one recursive lock: the world, the
// registry of live CF objects, IOKit references, pools, loader handles,
// journal, faults and accounting. Internal to macsim.
#ifndef MACSIM_STATE_H
#define MACSIM_STATE_H

#include <CoreFoundation/CoreFoundation.h>
#include <macsim/macsim.h>

#include "world/PointerSet.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace macsim {
namespace detail {

enum TypeIds : CFTypeID {
    kTypeNull = 1,
    kTypeBoolean,
    kTypeString,
    kTypeNumber,
    kTypeData,
    kTypeArray,
    kTypeDictionary,
    kTypeURL,
    kTypeUUID,
    kTypeBundle,
    kTypeAllocator,
    kTypeDisplayMode,
    kTypeDisplayLink,
    kTypeScreen,
    kTypeRunLoop,
    kTypeRunLoopSource,
};

enum class Category { CF, DisplayMode, DisplayLink };

// Base of every CF object macsim hands out. Immortal objects (constants) are
// never counted and ignore retain/release.
struct Object {
    explicit Object(CFTypeID t, bool immortalObject = false);
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    CFTypeID typeId;
    long refs = 1;
    bool immortal;
    Category category = Category::CF;
};

struct FaultState {
    bool on = false;
    long nth = 0;
    long calls = 0;
};

struct IoIterator {
    std::vector<size_t> services;
    size_t position = 0;
    long refs = 1;
};

struct Pool {
    void* token;
    std::vector<const Object*> objects;
};

// What the main run loop has pending, in the order it became pending.
struct MainLoopItem {
    enum class Kind { Source, Notice, AppKitScreens };
    Kind kind = Kind::Notice;
    const Object* source = nullptr; // Source: a signalled run loop source, retained by the item
    std::vector<Screen> screens;    // AppKitScreens: AppKit's list as it becomes
};

using ReconfigurationCallback = void (*)(uint32_t display, uint32_t flags, void* userInfo);
using NoticeObserver = void (*)(void* context);

struct State {
    std::recursive_mutex mutex;
    World world;
    PointerSet<const Object> live;
    std::unordered_set<const Object*> immortals;
    bool tearingDown = false;

    std::map<uint32_t, long> serviceRefs; // library references per service handle
    std::map<uint32_t, long> aliasRefs;   // extra retains of CoreGraphics-owned handles
    std::map<uint32_t, IoIterator> iterators;
    uint32_t nextIterator = 0x90003;

    // Each thread's stack of autorelease pools, innermost last, as on a Mac.
    std::map<std::thread::id, std::vector<Pool>> pools;
    uintptr_t nextPool = 0x1000;

    std::map<void*, long> imageHandles; // simulated framework images
    std::map<void*, long> realHandles;  // real dlopen handles

    // Display reconfiguration callbacks, AppKit notice observers (each pair
    // once per registration) and the main run loop: the sources added to it,
    // each retained by it, and what it has pending.
    std::vector<std::pair<ReconfigurationCallback, void*>> reconfigurationCallbacks;
    std::vector<std::pair<NoticeObserver, void*>> noticeObservers;
    std::vector<const Object*> mainLoopSources;
    std::deque<MainLoopItem> mainLoop;

    bool journalOn = false;
    std::vector<Call> journal;
    std::map<Fault, FaultState> faults;
    Counts counts;
    std::vector<std::string> misuse;
};

State& state();
using Lock = std::lock_guard<std::recursive_mutex>;

// Whatever sets a world up (reset(), a world file, an import) calls
// worldSetUp(); claimWorldSetUp() is true for the first caller that finds
// the world not set up yet, which then sets it up (from MACSIM_WORLD).
void worldSetUp();
bool claimWorldSetUp();

// ---- object registry (call with the lock held) ----
void registerObject(Object* obj, Category category);
void retainObject(const Object* obj);
void releaseObject(const Object* obj);
// The object behind cf when it is live or immortal; otherwise null (and, when
// what is given, counts a misuse naming the call).
const Object* lookup(CFTypeRef cf, const char* what);
template <class T> const T* lookupAs(CFTypeRef cf, CFTypeID type, const char* what)
{
    const Object* obj = lookup(cf, what);
    if (!obj)
        return nullptr;
    if (obj->typeId != type) {
        void noteMisuse(const std::string& text);
        noteMisuse(std::string(what) + ": object of the wrong CF type");
        return nullptr;
    }
    return static_cast<const T*>(obj);
}
void noteMisuse(const std::string& text);
const char* typeName(CFTypeID type);
void noteOverRelease(const std::string& text);

// ---- journal and faults ----
void journalCall(const char* name, std::vector<std::string> args = {});
bool shouldFail(Fault fault);

// ---- conversions ----
// A fresh CF object tree for a Value, counted as the caller's (+1).
CFTypeRef makeCF(const Value& v);
// Like makeCF, with strings under "DeviceProfileURL" keys and inside
// "CustomProfiles" turned into file URLs (ColorSync device info).
CFTypeRef makeColorSyncCF(const Value& v);
CFStringRef makeString(const std::string& utf8);
CFURLRef makeUrl(const std::string& path, bool isDirectory);
CFUUIDRef makeUuid(const uint8_t bytes[16]);
// The Value held by a CF object (URLs become Url values); null for unknown objects.
Value valueFromCF(CFTypeRef cf);
std::string stringText(CFStringRef s); // "" when not a live string
bool parseUuid(const std::string& text, uint8_t out[16]);
std::string formatUuid(const uint8_t bytes[16]);
const uint8_t* uuidBytes(CFUUIDRef uuid); // null when not a live UUID
std::string hex(uint64_t v);

// Frees every live object and clears all handles (used by reset()).
void destroyAll();

} // namespace detail
} // namespace macsim

#endif // MACSIM_STATE_H
