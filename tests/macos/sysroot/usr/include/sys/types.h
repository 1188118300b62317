/* sys/types.h - the POSIX types over Darwin's base types. */
#ifndef _KA_DARWIN_SYS_TYPES_H
#define _KA_DARWIN_SYS_TYPES_H

#include <sys/_types.h>

#ifndef _KA_SIZE_T
#define _KA_SIZE_T
/* Gives Darwin's base types their POSIX names and adds the pthread types. The widths are ABI:
   struct stat depends on the 16-bit nlink_t and mode_t and the 32-bit blksize_t, so widening one
   would shift the fields after it. */
typedef __darwin_size_t size_t;
#endif
typedef __darwin_ssize_t ssize_t;
typedef __darwin_off_t off_t;
typedef __darwin_pid_t pid_t;
typedef __darwin_uid_t uid_t;
typedef __darwin_gid_t gid_t;
typedef __darwin_mode_t mode_t;
typedef __darwin_dev_t dev_t;
typedef __darwin_ino64_t ino_t;
typedef __uint16_t nlink_t;
typedef __int64_t blkcnt_t;
typedef __int32_t blksize_t;
typedef __darwin_time_t time_t;
typedef __darwin_clock_t clock_t;
typedef __darwin_suseconds_t suseconds_t;
typedef __darwin_useconds_t useconds_t;
typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef unsigned long u_long;

#include <sys/_pthread_types.h>

#endif
