// CaptureScreens.cpp - the NSScreen list over macsim's AppKit, for hosts
// without AppKit. CaptureScreens.mm is the same on a Mac.
#include "capture/CaptureScreens.h"

#include <macsim/appkit.h>

#include <vector>

namespace karvo2 {
namespace {

// Each name serves twice: to ask whether a screen responds, and as the text recorded in its
// selector list.
const char* const kCurrentHeadroom = "maximumExtendedDynamicRangeColorComponentValue";
const char* const kPotentialHeadroom = "maximumPotentialExtendedDynamicRangeColorComponentValue";
const char* const kReferenceHeadroom = "maximumReferenceExtendedDynamicRangeColorComponentValue";
const char* const kName = "localizedName";
const char* const kInsets = "safeAreaInsets";

// The buffer leaves room for 4095 bytes and the terminator. A longer text makes the conversion
// fail and comes back empty, not cut short.
std::string utf8(CFStringRef text)
{
    std::vector<char> buffer(4096, 0);
    if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return std::string();
    return buffer.data();
}

void putRect(const CGRect& r, double (&out)[4])
{
    out[0] = r.origin.x;
    out[1] = r.origin.y;
    out[2] = r.size.width;
    out[3] = r.size.height;
}

} // namespace

// Reads each screen into plain C++ values, so that nothing in the result refers to an AppKit
// object. Without a screen list the result is empty.
std::vector<CapturedScreen> captureScreens()
{
    std::vector<CapturedScreen> result;
    // Stays in place until the last screen has been read: objects autoreleased by the calls below
    // may go away when it is popped, which is why names and numbers are copied out first.
    void* pool = objc_autoreleasePoolPush();
    CFArrayRef screens = MacsimNSScreenScreens();
    const CFIndex count = screens ? CFArrayGetCount(screens) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef screen = CFArrayGetValueAtIndex(screens, i);
        CapturedScreen s;
        CFDictionaryRef description = MacsimNSScreenDeviceDescription(screen);
        CFTypeRef number =
            description ? CFDictionaryGetValue(description, CFSTR("NSScreenNumber")) : nullptr;
        // The type is checked before the cast, as a dictionary value may be of any type. Otherwise
        // hasNumber stays as it was and no ScreenNumber is written.
        if (number && CFGetTypeID(number) == CFNumberGetTypeID()) {
            // Read as 64 bits because display ids use the full unsigned 32-bit range: 0x80000001
            // would not fit a signed 32-bit number, but narrows correctly from here.
            int64_t value = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value);
            s.hasNumber = true;
            s.number = static_cast<uint32_t>(value);
        }
        s.backingScaleFactor = MacsimNSScreenBackingScaleFactor(screen);
        s.depth = MacsimNSScreenDepth(screen);
        putRect(MacsimNSScreenFrame(screen), s.frame);
        putRect(MacsimNSScreenVisibleFrame(screen), s.visibleFrame);
        // Records what the screen responds to in this fixed order, independently of the values
        // read below.
        for (const char* selector :
             {kCurrentHeadroom, kPotentialHeadroom, kReferenceHeadroom, kName, kInsets})
            if (MacsimNSScreenRespondsToSelector(screen, selector))
                s.selectors.push_back(selector);
        // Each newer property is asked for only after the screen says it responds, since an
        // NSScreen may lack it. The same holds for the headrooms and the name.
        if (MacsimNSScreenRespondsToSelector(screen, kInsets)) {
            const MacsimNSEdgeInsets insets = MacsimNSScreenSafeAreaInsets(screen);
            s.hasInsets = true;
            s.insets[0] = insets.top;
            s.insets[1] = insets.left;
            s.insets[2] = insets.bottom;
            s.insets[3] = insets.right;
        }
        // Slot and bit go together: 0 is current, 1 potential, 2 reference. screenEntries() reads
        // a slot only if its bit is set.
        if (MacsimNSScreenRespondsToSelector(screen, kCurrentHeadroom)) {
            s.edr[0] = MacsimNSScreenMaximumExtendedDynamicRangeColorComponentValue(screen);
            s.edrKnown |= kCapturedEdrCurrent;
        }
        if (MacsimNSScreenRespondsToSelector(screen, kPotentialHeadroom)) {
            s.edr[1] =
                MacsimNSScreenMaximumPotentialExtendedDynamicRangeColorComponentValue(screen);
            s.edrKnown |= kCapturedEdrPotential;
        }
        if (MacsimNSScreenRespondsToSelector(screen, kReferenceHeadroom)) {
            s.edr[2] =
                MacsimNSScreenMaximumReferenceExtendedDynamicRangeColorComponentValue(screen);
            s.edrKnown |= kCapturedEdrReference;
        }
        if (MacsimNSScreenRespondsToSelector(screen, kName)) {
            // A screen may respond and still give no name, in which case hasName is not set.
            if (CFStringRef name = MacsimNSScreenLocalizedName(screen)) {
                s.hasName = true;
                s.name = utf8(name);
            }
        }
        result.push_back(s);
    }
    objc_autoreleasePoolPop(pool);
    return result;
}

} // namespace karvo2
