/** @file
 * libkarvo2.h - the flat C interface of libkarvo2.
 *
 * libkarvo2 tells an application which screens are online, where they lie,
 * how they are scaled and refreshed, which monitor (decoded EDID) is behind
 * each, the colour profile assigned to each and the graphics card's gamma
 * ramp. This header compiles as C99 and as C++, includes only KaExport.h and
 * libkarvo2_version.h, and means the same wherever it is included.
 *
 * The rules every function follows are stated once, in the groups @ref
 * ka_ownership, @ref ka_failures, @ref ka_threads, @ref ka_appkit_rule and
 * @ref ka_text_outputs; each function group and each function says which
 * of them applies. */

/** @defgroup ka_ownership Ownership
 * Who owns what the library hands out.
 * - Screen handles (KaScreen*) are borrowed from the library. They, and the
 *   EDID handles obtained from them, stay valid until the next KaFindScreens()
 *   or KaReleaseScreens(); after that they must not be used or passed back.
 * - An EDID handle made by KaCreateEdidFromBytes() belongs to the caller, who
 *   frees it once with KaReleaseEdid().
 * - Texts returned by the library are owned by the record they come from and
 *   live as long as it does; never free or modify them. Texts copied into a
 *   caller's buffer follow @ref ka_text_outputs. */

/** @defgroup ka_failures Failures
 * How a function says that it has no answer.
 * Failures are reported by the result alone: a null handle always gives the
 * neutral result documented beside each function (null, 0, false, an all-zero
 * value). No exception ever leaves a function of this header: a failure inside
 * (memory exhausted, above all) gives that same neutral result. */

/** @defgroup ka_threads Threads
 * Which calls may overlap, in one place; every function's "Threads" paragraph
 * names the rule below that it follows.
 *
 * @anchor ka_rule_any_thread
 * @par Any thread, any time
 * The version and value functions; KaCreateEdidFromBytes(), the EDID getters
 * and KaReleaseEdid() on records the caller made, also while another thread
 * runs KaFindScreens() or KaReleaseScreens().
 *
 * @anchor ka_rule_list
 * @par The list rule
 * KaFindScreens() and KaReleaseScreens() replace or destroy the whole list.
 * They may run on any thread and are serialised against each other and
 * against KaReleaseEdid() by the library's lock, but every screen handle,
 * and every EDID handle lent by a screen, dies in them: no other thread may
 * be using such a handle, or running a lookup, meanwhile.
 *
 * @anchor ka_rule_readers
 * @par The reader rule
 * Lookups and screen getters read the current list without the lock. Several
 * threads may call them at once, as long as no KaFindScreens() or
 * KaReleaseScreens() runs at the same time. An EDID record lent by a screen
 * is read under this rule too.
 *
 * @anchor ka_rule_record
 * @par The record rule
 * One record may be read by several threads at once; releasing a record must
 * not overlap its use.
 *
 * @anchor ka_rule_changes
 * @par The change-callback rule
 * Change callbacks are called on the main thread only, from its run loop,
 * never from inside a function of this header and never while the library
 * holds its lock. KaAddScreenChangeCallback() and
 * KaRemoveScreenChangeCallback() may run on any thread; a remove on the main
 * thread guarantees no later call, a remove on another thread returns at once
 * and does not wait for a call already running. KaHaveScreensChanged()
 * follows the reader rule.
 *
 * Calls that ask AppKit follow @ref ka_appkit_rule as well. */

/** @defgroup ka_appkit_rule The AppKit rule
 * What holds for every call that asks AppKit.
 * AppKit documents NSScreen for the main thread. The library's AppKit-backed
 * calls (KaFindScreens(), which asks AppKit for each screen's scale, colour
 * depth and localized name; KaGetScreenWorkArea(), KaGetScreenSafeAreaInsets()
 * and KaGetScreenEdr(); and KaObjcScreenGetScreenScale() and
 * KaObjcScreenGetScreenColorDepth()) may be made on any thread and refuse
 * none, but only answers obtained on the main thread are reliable: elsewhere
 * AppKit's screen list may be out of date or lack the display, and a display
 * that no screen shows gets the scale 1.0, the depth 24 and no name. An
 * application that enumerates on another thread should call KaFindScreens()
 * again on the main thread before trusting the scale, the depth, the
 * rendering size or the name, and should ask for the work area, the safe area
 * and the dynamic range on the main thread. */

/** @defgroup ka_text_outputs Text outputs
 * How a function copies a text into the caller's buffer: one size-query rule.
 * The function takes a buffer and a pointer `size` to the buffer's size in
 * bytes, and answers:
 * - a null buffer: `*size` is set to the bytes the text needs, its
 *   terminating zero included; true;
 * - a buffer of `*size` bytes that holds the text and its zero: the text and
 *   the zero are written, the rest of the buffer up to `*size` bytes is
 *   zero-filled; true; `*size` is not changed;
 * - `*size` 0 or too small: nothing is written to the buffer; false; `*size`
 *   is set to the bytes needed, so the caller can grow the buffer and ask
 *   again;
 * - a null `size`, or no text to give (a null handle included): false,
 *   nothing touched;
 * - an empty text: true, with size 1 (a lone zero).
 *
 * A text is therefore never truncated and never left without its zero.
 * @code
 * uint32_t size = 0;
 * if (KaGetScreenProfile(screen, NULL, &size)) {
 *     char* path = malloc(size);
 *     if (path != NULL && KaGetScreenProfile(screen, path, &size))
 *         puts(path);
 *     free(path);
 * }
 * @endcode */

/** @defgroup ka_cpp_records C++ records behind the handles
 * The classes a KaScreen* or KaEdid* points to, and the manager that owns
 * them.
 * They are exported, with their field and virtual slot order fixed, because
 * applications built against earlier releases call them. New code treats the
 * handles as opaque and reads them through the C functions of this header,
 * which are null-safe, never throw and need no matching C++ runtime. */

