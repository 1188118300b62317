/* AppKit.h - the few AppKit declarations the library's Objective-C++ uses,
 * restated from Apple's documentation: NSScreen (screens, deviceDescription,
 * backingScaleFactor from 10.7, depth, frame, visibleFrame, and the newer
 * properties with the macOS version that brought each), NSWindowDepth,
 * NSBitsPerPixelFromDepth, NSApp and the screen-parameters notice. The availability attributes make
 * a use of a newer property without a check fail a build for 10.11, as Xcode's headers do. A Mac
 * build uses the SDK's own headers. */
#ifndef KA_STANDIN_APPKIT_H
#define KA_STANDIN_APPKIT_H

#include <CoreGraphics/CoreGraphics.h>
#import <Foundation/Foundation.h>

typedef int32_t NSWindowDepth;

/* NSGeometry.h: on 64-bit targets NSRect is CGRect. */
typedef CGRect NSRect;
typedef struct NSEdgeInsets {
    CGFloat top;
    CGFloat left;
    CGFloat bottom;
    CGFloat right;
} NSEdgeInsets;

#define KA_STANDIN_SINCE_10_11 __attribute__((availability(macos, introduced = 10.11)))
#define KA_STANDIN_SINCE_10_15 __attribute__((availability(macos, introduced = 10.15)))
#define KA_STANDIN_SINCE_12_0 __attribute__((availability(macos, introduced = 12.0)))

#ifdef __cplusplus
extern "C" {
#endif
NSInteger NSBitsPerPixelFromDepth(NSWindowDepth depth);
#ifdef __cplusplus
}
#endif

@interface NSScreen : NSObject
+ (NSArray<NSScreen*>*)screens;
+ (NSScreen*)mainScreen;
@property(readonly) NSWindowDepth depth;
@property(readonly) NSDictionary<NSString*, id>* deviceDescription;
@property(readonly) CGFloat backingScaleFactor;
@property(readonly) NSRect frame;
@property(readonly) NSRect visibleFrame;
@property(readonly) CGFloat maximumExtendedDynamicRangeColorComponentValue KA_STANDIN_SINCE_10_11;
@property(readonly)
    CGFloat maximumPotentialExtendedDynamicRangeColorComponentValue KA_STANDIN_SINCE_10_15;
@property(readonly)
    CGFloat maximumReferenceExtendedDynamicRangeColorComponentValue KA_STANDIN_SINCE_10_15;
@property(readonly, copy) NSString* localizedName KA_STANDIN_SINCE_10_15;
@property(readonly) NSEdgeInsets safeAreaInsets KA_STANDIN_SINCE_12_0;
@end

@interface NSApplication : NSObject
@end

/* The application object once made; nil before. */
extern NSApplication* NSApp;
extern NSNotificationName const NSApplicationDidChangeScreenParametersNotification;

#endif
