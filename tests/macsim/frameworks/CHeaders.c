/* The framework headers used from C99: a short walk over the simulated Mac. */
#include <ApplicationServices/ApplicationServices.h>
#include <CoreVideo/CoreVideo.h>
#include <IOKit/graphics/IOGraphicsLib.h>
#include <macsim/loader.h>

/* Number of online displays whose bounds are non-empty, or -1 on a failed call. */
int macsimCountDisplaysFromC(void)
{
    CGDirectDisplayID ids[16];
    uint32_t count = 0;
    uint32_t i;
    int n = 0;
    if (CGGetOnlineDisplayList(16, ids, &count) != kCGErrorSuccess)
        return -1;
    for (i = 0; i < count; ++i) {
        CGRect r = CGDisplayBounds(ids[i]);
        CFUUIDRef uuid = CGDisplayCreateUUIDFromDisplayID(ids[i]);
        if (uuid)
            CFRelease(uuid);
        if (r.size.width > 0 && r.size.height > 0)
            ++n;
    }
    return n;
}