/** @defgroup ka_abi_only Exported for binary compatibility only
 * Support classes and functions of the library's own, kept exported so that
 * applications built against earlier releases still link; not meant for new
 * code.
 * - KaLogger (and ScriloLevel): the library's binding to the maker's logging
 *   library; there is nothing for an application to log through it.
 * - KaDynamicLibrary: the library's loader of shared libraries; use the
 *   platform's own.
 * - The KaString helpers: byte-string utilities the monitor lookup uses; use
 *   the standard library.
 * - KaEdidParser: the decoder behind KaCreateEdidFromBytes(); use that
 *   function and the EDID getters of @ref ka_edid.
 *
 * Their symbols and layouts do not change within major version 2, but they
 * gain nothing new: every addition arrives in the C interface. */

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

/** @defgroup ka_values Value types
 * Plain structures passed by value; their field order is part of the ABI.
 * @{ */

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

/** @} */

/** @defgroup ka_version Version and value functions
 * The library's version, and makers and comparisons of the value types.
 * They keep no state, so they follow @ref ka_rule_any_thread "any thread,
 * any time"; the value functions also never allocate and never fail.
 * @{ */

/** The version word of the library that runs: one byte each for the major
 * version, the minor version and the patch level, most significant first,
 * then a fourth byte, 1 (0x02050001 for 2.5.0). Compare it with KA_VERSION,
 * the version the application was built against.
 * @par Threads
 * Any thread, any time: the word is a constant of the loaded library. */
KA_EXPORT uint32_t KaLibraryVersion(void);

/** The point (0, 0).
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaPoint KaPointZero(void);
/** The point (x, y).
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaPoint KaPointMake(int32_t x, int32_t y);
/** Whether both coordinates are equal.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaPointEqual(KaPoint a, KaPoint b);

/** The size 0 x 0.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaSize KaSizeZero(void);
/** The size width x height.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaSize KaSizeMake(int32_t width, int32_t height);
/** Whether both extents are equal.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaSizeEqual(KaSize a, KaSize b);

/** The rectangle with all four fields 0, which contains no point.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaRect KaRectZero(void);
/** The rectangle with origin (x, y) and extent width x height.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaRect KaRectMake(int32_t x, int32_t y, int32_t width, int32_t height);
/** Whether all four fields are equal.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaRectEqual(KaRect a, KaRect b);
/** Whether the point lies in the half-open rectangle: the left and top edges
 * belong to it, the right and bottom edges do not. An empty rectangle
 * contains no point.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaRectContainsPoint(KaRect rect, KaPoint point);

/** The scale (1.0, 1.0).
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaScale KaScaleOne(void);
/** The scale (x, y).
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaScale KaScaleMake(double x, double y);
/** Equal within 0.000001 on each axis (strictly); NaN never compares equal.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaScaleEqual(KaScale a, KaScale b);

/** The size 0.0 x 0.0 mm.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaScreenSize KaScreenSizeZero(void);
/** The size width x height mm.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT KaScreenSize KaScreenSizeMake(double width, double height);
/** Equal within 0.01 on each axis (strictly); NaN never compares equal.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaScreenSizeEqual(KaScreenSize a, KaScreenSize b);

/** @} */

/** @defgroup ka_finding Finding screens
 * Enumerating the online displays and looking screens up by index, monitor or
 * desktop point.
 *
 * Every function here except KaSupportsScreen(), KaReleaseScreens() and
 * KaGetX11ScreenEventBase() creates the screen manager (with an empty list)
 * on first use; only KaFindScreens() fills the list. Screen handles they
 * return are borrowed (@ref ka_ownership): never freed by the caller, valid
 * until the next KaFindScreens() or KaReleaseScreens().
 *
 * @par Threads
 * KaFindScreens() and KaReleaseScreens() follow @ref ka_rule_list "the list
 * rule": they hold the library's lock while they replace or destroy the list,
 * so they are safe beside each other and beside KaReleaseEdid() on any
 * thread, but no other thread may use a screen handle, or run a lookup here,
 * until they return. No code outside the library runs while the lock is
 * held: KaFindScreens() sends its trace to the logging library after
 * releasing it, on the calling thread, so a logging library may wait for
 * threads that use this header meanwhile. The lookups follow
 * @ref ka_rule_readers "the reader rule". KaFindScreens() asks AppKit and so
 * follows @ref ka_appkit_rule too.
 * @{ */

/** Whether this platform has screens to find: always true; never creates the
 * screen manager.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT bool KaSupportsScreen(void);
/** Enumerates the online displays, replacing the whole list (every screen and
 * EDID handle obtained before dies here), and returns the number found; 0
 * when there are none, and 0 with an empty list when the enumeration itself
 * fails (memory exhausted). Creates the screen manager on first use. Each
 * screen's scale and colour depth come from AppKit.
 * @par Threads
 * @ref ka_rule_list "The list rule", and @ref ka_appkit_rule "the AppKit rule": call it on the
 * main thread for a reliable scale, depth and rendering size. */
KA_EXPORT uint32_t KaFindScreens(void);
/** The number of screens in the current list (0 before the first
 * KaFindScreens()); does not enumerate. Creates the screen manager on first
 * use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT uint32_t KaGetScreenCount(void);
/** The screen at index in the current list, borrowed; null when index is out
 * of range. Creates the screen manager on first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenAtIndex(uint32_t index);

/** The first screen showing the monitor, borrowed; null when none does.
 * serial is compared exactly with the EDID serial text, productName with the
 * EDID product name up to the first "-" of each. A null serial or
 * productName matches nothing. Creates the screen manager on first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenForMonitor(const char* serial, const char* productName);
/** The number of screens showing the monitor, matched as in
 * KaGetScreenForMonitor(); 0 when either text is null. Creates the screen
 * manager on first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT uint32_t KaGetScreenCountForMonitor(const char* serial, const char* productName);
/** The index-th screen showing the monitor (0 is the first), matched as in
 * KaGetScreenForMonitor(), borrowed; null when there are not that many or
 * either text is null. Creates the screen manager on first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenForMonitorAtIndex(const char* serial, const char* productName,
                                                 uint32_t index);

/** The first screen, in list order, whose bounds contain the point (desktop
 * coordinates: y grows downwards from the top of the main screen), borrowed;
 * null when none does. Creates the screen manager on first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenForPoint(KaPoint point);
/** The number of screens whose bounds contain the point: more than one only
 * where screens overlap, as mirrored ones do. Creates the screen manager on
 * first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT uint32_t KaGetScreenCountForPoint(KaPoint point);
/** The index-th screen, in list order, whose bounds contain the point (0 is
 * the first), borrowed; null when there are not that many. Creates the
 * screen manager on first use.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenForPointAtIndex(KaPoint point, uint32_t index);

/** Destroys the screen manager with every screen and EDID record it owns
 * (every handle obtained from it dies here); harmless when there is none.
 * @par Threads
 * @ref ka_rule_list "The list rule". */
