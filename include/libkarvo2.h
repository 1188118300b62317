/** @file
 * libkarvo2.h - the flat C interface of libkarvo2.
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
 * value). No exception ever leaves a function of this header: a failure inside
 * (memory exhausted, above all) gives that same neutral result.
 *
 * Threads, in one place (each group below says which rule it follows):
 * - Any thread, any time: the version and value functions; KaCreateEdidFromBytes(),
 *   the EDID getters and KaReleaseEdid() on records the caller made, also while
 *   another thread runs KaFindScreens() or KaReleaseScreens().
 * - KaFindScreens() and KaReleaseScreens() replace or destroy the whole list.
 *   They may run on any thread and are serialised against each other and
 *   against KaReleaseEdid() by the library's lock, but every screen handle,
 *   and every EDID handle lent by a screen, dies in them: no other thread may
 *   be using such a handle, or running a lookup, meanwhile.
 * - Lookups and screen getters read the current list without the lock. Several
 *   threads may call them at once, as long as no KaFindScreens() or
 *   KaReleaseScreens() runs at the same time.
 * - One record may be read by several threads at once; releasing a record must
 *   not overlap its use. */
#ifndef LIBKARVO2_H
#define LIBKARVO2_H

#include <stdbool.h>
#include <stdint.h>

#include "KaExport.h"
#include "libkarvo2_version.h"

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

/** A position in desktop coordinates. */
typedef struct KaPoint {
    int32_t x; /**< Horizontal, growing to the right. */
    int32_t y; /**< Vertical, growing downwards. */
} KaPoint;

/** An extent in whole units: desktop units, or pixels for a rendering size and
 * an EDID preferred resolution. */
typedef struct KaSize {
    int32_t width;  /**< Horizontal extent. */
    int32_t height; /**< Vertical extent. */
} KaSize;

/** The half-open rectangle [x, x + width) x [y, y + height). */
typedef struct KaRect {
    int32_t x;      /**< Left edge, inside the rectangle. */
    int32_t y;      /**< Top edge, inside the rectangle. */
    int32_t width;  /**< Extent to the right edge, which lies outside. */
    int32_t height; /**< Extent to the bottom edge, which lies outside. */
} KaRect;

/** Device pixels per desktop unit, horizontally and vertically. */
typedef struct KaScale {
    double x; /**< Horizontal factor. */
    double y; /**< Vertical factor. */
} KaScale;

/** Physical image size in millimetres. */
typedef struct KaScreenSize {
    double width;  /**< Millimetres. */
    double height; /**< Millimetres. */
} KaScreenSize;

/** Rotation of a screen in whole degrees, 0 to 360. */
typedef int32_t KaRotation;

/** One colour point of an EDID record: only x and y are ever non-zero. */
typedef struct KaChromaticityComponent {
    double reserved0[10]; /**< Always 0.0. */
    double x;             /**< CIE 1931 x, 0.0 - 1.0 */
    double y;             /**< CIE 1931 y, 0.0 - 1.0 */
    double reserved1[6];  /**< Always 0.0. */
} KaChromaticityComponent;

/** The primaries and white point of a monitor; `reserved` is always zero. */
typedef struct KaChromaticity {
    KaChromaticityComponent red;      /**< Red primary. */
    KaChromaticityComponent green;    /**< Green primary. */
    KaChromaticityComponent blue;     /**< Blue primary. */
    KaChromaticityComponent white;    /**< White point. */
    KaChromaticityComponent reserved; /**< Always all 0.0. */
} KaChromaticity;

/** Date of manufacture. */
typedef struct KaManufactureYear {
    int32_t type; /**< 0 = no valid date, 1 = year (and week) of manufacture, 2 = model year. */
    int32_t year; /**< The full calendar year; 0 when type is 0. */
    int32_t week; /**< 1-54, or 0 when not given (always 0 for types 0 and 2). */
} KaManufactureYear;

/* ---- Version and value functions ----------------------------------------
 * Threads: any thread, any time (they keep no state). */

/** The version word of the library that runs: one byte each for the major
 * version, the minor version and the patch level, most significant first,
 * then a fourth byte, 1 (0x02050001 for 2.5.0). Compare it with KA_VERSION,
 * the version the application was built against. */
KA_EXPORT uint32_t KaLibraryVersion(void);

/* The value functions are pure: no state, no allocation, no failure. */

/** The point (0, 0). */
KA_EXPORT KaPoint KaPointZero(void);
/** The point (x, y). */
KA_EXPORT KaPoint KaPointMake(int32_t x, int32_t y);
/** Whether both coordinates are equal. */
KA_EXPORT bool KaPointEqual(KaPoint a, KaPoint b);

