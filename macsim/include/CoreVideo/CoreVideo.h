/* CoreVideo.h - macsim's CoreVideo display link: created per display,
 * owned by the caller and released with CVDisplayLinkRelease. */
#ifndef MACSIM_COREVIDEO_H
#define MACSIM_COREVIDEO_H

#include <CoreGraphics/CoreGraphics.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Creates, queries and reference-counts display links: a caller makes one for a display, checks
   the CVReturn, reads its refresh period, then releases it. */
typedef int32_t CVReturn;
enum {
    kCVReturnSuccess = 0,
    kCVReturnFirst = -6660,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
    kCVReturnAllocationFailed = -6662,
    kCVReturnUnsupported = -6663,
    kCVReturnInvalidDisplay = -6670,
    kCVReturnDisplayLinkAlreadyRunning = -6671,
    kCVReturnDisplayLinkNotRunning = -6672,
    kCVReturnDisplayLinkCallbacksNotSet = -6673,
    kCVReturnLast = -6699
};

typedef uint64_t CVOptionFlags;
/* A time in seconds is timeValue / timeScale: 1/60 is the period of 60 Hz, 1001/60000 that of
   about 59.94 Hz. */
typedef struct {
    int64_t timeValue;
    int32_t timeScale;
    int32_t flags;
} CVTime;
/* A bit of CVTime.flags, to be tested before dividing: an indefinite time has no usable value. */
enum { kCVTimeIsIndefinite = 1 << 0 };

typedef struct __CVDisplayLink* CVDisplayLinkRef;

CFTypeID CVDisplayLinkGetTypeID(void);
/* Fails when the world's display has no link period. */
CVReturn CVDisplayLinkCreateWithCGDisplay(CGDirectDisplayID displayID,
                                          CVDisplayLinkRef* displayLinkOut);
CVTime CVDisplayLinkGetNominalOutputVideoRefreshPeriod(CVDisplayLinkRef displayLink);
CGDirectDisplayID CVDisplayLinkGetCurrentCGDisplay(CVDisplayLinkRef displayLink);
/* Each retain needs one more CVDisplayLinkRelease. */
CVDisplayLinkRef CVDisplayLinkRetain(CVDisplayLinkRef displayLink);
void CVDisplayLinkRelease(CVDisplayLinkRef displayLink);

#ifdef __cplusplus
}
#endif

#endif /* MACSIM_COREVIDEO_H */
