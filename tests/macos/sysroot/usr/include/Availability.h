/* Availability.h - the deployment target as the SDK's macros state it, taken
 * from the compiler's own (-mmacosx-version-min / the target triple). Code
 * that asks __MAC_OS_X_VERSION_MIN_REQUIRED (CLI11 does, before it picks
 * std::filesystem) sees the same answer as on a Mac. */
#ifndef _KA_DARWIN_AVAILABILITY_H
#define _KA_DARWIN_AVAILABILITY_H

#define __MAC_10_11 101100
#define __MAC_10_12 101200
#define __MAC_10_13 101300
#define __MAC_10_14 101400
#define __MAC_10_15 101500
#define __MAC_11_0 110000

#ifdef __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__
#define __MAC_OS_X_VERSION_MIN_REQUIRED __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__
#endif

#endif
