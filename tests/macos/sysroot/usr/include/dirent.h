/* dirent.h - reading a folder's entries, as Darwin declares them with 64-bit
 * inode numbers: the functions carry the $INODE64 suffix on x86-64, arm64 has
 * only those. */
#ifndef _KA_DARWIN_DIRENT_H
#define _KA_DARWIN_DIRENT_H

#include <sys/_types.h>
#include <sys/cdefs.h>

#define __DARWIN_MAXPATHLEN 1024

struct dirent {
    __uint64_t d_ino;
    __uint64_t d_seekoff;
    __uint16_t d_reclen;
    __uint16_t d_namlen;
    __uint8_t d_type;
    char d_name[__DARWIN_MAXPATHLEN];
};

/* Opaque to its users. */
typedef struct _ka_darwin_dir DIR;

#if defined(__x86_64__)
#define _KA_DIRENT_INODE64(name) __asm("_" #name "$INODE64")
#else
#define _KA_DIRENT_INODE64(name)
#endif

__BEGIN_DECLS
DIR* opendir(const char*) _KA_DIRENT_INODE64(opendir);
struct dirent* readdir(DIR*) _KA_DIRENT_INODE64(readdir);
int closedir(DIR*);
__END_DECLS

#endif