KA_EXPORT void KaReleaseScreens(void);
/** The X11 event base: always 0 on macOS; never creates the manager.
 * @par Threads
 * Any thread, any time. */
KA_EXPORT int KaGetX11ScreenEventBase(void);

/** @} */

/** @defgroup ka_reading Reading a screen
 * The properties of one screen, its monitor's EDID record, its colour profile
 * and its gamma ramp.
 *
 * Each takes a borrowed screen handle; a null handle gives the value named
 * and calls nothing. The geometry, depth, refresh rate and scale are the
 * values KaFindScreens() gathered; they do not change until the next one.
 *
 * @par Threads
 * @ref ka_rule_readers "The reader rule", like the lookups: any thread,
 * several at once, but never while a KaFindScreens() or KaReleaseScreens()
 * may destroy the screen.
 * @{ */

/** The screen's rectangle in desktop coordinates (origin at the top left of
 * the main screen, y growing downwards); null: all four fields 0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaRect KaGetScreenBounds(KaScreen* screen);
/** Bits per pixel of the screen's depth, as AppKit gave it to the last
 * KaFindScreens() (24 when AppKit showed no screen for the display, see
 * @ref ka_appkit_rule); null: 0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT uint32_t KaGetScreenColorDepth(KaScreen* screen);
/** Refresh rate of the current display mode in hertz, fraction kept; null:
 * 0.0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT double KaGetScreenRefreshRate(KaScreen* screen);
/** Whether this is the main screen, the one whose top left corner is the
 * desktop's origin; null: false.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaIsScreenPrimary(KaScreen* screen);
/** Whether the screen is part of a mirror set; null: false.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaIsScreenMirroring(KaScreen* screen);
/** Rotation in whole degrees; null: 0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaRotation KaGetScreenRotation(KaScreen* screen);
/** The backing scale factor AppKit gave the last KaFindScreens() for this
 * screen, on both axes: 2.0 on a Retina screen, 1.0 on most others and when
 * AppKit showed no screen for the display (@ref ka_appkit_rule); null:
 * (0.0, 0.0).
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScale KaGetScreenScale(KaScreen* screen);
/** The size the screen is rendered at, in device pixels: the bounds times the
 * scale, rounded half up; null: 0 x 0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaSize KaGetScreenRenderingSize(KaScreen* screen);
/** The factor from the bounds to the rendering size, for code shared with
 * platforms where it differs from the scale; on macOS always equal to
 * KaGetScreenScale(). Null: (0.0, 0.0).
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScale KaGetScreenPixelRatio(KaScreen* screen);
/** The monitor's EDID record, borrowed from the screen (never released by the
 * caller; KaReleaseEdid() leaves it alone); null when the screen has none or
 * the handle is null.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaEdid* KaGetScreenEdid(KaScreen* screen);

/** The Windows device name: always null on macOS (and for a null handle).
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT const char* KaGetWindowsScreenDeviceName(KaScreen* screen);
/** The Windows device identifier: always null on macOS (and for a null handle).
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT const char* KaGetWindowsScreenDeviceId(KaScreen* screen);
/** The X11 display name: always null on macOS (and for a null handle).
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT const char* KaGetX11ScreenDisplayName(KaScreen* screen);

/** The CoreGraphics display identifier (CGDirectDisplayID) the screen shows;
 * null: 0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT uint32_t KaGetMacScreenDisplayId(KaScreen* screen);
/** The display's registry location, borrowed from the screen (an empty text
 * when unknown; never freed by the caller); null handle: null.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT const char* KaGetMacScreenDisplayLocation(KaScreen* screen);

/** Whether the screen supports colour profiles; null: false.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaSupportsScreenProfile(KaScreen* screen);
/** The file path (UTF-8) of the colour profile in use, copied into the
 * caller's buffer by the size-query rule (@ref ka_text_outputs): call first
 * with a null buffer to learn in *size the bytes needed (the length plus 1),
 * then with a buffer of that many bytes, which receives the path, its zero and
 * zeros up to *size. A buffer too small for the path and its zero receives
 * nothing: the result is false and *size is set to the bytes needed. False,
 * with *size and the buffer untouched, when screen or size is null or no path
 * is known (an empty path counts as none).
 * @since 2.5.0 a too small buffer gets nothing and false; earlier releases
 * wrote a prefix without the zero and returned true.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaGetScreenProfile(KaScreen* screen, char* buffer, uint32_t* size);
/** Assigns the profile file at path (UTF-8; the text is not kept) to the
 * screen, or removes the custom assignment when path is null; true when the
 * system accepted it. Null screen: false.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaSetScreenProfile(KaScreen* screen, const char* path);

/** Whether the graphics card has a gamma table for the screen; null: false.
 * A table of more than 65536 entries per channel (real ones hold 256 to 4096)
 * is not trusted: such a screen is unsupported, and reading or writing its
 * ramp gives false.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaSupportsScreenGraphicsCardGamma(KaScreen* screen);
/** Reads the gamma ramp into the caller's three tables of 256 entries; a null
 * channel pointer is skipped. False, with the tables untouched, when the
 * handle is null or the ramp cannot be read.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaGetScreenGraphicsCardGamma(KaScreen* screen, double (*red)[256],
                                            double (*green)[256], double (*blue)[256]);
/** Writes the gamma ramp from the caller's three tables of 256 entries (read,
 * not kept; no range imposed); false when the handle or any table pointer is
 * null or the display services refuse.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaSetScreenGraphicsCardGamma(KaScreen* screen, const double (*red)[256],
                                            const double (*green)[256], const double (*blue)[256]);

/** @} */

