/* decode_edid_file.c - how-to: decode an EDID file, such as Linux's
 * /sys/class/drm/<card>-<connector>/edid or a dump of IODisplayEDID. */
#include <stdio.h>

#include "libkarvo2.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: decode_edid_file FILE\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    /* A base block and up to 255 extensions of 128 bytes each. */
    static unsigned char bytes[256 * 128];
    size_t length = fread(bytes, 1, sizeof bytes, file);
    fclose(file);

    /* The bytes are copied; the record is the caller's. */
    KaEdid* edid = KaCreateEdidFromBytes(bytes, (uint32_t)length);
    if (edid == NULL) {
        fprintf(stderr, "%s: not a valid EDID\n", argv[1]);
        return 1;
    }
    KaSize preferred = KaGetEdidPreferredResolution(edid);
    KaScreenSize size = KaGetEdidScreenSize(edid);
    KaManufactureYear made = KaGetEdidManufactureYear(edid);
    printf("%s \"%s\" serial \"%s\": %dx%d preferred, %.0fx%.0f mm, made %d\n",
           KaGetEdidManufacturer(edid), KaGetEdidProductName(edid), KaGetEdidSerialNumber(edid),
           (int)preferred.width, (int)preferred.height, size.width, size.height, (int)made.year);
    KaReleaseEdid(edid);
    return 0;
}