/** The size 0 x 0. */
KA_EXPORT KaSize KaSizeZero(void);
/** The size width x height. */
KA_EXPORT KaSize KaSizeMake(int32_t width, int32_t height);
/** Whether both extents are equal. */
KA_EXPORT bool KaSizeEqual(KaSize a, KaSize b);

/** The rectangle with all four fields 0, which contains no point. */
KA_EXPORT KaRect KaRectZero(void);
/** The rectangle with origin (x, y) and extent width x height. */
KA_EXPORT KaRect KaRectMake(int32_t x, int32_t y, int32_t width, int32_t height);
/** Whether all four fields are equal. */
KA_EXPORT bool KaRectEqual(KaRect a, KaRect b);
/** Whether the point lies in the half-open rectangle: the left and top edges
 * belong to it, the right and bottom edges do not. An empty rectangle
 * contains no point. */
KA_EXPORT bool KaRectContainsPoint(KaRect rect, KaPoint point);

/** The scale (1.0, 1.0). */
KA_EXPORT KaScale KaScaleOne(void);
/** The scale (x, y). */
KA_EXPORT KaScale KaScaleMake(double x, double y);
/** Equal within 0.000001 on each axis (strictly); NaN never compares equal. */
KA_EXPORT bool KaScaleEqual(KaScale a, KaScale b);

/** The size 0.0 x 0.0 mm. */
KA_EXPORT KaScreenSize KaScreenSizeZero(void);
/** The size width x height mm. */
KA_EXPORT KaScreenSize KaScreenSizeMake(double width, double height);
/** Equal within 0.01 on each axis (strictly); NaN never compares equal. */
KA_EXPORT bool KaScreenSizeEqual(KaScreenSize a, KaScreenSize b);

/* ---- Finding screens ----------------------------------------------------
 * Every function here except KaSupportsScreen, KaReleaseScreens and
 * KaGetX11ScreenEventBase creates the screen manager (with an empty list) on
 * first use; only KaFindScreens fills the list. Screen handles they return
 * are borrowed: never freed by the caller, valid until the next
 * KaFindScreens() or KaReleaseScreens().
 * Threads: KaFindScreens() and KaReleaseScreens() hold the library's lock while
 * they replace or destroy the list, so they are safe beside each other and
 * beside KaReleaseEdid() on any thread; but they destroy every screen handle
 * and every EDID handle lent by a screen, so no other thread may use those, or
 * run a lookup here, until they return. The lookups may run on several threads
 * at once while no KaFindScreens() or KaReleaseScreens() runs. */

/** Whether this platform has screens to find: always true. */
KA_EXPORT bool KaSupportsScreen(void);
/** Enumerates the online displays, replacing the whole list (every screen and
 * EDID handle obtained before dies here), and returns the number found; 0
 * when there are none, and 0 with an empty list when the enumeration itself
 * fails (memory exhausted). */
KA_EXPORT uint32_t KaFindScreens(void);
/** The number of screens in the current list (0 before the first
 * KaFindScreens()); does not enumerate. */
KA_EXPORT uint32_t KaGetScreenCount(void);
/** The screen at index in the current list, borrowed; null when index is out
 * of range. */
KA_EXPORT KaScreen* KaGetScreenAtIndex(uint32_t index);

/** The first screen showing the monitor, borrowed; null when none does.
 * serial is compared exactly with the EDID serial text, productName with the
 * EDID product name up to the first "-" of each. A null serial or
 * productName matches nothing. */
KA_EXPORT KaScreen* KaGetScreenForMonitor(const char* serial, const char* productName);
/** The number of screens showing the monitor, matched as in
 * KaGetScreenForMonitor(); 0 when either text is null. */
KA_EXPORT uint32_t KaGetScreenCountForMonitor(const char* serial, const char* productName);
/** The index-th screen showing the monitor (0 is the first), matched as in
 * KaGetScreenForMonitor(), borrowed; null when there are not that many or
 * either text is null. */
KA_EXPORT KaScreen* KaGetScreenForMonitorAtIndex(const char* serial, const char* productName,
                                                 uint32_t index);

/** The first screen, in list order, whose bounds contain the point, borrowed;
 * null when none does. */
KA_EXPORT KaScreen* KaGetScreenForPoint(KaPoint point);
/** The number of screens whose bounds contain the point. */
KA_EXPORT uint32_t KaGetScreenCountForPoint(KaPoint point);
/** The index-th screen, in list order, whose bounds contain the point (0 is
 * the first), borrowed; null when there are not that many. */
KA_EXPORT KaScreen* KaGetScreenForPointAtIndex(KaPoint point, uint32_t index);

