/* unistd.h - the POSIX calls the tool makes. */
#ifndef _KA_DARWIN_UNISTD_H
#define _KA_DARWIN_UNISTD_H

#include <sys/_null.h>
#include <sys/types.h>

/* Declares descriptor, path and process calls with the constants they take. The access modes are
   separate bits that can be combined, R_OK | W_OK being 6, while F_OK is 0 and asks just whether
   the path exists. */
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#define F_OK 0
#define X_OK (1 << 0)
#define W_OK (1 << 1)
#define R_OK (1 << 2)
#define _PC_NAME_MAX 4

__BEGIN_DECLS
int access(const char*, int);
int close(int);
int fsync(int);
int isatty(int);
long pathconf(const char*, int);
off_t lseek(int, off_t, int);
ssize_t read(int, void*, size_t);
ssize_t readlink(const char* __restrict, char* __restrict, size_t);
int unlink(const char*);
ssize_t write(int, const void*, size_t);
int fchown(int, uid_t, gid_t);
uid_t geteuid(void);
pid_t getpid(void);
char* getcwd(char*, size_t);
__END_DECLS

#endif
