/* screens.c - a C99 application of libkarvo2: checks that the library it runs
 * on is the major version it was built for, lists the screens, and decodes
 * the EDID files named on the command line.
 *
 *     screens [EDID-FILE...]
 *
 * Exit status: 0, or 1 when the library's major version differs or a file is
 * not a readable EDID. */
#include <stdio.h>
#include <stdlib.h>

#include "libkarvo2.h"

static void printEdid(KaEdid* edid)
{
    const KaSize resolution = KaGetEdidPreferredResolution(edid);
    const KaManufactureYear made = KaGetEdidManufactureYear(edid);
    /* The texts belong to the record: never freed here. */
    printf("  monitor %s \"%s\", serial \"%s\", preferred %dx%d, made %d\n",
           KaGetEdidManufacturer(edid), KaGetEdidProductName(edid), KaGetEdidSerialNumber(edid),
           (int)resolution.width, (int)resolution.height, (int)made.year);
}

static int decodeFile(const char* path)
{
    unsigned char bytes[32768];
    size_t length;
    KaEdid* edid;
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        fprintf(stderr, "screens: cannot open %s\n", path);
        return 0;
    }
    length = fread(bytes, 1, sizeof bytes, file);
    fclose(file);
    /* The library copies the bytes; the record is ours to release. */
    edid = KaCreateEdidFromBytes(bytes, (uint32_t)length);
    if (edid == NULL) {
        fprintf(stderr, "screens: %s is not an EDID\n", path);
        return 0;
    }
    printf("%s:\n", path);
    printEdid(edid);
    KaReleaseEdid(edid);
    return 1;
}

int main(int argc, char** argv)
{
    const uint32_t version = KaLibraryVersion();
    uint32_t count;
    uint32_t i;
    int status = EXIT_SUCCESS;

    printf("built with libkarvo2 %s, running on %u.%u.%u\n", KA_VERSION_STRING,
           (unsigned)(version >> 24), (unsigned)((version >> 16) & 0xFF),
           (unsigned)((version >> 8) & 0xFF));
    if (version >> 24 != KA_VERSION_MAJOR) {
        fprintf(stderr, "screens: libkarvo2 %u is not the major version %d this was built for\n",
                (unsigned)(version >> 24), KA_VERSION_MAJOR);
        return EXIT_FAILURE;
    }

    /* Screen handles are borrowed; they live until KaReleaseScreens(). */
    count = KaFindScreens();
    printf("%u screens\n", (unsigned)count);
    for (i = 0; i < count; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        const KaRect bounds = KaGetScreenBounds(screen);
        KaEdid* edid = KaGetScreenEdid(screen);
        printf("screen %u: (%d, %d) %dx%d at %.2f Hz%s\n", (unsigned)i, (int)bounds.x,
               (int)bounds.y, (int)bounds.width, (int)bounds.height, KaGetScreenRefreshRate(screen),
               KaIsScreenPrimary(screen) ? ", main" : "");
        if (edid != NULL)
            printEdid(edid);
    }
    KaReleaseScreens();

    for (i = 1; i < (uint32_t)argc; ++i)
        if (!decodeFile(argv[i]))
            status = EXIT_FAILURE;
    return status;
}