/** @defgroup ka_edid EDID records
 * Decoding EDID bytes and reading what a record holds.
 *
 * Each takes an EDID handle, borrowed from a screen or made by
 * KaCreateEdidFromBytes(); a null handle gives the value named. Text results
 * point into the record: never freed or changed by the caller, valid as long
 * as the record lives, an empty text (never null) when the field is empty.
 *
 * @par Threads
 * A record the caller made with KaCreateEdidFromBytes() may be made, read and
 * released on any thread at any time (@ref ka_rule_any_thread "any thread, any time"), also while
 * another thread runs KaFindScreens() or KaReleaseScreens() (the ownership
 * test of KaReleaseEdid() takes the library's lock). A record lent by a screen
 * follows the screen's rule (@ref ka_rule_readers "the reader rule"). One record may be read by
 * several threads at once; KaReleaseEdid() must not overlap another use of the
 * same record (@ref ka_rule_record "the record rule").
 * @{ */

/** Whether the monitor comes from the library's own maker; null: false.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT bool KaIsEdidZelvoMonitor(KaEdid* edid);
/** The manufacturer code, EDID bytes 8-9 read little-endian; null: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint16_t KaGetEdidManufacturerId(KaEdid* edid);
/** The product code, EDID bytes 10-11; null: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint16_t KaGetEdidProductId(KaEdid* edid);
/** The numeric serial, EDID bytes 12-15; null: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidSerialId(KaEdid* edid);
/** The three-letter PNP manufacturer id; null handle: null.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT const char* KaGetEdidManufacturer(KaEdid* edid);
/** The monitor's product name; null handle: null.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT const char* KaGetEdidProductName(KaEdid* edid);
/** The serial text (the numeric serial in decimal, at least eight digits, when
 * the monitor gives none); null handle: null.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT const char* KaGetEdidSerialNumber(KaEdid* edid);
/** The preferred resolution in pixels (0 x 0 when unknown); null: 0 x 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaSize KaGetEdidPreferredResolution(KaEdid* edid);
/** The primaries and white point, a copy; null: every double 0.0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaChromaticity KaGetEdidChromaticity(KaEdid* edid);
/** The physical image size in millimetres (0.0 when unknown); null: 0.0 x 0.0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaScreenSize KaGetEdidScreenSize(KaEdid* edid);
/** The date of manufacture; null: type 0, year 0, week 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaManufactureYear KaGetEdidManufactureYear(KaEdid* edid);
/** Number of raw EDID bytes held (0 for records built from system
 * attributes); null: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidByteSize(KaEdid* edid);
/** Copies min(KaGetEdidByteSize(), size) bytes into the caller's buffer and
 * returns that count (a short buffer gets a truncated copy; nothing is
 * written past the count); 0 when edid or buffer is null or size is 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidByteData(KaEdid* edid, unsigned char* buffer, uint32_t size);
/** Decodes length bytes (copied; the caller's buffer is not kept) into a new
 * record owned by the caller, who frees it once with KaReleaseEdid(); null
 * when bytes is null or they are not a valid EDID (fewer than 128 bytes,
 * wrong header or wrong base-block checksum).
 * @par Threads
 * Any thread, any time (@ref ka_rule_any_thread "any thread, any time"); never creates the screen
 * manager. */
KA_EXPORT KaEdid* KaCreateEdidFromBytes(const unsigned char* bytes, uint32_t length);
/** Frees a record made by KaCreateEdidFromBytes(). A record that a listed
 * screen holds is left alone; null does nothing. Never creates the screen
 * manager.
 * @par Threads
 * Safe beside KaFindScreens() and KaReleaseScreens() on other threads (its
 * ownership test takes the library's lock); it must not overlap another use
 * of the same record (@ref ka_rule_record "the record rule"). */
KA_EXPORT void KaReleaseEdid(KaEdid* edid);

/** @} */

/** @defgroup ka_appkit_queries AppKit queries
 * Asking AppKit directly about the screen that shows a display, without an
 * enumeration.
 *
 * @par Threads
 * They touch no state of the library, only AppKit's, and follow @ref
 * ka_appkit_rule. Each call opens an autorelease pool of its own on the
 * calling thread and closes it before returning, as AppKit's rules ask of
 * code that runs outside the main event loop: the caller needs no pool, and
 * nothing the call made is left in the caller's pool or in another thread's
 * (every thread has its own stack of pools). Two threads may call them at
 * once; only the main thread's answers are reliable.
 * @{ */

/** The backing scale factor of the screen showing the display, or 1.0 when
 * no screen shows it.
 * @par Threads
 * @ref ka_appkit_rule "The AppKit rule": reliable on the main thread only. */
KA_EXPORT double KaObjcScreenGetScreenScale(uint32_t displayId);
/** Bits per pixel of the screen showing the display, or 24 when no screen
 * shows it.
 * @par Threads
 * @ref ka_appkit_rule "The AppKit rule": reliable on the main thread only. */
KA_EXPORT uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId);

/** @} */

