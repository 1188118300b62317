/* A C99 program that includes only libkarvo2.h and links only the shared
 * library: proves the header is valid C and the C names are exported. */
#include "libkarvo2.h"

#include <stdio.h>

/* Layouts C callers depend on, checked at compile time. */
typedef char chromaticity_is_90_doubles[sizeof(KaChromaticity) == 90 * sizeof(double) ? 1 : -1];
/* A false condition makes the array size -1, which no compiler accepts, and the typedef's name
   then appears in the error. C99 has no _Static_assert to do this. */
typedef char manufacture_year_is_3_int32[sizeof(KaManufactureYear) == 3 * sizeof(int32_t) ? 1 : -1];
typedef char screen_change_is_2_uint32[sizeof(KaScreenChange) == 2 * sizeof(uint32_t) ? 1 : -1];
typedef char rect_is_4_int32[sizeof(KaRect) == 4 * sizeof(int32_t) ? 1 : -1];
typedef char display_mode_is_40_bytes[sizeof(KaDisplayMode) == 40 ? 1 : -1];
typedef char insets_is_4_int32[sizeof(KaInsets) == 4 * sizeof(int32_t) ? 1 : -1];
typedef char edr_is_4_doubles[sizeof(KaScreenEdr) == 4 * sizeof(double) ? 1 : -1];

/* Raised by check and read once at the end of main to choose the message and the exit status. */
static int failures = 0;

/* Reports a failed condition and carries on, so that one run shows every failure. */
static void check(int condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    const unsigned char notAnEdid[4] = {0, 255, 255, 255};
    /* Spans x from -1920 up to but not including -1920 + 1920 = 0, like a screen to the left of
       the main one. So -1 is inside and 0 is already outside. */
    KaRect rect = KaRectMake(-1920, 0, 1920, 1080);
    KaRect none;
    KaChromaticity chromaticity;
    /* An arbitrary non-zero value: the failing calls below must leave it at 5, which a call that
       cleared or rewrote it would not. */
    uint32_t size = 5;

    check(KaLibraryVersion() == 0x02050001u, "KaLibraryVersion() == 0x02050001");
    check(KaRectContainsPoint(rect, KaPointMake(-1, 0)), "rect contains (-1, 0)");
    check(!KaRectContainsPoint(rect, KaPointMake(0, 0)), "rect excludes its right edge");
    check(KaPointEqual(KaPointZero(), KaPointMake(0, 0)), "KaPointZero() == (0, 0)");
    check(KaSizeEqual(KaSizeZero(), KaSizeMake(0, 0)), "KaSizeZero() == 0 x 0");
    /* The difference is 0.0000005, half the tolerance. The screen sizes below differ by 0.02,
       twice theirs. */
    check(KaScaleEqual(KaScaleOne(), KaScaleMake(1.0000005, 1.0)), "scale within 1e-6");
    check(!KaScreenSizeEqual(KaScreenSizeMake(600.0, 340.0), KaScreenSizeMake(600.02, 340.0)),
          "screen size beyond 0.01");
    check(KaSupportsScreen(), "KaSupportsScreen()");

    /* Functions that return a struct cannot answer with NULL, so for a null screen they return one
       filled with zeros. */
    none = KaGetScreenBounds(NULL);
    check(KaRectEqual(none, KaRectZero()), "null screen bounds are all 0");
    check(KaGetScreenEdid(NULL) == NULL, "null screen has no EDID");
    check(!KaGetScreenProfile(NULL, NULL, &size) && size == 5, "null screen profile untouched");
    check(KaCreateEdidFromBytes(notAnEdid, sizeof notAnEdid) == NULL, "4 bytes are no EDID");
    chromaticity = KaGetEdidChromaticity(NULL);
    /* reserved1[5] of the last component is double 72 + 12 + 5 = 89, the final one of 90, so the
       zeroing is checked right up to the end of the struct. */
    check(chromaticity.white.x == 0.0 && chromaticity.reserved.reserved1[5] == 0.0,
          "null EDID chromaticity is zero");
    /* There is no result to check: the call passes by returning. */
    KaReleaseEdid(NULL);
    check(KaGetScreenModeCount(NULL) == 0 && KaGetScreenModeAtIndex(NULL, 0).flags == 0,
          "null screen has no modes");
    check(KaGetScreenEdr(NULL).known == 0 && KaGetScreenEdr(NULL).current == 0.0,
          "null screen EDR is all zero");
    check(!KaGetScreenUuid(NULL, NULL, &size) && size == 5, "null screen UUID untouched");
    check(KaGetScreenForUuid(NULL) == NULL, "no screen for a null UUID");

    /* The address of size serves only as a non-null context. A refused registration yields 0, so 0
       can never stand for a registered callback, as the removal below confirms. */
    check(KaAddScreenChangeCallback(NULL, &size) == 0, "a null change callback gets no token");
    check(!KaRemoveScreenChangeCallback(0), "token 0 names no callback");
    /* 0x7F is seven set bits. A flag missing from the low seven or one reaching beyond them would
       change the combined value. */
    check((KA_SCREEN_ADDED | KA_SCREEN_REMOVED | KA_SCREEN_MOVED | KA_SCREEN_MODE_CHANGED |
           KA_SCREEN_MAIN_CHANGED | KA_SCREEN_MIRROR_CHANGED | KA_SCREEN_PARAMETERS_CHANGED) ==
              0x7Fu,
          "the seven change flags are the seven low bits");

    if (failures == 0) {
        printf("C99 consumer: all checks passed\n");
    }
    /* The count is reduced to 0 or 1 because POSIX systems pass on only the low eight bits of an
       exit status, where 256 failures would read as success. */
    return failures == 0 ? 0 : 1;
}
