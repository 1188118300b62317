// CaptureScreens.mm - the NSScreen list on a Mac. CaptureScreens.cpp is the
// same over macsim for other hosts. Properties newer than macOS 10.11 are
// sent by selector after respondsToSelector:, as the library sends them.
#include "capture/CaptureScreens.h"

#import <AppKit/AppKit.h>

#if defined(__APPLE__)
#include <objc/message.h>
#else
// GNUstep's runtime headers do not declare Apple's dispatch entry points.
extern "C" void objc_msgSend(void);
#endif

namespace karvo2 {
namespace {

// NSEdgeInsets, declared here because not every header set has it.
struct EdgeInsets {
    CGFloat top, left, bottom, right;
};

CGFloat sendForCGFloat(NSScreen* screen, SEL selector)
{
    return reinterpret_cast<CGFloat (*)(id, SEL)>(objc_msgSend)(screen, selector);
}

id sendForObject(NSScreen* screen, SEL selector)
{
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(screen, selector);
}

// On x86-64 a structure of four CGFloats comes back in memory (_stret).
EdgeInsets sendForInsets(NSScreen* screen, SEL selector)
{
#if defined(__APPLE__) && defined(__x86_64__)
    return reinterpret_cast<EdgeInsets (*)(id, SEL)>(objc_msgSend_stret)(screen, selector);
#else
    return reinterpret_cast<EdgeInsets (*)(id, SEL)>(objc_msgSend)(screen, selector);
#endif
}

void putRect(const NSRect& r, double (&out)[4])
{
    out[0] = r.origin.x;
    out[1] = r.origin.y;
    out[2] = r.size.width;
    out[3] = r.size.height;
}

} // namespace

std::vector<CapturedScreen> captureScreens()
{
    std::vector<CapturedScreen> result;
    const SEL current = @selector(maximumExtendedDynamicRangeColorComponentValue);
    const SEL potential = @selector(maximumPotentialExtendedDynamicRangeColorComponentValue);
    const SEL reference = @selector(maximumReferenceExtendedDynamicRangeColorComponentValue);
    const SEL name = @selector(localizedName);
    const SEL insets = @selector(safeAreaInsets);
    const SEL newer[] = {current, potential, reference, name, insets};
    const char* const newerNames[] = {"maximumExtendedDynamicRangeColorComponentValue",
                                      "maximumPotentialExtendedDynamicRangeColorComponentValue",
                                      "maximumReferenceExtendedDynamicRangeColorComponentValue",
                                      "localizedName", "safeAreaInsets"};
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
            putRect([screen frame], s.frame);
            putRect([screen visibleFrame], s.visibleFrame);
            for (size_t i = 0; i < sizeof newer / sizeof newer[0]; ++i)
                if ([screen respondsToSelector:newer[i]])
                    s.selectors.push_back(newerNames[i]);
            if ([screen respondsToSelector:insets]) {
                const EdgeInsets given = sendForInsets(screen, insets);
                s.hasInsets = true;
                s.insets[0] = given.top;
                s.insets[1] = given.left;
                s.insets[2] = given.bottom;
                s.insets[3] = given.right;
            }
            if ([screen respondsToSelector:current]) {
                s.edr[0] = sendForCGFloat(screen, current);
                s.edrKnown |= kCapturedEdrCurrent;
            }
            if ([screen respondsToSelector:potential]) {
                s.edr[1] = sendForCGFloat(screen, potential);
                s.edrKnown |= kCapturedEdrPotential;
            }
            if ([screen respondsToSelector:reference]) {
                s.edr[2] = sendForCGFloat(screen, reference);
                s.edrKnown |= kCapturedEdrReference;
            }
            if ([screen respondsToSelector:name]) {
                id text = sendForObject(screen, name);
                if (text != nil && [text isKindOfClass:[NSString class]]) {
                    const char* utf8 = [(NSString*)text UTF8String];
                    if (utf8 != nullptr) {
                        s.hasName = true;
                        s.name = utf8;
                    }
                }
            }
            result.push_back(s);
        }
    }
    return result;
}

} // namespace karvo2
