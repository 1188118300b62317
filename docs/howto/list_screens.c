/* list_screens.c - how-to: list the screens, where each lies and which monitor it shows. */
#include <stdio.h>

#include "libkarvo2.h"

int main(void)
{
    /* Enumerate on the main thread: the scale and depth come from AppKit. */
    uint32_t count = KaFindScreens();
    for (uint32_t i = 0; i < count; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i); /* borrowed, valid until KaReleaseScreens() */
        KaRect bounds = KaGetScreenBounds(screen);
        KaSize pixels = KaGetScreenRenderingSize(screen);
        printf("screen %u: %dx%d at (%d, %d), %dx%d pixels, scale %.1f, %.2f Hz%s\n", (unsigned)i,
               (int)bounds.width, (int)bounds.height, (int)bounds.x, (int)bounds.y,
               (int)pixels.width, (int)pixels.height, KaGetScreenScale(screen).x,
               KaGetScreenRefreshRate(screen), KaIsScreenPrimary(screen) ? ", main" : "");

        KaEdid* edid = KaGetScreenEdid(screen); /* null when the monitor gave none */
        if (edid != NULL) {
            printf("  monitor %s \"%s\", serial \"%s\"\n", KaGetEdidManufacturer(edid),
                   KaGetEdidProductName(edid), KaGetEdidSerialNumber(edid));
        }
    }
    /* Every screen and EDID handle dies here. */
    KaReleaseScreens();
    return 0;
}