/** Destroys the screen manager with every screen and EDID record it owns
 * (every handle obtained from it dies here); harmless when there is none. */
KA_EXPORT void KaReleaseScreens(void);
/** The X11 event base: always 0 on macOS; never creates the manager. */
KA_EXPORT int KaGetX11ScreenEventBase(void);

/* ---- Reading a screen ---------------------------------------------------
 * Each takes a borrowed screen handle; a null handle gives the value named
 * and calls nothing.
 * Threads: like the lookups: any thread, several at once, but never while a
 * KaFindScreens() or KaReleaseScreens() may destroy the screen. */

/** The screen's rectangle in desktop coordinates; null: all four fields 0. */
KA_EXPORT KaRect KaGetScreenBounds(KaScreen* screen);
/** Bits per pixel; null: 0. */
KA_EXPORT uint32_t KaGetScreenColorDepth(KaScreen* screen);
/** Refresh rate in hertz; null: 0.0. */
KA_EXPORT double KaGetScreenRefreshRate(KaScreen* screen);
/** Whether this is the main screen; null: false. */
KA_EXPORT bool KaIsScreenPrimary(KaScreen* screen);
/** Whether the screen is part of a mirror set; null: false. */
KA_EXPORT bool KaIsScreenMirroring(KaScreen* screen);
/** Rotation in whole degrees; null: 0. */
KA_EXPORT KaRotation KaGetScreenRotation(KaScreen* screen);
/** Device pixels per desktop unit; null: (0.0, 0.0). */
KA_EXPORT KaScale KaGetScreenScale(KaScreen* screen);
/** The size the screen is rendered at, in device pixels; null: 0 x 0. */
KA_EXPORT KaSize KaGetScreenRenderingSize(KaScreen* screen);
/** The ratio of device pixels to desktop units; null: (0.0, 0.0). */
KA_EXPORT KaScale KaGetScreenPixelRatio(KaScreen* screen);
/** The monitor's EDID record, borrowed from the screen (never released by the
 * caller; KaReleaseEdid() leaves it alone); null when the screen has none or
 * the handle is null. */
KA_EXPORT KaEdid* KaGetScreenEdid(KaScreen* screen);

/** The Windows device name: always null on macOS (and for a null handle). */
KA_EXPORT const char* KaGetWindowsScreenDeviceName(KaScreen* screen);
/** The Windows device identifier: always null on macOS (and for a null handle). */
KA_EXPORT const char* KaGetWindowsScreenDeviceId(KaScreen* screen);
/** The X11 display name: always null on macOS (and for a null handle). */
KA_EXPORT const char* KaGetX11ScreenDisplayName(KaScreen* screen);

/** The CoreGraphics display identifier; null: 0. */
KA_EXPORT uint32_t KaGetMacScreenDisplayId(KaScreen* screen);
/** The display's registry location, borrowed from the screen (an empty text
 * when unknown; never freed by the caller); null handle: null. */
KA_EXPORT const char* KaGetMacScreenDisplayLocation(KaScreen* screen);

/** Whether the screen supports colour profiles; null: false. */
KA_EXPORT bool KaSupportsScreenProfile(KaScreen* screen);
/** The file path of the colour profile in use, by a size query into the
 * caller's buffer: call first with a null buffer to get the length plus 1 in
 * *size, then with a buffer of *size bytes, which receives the path followed
 * by zeros up to the end of the buffer (a shorter buffer gets a prefix
 * without the zero, and the result is still true). *size is only written by
 * the first call. False, with *size and the buffer untouched, when screen or
 * size is null or no path is known. */
KA_EXPORT bool KaGetScreenProfile(KaScreen* screen, char* buffer, uint32_t* size);
/** Assigns the profile file at path (UTF-8; the text is not kept) to the
 * screen, or removes the custom assignment when path is null; true when the
 * system accepted it. Null screen: false. */
KA_EXPORT bool KaSetScreenProfile(KaScreen* screen, const char* path);

/** Whether the graphics card has a gamma table for the screen; null: false.
 * A table of more than 65536 entries per channel (real ones hold 256 to 4096)
 * is not trusted: such a screen is unsupported, and reading or writing its
 * ramp gives false. */
KA_EXPORT bool KaSupportsScreenGraphicsCardGamma(KaScreen* screen);
/** Reads the gamma ramp into the caller's three tables of 256 entries; a null
 * channel pointer is skipped. False, with the tables untouched, when the
 * handle is null or the ramp cannot be read. */
KA_EXPORT bool KaGetScreenGraphicsCardGamma(KaScreen* screen, double (*red)[256],
                                            double (*green)[256], double (*blue)[256]);
