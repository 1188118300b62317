// appkit-newer-than-10.11.mm - sends NSScreen properties that macOS gained
// after 10.11 directly, without asking respondsToSelector: first. The macOS
// stage compiles it twice against the stub AppKit: for macOS 12 it must
// compile, for 10.11 it must fail on each of them, which shows that the
// stub's availability markup is on, so that the library (built with warnings
// as errors) cannot make such a call unnoticed.
#import <AppKit/AppKit.h>

double probeEdr(NSScreen* screen)
{
    return [screen maximumPotentialExtendedDynamicRangeColorComponentValue] +
           [screen maximumReferenceExtendedDynamicRangeColorComponentValue];
}

NSString* probeName(NSScreen* screen)
{
    return [screen localizedName];
}

CGFloat probeInsets(NSScreen* screen)
{
    return [screen safeAreaInsets].top;
}
