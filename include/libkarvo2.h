/* libkarvo2.h - the flat C interface of libkarvo2.
 *
 * libkarvo2 tells an application which screens are online, where they lie,
 * how they are scaled and refreshed, which monitor (decoded EDID) is behind
 * each, the colour profile assigned to each and the graphics card's gamma
 * ramp. This header compiles as C99 and as C++.
 *
 * Ownership, in one place:
 * - Screen handles (KaScreen*) are borrowed from the library. They, and the
 *   EDID handles obtained from them, stay valid until the next KaFindScreens()
 *   or KaReleaseScreens(); after that they must not be used or passed back.
 * - An EDID handle made by KaCreateEdidFromBytes() belongs to the caller, who
 *   frees it once with KaReleaseEdid().
 * - Texts returned by the library are owned by the record they come from and
 *   live as long as it does; never free or modify them.
 *
 * Failures are reported by the result alone: a null handle always gives the
 * neutral result documented beside each function (null, 0, false, an all-zero
 * value). Calls that reach the screen list must come from one thread at a
 * time; EDID decoding and the value functions are reentrant. */
#ifndef LIBKARVO2_H
#define LIBKARVO2_H

#include <stdbool.h>
#include <stdint.h>

#include "KaExport.h"

#ifdef __cplusplus
class KaScreen;
class KaEdid;
extern "C" {
#else
typedef struct KaScreen KaScreen;
typedef struct KaEdid KaEdid;
#endif

/* ---- Value types --------------------------------------------------------
 * Plain structures passed by value; their field order is part of the ABI. */

/* A position in desktop coordinates. */
typedef struct KaPoint {
    int32_t x;
    int32_t y;
} KaPoint;

/* An extent in whole units: desktop units, or pixels for a rendering size and
 * an EDID preferred resolution. */
typedef struct KaSize {
    int32_t width;
    int32_t height;
} KaSize;

/* The half-open rectangle [x, x + width) x [y, y + height). */
typedef struct KaRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} KaRect;

/* Device pixels per desktop unit, horizontally and vertically. */
typedef struct KaScale {
    double x;
    double y;
} KaScale;

/* Physical image size in millimetres. */
typedef struct KaScreenSize {
    double width;
    double height;
} KaScreenSize;

/* Rotation of a screen in whole degrees, 0 to 360. */
typedef int32_t KaRotation;

/* One colour point of an EDID record: only x and y are ever non-zero. */
typedef struct KaChromaticityComponent {
    double reserved0[10];
    double x; /* CIE 1931 x, 0.0 - 1.0 */
    double y; /* CIE 1931 y, 0.0 - 1.0 */
    double reserved1[6];
} KaChromaticityComponent;

/* The primaries and white point of a monitor; `reserved` is always zero. */
typedef struct KaChromaticity {
    KaChromaticityComponent red;
    KaChromaticityComponent green;
    KaChromaticityComponent blue;
    KaChromaticityComponent white;
    KaChromaticityComponent reserved;
} KaChromaticity;

/* Date of manufacture. type: 0 = no valid date, 1 = year (and week) of
 * manufacture, 2 = model year. year is the full calendar year (0 when type is
 * 0); week is 1-54, or 0 when not given (always 0 for types 0 and 2). */
typedef struct KaManufactureYear {
    int32_t type;
    int32_t year;
    int32_t week;
} KaManufactureYear;

/* ---- Version and value functions ---------------------------------------- */

/* 0x02040501: major 2, minor 4, patch 5, fourth component 1 (one byte each,
 * most significant first). */
KA_EXPORT uint32_t KaLibraryVersion(void);

KA_EXPORT KaPoint KaPointZero(void);
KA_EXPORT KaPoint KaPointMake(int32_t x, int32_t y);
KA_EXPORT bool KaPointEqual(KaPoint a, KaPoint b);

KA_EXPORT KaSize KaSizeZero(void);
KA_EXPORT KaSize KaSizeMake(int32_t width, int32_t height);
KA_EXPORT bool KaSizeEqual(KaSize a, KaSize b);

KA_EXPORT KaRect KaRectZero(void);
KA_EXPORT KaRect KaRectMake(int32_t x, int32_t y, int32_t width, int32_t height);
KA_EXPORT bool KaRectEqual(KaRect a, KaRect b);
/* Whether the point lies in the half-open rectangle: the left and top edges
 * belong to it, the right and bottom edges do not. */
KA_EXPORT bool KaRectContainsPoint(KaRect rect, KaPoint point);

