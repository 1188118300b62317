// CaptureScreens.cpp - the NSScreen list over macsim's AppKit, for hosts
// without AppKit. CaptureScreens.mm is the same on a Mac.
#include "capture/CaptureScreens.h"

#include <macsim/appkit.h>

namespace karvo2 {

std::vector<CapturedScreen> captureScreens()
{
    std::vector<CapturedScreen> result;
    void* pool = objc_autoreleasePoolPush();
    CFArrayRef screens = MacsimNSScreenScreens();
    const CFIndex count = screens ? CFArrayGetCount(screens) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef screen = CFArrayGetValueAtIndex(screens, i);
        CapturedScreen s;
        CFDictionaryRef description = MacsimNSScreenDeviceDescription(screen);
        CFTypeRef number =
            description ? CFDictionaryGetValue(description, CFSTR("NSScreenNumber")) : nullptr;
        if (number && CFGetTypeID(number) == CFNumberGetTypeID()) {
            int64_t value = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value);
            s.hasNumber = true;
            s.number = static_cast<uint32_t>(value);
        }
        s.backingScaleFactor = MacsimNSScreenBackingScaleFactor(screen);
        s.depth = MacsimNSScreenDepth(screen);
        result.push_back(s);
    }
    objc_autoreleasePoolPop(pool);
    return result;
}

} // namespace karvo2