/** @defgroup ka_edid_extensions EDID extension blocks
 * What the CTA-861 and DisplayID extension blocks of a record's bytes say:
 * HDR, colorimetry, video codes, HDMI, audio and tiles.
 *
 * Each function takes an EDID handle, borrowed from a screen or made by
 * KaCreateEdidFromBytes(), and answers from the bytes the record holds
 * (KaGetEdidByteData()); the results are plain values owned by the caller,
 * and nothing is allocated. A record the library made (decoded from bytes,
 * lent by a screen, or a clone of one) gathers what all of these functions
 * answer in one walk over its blocks at the first call and keeps it inside
 * the record, so later calls, the index-th video code or audio format
 * included, do not walk the blocks again; a record of the caller's own making
 * is read afresh on every call. The answers are the same either way.
 *
 * Which bytes are read: every whole 128-byte block after the base block, by
 * the buffer's size (the base block's extension count is not consulted), whose
 * block checksum is right. Data blocks are looked up in every CTA-861
 * extension (tag 0x02, revision 3 or later) and in the CTA data blocks that a
 * DisplayID section with a right section checksum carries (DisplayID data
 * block 0x81), in block order. For the single blocks (HDR, colorimetry, HDMI,
 * speakers, tile) the first block of the kind wins; video codes and audio
 * formats are gathered from every such block in order. A data block whose
 * length runs past its extension's data area ends that extension's walk and
 * is not read; a block too short for the bytes a kind needs first is not a
 * block of that kind.
 *
 * Neutral result (@ref ka_failures): a null handle, a record without bytes
 * (built from system attributes) or an EDID without the block gives all
 * fields zero (0.0 for the doubles, an empty text) or a count of 0.
 *
 * @par Threads
 * Reentrant. @ref ka_rule_record "The record rule": any thread for a record
 * the caller made (@ref ka_rule_any_thread "any thread, any time"), and for a record lent by a
 * screen also @ref ka_rule_readers "the reader rule"; several readers at
 * once, never overlapping KaReleaseEdid() of the same record. First calls on
 * the same record from several threads at once are safe: one thread gathers,
 * the others read the bytes themselves meanwhile.
 * @{ */

/** Transfer functions of the HDR static metadata block (KaEdidHdrStaticMetadata.eotfs). */
#define KA_EOTF_TRADITIONAL_SDR 0x1u /**< Traditional gamma, SDR luminance range. */
#define KA_EOTF_TRADITIONAL_HDR 0x2u /**< Traditional gamma, HDR luminance range. */
#define KA_EOTF_PQ 0x4u              /**< SMPTE ST 2084. */
#define KA_EOTF_HLG 0x8u             /**< Hybrid log-gamma. */

/** Which optional luminance code bytes the HDR block holds (KaEdidHdrStaticMetadata.codes). */
#define KA_HDR_MAX_LUMINANCE 0x1u           /**< Desired content max luminance. */
#define KA_HDR_MAX_FRAME_AVG_LUMINANCE 0x2u /**< Desired content max frame-average luminance. */
#define KA_HDR_MIN_LUMINANCE 0x4u           /**< Desired content min luminance. */

/** The HDR static metadata data block (CTA-861 extended tag 6). Byte numbers
 * count from the data block's header byte (byte 1 is the extended tag). */
typedef struct KaEdidHdrStaticMetadata {
    uint32_t present;          /**< 1 when the EDID has the block, else 0 and all below 0. */
    uint32_t eotfs;            /**< Byte 2, bits 0-5 as they stand (KA_EOTF_* name bits 0-3). */
    uint32_t descriptors;      /**< Byte 3 (bit 0: static metadata type 1). */
    uint32_t codes;            /**< KA_HDR_*: which of the code bytes 4-6 the block holds. */
    uint32_t maxLuminanceCode; /**< Byte 4 as it stands; 0 when absent. */
    uint32_t maxFrameAverageLuminanceCode; /**< Byte 5 as it stands; 0 when absent. */
    uint32_t minLuminanceCode;             /**< Byte 6 as it stands; 0 when absent. */
    double maxLuminance; /**< cd/m2 = 50 * 2^(code/32) (50.0 for a code 0); 0.0 when absent. */
    double maxFrameAverageLuminance; /**< The same formula on byte 5; 0.0 when absent. */
    double minLuminance; /**< maxLuminance * (code/255)^2 / 100; 0.0 when absent or no max. */
} KaEdidHdrStaticMetadata;

/** The HDR static metadata block of the record's CTA data; null or none:
 * all fields zero.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaEdidHdrStaticMetadata KaGetEdidHdrStaticMetadata(KaEdid* edid);

/** The colorimetry data block (extended tag 5): byte 2 | byte 3 << 8. Bits
 * 0-7: xvYCC601, xvYCC709, sYCC601, opYCC601, opRGB, BT2020cYCC, BT2020YCC,
 * BT2020RGB; bits 8-11: gamut metadata profiles MD0-MD3; bit 14 ICtCp; bit
 * 15 ST2113RGB (P3). Null or none: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidColorimetry(KaEdid* edid);

/** One short video descriptor of a video data block (tag 2). */
typedef struct KaEdidVideoCode {
    uint32_t vic;    /**< 1-127 and 193-255 as written; for 129-192, code & 0x7F. */
    uint32_t native; /**< 1 when the code is 129-192 (the native bit), else 0. */
} KaEdidVideoCode;

/** The number of video codes of every video data block; codes 0 and 128 are
 * reserved and not counted. Null or none: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidVideoCodeCount(KaEdid* edid);
/** The index-th video code (0 is the first), in block order; null or index
 * out of range: all fields zero.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaEdidVideoCode KaGetEdidVideoCodeAtIndex(KaEdid* edid, uint32_t index);

/** Deep colour flags of the HDMI block (KaEdidHdmi.deepColor). */
#define KA_HDMI_DC_30BIT 0x1u /**< 10 bits per component. */
#define KA_HDMI_DC_36BIT 0x2u /**< 12 bits per component. */
#define KA_HDMI_DC_48BIT 0x4u /**< 16 bits per component. */
#define KA_HDMI_DC_Y444 0x8u  /**< Deep colour also in YCbCr 4:4:4. */

/** The HDMI vendor-specific data block (OUI 00-0C-03) and the HDMI Forum
 * block (OUI C4-5D-D8). Byte numbers count from the data block's header. */
