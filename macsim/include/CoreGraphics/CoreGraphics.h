/* CoreGraphics.h - macsim's CoreGraphics display services: the online
 * display list, geometry, flags, modes, monitor numbers and gamma tables of
 * the simulated Mac.
 *
 * CGDisplayCopyDisplayMode hands the caller a mode released with
 * CGDisplayModeRelease (or CFRelease); CGDisplayCopyAllDisplayModes an array
 * (CFRelease) that holds its modes. CGDisplayIOServicePort lends a service
 * that CoreGraphics owns: the caller must not release it. */
#ifndef MACSIM_COREGRAPHICS_H
#define MACSIM_COREGRAPHICS_H

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double CGFloat;
#define CGFLOAT_IS_DOUBLE 1
typedef struct {
    CGFloat x;
    CGFloat y;
} CGPoint;
typedef struct {
    CGFloat width;
    CGFloat height;
} CGSize;
typedef struct {
    CGPoint origin;
    CGSize size;
} CGRect;
extern const CGRect CGRectZero;

typedef uint32_t CGDirectDisplayID;
typedef uint32_t CGDisplayCount;
typedef double CGRefreshRate;
typedef float CGGammaValue;
typedef unsigned int boolean_t;
typedef struct CGDisplayMode* CGDisplayModeRef;

typedef int32_t CGError;
enum {
    kCGErrorSuccess = 0,
    kCGErrorFailure = 1000,
    kCGErrorIllegalArgument = 1001,
    kCGErrorInvalidConnection = 1002,
    kCGErrorInvalidContext = 1003,
    kCGErrorCannotComplete = 1004,
    kCGErrorNotImplemented = 1006,
    kCGErrorRangeCheck = 1007,
    kCGErrorTypeCheck = 1008,
    kCGErrorInvalidOperation = 1010,
    kCGErrorNoneAvailable = 1011
};
#define kCGNullDirectDisplay ((CGDirectDisplayID)0)

/* Display reconfiguration: before a change one call per online display with
 * only kCGDisplayBeginConfigurationFlag, after it one call per added, removed
 * and still-online display with what changed for it. Callbacks run on the
 * main thread when the main run loop handles the change (macsim: inside
 * macsim::reconfigure). The same callback may be registered with several
 * userInfos; each pair is one registration. */
typedef uint32_t CGDisplayChangeSummaryFlags;
enum {
    kCGDisplayBeginConfigurationFlag = (1u << 0),
    kCGDisplayMovedFlag = (1u << 1),
    kCGDisplaySetMainFlag = (1u << 2),
    kCGDisplaySetModeFlag = (1u << 3),
    kCGDisplayAddFlag = (1u << 4),
    kCGDisplayRemoveFlag = (1u << 5),
    kCGDisplayEnabledFlag = (1u << 8),
    kCGDisplayDisabledFlag = (1u << 9),
    kCGDisplayMirrorFlag = (1u << 10),
    kCGDisplayUnMirrorFlag = (1u << 11),
    kCGDisplayDesktopShapeChangedFlag = (1u << 12)
};
typedef void (*CGDisplayReconfigurationCallBack)(CGDirectDisplayID display,
                                                 CGDisplayChangeSummaryFlags flags, void* userInfo);
CGError CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback,
                                                 void* userInfo);
/* kCGErrorIllegalArgument when the pair is not registered. */
CGError CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback,
                                               void* userInfo);

CGError CGGetOnlineDisplayList(uint32_t maxDisplays, CGDirectDisplayID* onlineDisplays,
                               uint32_t* displayCount);
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount);
CGDirectDisplayID CGMainDisplayID(void);

CGRect CGDisplayBounds(CGDirectDisplayID display);
size_t CGDisplayPixelsWide(CGDirectDisplayID display);
size_t CGDisplayPixelsHigh(CGDirectDisplayID display);
CGSize CGDisplayScreenSize(CGDirectDisplayID display);
boolean_t CGDisplayIsMain(CGDirectDisplayID display);
boolean_t CGDisplayIsBuiltin(CGDirectDisplayID display);
boolean_t CGDisplayIsOnline(CGDirectDisplayID display);
boolean_t CGDisplayIsInMirrorSet(CGDirectDisplayID display);
CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID display);
double CGDisplayRotation(CGDirectDisplayID display);

CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display);
CFTypeID CGDisplayModeGetTypeID(void);
double CGDisplayModeGetRefreshRate(CGDisplayModeRef mode);
size_t CGDisplayModeGetWidth(CGDisplayModeRef mode);
size_t CGDisplayModeGetHeight(CGDisplayModeRef mode);
size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode);
size_t CGDisplayModeGetPixelHeight(CGDisplayModeRef mode);
CGDisplayModeRef CGDisplayModeRetain(CGDisplayModeRef mode);
void CGDisplayModeRelease(CGDisplayModeRef mode);

/* Key of the options of CGDisplayCopyAllDisplayModes: with kCFBooleanTrue the
 * list also holds the duplicate low-resolution (HiDPI) modes. */
extern const CFStringRef kCGDisplayShowDuplicateLowResolutionModes;
CFArrayRef CGDisplayCopyAllDisplayModes(CGDirectDisplayID display, CFDictionaryRef options);
uint32_t CGDisplayModeGetIOFlags(CGDisplayModeRef mode);
int32_t CGDisplayModeGetIODisplayModeID(CGDisplayModeRef mode);
bool CGDisplayModeIsUsableForDesktopGUI(CGDisplayModeRef mode);
/* Deprecated since 10.11 without a replacement; the back end looks it up
 * through the framework loader. The caller releases the string. */
CFStringRef CGDisplayModeCopyPixelEncoding(CGDisplayModeRef mode);

uint32_t CGDisplayVendorNumber(CGDirectDisplayID display);
uint32_t CGDisplayModelNumber(CGDirectDisplayID display);
uint32_t CGDisplaySerialNumber(CGDirectDisplayID display);
uint32_t CGDisplayUnitNumber(CGDirectDisplayID display);

/* Deprecated on a Mac and absent on Apple Silicon; the back end looks it up
 * through the framework loader. Not owned by the caller. */
io_service_t CGDisplayIOServicePort(CGDirectDisplayID display);

uint32_t CGDisplayGammaTableCapacity(CGDirectDisplayID display);
CGError CGGetDisplayTransferByTable(CGDirectDisplayID display, uint32_t capacity,
                                    CGGammaValue* redTable, CGGammaValue* greenTable,
                                    CGGammaValue* blueTable, uint32_t* sampleCount);
CGError CGSetDisplayTransferByTable(CGDirectDisplayID display, uint32_t tableSize,
                                    const CGGammaValue* redTable, const CGGammaValue* greenTable,
                                    const CGGammaValue* blueTable);
void CGDisplayRestoreColorSyncSettings(void);

#ifdef __cplusplus
}
#endif

#endif /* MACSIM_COREGRAPHICS_H */
