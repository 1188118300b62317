/* limits.h - Darwin's POSIX limits (sys/syslimits.h); the compiler's own
 * <limits.h> adds the C ones. */
#ifndef _KA_DARWIN_LIMITS_H
#define _KA_DARWIN_LIMITS_H

#define ARG_MAX (256 * 1024)
#define NAME_MAX 255
#define PATH_MAX 1024
#define PIPE_BUF 512
#define IOV_MAX 1024

#endif
