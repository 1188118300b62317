/* sys/_types.h - Darwin's base types for LP64 (x86-64 and arm64): long is 64
 * bits, while the 64-bit fixed-width types are long long. size_t is unsigned
 * long, wchar_t is a 32-bit int, off_t is 64-bit. */
#ifndef _KA_DARWIN_SYS__TYPES_H
#define _KA_DARWIN_SYS__TYPES_H

#include <sys/cdefs.h>

typedef signed char __int8_t;
typedef unsigned char __uint8_t;
typedef short __int16_t;
typedef unsigned short __uint16_t;
typedef int __int32_t;
typedef unsigned int __uint32_t;
typedef long long __int64_t;
typedef unsigned long long __uint64_t;
typedef long __darwin_intptr_t;
typedef unsigned int __darwin_natural_t;

typedef unsigned long __darwin_size_t;
typedef long __darwin_ssize_t;
typedef long __darwin_ptrdiff_t;
typedef int __darwin_wchar_t;
typedef int __darwin_wint_t;
typedef int __darwin_ct_rune_t;
typedef __builtin_va_list __darwin_va_list;
typedef long __darwin_clock_t;
typedef long __darwin_time_t;
typedef int __darwin_suseconds_t;
typedef __int64_t __darwin_off_t;
typedef __int32_t __darwin_pid_t;
typedef __uint32_t __darwin_uid_t;
typedef __uint32_t __darwin_gid_t;
typedef __uint16_t __darwin_mode_t;
typedef __int32_t __darwin_dev_t;
typedef __uint64_t __darwin_ino64_t;
typedef __uint32_t __darwin_useconds_t;
typedef __uint32_t __darwin_wctype_t;

/* mbstate_t: 128 bytes, 8-byte aligned. */
typedef union {
    char __mbstate8[128];
    long long _mbstateL;
} __mbstate_t;
typedef __mbstate_t __darwin_mbstate_t;

#endif
