/* AppKit.h - the few AppKit declarations the library's Objective-C++ uses,
 * restated from Apple's documentation: NSScreen (screens, deviceDescription,
 * backingScaleFactor from 10.7, depth), NSWindowDepth and
 * NSBitsPerPixelFromDepth. A Mac build uses the SDK's own headers. */
#ifndef KA_STANDIN_APPKIT_H
#define KA_STANDIN_APPKIT_H

#include <CoreGraphics/CoreGraphics.h>
#import <Foundation/Foundation.h>

typedef int32_t NSWindowDepth;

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
@end

#endif
