// appkit.h - the C++ face of macsim's AppKit: autorelease pools and the
// NSScreen list, for the C++ twin of the Objective-C AppKit queries.
//
// Each NSScreen property is one function. The properties newer than macOS
// 10.11 exist only where the world says so (World::appKitSelectors): ask
// MacsimNSScreenRespondsToSelector first, as code for a 10.11 Mac must; a
// property the screen lacks counts as a misuse (on a Mac: "unrecognized
// selector sent to instance", an exception) and answers 0 or null.
//
// Objects these calls return are autoreleased: they stay valid until the
// innermost open pool of the calling thread pops and the caller never releases
// them. Each thread has its own stack of pools, as on a Mac: a pool is popped
// on the thread that pushed it. Asking for screens with no pool open on the
// thread leaks the objects, as on a Mac, and accounting shows it.
#ifndef MACSIM_APPKIT_H
#define MACSIM_APPKIT_H

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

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

// NSEdgeInsets.
struct MacsimNSEdgeInsets {
    CGFloat top, left, bottom, right;
};

// [screen respondsToSelector:@selector(name)] for an NSScreen property name.
bool MacsimNSScreenRespondsToSelector(CFTypeRef screen, const char* selectorName);
// [screen frame] and [screen visibleFrame], Cocoa coordinates; zeros for a
// null or foreign object.
CGRect MacsimNSScreenFrame(CFTypeRef screen);
CGRect MacsimNSScreenVisibleFrame(CFTypeRef screen);
// [screen safeAreaInsets] (macOS 12).
MacsimNSEdgeInsets MacsimNSScreenSafeAreaInsets(CFTypeRef screen);
// The headroom values (current: 10.11; potential and reference: 10.15).
double MacsimNSScreenMaximumExtendedDynamicRangeColorComponentValue(CFTypeRef screen);
double MacsimNSScreenMaximumPotentialExtendedDynamicRangeColorComponentValue(CFTypeRef screen);
double MacsimNSScreenMaximumReferenceExtendedDynamicRangeColorComponentValue(CFTypeRef screen);
// [screen localizedName] (10.15), autoreleased; null for nil.
CFStringRef MacsimNSScreenLocalizedName(CFTypeRef screen);
// NSApp != nil: whether the process made its NSApplication
// (macsim::World::hasApplication). Only then does AppKit post its
// screen-parameters notice.
bool MacsimNSAppExists(void);
// [[NSNotificationCenter defaultCenter] addObserver:selector:name:
// NSApplicationDidChangeScreenParametersNotification object:nil], the
// observer being a function and its context; the main run loop calls it
// when a queued notice is handled. Removed by the same pair (each add by one
// remove); the accounting counts observers not removed.
void MacsimNSNotificationCenterAddScreenParametersObserver(void (*callback)(void* context),
                                                           void* context);
void MacsimNSNotificationCenterRemoveScreenParametersObserver(void (*callback)(void* context),
                                                              void* context);
extern "C" {
NSInteger NSBitsPerPixelFromDepth(NSWindowDepth depth);
NSInteger NSBitsPerSampleFromDepth(NSWindowDepth depth);
}

#endif // MACSIM_APPKIT_H
