// KaObjcScreen.cpp - the AppKit queries over macsim's NSScreen list, for
// hosts without AppKit. KaObjcScreen.mm is the same logic in Objective-C++.
#include "screen/mac/KaObjcScreen.h"

#include "KaCGuard.h"

#include <macsim/appkit.h>

CFTypeRef KaObjcScreenGetNSScreen(uint32_t displayId)
{
    CFArrayRef screens = MacsimNSScreenScreens();
    if (screens == nullptr)
        return nullptr;
    const CFIndex count = CFArrayGetCount(screens);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef screen = CFArrayGetValueAtIndex(screens, i);
        CFDictionaryRef description = MacsimNSScreenDeviceDescription(screen);
        if (description == nullptr)
            continue;
        CFTypeRef number = CFDictionaryGetValue(description, CFSTR("NSScreenNumber"));
        if (number == nullptr || CFGetTypeID(number) != CFNumberGetTypeID())
            continue;
        // The number holds an unsigned 32-bit identifier; reading it wide and
        // keeping the low 32 bits gives that value whatever width it is stored in.
        int64_t value = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value);
        if (static_cast<uint32_t>(value) == displayId)
            return screen;
    }
    return nullptr;
}

// Both exported queries answer their default when anything throws; the pool
// is popped on every path.
double KaObjcScreenGetScreenScale(uint32_t displayId)
{
    void* pool = objc_autoreleasePoolPush();
    const double scale = ka::guardedCall(kKaObjcScreenDefaultScale, [&] {
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        return screen != nullptr ? MacsimNSScreenBackingScaleFactor(screen)
                                 : kKaObjcScreenDefaultScale;
    });
    objc_autoreleasePoolPop(pool);
    return scale;
}

uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId)
{
    void* pool = objc_autoreleasePoolPush();
    const uint32_t depth = ka::guardedCall(kKaObjcScreenDefaultColorDepth, [&] {
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        return screen != nullptr
                   ? static_cast<uint32_t>(NSBitsPerPixelFromDepth(MacsimNSScreenDepth(screen)))
                   : kKaObjcScreenDefaultColorDepth;
    });
    objc_autoreleasePoolPop(pool);
    return depth;
}
