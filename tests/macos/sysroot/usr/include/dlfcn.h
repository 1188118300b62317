/* dlfcn.h - the dynamic loader; Darwin's mode bits. */
#ifndef _KA_DARWIN_DLFCN_H
#define _KA_DARWIN_DLFCN_H

#include <sys/cdefs.h>

/* RTLD_LAZY or RTLD_NOW is combined with the other bits by |. */
#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x4
#define RTLD_GLOBAL 0x8
#define RTLD_NOLOAD 0x10
#define RTLD_NODELETE 0x80
#define RTLD_FIRST 0x100
/* A marker for dlsym's first argument, not a handle that dlopen returned; it must not be
   dereferenced. */
#define RTLD_DEFAULT ((void*)-2)

typedef struct dl_info {
    const char* dli_fname;
    void* dli_fbase;
    const char* dli_sname;
    void* dli_saddr;
} Dl_info;

__BEGIN_DECLS
int dladdr(const void*, Dl_info*);
int dlclose(void*);
char* dlerror(void);
void* dlopen(const char*, int);
void* dlsym(void* __restrict, const char* __restrict);
__END_DECLS

#endif
