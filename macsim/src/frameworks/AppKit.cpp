// AppKit.cpp - macsim's AppKit: autorelease pools and the NSScreen list.
#include "frameworks/CFTypes.h"
#include "readers/EnvironmentWorld.h"

#include <macsim/appkit.h>

using namespace macsim;
using namespace macsim::detail;

#define MACSIM_LOCK Lock lock_(state().mutex)

// The calling thread's pool stack: on a Mac every thread has its own, and an
// object goes to the innermost pool of the thread that autoreleases it.
static std::vector<Pool>& threadPools()
{
    return state().pools[std::this_thread::get_id()];
}

// Hands obj to the calling thread's innermost pool; with none open it leaks,
// as on a Mac.
static void autorelease(const Object* obj)
{
    State& s = state();
    auto stack = s.pools.find(std::this_thread::get_id());
    if (stack == s.pools.end() || stack->second.empty()) {
        ++s.counts.unpooledAutoreleases;
        return;
    }
    stack->second.back().objects.push_back(obj);
}

extern "C" {

void* objc_autoreleasePoolPush(void)
{
    MACSIM_LOCK;
    journalCall("objc_autoreleasePoolPush");
    State& s = state();
    // Pool tokens are numbers that are never dereferenced.
    void* token = reinterpret_cast<void*>(s.nextPool); // NOLINT(performance-no-int-to-ptr)
    s.nextPool += 16;
    threadPools().push_back(Pool{token, {}});
    return token;
}

void objc_autoreleasePoolPop(void* pool)
{
    MACSIM_LOCK;
    journalCall("objc_autoreleasePoolPop");
    // Only the calling thread's own pools can be popped; another thread's
    // pool is as unknown here as one never pushed.
    std::vector<Pool>& pools = threadPools();
    size_t at = pools.size();
    for (size_t i = 0; i < pools.size(); ++i)
        if (pools[i].token == pool)
            at = i;
    if (at == pools.size()) {
        if (pools.empty())
            state().pools.erase(std::this_thread::get_id());
        noteOverRelease("objc_autoreleasePoolPop of a pool that is not open on this thread");
        return;
    }
    // Popping a pool also pops every pool pushed after it.
    while (pools.size() > at) {
        std::vector<const Object*> objects = std::move(pools.back().objects);
        pools.pop_back();
        for (const Object* obj : objects)
            releaseObject(obj);
    }
    // A thread with no pool left keeps no entry.
    if (pools.empty())
        state().pools.erase(std::this_thread::get_id());
}

NSInteger NSBitsPerPixelFromDepth(NSWindowDepth depth)
{
    const NSInteger bitsPerSample = depth & 0xFF;
    // 0x200 marks RGB, 0x100 gray. The RGB depths are named after their pixel
    // size: 24 bits at 8 bits per sample, but 64 and 128 (padded to four
    // samples) at 16 and 32.
    if (depth & 0x200)
        return bitsPerSample * (bitsPerSample >= 16 ? 4 : 3);
    if (depth & 0x100)
        return bitsPerSample;
    return 0;
}

NSInteger NSBitsPerSampleFromDepth(NSWindowDepth depth)
{
    return depth & 0xFF;
}

} // extern "C"

CFArrayRef MacsimNSScreenScreens(void)
{
    useEnvironmentWorld();
    MACSIM_LOCK;
    journalCall("NSScreen.screens");
    State& s = state();
    auto* array = create<__CFArray>();
    const size_t count = shouldFail(Fault::ScreenList) ? 0 : s.world.screens.size();
    for (size_t i = 0; i < count; ++i) {
        auto* screen = create<MacsimScreenObject>();
        screen->index = i;
        array->values.push_back(screen);
    }
    autorelease(array);
    return array;
}

static const Screen* screenOf(CFTypeRef screen, const char* what)
{
    auto* obj = lookupAs<MacsimScreenObject>(screen, kTypeScreen, what);
    if (!obj || obj->index >= state().world.screens.size())
        return nullptr;
    return &state().world.screens[obj->index];
}

CFDictionaryRef MacsimNSScreenDeviceDescription(CFTypeRef screen)
{
    MACSIM_LOCK;
    journalCall("NSScreen.deviceDescription");
    const Screen* sc = screenOf(screen, "NSScreen.deviceDescription");
    if (!sc)
        return nullptr;
    Value desc = Value::dict();
    if (sc->screenNumber)
        desc.set("NSScreenNumber", Value::integer(*sc->screenNumber));
    desc.set("NSDeviceBitsPerSample", Value::integer(NSBitsPerSampleFromDepth(sc->depth)));
    auto* dict = static_cast<const Object*>(makeCF(desc));
    autorelease(dict);
    return static_cast<CFDictionaryRef>(static_cast<CFTypeRef>(dict));
}

