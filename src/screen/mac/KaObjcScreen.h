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
#include <vector>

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

// The NSScreen of each display ID, from one walk over the screens and their
// device descriptions, so that an update asks AppKit a number of times linear
// in the displays instead of walking every screen for each display. Made
// inside update() and living only there: the exported queries above and the
// live reads look their screen up afresh. The table retains the screens it
// keeps and releases them when it dies. When the walk fails it is empty and
// its queries answer the defaults; only running out of memory is thrown, so
// that the update drops its half-built list.
class KaObjcScreenTable {
public:
    // A display ID, the screen's place in AppKit's list, and the screen, retained.
    struct Entry {
        uint32_t displayId;
        uint32_t order;
        const void* screen;
    };

    KaObjcScreenTable();
    ~KaObjcScreenTable();
    KaObjcScreenTable(const KaObjcScreenTable&) = delete;
    KaObjcScreenTable& operator=(const KaObjcScreenTable&) = delete;

    // The display's screen's backing scale factor, as KaObjcScreenGetScreenScale.
    double scale(uint32_t displayId) const;
    // The display's screen's bits per pixel, as KaObjcScreenGetScreenColorDepth.
    uint32_t colorDepth(uint32_t displayId) const;
    // The display's screen's localized name, as KaObjcScreenGetLocalizedName.
    bool localizedName(uint32_t displayId, std::string* name) const;

private:
    // The first screen of the walk whose number is displayId, or null.
    const void* find(uint32_t displayId) const;
    // Sorts the entries by display ID and releases all but the first screen
    // of each number (KaAppKitScreenOrder.cpp, shared by both platforms).
    void keepFirstOfEachNumber();
    void releaseScreens();
    // Gives back the reference the table took (the platform's own release).
    static void releaseScreen(const void* screen);

    // By display ID; the first screen of each number in AppKit's order.
    std::vector<Entry> m_screens;
};

#endif // KA_OBJC_SCREEN_H
