/* string.h - C strings and memory. */
#ifndef _KA_DARWIN_STRING_H
#define _KA_DARWIN_STRING_H

#include <sys/_types.h>

#ifndef _KA_SIZE_T
#define _KA_SIZE_T
/* Declares the C string and memory functions and size_t, then pulls in the BSD and explicit-locale
   string functions, so that including string.h gives all three sets. size_t comes first because
   the prototypes here and in xlocale/_string.h use it. Its _KA_SIZE_T guard is shared with time.h
   and sys/types.h: whichever is included first makes the typedef. */
typedef __darwin_size_t size_t;
#endif
#include <sys/_null.h>

__BEGIN_DECLS
void* memchr(const void*, int, size_t);
int memcmp(const void*, const void*, size_t);
void* memcpy(void* __restrict, const void* __restrict, size_t);
void* memmove(void*, const void*, size_t);
void* memset(void*, int, size_t);
char* strcat(char* __restrict, const char* __restrict);
char* strchr(const char*, int);
int strcmp(const char*, const char*);
int strcoll(const char*, const char*);
char* strcpy(char* __restrict, const char* __restrict);
size_t strcspn(const char*, const char*);
char* strerror(int);
size_t strlen(const char*);
char* strncat(char* __restrict, const char* __restrict, size_t);
int strncmp(const char*, const char*, size_t);
char* strncpy(char* __restrict, const char* __restrict, size_t);
char* strpbrk(const char*, const char*);
char* strrchr(const char*, int);
size_t strspn(const char*, const char*);
char* strstr(const char*, const char*);
char* strtok(char* __restrict, const char* __restrict);
size_t strxfrm(char* __restrict, const char* __restrict, size_t);
char* strdup(const char*);
size_t strnlen(const char*, size_t);
/* The POSIX form: it returns an int status, unlike the GNU one, which returns char*. */
int strerror_r(int, char*, size_t);
__END_DECLS

#include <strings.h>
#include <xlocale/_string.h>

#endif
