/* WriteFaults.c - an LD_PRELOAD library that makes the file system fail on
 * request, so that the tool's tests can show what a full or failing disk does
 * without mounting one.
 *
 * KA_WRITE_FAULT names what fails, for files whose path contains
 * KA_WRITE_FAULT_MATCH (default ".tmp.", the tool's temporary files):
 *   write    every write fails with ENOSPC
 *   partial  writes of at most 16 bytes, ENOSPC once 64 bytes are written
 *   fsync    fsync and fdatasync fail with EIO
 *   close    close closes the file and reports EIO (as NFS may)
 *   dirsync  fsync of any folder fails with EIO
 * Other descriptors, and every call when KA_WRITE_FAULT is unset, go to the
 * system unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* mode(void)
{
    const char* m = getenv("KA_WRITE_FAULT");
    return m != NULL ? m : "";
}

/* Whether fd is a file (or, with folders set, a folder) the fault applies to. */
static int affected(int fd, int folders)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return 0;
    if (folders)
        return S_ISDIR(st.st_mode);
    if (!S_ISREG(st.st_mode))
        return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    const char* match = getenv("KA_WRITE_FAULT_MATCH");
    return strstr(path, match != NULL && *match != '\0' ? match : ".tmp.") != NULL;
}

static size_t partialWritten = 0;

ssize_t write(int fd, const void* data, size_t size)
{
    static ssize_t (*real)(int, const void*, size_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (strcmp(mode(), "write") == 0 && affected(fd, 0)) {
        errno = ENOSPC;
        return -1;
    }
    if (strcmp(mode(), "partial") == 0 && affected(fd, 0)) {
        if (partialWritten >= 64) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = real(fd, data, size < 16 ? size : 16);
        if (n > 0)
            partialWritten += (size_t)n;
        return n;
    }
    return real(fd, data, size);
}

static int syncFault(int fd)
{
    return (strcmp(mode(), "fsync") == 0 && affected(fd, 0)) ||
           (strcmp(mode(), "dirsync") == 0 && affected(fd, 1));
}

/* fsync and fdatasync: `name` is the system's call of that name. */
static int syncCall(int fd, const char* name, int (**real)(int))
{
    if (*real == NULL)
        *real = (int (*)(int))dlsym(RTLD_NEXT, name);
    if (syncFault(fd)) {
        errno = EIO;
        return -1;
    }
    return (*real)(fd);
}

int fsync(int fd)
{
    static int (*real)(int) = NULL;
    return syncCall(fd, "fsync", &real);
}

int fdatasync(int fd)
{
    static int (*real)(int) = NULL;
    return syncCall(fd, "fdatasync", &real);
}

int close(int fd)
{
    static int (*real)(int) = NULL;
    if (real == NULL)
        real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const int fail = strcmp(mode(), "close") == 0 && affected(fd, 0);
    const int result = real(fd);
    if (fail && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
