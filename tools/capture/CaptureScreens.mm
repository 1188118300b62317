// CaptureScreens.mm - the NSScreen list on a Mac. CaptureScreens.cpp is the
// same over macsim for other hosts.
#include "capture/CaptureScreens.h"

#import <AppKit/AppKit.h>

namespace karvo2 {

std::vector<CapturedScreen> captureScreens()
{
    std::vector<CapturedScreen> result;
    @autoreleasepool {
        for (NSScreen* screen in [NSScreen screens]) {
            CapturedScreen s;
            id number = [[screen deviceDescription] valueForKey:@"NSScreenNumber"];
            if (number != nil && [number isKindOfClass:[NSNumber class]]) {
                s.hasNumber = true;
                s.number = [(NSNumber*)number unsignedIntValue];
            }
            s.backingScaleFactor = [screen backingScaleFactor];
            s.depth = static_cast<int32_t>([screen depth]);
            result.push_back(s);
        }
    }
    return result;
}

} // namespace karvo2
