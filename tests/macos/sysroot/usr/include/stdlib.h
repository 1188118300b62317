/* stdlib.h - C general utilities. */
#ifndef _KA_DARWIN_STDLIB_H
#define _KA_DARWIN_STDLIB_H

#include <Availability.h>
#include <sys/_types.h>

#ifndef _KA_SIZE_T
#define _KA_SIZE_T
/* The guard is shared by macro name, so a header that tests the same macro does not repeat the
   typedef, which C before C11 rejects. */
typedef __darwin_size_t size_t;
#endif
#ifndef __cplusplus
/* In C++ wchar_t is a keyword, so this typedef would not compile there. */
typedef __darwin_wchar_t wchar_t;
#endif
#include <sys/_null.h>

/* Division truncates toward zero and the remainder takes the dividend's sign: div(-7, 2) gives
   quot -3 and rem -1. */
typedef struct {
    int quot;
    int rem;
} div_t;
typedef struct {
    long quot;
    long rem;
} ldiv_t;
typedef struct {
    long long quot;
    long long rem;
} lldiv_t;

#define EXIT_FAILURE 1
#define EXIT_SUCCESS 0
#define RAND_MAX 0x7fffffff

__BEGIN_DECLS
extern int __mb_cur_max;
/* Expands to a variable read at run time, so it cannot size a static array or appear in #if. */
#define MB_CUR_MAX __mb_cur_max

void abort(void) __attribute__((__noreturn__));
/* The const attribute lets the compiler merge calls with equal arguments. The result for INT_MIN
   does not fit in an int and is undefined. */
int abs(int) __attribute__((__const__));
int atexit(void (*)(void));
int at_quick_exit(void (*)(void));
double atof(const char*);
int atoi(const char*);
long atol(const char*);
long long atoll(const char*);
void* bsearch(const void*, const void*, size_t, size_t, int (*)(const void*, const void*));
void* calloc(size_t, size_t);
div_t div(int, int) __attribute__((__const__));
void exit(int) __attribute__((__noreturn__));
void _Exit(int) __attribute__((__noreturn__));
void free(void*);
char* getenv(const char*);
long labs(long) __attribute__((__const__));
ldiv_t ldiv(long, long) __attribute__((__const__));
long long llabs(long long);
lldiv_t lldiv(long long, long long);
void* malloc(size_t);
int mblen(const char*, size_t);
size_t mbstowcs(wchar_t* __restrict, const char* __restrict, size_t);
int mbtowc(wchar_t* __restrict, const char* __restrict, size_t);
/* Returns the error number instead of setting errno; the alignment must be a power of two and a
   multiple of sizeof(void*). */
int posix_memalign(void**, size_t, size_t);
void qsort(void*, size_t, size_t, int (*)(const void*, const void*));
void quick_exit(int) __attribute__((__noreturn__));
int rand(void);
void* realloc(void*, size_t);
void srand(unsigned);
double strtod(const char* __restrict, char** __restrict);
float strtof(const char* __restrict, char** __restrict);
long strtol(const char* __restrict, char** __restrict, int);
long double strtold(const char*, char**);
long long strtoll(const char* __restrict, char** __restrict, int);
unsigned long strtoul(const char* __restrict, char** __restrict, int);
unsigned long long strtoull(const char* __restrict, char** __restrict, int);
int system(const char*);
size_t wcstombs(char* __restrict, const wchar_t* __restrict, size_t);
int wctomb(char*, wchar_t);
int setenv(const char*, const char*, int);
int unsetenv(const char*);
/* Writes the chosen name over the template's trailing XXXXXX, so the argument must be a writable
   array, not a string literal. */
int mkstemp(char*);
/* The variant that also accepts a null buffer carries Darwin's extension suffix. */
char* realpath(const char* __restrict, char* __restrict) __asm("_realpath$DARWIN_EXTSN");
__END_DECLS

#include <xlocale/_stdlib.h>

#endif
