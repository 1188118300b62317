// appkit.h - the C++ face of macsim's AppKit: autorelease pools and the
// NSScreen list, for the C++ twin of the Objective-C AppKit queries.
//
// Objects these calls return are autoreleased: they stay valid until the
// innermost open pool of the calling thread pops and the caller never releases
// them. Each thread has its own stack of pools, as on a Mac: a pool is popped
// on the thread that pushed it. Asking for screens with no pool open on the
// thread leaks the objects, as on a Mac, and accounting shows it.
#ifndef MACSIM_APPKIT_H
#define MACSIM_APPKIT_H

#include <CoreFoundation/CoreFoundation.h>

typedef long NSInteger;
typedef int32_t NSWindowDepth;

enum : NSWindowDepth {
    NSWindowDepthTwentyfourBitRGB = 0x208,
    NSWindowDepthSixtyfourBitRGB = 0x210,
    NSWindowDepthOnehundredtwentyeightBitRGB = 0x220
};

extern "C" {
void* objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void* pool);
}

// [NSScreen screens]: an array of opaque screen objects (CFTypeRef).
CFArrayRef MacsimNSScreenScreens(void);
// [screen deviceDescription]: "NSScreenNumber" -> CFNumber when the world gives one.
CFDictionaryRef MacsimNSScreenDeviceDescription(CFTypeRef screen);
// [screen backingScaleFactor]; 0.0 for a null or foreign object.
double MacsimNSScreenBackingScaleFactor(CFTypeRef screen);
// [screen depth]; 0 for a null or foreign object.
NSWindowDepth MacsimNSScreenDepth(CFTypeRef screen);
extern "C" {
NSInteger NSBitsPerPixelFromDepth(NSWindowDepth depth);
NSInteger NSBitsPerSampleFromDepth(NSWindowDepth depth);
}

#endif // MACSIM_APPKIT_H
