// KaObjcScreen.mm - the AppKit queries on a Mac. KaObjcScreen.cpp is the same
// logic over macsim for other hosts.
#include "screen/mac/KaObjcScreen.h"

#include "KaCGuard.h"

#import <AppKit/AppKit.h>

NSScreen* KaObjcScreenGetNSScreen(uint32_t displayId)
{
    for (NSScreen* screen in [NSScreen screens]) {
        id number = [[screen deviceDescription] valueForKey:@"NSScreenNumber"];
        if (number == nil || ![number isKindOfClass:[NSNumber class]])
            continue;
        // unsignedIntValue instead of getValue:, which writes as many bytes as
        // the number's own type holds and could overrun a 32-bit variable.
        const uint32_t value = [(NSNumber*)number unsignedIntValue];
        if (value == displayId)
            return screen;
    }
    return nil;
}

// Both exported queries answer their default when anything throws.
double KaObjcScreenGetScreenScale(uint32_t displayId)
{
    return ka::guardedCall(kKaObjcScreenDefaultScale, [&] {
        double scale = kKaObjcScreenDefaultScale;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            if (screen != nil)
                scale = [screen backingScaleFactor];
        }
        return scale;
    });
}

uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId)
{
    return ka::guardedCall(kKaObjcScreenDefaultColorDepth, [&] {
        uint32_t depth = kKaObjcScreenDefaultColorDepth;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            if (screen != nil)
                depth = static_cast<uint32_t>(NSBitsPerPixelFromDepth([screen depth]));
        }
        return depth;
    });
}