typedef struct KaEdidHdmi {
    uint32_t present;         /**< 1 when the HDMI block exists (with its physical address). */
    uint32_t physicalAddress; /**< Bytes 4-5: a.b.c.d as 0xabcd. */
    uint32_t deepColor;       /**< KA_HDMI_DC_*, from byte 6; 0 when the block is shorter. */
    uint32_t maxTmdsClockMHz; /**< Byte 7 x 5; 0 when the block is too short or the byte is 0. */
    uint32_t forumPresent;    /**< 1 when the HDMI Forum block exists. */
    uint32_t maxTmdsCharacterRateMHz; /**< HDMI Forum byte 5 x 5; 0 when absent. */
} KaEdidHdmi;

/** The HDMI and HDMI Forum blocks of the record's CTA data, each the first of
 * its kind; null or none: all fields zero.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaEdidHdmi KaGetEdidHdmi(KaEdid* edid);

/** One short audio descriptor of an audio data block (tag 1). */
typedef struct KaEdidAudioFormat {
    uint32_t format;      /**< Audio format code: 1 = linear PCM ... 15 = extended. */
    uint32_t maxChannels; /**< (byte 0 & 7) + 1. */
    uint32_t sampleRates; /**< Byte 1 bits 0-6: 32, 44.1, 48, 88.2, 96, 176.4, 192 kHz. */
    uint32_t detail;      /**< Byte 2 as it stands (linear PCM: bits 0-2 = 16, 20, 24 bit). */
} KaEdidAudioFormat;

/** The number of short audio descriptors of every audio data block; null or
 * none: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidAudioFormatCount(KaEdid* edid);
/** The index-th short audio descriptor (0 is the first), in block order; null
 * or index out of range: all fields zero.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaEdidAudioFormat KaGetEdidAudioFormatAtIndex(KaEdid* edid, uint32_t index);
/** The speaker allocation data block (tag 4): bytes 1-3, little-endian (bit 0
 * FL/FR, 1 LFE1, 2 FC, 3 BL/BR, 4 BC, 5 FLc/FRc, 6 RLC/RRC, ...); null or none: 0.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT uint32_t KaGetEdidSpeakerAllocation(KaEdid* edid);

/** DisplayID tiled display topology (DisplayID 1.x block 0x12, 2.x block 0x28). */
typedef struct KaEdidTile {
    uint32_t present;         /**< 1 when the EDID has the block, else 0 and all below 0. */
    uint32_t horizontalTiles; /**< Total tiles across, 1-based. */
    uint32_t verticalTiles;   /**< Total tiles down, 1-based. */
    uint32_t column;          /**< This tile's column, 0-based. */
    uint32_t row;             /**< This tile's row, 0-based. */
    uint32_t tileWidth;       /**< Pixels. */
    uint32_t tileHeight;      /**< Pixels. */
    char vendor[4];           /**< DisplayID 1.x: three letters and a zero; 2.x: empty. */
    uint32_t oui;             /**< DisplayID 2.x: the three-byte OUI, first byte highest; 1.x: 0. */
    uint32_t productCode;     /**< Tiled display product code. */
    uint32_t serialNumber;    /**< Tiled display serial number. */
} KaEdidTile;

/** The tiled display topology of the record's first DisplayID section that
 * carries one (0x12 read only in 1.x sections, 0x28 only in 2.x); null or
 * none: all fields zero.
 * @par Threads
 * @ref ka_rule_record "The record rule"; a record lent by a screen also the
 * reader rule. */
KA_EXPORT KaEdidTile KaGetEdidTile(KaEdid* edid);

/** @} */

/** @defgroup ka_screen_details Modes, work area, dynamic range and identity
 * What a windowing or colour-managed application asks about a screen beyond
 * its record: the display modes and the current one, the work area without
 * the menu bar and the Dock, the safe area beside a camera housing, the
 * extended dynamic range headroom, the physical size the system reports,
 * whether the panel is built in, the display's UUID and the name the system
 * shows, and lookups by UUID and by display identifier.
 *
 * What is read when:
 * - KaFindScreens() captures, and keeps with the list, the modes and the
 *   current mode, the UUID, the built-in flag, the physical size and the
 *   localized name. They describe the screen as it was then and live exactly
 *   as long as its handle: a mode change shows after the next KaFindScreens().
 * - KaGetScreenWorkArea(), KaGetScreenSafeAreaInsets() and KaGetScreenEdr()
 *   ask AppKit on every call, because the Dock, the menu bar and the headroom
 *   change without any reconfiguration of the displays.
 *
 * Neutral result (@ref ka_failures): a null handle gives zeros, a count of 0,
 * false or null (KaGetScreenEdr(): all zero with known 0). A screen whose
 * system object cannot answer (a display that went away, or a property the
 * running macOS does not have) gives the same, except KaGetScreenEdr(), which
 * then gives current 1.0, potential 1.0, reference 0.0 with every known bit
 * clear. The texts follow @ref ka_text_outputs "the text-output rule".
 *
 * @par Threads
 * The captured values and both lookups follow
 * @ref ka_rule_readers "the reader rule". The three live reads follow it too,
 * and ask AppKit, so @ref ka_appkit_rule "the AppKit rule" applies: reliable
 * on the main thread only.
 * @{ */

/** Bits of KaDisplayMode.flags. */
#define KA_MODE_USABLE_FOR_DESKTOP 0x01u /**< CGDisplayModeIsUsableForDesktopGUI */
#define KA_MODE_NATIVE 0x02u             /**< the mode's I/O flags say native */
#define KA_MODE_DEFAULT 0x04u            /**< the mode's I/O flags say default */
#define KA_MODE_INTERLACED 0x08u         /**< the mode's I/O flags say interlaced */
#define KA_MODE_STRETCHED 0x10u          /**< the mode's I/O flags say stretched */
#define KA_MODE_CURRENT 0x20u            /**< equal to the current mode in every field */

/** One display mode, as CoreGraphics describes it. */
typedef struct KaDisplayMode {
    KaSize size;      /**< Desktop units (points). */
    KaSize pixelSize; /**< Device pixels; twice size on each axis for a HiDPI mode. */
    /** Hz as the system reports it; 0.0 when it reports none (many built-in panels). */
    double refreshRate;
    /** The R, G and B bits of the pixel encoding (24, 30, 15); 0 when unknown. */
    uint32_t bitsPerPixel;
    uint32_t flags;   /**< KA_MODE_* */
    uint32_t ioFlags; /**< The system's raw mode flags (kDisplayModeValidFlag and so on). */
    int32_t ioModeId; /**< The system's mode id. */
} KaDisplayMode;

