/* fcntl.h - open(2) and Darwin's flag values. */
#ifndef _KA_DARWIN_FCNTL_H
#define _KA_DARWIN_FCNTL_H

#include <sys/types.h>

#define O_RDONLY 0x0000
#define O_WRONLY 0x0001
#define O_RDWR 0x0002
/* O_RDONLY is 0 and cannot be tested as a bit: mask with O_ACCMODE, then compare. */
#define O_ACCMODE 0x0003
#define O_NONBLOCK 0x0004
#define O_APPEND 0x0008
#define O_NOFOLLOW 0x0100
#define O_CREAT 0x0200
#define O_TRUNC 0x0400
#define O_EXCL 0x0800
#define O_NOCTTY 0x20000
#define O_DIRECTORY 0x100000
#define O_CLOEXEC 0x1000000
#define F_GETFL 3
#define F_SETFL 4
#define F_FULLFSYNC 51

/* open reads its variadic mode argument when O_CREAT is given, so it must be passed then. */
__BEGIN_DECLS
int open(const char*, int, ...);
int fcntl(int, int, ...);
__END_DECLS

#endif