/** Writes the gamma ramp from the caller's three tables of 256 entries (read,
 * not kept; no range imposed); false when the handle or any table pointer is
 * null or the display services refuse. */
KA_EXPORT bool KaSetScreenGraphicsCardGamma(KaScreen* screen, const double (*red)[256],
                                            const double (*green)[256], const double (*blue)[256]);

/* ---- EDID records -------------------------------------------------------
 * Each takes an EDID handle, borrowed from a screen or made by
 * KaCreateEdidFromBytes(); a null handle gives the value named. Text results
 * point into the record: never freed or changed by the caller, valid as long
 * as the record lives, an empty text (never null) when the field is empty.
 * Threads: a record the caller made with KaCreateEdidFromBytes() may be made,
 * read and released on any thread at any time, also while another thread runs
 * KaFindScreens() or KaReleaseScreens() (the ownership test of KaReleaseEdid()
 * takes the library's lock). A record lent by a screen follows the screen's
 * rule. One record may be read by several threads at once; KaReleaseEdid()
 * must not overlap another use of the same record. */

/** Whether the monitor comes from the library's own maker; null: false. */
KA_EXPORT bool KaIsEdidZelvoMonitor(KaEdid* edid);
/** The manufacturer code, EDID bytes 8-9 read little-endian; null: 0. */
KA_EXPORT uint16_t KaGetEdidManufacturerId(KaEdid* edid);
/** The product code, EDID bytes 10-11; null: 0. */
KA_EXPORT uint16_t KaGetEdidProductId(KaEdid* edid);
/** The numeric serial, EDID bytes 12-15; null: 0. */
KA_EXPORT uint32_t KaGetEdidSerialId(KaEdid* edid);
/** The three-letter PNP manufacturer id; null handle: null. */
KA_EXPORT const char* KaGetEdidManufacturer(KaEdid* edid);
/** The monitor's product name; null handle: null. */
KA_EXPORT const char* KaGetEdidProductName(KaEdid* edid);
/** The serial text (the numeric serial in decimal, at least eight digits, when
 * the monitor gives none); null handle: null. */
KA_EXPORT const char* KaGetEdidSerialNumber(KaEdid* edid);
/** The preferred resolution in pixels (0 x 0 when unknown); null: 0 x 0. */
KA_EXPORT KaSize KaGetEdidPreferredResolution(KaEdid* edid);
/** The primaries and white point, a copy; null: every double 0.0. */
KA_EXPORT KaChromaticity KaGetEdidChromaticity(KaEdid* edid);
/** The physical image size in millimetres (0.0 when unknown); null: 0.0 x 0.0. */
KA_EXPORT KaScreenSize KaGetEdidScreenSize(KaEdid* edid);
/** The date of manufacture; null: type 0, year 0, week 0. */
KA_EXPORT KaManufactureYear KaGetEdidManufactureYear(KaEdid* edid);
/** Number of raw EDID bytes held (0 for records built from system
 * attributes); null: 0. */
KA_EXPORT uint32_t KaGetEdidByteSize(KaEdid* edid);
/** Copies min(KaGetEdidByteSize(), size) bytes into the caller's buffer and
 * returns that count (a short buffer gets a truncated copy; nothing is
 * written past the count); 0 when edid or buffer is null or size is 0. */
KA_EXPORT uint32_t KaGetEdidByteData(KaEdid* edid, unsigned char* buffer, uint32_t size);
/** Decodes length bytes (copied; the caller's buffer is not kept) into a new
 * record owned by the caller, who frees it once with KaReleaseEdid(); null
 * when bytes is null or they are not a valid EDID (fewer than 128 bytes,
 * wrong header or wrong base-block checksum). */
KA_EXPORT KaEdid* KaCreateEdidFromBytes(const unsigned char* bytes, uint32_t length);
/** Frees a record made by KaCreateEdidFromBytes(). A record that a listed
 * screen holds is left alone; null does nothing. Never creates the screen
 * manager. Safe beside KaFindScreens() and KaReleaseScreens() on other
 * threads. */
KA_EXPORT void KaReleaseEdid(KaEdid* edid);

/* ---- AppKit queries -----------------------------------------------------
 * Threads: they touch no state of the library, only AppKit's; AppKit's rules
 * for NSScreen apply. */

/** The backing scale factor of the screen showing the display, or 1.0 when
 * no screen shows it. */
KA_EXPORT double KaObjcScreenGetScreenScale(uint32_t displayId);
/** Bits per pixel of the screen showing the display, or 24 when no screen
 * shows it. */
KA_EXPORT uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* LIBKARVO2_H */
