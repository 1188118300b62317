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
    for (size_t i = 0; i < s.world.screens.size(); ++i) {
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
