/* screen_under_mouse.c - how-to: the screen under the mouse, from AppKit's
 * mouse position. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "libkarvo2.h"

/* AppKit's points have their origin at the bottom left of the main screen, with
 * y growing upwards; libkarvo2's desktop coordinates have it at the top left of
 * the main screen, with y growing downwards. The main screen's height flips
 * one into the other. */
static KaPoint desktopPointFromCocoa(double x, double y)
{
    double mainHeight = 0.0;
    for (uint32_t i = 0; i < KaGetScreenCount(); ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        if (KaIsScreenPrimary(screen))
            mainHeight = KaGetScreenBounds(screen).height;
    }
    return KaPointMake((int32_t)floor(x), (int32_t)floor(mainHeight - y));
}

int main(int argc, char** argv)
{
    /* In an application, on the main thread:
     *     NSPoint mouse = [NSEvent mouseLocation];
     * Here the point comes from the command line. */
    double cocoaX = argc > 2 ? strtod(argv[1], NULL) : 0.0;
    double cocoaY = argc > 2 ? strtod(argv[2], NULL) : 0.0;

    KaFindScreens();
    KaPoint point = desktopPointFromCocoa(cocoaX, cocoaY);
    KaScreen* screen = KaGetScreenForPoint(point); /* null: the point lies on no screen */
    if (screen == NULL) {
        printf("(%d, %d) lies on no screen\n", (int)point.x, (int)point.y);
    } else {
        KaRect bounds = KaGetScreenBounds(screen);
        printf("(%d, %d) lies on display 0x%08X at (%d, %d), %dx%d\n", (int)point.x, (int)point.y,
               (unsigned)KaGetMacScreenDisplayId(screen), (int)bounds.x, (int)bounds.y,
               (int)bounds.width, (int)bounds.height);
    }
    KaReleaseScreens();
    return 0;
}