double MacsimNSScreenBackingScaleFactor(CFTypeRef screen)
{
    MACSIM_LOCK;
    journalCall("NSScreen.backingScaleFactor");
    const Screen* sc = screenOf(screen, "NSScreen.backingScaleFactor");
    return sc ? sc->backingScaleFactor : 0.0;
}

NSWindowDepth MacsimNSScreenDepth(CFTypeRef screen)
{
    MACSIM_LOCK;
    journalCall("NSScreen.depth");
    const Screen* sc = screenOf(screen, "NSScreen.depth");
    return sc ? sc->depth : 0;
}

// ---- properties, with the newer ones present only where the world says ----

static bool isNewerSelector(const std::string& name)
{
    for (const AppKitSelector& s : newerAppKitSelectors())
        if (name == s.name)
            return true;
    return false;
}

static bool respondsTo(const std::string& name)
{
    static const char* const older[] = {
        "screens", "deviceDescription", "depth", "backingScaleFactor", "frame", "visibleFrame"};
    for (const char* o : older)
        if (name == o)
            return true;
    if (!isNewerSelector(name))
        return false;
    const auto& present = state().world.appKitSelectors;
    if (!present)
        return true;
    for (const std::string& p : *present)
        if (p == name)
            return true;
    return false;
}

// The screen for a property call; null (with a misuse counted) when the
// object is not a screen or the world's AppKit lacks the property.
static const Screen* screenFor(CFTypeRef screen, const char* selector)
{
    const std::string what = std::string("NSScreen.") + selector;
    journalCall(what.c_str());
    const Screen* sc = screenOf(screen, what.c_str());
    if (sc && !respondsTo(selector)) {
        noteMisuse(what + ": unrecognized selector sent to instance (not in this macOS)");
        return nullptr;
    }
    return sc;
}

static CGRect cgRect(const CocoaRect& r)
{
    CGRect out = {{r.x, r.y}, {r.width, r.height}};
    return out;
}

// The frame AppKit derives from the display with the screen's number: its
// bounds flipped with the main display's height.
static CocoaRect frameOf(const Screen& sc)
{
    if (sc.frame)
        return *sc.frame;
    const World& w = state().world;
    const Display* shown = nullptr;
    for (const Display& d : w.displays)
        if (sc.screenNumber && d.id == *sc.screenNumber)
            shown = &d;
    if (!shown)
        return CocoaRect{};
    const CGRect mainBounds = CGDisplayBounds(CGMainDisplayID());
    return CocoaRect{shown->x, mainBounds.size.height - (shown->y + shown->height), shown->width,
                     shown->height};
}

bool MacsimNSScreenRespondsToSelector(CFTypeRef screen, const char* selectorName)
{
    MACSIM_LOCK;
    journalCall("NSScreen.respondsToSelector:", {selectorName ? selectorName : "(null)"});
    if (!screenOf(screen, "NSScreen.respondsToSelector:") || !selectorName)
        return false;
    return respondsTo(selectorName);
}

CGRect MacsimNSScreenFrame(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "frame");
    return sc ? cgRect(frameOf(*sc)) : CGRectZero;
}

CGRect MacsimNSScreenVisibleFrame(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "visibleFrame");
    if (!sc)
        return CGRectZero;
    return cgRect(sc->visibleFrame ? *sc->visibleFrame : frameOf(*sc));
}

MacsimNSEdgeInsets MacsimNSScreenSafeAreaInsets(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "safeAreaInsets");
    if (!sc)
        return MacsimNSEdgeInsets{0, 0, 0, 0};
    const EdgeInsets& i = sc->safeAreaInsets;
    return MacsimNSEdgeInsets{i.top, i.left, i.bottom, i.right};
}

double MacsimNSScreenMaximumExtendedDynamicRangeColorComponentValue(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "maximumExtendedDynamicRangeColorComponentValue");
    return sc ? sc->edr.current : 0.0;
}

double MacsimNSScreenMaximumPotentialExtendedDynamicRangeColorComponentValue(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "maximumPotentialExtendedDynamicRangeColorComponentValue");
    return sc ? sc->edr.potential : 0.0;
}

double MacsimNSScreenMaximumReferenceExtendedDynamicRangeColorComponentValue(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "maximumReferenceExtendedDynamicRangeColorComponentValue");
    return sc ? sc->edr.reference : 0.0;
}

CFStringRef MacsimNSScreenLocalizedName(CFTypeRef screen)
{
    MACSIM_LOCK;
    const Screen* sc = screenFor(screen, "localizedName");
    if (!sc || !sc->localizedName || shouldFail(Fault::LocalizedName))
        return nullptr;
    auto* name = static_cast<const Object*>(static_cast<CFTypeRef>(makeString(*sc->localizedName)));
    autorelease(name);
    return static_cast<CFStringRef>(static_cast<CFTypeRef>(name));
}
