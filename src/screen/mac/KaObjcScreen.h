// KaObjcScreen.h - the AppKit queries of the macOS back end. Internal.
//
// KaObjcScreenGetNSScreen finds the NSScreen that shows a CoreGraphics
// display; the exported KaObjcScreenGetScreenScale and
// KaObjcScreenGetScreenColorDepth (libkarvo2.h) read its backing scale factor
// and depth inside an autorelease pool of their own. KaObjcScreen.mm
// implements them with AppKit on a Mac, KaObjcScreen.cpp over macsim's screen
// list elsewhere; both follow the same steps.
#ifndef KA_OBJC_SCREEN_H
#define KA_OBJC_SCREEN_H

#include <cstdint>

#include "libkarvo2.h"

// The screen is autoreleased: valid until the caller's pool is popped, never
// released by the caller. The function opens no pool of its own.
#if defined(__OBJC__)
@class NSScreen;
NSScreen* KaObjcScreenGetNSScreen(uint32_t displayId);
#elif !defined(__APPLE__)
#include <CoreFoundation/CoreFoundation.h>
CFTypeRef KaObjcScreenGetNSScreen(uint32_t displayId);
#endif

// What the queries answer for a display that no screen shows.
const double kKaObjcScreenDefaultScale = 1.0;
const uint32_t kKaObjcScreenDefaultColorDepth = 24;

#endif // KA_OBJC_SCREEN_H
