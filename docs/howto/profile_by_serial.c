/* profile_by_serial.c - how-to: find the monitor with a given serial number
 * and read, or assign, its colour profile. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "libkarvo2.h"

/* The first screen whose monitor has this serial text, or null. */
static KaScreen* screenWithSerial(const char* serial)
{
    for (uint32_t i = 0; i < KaGetScreenCount(); ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        KaEdid* edid = KaGetScreenEdid(screen);
        if (edid != NULL && strcmp(KaGetEdidSerialNumber(edid), serial) == 0)
            return screen;
    }
    return NULL;
}

/* The profile path by the size-query rule: ask for the size, then fetch. The
 * caller frees the text; null when the screen has no profile. */
static char* copyProfilePath(KaScreen* screen)
{
    uint32_t size = 0;
    if (!KaGetScreenProfile(screen, NULL, &size))
        return NULL;
    char* path = malloc(size);
    if (path != NULL && !KaGetScreenProfile(screen, path, &size)) {
        free(path);
        path = NULL;
    }
    return path;
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: profile_by_serial SERIAL [PROFILE.icc]\n");
        return 2;
    }
    KaFindScreens();
    int status = 0;
    KaScreen* screen = screenWithSerial(argv[1]);
    if (screen == NULL) {
        fprintf(stderr, "no monitor has the serial \"%s\"\n", argv[1]);
        status = 1;
    } else if (argc == 3 && !KaSetScreenProfile(screen, argv[2])) {
        fprintf(stderr, "the system refused %s\n", argv[2]);
        status = 1;
    } else {
        char* path = copyProfilePath(screen);
        printf("%s: %s\n", argv[1], path != NULL ? path : "(no profile)");
        free(path);
    }
    KaReleaseScreens();
    return status;
}