KA_EXPORT KaScale KaScaleOne(void);
KA_EXPORT KaScale KaScaleMake(double x, double y);
/* Equal within 0.000001 on each axis (strictly); NaN never compares equal. */
KA_EXPORT bool KaScaleEqual(KaScale a, KaScale b);

KA_EXPORT KaScreenSize KaScreenSizeZero(void);
KA_EXPORT KaScreenSize KaScreenSizeMake(double width, double height);
/* Equal within 0.01 on each axis (strictly); NaN never compares equal. */
KA_EXPORT bool KaScreenSizeEqual(KaScreenSize a, KaScreenSize b);

/* ---- Finding screens ----------------------------------------------------
 * Every function here except KaSupportsScreen, KaReleaseScreens and
 * KaGetX11ScreenEventBase creates the screen manager (with an empty list) on
 * first use; only KaFindScreens fills the list. */

/* Always true. */
KA_EXPORT bool KaSupportsScreen(void);
/* Enumerates the online displays, replacing the whole list (every screen and
 * EDID handle obtained before dies here), and returns the number found. */
KA_EXPORT uint32_t KaFindScreens(void);
/* The number of screens in the current list; does not enumerate. */
KA_EXPORT uint32_t KaGetScreenCount(void);
/* The screen at index, borrowed; null when out of range. */
KA_EXPORT KaScreen* KaGetScreenAtIndex(uint32_t index);

/* Monitor lookups: serial is compared exactly with the EDID serial text,
 * productName with the EDID product name up to the first "-" of each.
 * A null serial or productName matches nothing. */
KA_EXPORT KaScreen* KaGetScreenForMonitor(const char* serial, const char* productName);
KA_EXPORT uint32_t KaGetScreenCountForMonitor(const char* serial, const char* productName);
KA_EXPORT KaScreen* KaGetScreenForMonitorAtIndex(const char* serial, const char* productName,
                                                 uint32_t index);

/* Point lookups: every screen whose bounds contain the point, in list order. */
KA_EXPORT KaScreen* KaGetScreenForPoint(KaPoint point);
KA_EXPORT uint32_t KaGetScreenCountForPoint(KaPoint point);
KA_EXPORT KaScreen* KaGetScreenForPointAtIndex(KaPoint point, uint32_t index);

/* Destroys the screen manager with every screen and EDID record it owns;
 * harmless when there is none. */
KA_EXPORT void KaReleaseScreens(void);
/* The X11 event base: always 0 on macOS; never creates the manager. */
KA_EXPORT int KaGetX11ScreenEventBase(void);

/* ---- Reading a screen ---------------------------------------------------
 * Each takes a borrowed screen handle; a null handle gives the value named. */

KA_EXPORT KaRect KaGetScreenBounds(KaScreen* screen);        /* null: all 0 */
KA_EXPORT uint32_t KaGetScreenColorDepth(KaScreen* screen);  /* bits per pixel; null: 0 */
KA_EXPORT double KaGetScreenRefreshRate(KaScreen* screen);   /* hertz; null: 0.0 */
KA_EXPORT bool KaIsScreenPrimary(KaScreen* screen);          /* null: false */
KA_EXPORT bool KaIsScreenMirroring(KaScreen* screen);        /* null: false */
KA_EXPORT KaRotation KaGetScreenRotation(KaScreen* screen);  /* degrees; null: 0 */
KA_EXPORT KaScale KaGetScreenScale(KaScreen* screen);        /* null: (0.0, 0.0) */
KA_EXPORT KaSize KaGetScreenRenderingSize(KaScreen* screen); /* device pixels; null: 0 x 0 */
KA_EXPORT KaScale KaGetScreenPixelRatio(KaScreen* screen);   /* null: (0.0, 0.0) */
/* The monitor's EDID record, borrowed from the screen; null when the screen
 * has none or the handle is null. */
KA_EXPORT KaEdid* KaGetScreenEdid(KaScreen* screen);

/* Windows and X11 accessors: always null on macOS. */
KA_EXPORT const char* KaGetWindowsScreenDeviceName(KaScreen* screen);
KA_EXPORT const char* KaGetWindowsScreenDeviceId(KaScreen* screen);
KA_EXPORT const char* KaGetX11ScreenDisplayName(KaScreen* screen);

/* The CoreGraphics display identifier; null: 0. */
KA_EXPORT uint32_t KaGetMacScreenDisplayId(KaScreen* screen);
/* The display's registry location, borrowed from the screen (an empty text
 * when unknown); null handle: null. */
