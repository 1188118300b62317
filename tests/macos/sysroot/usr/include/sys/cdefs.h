/* sys/cdefs.h - C linkage brackets and the feature levels the other headers test.
 * Part of the Darwin-shaped C headers that stand in for the macOS SDK when the
 * library is compiled for macOS on another host; written from the C standard,
 * POSIX and the documented Darwin ABI, declaring only what the build uses. */
#ifndef _KA_DARWIN_SYS_CDEFS_H
#define _KA_DARWIN_SYS_CDEFS_H

#ifdef __cplusplus
#define __BEGIN_DECLS extern "C" {
#define __END_DECLS }
#else
#define __BEGIN_DECLS
#define __END_DECLS
#endif

/* Every interface is visible (no strict-standard subsetting). */
#define __DARWIN_C_ANSI 010000L
#define __DARWIN_C_FULL 900000L
#define __DARWIN_C_LEVEL __DARWIN_C_FULL

#endif
