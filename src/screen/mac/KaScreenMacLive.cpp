// KaScreenMacLive.cpp - the values AppKit changes without a reconfiguration
// (work area, safe area, dynamic range headroom), read when asked and turned
// into the desktop coordinates and whole units of the screen record.
#include "screen/mac/KaScreenMacFacts.h"

#include <CoreGraphics/CoreGraphics.h>

#include "screen/mac/KaMacRounding.h"
#include "screen/mac/KaObjcScreen.h"

namespace {

// Cocoa's y grows upwards from the bottom of the main display; the desktop's
// grows downwards from its top. The flip uses the main display's height in
// double precision; each field is then rounded as the bounds are.
bool workArea(uint32_t displayId, KaRect* area)
{
    KaObjcRect visible = {0.0, 0.0, 0.0, 0.0};
    if (!KaObjcScreenGetVisibleFrame(displayId, &visible))
        return false;
    const double mainHeight = CGDisplayBounds(CGMainDisplayID()).size.height;
    const double top = mainHeight - (visible.y + visible.height);
    *area = KaRectMake(ka::roundHalfAwayToInt32(visible.x), ka::roundHalfAwayToInt32(top),
                       ka::roundHalfAwayToInt32(visible.width),
                       ka::roundHalfAwayToInt32(visible.height));
    return true;
}

bool safeAreaInsets(uint32_t displayId, KaInsets* insets)
{
    KaObjcInsets given = {0.0, 0.0, 0.0, 0.0};
    if (!KaObjcScreenGetSafeAreaInsets(displayId, &given))
        return false;
    insets->top = ka::roundHalfAwayToInt32(given.top);
    insets->left = ka::roundHalfAwayToInt32(given.left);
    insets->bottom = ka::roundHalfAwayToInt32(given.bottom);
    insets->right = ka::roundHalfAwayToInt32(given.right);
    return true;
}

KaScreenEdr edr(uint32_t displayId)
{
    return KaObjcScreenGetEdr(displayId);
}

const ka::LiveScreenQueries kMacLiveQueries = {workArea, safeAreaInsets, edr};

} // namespace

const ka::LiveScreenQueries& ka::macLiveQueries()
{
    return kMacLiveQueries;
}