KA_EXPORT const char* KaGetMacScreenDisplayLocation(KaScreen* screen);

/* Whether the screen supports colour profiles; null: false. */
KA_EXPORT bool KaSupportsScreenProfile(KaScreen* screen);
/* The file path of the colour profile in use, by a size query:
 * call first with a null buffer to get the length plus 1 in *size, then with
 * a buffer of *size bytes, which receives the path followed by zeros up to
 * the end of the buffer (a shorter buffer gets a prefix without the zero).
 * False, with *size untouched, when screen or size is null or no path is
 * known. */
KA_EXPORT bool KaGetScreenProfile(KaScreen* screen, char* buffer, uint32_t* size);
/* Assigns the profile file at path (UTF-8) to the screen, or removes the
 * custom assignment when path is null; true when the system accepted it. */
KA_EXPORT bool KaSetScreenProfile(KaScreen* screen, const char* path);

/* Whether the graphics card has a gamma table for the screen; null: false. */
KA_EXPORT bool KaSupportsScreenGraphicsCardGamma(KaScreen* screen);
/* Reads the gamma ramp as three tables of 256 entries; a null channel pointer
 * is skipped. False, with the tables untouched, when it cannot be read. */
KA_EXPORT bool KaGetScreenGraphicsCardGamma(KaScreen* screen, double (*red)[256],
                                            double (*green)[256], double (*blue)[256]);
/* Writes the gamma ramp from three tables of 256 entries (no range imposed);
 * false when any pointer is null or the display services refuse. */
KA_EXPORT bool KaSetScreenGraphicsCardGamma(KaScreen* screen, const double (*red)[256],
                                            const double (*green)[256], const double (*blue)[256]);

/* ---- EDID records -------------------------------------------------------
 * Each takes an EDID handle; a null handle gives the value named. Text
 * results point into the record (an empty text when the field is empty). */

/* Whether the monitor comes from the library's own maker; null: false. */
KA_EXPORT bool KaIsEdidZelvoMonitor(KaEdid* edid);
KA_EXPORT uint16_t
KaGetEdidManufacturerId(KaEdid* edid);               /* EDID bytes 8-9 little-endian; null: 0 */
KA_EXPORT uint16_t KaGetEdidProductId(KaEdid* edid); /* null: 0 */
KA_EXPORT uint32_t KaGetEdidSerialId(KaEdid* edid);  /* null: 0 */
KA_EXPORT const char* KaGetEdidManufacturer(KaEdid* edid);    /* three-letter PNP id; null: null */
KA_EXPORT const char* KaGetEdidProductName(KaEdid* edid);     /* null: null */
KA_EXPORT const char* KaGetEdidSerialNumber(KaEdid* edid);    /* null: null */
KA_EXPORT KaSize KaGetEdidPreferredResolution(KaEdid* edid);  /* pixels; null: 0 x 0 */
KA_EXPORT KaChromaticity KaGetEdidChromaticity(KaEdid* edid); /* null: all 0.0 */
KA_EXPORT KaScreenSize KaGetEdidScreenSize(KaEdid* edid);     /* mm; null: 0.0 x 0.0 */
KA_EXPORT KaManufactureYear KaGetEdidManufactureYear(KaEdid* edid); /* null: all 0 */
/* Number of raw EDID bytes held (0 for records built from system attributes). */
KA_EXPORT uint32_t KaGetEdidByteSize(KaEdid* edid);
/* Copies min(KaGetEdidByteSize, size) bytes into buffer and returns that count;
 * 0 when edid or buffer is null or size is 0. */
KA_EXPORT uint32_t KaGetEdidByteData(KaEdid* edid, unsigned char* buffer, uint32_t size);
/* Decodes length bytes (copied; the caller's buffer is not kept) into a new
 * record owned by the caller, or null when they are not a valid EDID (fewer
 * than 128 bytes, wrong header or wrong base-block checksum). */
KA_EXPORT KaEdid* KaCreateEdidFromBytes(const unsigned char* bytes, uint32_t length);
/* Frees a record made by KaCreateEdidFromBytes. A record that a listed screen
 * holds is left alone; null does nothing. */
KA_EXPORT void KaReleaseEdid(KaEdid* edid);

/* ---- AppKit queries -----------------------------------------------------*/

/* The backing scale factor of the screen showing the display, or 1.0. */
KA_EXPORT double KaObjcScreenGetScreenScale(uint32_t displayId);
/* Bits per pixel of the screen showing the display, or 24. */
KA_EXPORT uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* LIBKARVO2_H */
