/* sys/stat.h - file status with Darwin's 64-bit inode layout. On x86-64 the
 * 64-bit-inode functions carry the $INODE64 suffix; arm64 has only those. */
#ifndef _KA_DARWIN_SYS_STAT_H
#define _KA_DARWIN_SYS_STAT_H

#include <sys/types.h>
#include <time.h>

/* Describes a file's status and decodes its mode. The field order and widths are ABI, because the
   system library fills the structure: st_ino falls at offset 8, the four times start at 32,
   st_size is at 96, and the whole is 144 bytes. The functions below must therefore bind to the
   symbols that use this layout. */
struct stat {
    dev_t st_dev;
    mode_t st_mode;
    nlink_t st_nlink;
    __darwin_ino64_t st_ino;
    uid_t st_uid;
    gid_t st_gid;
    dev_t st_rdev;
    struct timespec st_atimespec;
    struct timespec st_mtimespec;
    struct timespec st_ctimespec;
    struct timespec st_birthtimespec;
    off_t st_size;
    blkcnt_t st_blocks;
    blksize_t st_blksize;
    __uint32_t st_flags;
    __uint32_t st_gen;
    __int32_t st_lspare;
    __int64_t st_qspare[2];
};
/* The seconds of the times, under their POSIX names. */
#define st_atime st_atimespec.tv_sec
#define st_mtime st_mtimespec.tv_sec
#define st_ctime st_ctimespec.tv_sec

/* The type codes share bits, so a test must mask and compare, not just test a bit: S_IFBLK
   (0060000) contains the bit of S_IFDIR (0040000). A mode of 0100755 masks to 0100000, a regular
   file. */
#define S_IFMT 0170000
#define S_IFIFO 0010000
#define S_IFCHR 0020000
#define S_IFDIR 0040000
#define S_IFBLK 0060000
#define S_IFREG 0100000
#define S_IFLNK 0120000
#define S_IFSOCK 0140000
#define S_ISDIR(m) (((m)&S_IFMT) == S_IFDIR)
#define S_ISREG(m) (((m)&S_IFMT) == S_IFREG)
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#define S_ISFIFO(m) (((m)&S_IFMT) == S_IFIFO)
#define S_ISCHR(m) (((m)&S_IFMT) == S_IFCHR)
#define S_ISBLK(m) (((m)&S_IFMT) == S_IFBLK)
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)
#define S_IRWXU 0000700
#define S_IRUSR 0000400
#define S_IWUSR 0000200
#define S_IXUSR 0000100
#define S_IRWXG 0000070
#define S_IRGRP 0000040
#define S_IWGRP 0000020
#define S_IXGRP 0000010
#define S_IRWXO 0000007
#define S_IROTH 0000004
#define S_IWOTH 0000002
#define S_IXOTH 0000001

#if defined(__x86_64__)
/* An asm label replaces the whole symbol name, so the leading underscore of Mach-O C symbols is
   spelled out: stat links as _stat$INODE64. */
#define _KA_INODE64(name) __asm("_" #name "$INODE64")
#else
#define _KA_INODE64(name)
#endif

__BEGIN_DECLS
int fstat(int, struct stat*) _KA_INODE64(fstat);
int lstat(const char*, struct stat*) _KA_INODE64(lstat);
int stat(const char*, struct stat*) _KA_INODE64(stat);
int fchmod(int, mode_t);
int chmod(const char*, mode_t);
mode_t umask(mode_t);
int mkdir(const char*, mode_t);
__END_DECLS

#endif