/** The number of the screen's display modes, as KaFindScreens() found them;
 * null: 0.
 *
 * The list is the system's list with the HiDPI and other duplicate
 * low-resolution modes shown (kCGDisplayShowDuplicateLowResolutionModes),
 * without exact duplicates: two modes with the same size, pixel size,
 * refresh rate, bits per pixel and flags (KA_MODE_CURRENT aside) count once,
 * as the first of them in the system's order, with its I/O flags and mode
 * id. It is sorted: larger pixel area first, then larger pixel width, then
 * higher refresh rate, then lower scale (pixels per point), then more bits
 * per pixel, then the system's order.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT uint32_t KaGetScreenModeCount(KaScreen* screen);
/** The index-th display mode of the list described at KaGetScreenModeCount()
 * (0 is the first); all zero for a null handle or an index out of range.
 * KA_MODE_CURRENT marks at most one entry: the first equal to the current
 * mode in every field.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaDisplayMode KaGetScreenModeAtIndex(KaScreen* screen, uint32_t index);
/** The mode the display showed when KaFindScreens() ran
 * (CGDisplayCopyDisplayMode), with KA_MODE_CURRENT set; it is given even when
 * the list holds no entry equal to it, as some displays report. All zero for
 * a null handle or when the system gave no current mode.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaDisplayMode KaGetScreenCurrentMode(KaScreen* screen);

/** Distances in desktop units from the edges of a screen's rectangle. */
typedef struct KaInsets {
    int32_t top;    /**< From the top edge, downwards. */
    int32_t left;   /**< From the left edge, rightwards. */
    int32_t bottom; /**< From the bottom edge, upwards. */
    int32_t right;  /**< From the right edge, leftwards. */
} KaInsets;

/** The part of the screen that windows may use, without the menu bar and the
 * Dock (NSScreen visibleFrame), read now, in the desktop coordinates of
 * KaGetScreenBounds(): the Cocoa rectangle is flipped in double precision
 * with H, the height of the main display's CGDisplayBounds (y = H - (y +
 * height)), and then x, y, width and height are each rounded to the nearest
 * integer, halves away from zero, as the bounds are. All four 0 for a null
 * handle or when AppKit shows no screen for the display.
 * @par Threads
 * @ref ka_rule_readers "The reader rule", and
 * @ref ka_appkit_rule "the AppKit rule": reliable on the main thread only. */
KA_EXPORT KaRect KaGetScreenWorkArea(KaScreen* screen);
/** The insets that keep content clear of a camera housing (NSScreen
 * safeAreaInsets, macOS 12 and later), read now and rounded as
 * KaGetScreenWorkArea() rounds; a notched panel has a top inset. All zero for
 * a null handle, before macOS 12, and when AppKit shows no screen for the
 * display.
 * @par Threads
 * @ref ka_rule_readers "The reader rule", and
 * @ref ka_appkit_rule "the AppKit rule": reliable on the main thread only. */
KA_EXPORT KaInsets KaGetScreenSafeAreaInsets(KaScreen* screen);

/** Bits of KaScreenEdr.known. */
#define KA_EDR_CURRENT_KNOWN 0x1u   /**< current came from the system */
#define KA_EDR_POTENTIAL_KNOWN 0x2u /**< potential came from the system */
#define KA_EDR_REFERENCE_KNOWN 0x4u /**< reference came from the system */

/** Extended dynamic range headroom: the largest colour component value the
 * screen shows, where 1.0 is standard white. */
typedef struct KaScreenEdr {
    /** The headroom now (maximumExtendedDynamicRangeColorComponentValue); 1.0
     * when a screen cannot say. It stays 1.0 until some content on the screen
     * asks for extended range. */
    double current;
    /** What the screen could reach (maximumPotentialExtendedDynamicRange...);
     * 1.0 when a screen cannot say (before macOS 10.15). */
    double potential;
    /** The headroom of a reference preset (maximumReferenceExtendedDynamicRange...);
     * 0.0 when there is none or a screen cannot say. */
    double reference;
    uint32_t known; /**< KA_EDR_*_KNOWN: which of the three the system gave. */
} KaScreenEdr;

/** The screen's extended dynamic range headroom, read now from its NSScreen.
 * Null handle: all zero with known 0. A screen that AppKit does not show, or
 * a value the running macOS lacks: 1.0 / 1.0 / 0.0 for the values it cannot
 * give, with their known bits clear.
 * @par Threads
 * @ref ka_rule_readers "The reader rule", and
 * @ref ka_appkit_rule "the AppKit rule": reliable on the main thread only. */
KA_EXPORT KaScreenEdr KaGetScreenEdr(KaScreen* screen);

/** The physical size the system reports for the display, in millimetres
 * (CGDisplayScreenSize), as KaFindScreens() found it. Without an EDID the
 * system guesses it from the bounds at 72 dpi, and some monitors' EDIDs lie:
 * compare it with KaGetEdidScreenSize() where both exist. Null: 0.0 x 0.0.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreenSize KaGetScreenPhysicalSize(KaScreen* screen);
/** Whether the display is a built-in panel (CGDisplayIsBuiltin), as
 * KaFindScreens() found it; null: false.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaIsScreenBuiltin(KaScreen* screen);
/** The display's UUID (CGDisplayCreateUUIDFromDisplayID), which survives a
 * restart, as 36 upper-case characters with hyphens, by
 * @ref ka_text_outputs "the text-output rule" (37 bytes with the zero). False
 * when the handle is null or the system gave none. Two identical monitors can
 * swap UUIDs between starts.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaGetScreenUuid(KaScreen* screen, char* buffer, uint32_t* size);
/** The name the system shows for the display ("Built-in Retina Display"),
 * in UTF-8, by @ref ka_text_outputs "the text-output rule", as
 * KaFindScreens() found it (NSScreen localizedName, macOS 10.15 and later).
 * False when the handle is null, before macOS 10.15, and when AppKit showed
 * no screen for the display.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT bool KaGetScreenLocalizedName(KaScreen* screen, char* buffer, uint32_t* size);
/** The first screen of the current list, in list order, whose UUID is uuid
 * (the 36-character hyphenated form, compared without regard to case),
 * borrowed; null when none is, or uuid is null or not 36 characters long.
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenForUuid(const char* uuid);
/** The first screen of the current list, in list order, showing the
 * CoreGraphics display displayId, borrowed; null when none does (always for
 * 0, which names no display).
 * @par Threads
 * @ref ka_rule_readers "The reader rule". */
