/* ColorSync.h - macsim's ColorSync device store: each display's device
 * information (factory and custom profiles) found by its UUID, and
 * custom-profile assignment. Results of Copy/Create calls belong to the
 * caller (CFRelease). */
#ifndef MACSIM_COLORSYNC_H
#define MACSIM_COLORSYNC_H

#include <CoreFoundation/CoreFoundation.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

extern const CFStringRef kColorSyncDisplayDeviceClass;
extern const CFStringRef kColorSyncCameraDeviceClass;
extern const CFStringRef kColorSyncPrinterDeviceClass;
extern const CFStringRef kColorSyncScannerDeviceClass;
extern const CFStringRef kColorSyncDeviceClass;
extern const CFStringRef kColorSyncDeviceID;
extern const CFStringRef kColorSyncDeviceDescription;
extern const CFStringRef kColorSyncDeviceDescriptions;
extern const CFStringRef kColorSyncFactoryProfiles;
extern const CFStringRef kColorSyncCustomProfiles;
extern const CFStringRef kColorSyncDeviceDefaultProfileID;
extern const CFStringRef kColorSyncDeviceProfileURL;
extern const CFStringRef kColorSyncDeviceModeDescription;
extern const CFStringRef kColorSyncDeviceModeDescriptions;
extern const CFStringRef kColorSyncDeviceUserScope;
extern const CFStringRef kColorSyncDeviceHostScope;

/* +1: the display's ColorSync device ID, or NULL. Its first 32 bits need not be the display ID. */
CFUUIDRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID);
uint32_t CGDisplayGetDisplayIDFromUUID(CFUUIDRef uuid);

/* +1: the device information, or NULL for an unknown device. */
CFDictionaryRef ColorSyncDeviceCopyDeviceInfo(CFStringRef deviceClass, CFUUIDRef devID);
/* profileInfo maps profile IDs (or kColorSyncDeviceDefaultProfileID) to a CFURL, or to kCFNull to
 * go back to the factory profile. True when the assignment was made. */
bool ColorSyncDeviceSetCustomProfiles(CFStringRef deviceClass, CFUUIDRef deviceID,
                                      CFDictionaryRef profileInfo);

#ifdef __cplusplus
}
#endif

#endif /* MACSIM_COLORSYNC_H */
