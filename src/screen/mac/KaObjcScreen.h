// KaObjcScreen.h - the AppKit queries of the macOS back end. Internal.
//
// KaObjcScreenGetNSScreen finds the NSScreen that shows a CoreGraphics
// display; the exported KaObjcScreenGetScreenScale and
// KaObjcScreenGetScreenColorDepth (libkarvo2.h) read its backing scale factor
// and depth, and the internal queries below its visible frame, safe-area
// insets, dynamic range headroom and localized name, each inside an
// autorelease pool of its own. Properties newer than macOS 10.11 are asked
// only when the screen responds to their selector. KaObjcScreen.mm
// implements them with AppKit on a Mac, KaObjcScreen.cpp over macsim's screen
// list elsewhere; both follow the same steps.
#ifndef KA_OBJC_SCREEN_H
#define KA_OBJC_SCREEN_H

#include <cstdint>
#include <string>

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

// A rectangle in Cocoa coordinates: origin at the bottom left of the main
// screen, y growing upwards.
struct KaObjcRect {
    double x, y, width, height;
};
// NSEdgeInsets, in points.
struct KaObjcInsets {
    double top, left, bottom, right;
};

// visibleFrame of the display's screen; false when no screen shows it.
bool KaObjcScreenGetVisibleFrame(uint32_t displayId, KaObjcRect* frame);
// safeAreaInsets (macOS 12); false when no screen shows the display or the
// screen does not have the property.
bool KaObjcScreenGetSafeAreaInsets(uint32_t displayId, KaObjcInsets* insets);
// The three headroom values, each with its known bit when the screen has the
// property; 1.0 / 1.0 / 0.0 for what it cannot say.
KaScreenEdr KaObjcScreenGetEdr(uint32_t displayId);
// localizedName (macOS 10.15) as UTF-8; false when no screen shows the
// display, the screen does not have the property or it gives no name.
bool KaObjcScreenGetLocalizedName(uint32_t displayId, std::string* name);

#endif // KA_OBJC_SCREEN_H