KA_EXPORT KaScreen* KaGetScreenForDisplayId(uint32_t displayId);
/** @} */

/** @defgroup ka_screen_changes Display changes
 * Being told when the displays change: a monitor is plugged in or unplugged,
 * the arrangement, a mode or the main display changes, a mirror set forms or
 * breaks, or AppKit's screen parameters change (the Dock, the menu bar, a
 * scale or extended-dynamic-range change). The library gathers what the
 * system reports over one reconfiguration and calls each registered callback
 * once with the whole batch.
 *
 * The callback only tells: the library never enumerates on its own, so every
 * screen and EDID handle stays valid inside the callback until the
 * application calls KaFindScreens(), which it may do from within the
 * callback (the usual answer to a change). A callback may also add or remove
 * callbacks, its own included; one added there is first called for the next
 * batch.
 *
 * Delivery needs a running main run loop. With an NSApplication the batch is
 * delivered at AppKit's screen-parameters notification, after AppKit has
 * rebuilt its screen list; without one, from the main run loop as soon as the
 * system's reports of the reconfiguration are in. A process whose main
 * thread runs no run loop (a command-line program, a daemon) gets no
 * callbacks at all: it asks KaHaveScreensChanged() instead, which needs no
 * run loop. Changes made while the Mac sleeps can pass without any report,
 * so an application that must not miss one also asks KaHaveScreensChanged()
 * after waking.
 *
 * @par Threads
 * @ref ka_rule_changes "The change-callback rule".
 * @{ */

/** The display entered the online list that KaFindScreens() builds. */
#define KA_SCREEN_ADDED 0x01u
/** The display left that list. */
#define KA_SCREEN_REMOVED 0x02u
/** The display's bounds moved; on display 0: the desktop's shape changed. */
#define KA_SCREEN_MOVED 0x04u
/** The display's mode (size, pixel density or refresh rate) changed. */
#define KA_SCREEN_MODE_CHANGED 0x08u
/** The display became the main display or stopped being it. */
#define KA_SCREEN_MAIN_CHANGED 0x10u
/** The display joined or left a mirror set. Mirror copies stay in the list
 * (KaIsScreenMirroring() tells them), so joining or leaving never brings
 * KA_SCREEN_ADDED or KA_SCREEN_REMOVED. */
#define KA_SCREEN_MIRROR_CHANGED 0x20u
/** AppKit's screen-parameters notice: the work area, a scale or the
 * extended dynamic range changed; always on display 0. */
#define KA_SCREEN_PARAMETERS_CHANGED 0x40u

/** What changed for one display over one reconfiguration. */
typedef struct KaScreenChange {
    uint32_t displayId; /**< The display concerned; 0 for a change of the whole desktop. */
    uint32_t flags;     /**< KA_SCREEN_* flags, gathered over one reconfiguration. */
} KaScreenChange;

/** A change callback. changes lists count entries (count is at least 1),
 * each display once, in ascending display ID, with a display-0 entry last
 * when there is one; the array is the library's and valid only during the
 * call. A display online before the reconfiguration and online after it
 * gets neither KA_SCREEN_ADDED nor KA_SCREEN_REMOVED, so a monitor unplugged
 * and plugged back within one reconfiguration does not appear for that.
 * userData is the pointer given to KaAddScreenChangeCallback().
 * @par Threads
 * Called on the main thread only:
 * @ref ka_rule_changes "the change-callback rule". */
typedef void (*KaScreenChangeCallback)(const KaScreenChange* changes, uint32_t count,
                                       void* userData);

/** Registers callback, to be called with userData for every batch of changes
 * from now on, and returns its token (tokens count up from 1, are never
 * reused and survive KaReleaseScreens()). The same callback may be added
 * with several userDatas, or twice with the same one: each is its own token.
 * userData stays the caller's; the library never reads or frees it. 0 when
 * callback is null or the system refuses to report changes (nothing is
 * registered then). The first registration asks the system to report
 * changes; the last removal, or unloading the library, ends that. Never
 * creates the screen manager.
 * @par Threads
 * Any thread (@ref ka_rule_changes "the change-callback rule"); never calls a
 * callback itself. */
KA_EXPORT uint32_t KaAddScreenChangeCallback(KaScreenChangeCallback callback, void* userData);

/** Ends the registration that token names; false for an unknown token (0, one
 * never returned, or one already removed).
 * @par Threads
 * Any thread (@ref ka_rule_changes "the change-callback rule"). On the main
 * thread, also inside a
 * callback, no call under that token follows; on another thread it returns
 * at once, and a delivery already running may still make one call. */
KA_EXPORT bool KaRemoveScreenChangeCallback(uint32_t token);

/** Whether the displays online now differ from the list KaFindScreens()
 * built: another set or order of displays, or for one of them other bounds,
 * another mode (size, pixel size, refresh rate), mirror state or main
 * display. With an empty list (before the first KaFindScreens(), after
 * KaReleaseScreens()) true when any display is online. Needs no run loop,
 * destroys no handle and never creates the screen manager; false when the
 * system cannot be asked (memory exhausted, no display list).
 * @par Threads
 * @ref ka_rule_readers "The reader rule": not while a KaFindScreens() or
 * KaReleaseScreens() runs. */
KA_EXPORT bool KaHaveScreensChanged(void);

/** @} */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* LIBKARVO2_H */
