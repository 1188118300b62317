/* display_changes.c - how-to: learn that the displays changed, by a callback or by asking. */
#include <stdio.h>

#include "libkarvo2.h"

/* One call per reconfiguration, on the main thread. The handles of the list
 * stay valid here until this function itself calls KaFindScreens(). */
static void onScreensChanged(const KaScreenChange* changes, uint32_t count, void* userData)
{
    unsigned* batches = (unsigned*)userData;
    ++*batches;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t flags = changes[i].flags;
        printf("display 0x%08X:%s%s%s%s\n", (unsigned)changes[i].displayId,
               (flags & KA_SCREEN_ADDED) ? " added" : "",
               (flags & KA_SCREEN_REMOVED) ? " removed" : "",
               (flags & KA_SCREEN_MOVED) ? " moved" : "",
               (flags & KA_SCREEN_MODE_CHANGED) ? " mode" : "");
    }
    printf("%u screens now\n", (unsigned)KaFindScreens());
}

int main(void)
{
    unsigned batches = 0;
    printf("%u screens\n", (unsigned)KaFindScreens());

    /* userData stays the caller's: it must outlive the registration. */
    uint32_t token = KaAddScreenChangeCallback(onScreensChanged, &batches);
    if (token == 0) {
        fprintf(stderr, "cannot watch the displays\n");
        return 1;
    }

    /* An application's main run loop (NSApplicationMain, CFRunLoopRun) delivers
     * the callbacks. A program without one, like this one, asks instead; nothing
     * is re-enumerated and no handle dies until it calls KaFindScreens(). */
    if (KaHaveScreensChanged())
        printf("changed: %u screens now\n", (unsigned)KaFindScreens());
    else
        printf("no change\n");

    KaRemoveScreenChangeCallback(token);
    KaReleaseScreens();
    return batches == 0 ? 0 : 2;
}
