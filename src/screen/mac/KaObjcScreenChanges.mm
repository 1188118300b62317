// KaObjcScreenChanges.mm - AppKit's part in display change notification on a
// Mac. KaObjcScreenChanges.cpp is the same logic over macsim for other hosts.
#include "screen/mac/KaObjcScreenChanges.h"

#include "screen/KaScreenChanges.h"

#import <AppKit/AppKit.h>

// The observer is the class itself: nothing is allocated, so nothing can
// outlive the registration. Hidden, like every symbol the library does not
// export.
__attribute__((visibility("hidden")))
@interface KaScreenParametersObserver : NSObject
+ (void)screenParametersChanged:(NSNotification*)notification;
@end

@implementation KaScreenParametersObserver
// AppKit posts the notice on the main thread. An exception must not reach
// the notification center.
+ (void)screenParametersChanged:(NSNotification*)notification
{
    (void)notification;
    try {
        ka::changes::noteParameters();
    } catch (...) {
    }
}
@end

bool KaObjcApplicationExists()
{
    return NSApp != nil;
}

bool KaObjcObserveScreenParameters()
{
    @autoreleasepool {
        [[NSNotificationCenter defaultCenter]
            addObserver:(id)[KaScreenParametersObserver class]
               selector:@selector(screenParametersChanged:)
                   name:NSApplicationDidChangeScreenParametersNotification
                 object:nil];
    }
    return true;
}

void KaObjcStopObservingScreenParameters()
{
    @autoreleasepool {
        [[NSNotificationCenter defaultCenter]
            removeObserver:(id)[KaScreenParametersObserver class]
                      name:NSApplicationDidChangeScreenParametersNotification
                    object:nil];
    }
}
