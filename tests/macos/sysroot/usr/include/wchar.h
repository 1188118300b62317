/* wchar.h - wide characters: wchar_t and wint_t are 32-bit ints on Darwin. */
#ifndef _KA_DARWIN_WCHAR_H
#define _KA_DARWIN_WCHAR_H

#include <_xlocale.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/_null.h>
#include <sys/_types.h>
#include <time.h>

#ifndef __cplusplus
/* Declares wide-character input and output, conversion to and from multibyte text, and the wide
   counterparts of the string, number and memory functions. The conversions carry their progress in
   an mbstate_t that the caller owns, and the set at the end takes a locale as an extra argument.
   wchar_t is a typedef in C alone, as it is a keyword in C++. */
typedef __darwin_wchar_t wchar_t;
#endif
typedef __darwin_wint_t wint_t;
typedef __darwin_mbstate_t mbstate_t;

/* wint_t is a signed int here, so this is -1. wctype.h has the same definition under a guard; the
   two must stay identical, or including wctype.h first would make this a conflicting redefinition. */
#define WEOF ((wint_t)-1)
#ifndef WCHAR_MAX
/* The compiler supplies the maximum. The minimum is written as -2147483647 - 1 because 2147483648
   does not fit an int. */
#define WCHAR_MAX __WCHAR_MAX__
#define WCHAR_MIN (-WCHAR_MAX - 1)
#endif

__BEGIN_DECLS
wint_t btowc(int);
wint_t fgetwc(FILE*);
/* The count includes the terminator, so a count of 10 reads at most 9 characters. */
wchar_t* fgetws(wchar_t* __restrict, int, FILE* __restrict);
wint_t fputwc(wchar_t, FILE*);
int fputws(const wchar_t* __restrict, FILE* __restrict);
/* A positive mode asks for wide orientation, a negative one for byte orientation, and 0 queries
   the stream without changing it. */
int fwide(FILE*, int);
int fwprintf(FILE* __restrict, const wchar_t* __restrict, ...);
int fwscanf(FILE* __restrict, const wchar_t* __restrict, ...);
wint_t getwc(FILE*);
wint_t getwchar(void);
size_t mbrlen(const char* __restrict, size_t, mbstate_t* __restrict);
/* The result is unsigned, so compare it with (size_t)-1 for an invalid sequence and (size_t)-2 for
   an incomplete one before adding it to a pointer. In UTF-8, the byte C3 alone gives (size_t)-2
   and is kept in the state; A9 in the next call completes the character and gives 1. */
size_t mbrtowc(wchar_t* __restrict, const char* __restrict, size_t, mbstate_t* __restrict);
int mbsinit(const mbstate_t*);
/* The source is passed by address because the call moves it: to null once the terminator is
   converted, else to where conversion stopped. With a null destination it only counts, and the
   source stays put. */
size_t mbsrtowcs(wchar_t* __restrict, const char** __restrict, size_t, mbstate_t* __restrict);
/* The first size bounds the source bytes read, the second the wide characters stored. */
size_t mbsnrtowcs(wchar_t* __restrict, const char** __restrict, size_t, size_t,
                  mbstate_t* __restrict);
wint_t putwc(wchar_t, FILE*);
wint_t putwchar(wchar_t);
/* The size counts wide characters, not bytes. Output that does not fit gives a negative result,
   not the needed length as snprintf does. */
int swprintf(wchar_t* __restrict, size_t, const wchar_t* __restrict, ...);
int swscanf(const wchar_t* __restrict, const wchar_t* __restrict, ...);
wint_t ungetwc(wint_t, FILE*);
int vfwprintf(FILE* __restrict, const wchar_t* __restrict, va_list);
int vfwscanf(FILE* __restrict, const wchar_t* __restrict, va_list);
int vswprintf(wchar_t* __restrict, size_t, const wchar_t* __restrict, va_list);
int vswscanf(const wchar_t* __restrict, const wchar_t* __restrict, va_list);
int vwprintf(const wchar_t* __restrict, va_list);
int vwscanf(const wchar_t* __restrict, va_list);
size_t wcrtomb(char* __restrict, wchar_t, mbstate_t* __restrict);
wchar_t* wcscat(wchar_t* __restrict, const wchar_t* __restrict);
wchar_t* wcschr(const wchar_t*, wchar_t);
int wcscmp(const wchar_t*, const wchar_t*);
int wcscoll(const wchar_t*, const wchar_t*);
wchar_t* wcscpy(wchar_t* __restrict, const wchar_t* __restrict);
size_t wcscspn(const wchar_t*, const wchar_t*);
size_t wcsftime(wchar_t* __restrict, size_t, const wchar_t* __restrict,
                const struct tm* __restrict);
size_t wcslen(const wchar_t*);
wchar_t* wcsncat(wchar_t* __restrict, const wchar_t* __restrict, size_t);
int wcsncmp(const wchar_t*, const wchar_t*, size_t);
/* Writes no terminator when the source has at least the given number of characters; wcsncat above
   does add one, beyond its count. */
wchar_t* wcsncpy(wchar_t* __restrict, const wchar_t* __restrict, size_t);
size_t wcsnrtombs(char* __restrict, const wchar_t** __restrict, size_t, size_t,
                  mbstate_t* __restrict);
wchar_t* wcspbrk(const wchar_t*, const wchar_t*);
wchar_t* wcsrchr(const wchar_t*, wchar_t);
size_t wcsrtombs(char* __restrict, const wchar_t** __restrict, size_t, mbstate_t* __restrict);
size_t wcsspn(const wchar_t*, const wchar_t*);
wchar_t* wcsstr(const wchar_t* __restrict, const wchar_t* __restrict);
size_t wcsxfrm(wchar_t* __restrict, const wchar_t* __restrict, size_t);
int wctob(wint_t);
double wcstod(const wchar_t* __restrict, wchar_t** __restrict);
float wcstof(const wchar_t* __restrict, wchar_t** __restrict);
long double wcstold(const wchar_t* __restrict, wchar_t** __restrict);
/* The third argument holds the position between calls, which strtok keeps in hidden state, so
   separate scans can be interleaved. */
wchar_t* wcstok(wchar_t* __restrict, const wchar_t* __restrict, wchar_t** __restrict);
long wcstol(const wchar_t* __restrict, wchar_t** __restrict, int);
long long wcstoll(const wchar_t* __restrict, wchar_t** __restrict, int);
unsigned long wcstoul(const wchar_t* __restrict, wchar_t** __restrict, int);
unsigned long long wcstoull(const wchar_t* __restrict, wchar_t** __restrict, int);
/* The wmem functions count wchar_t elements of 4 bytes each: a count of 10 covers 40 bytes. */
wchar_t* wmemchr(const wchar_t*, wchar_t, size_t);
int wmemcmp(const wchar_t*, const wchar_t*, size_t);
wchar_t* wmemcpy(wchar_t* __restrict, const wchar_t* __restrict, size_t);
wchar_t* wmemmove(wchar_t*, const wchar_t*, size_t);
wchar_t* wmemset(wchar_t*, wchar_t, size_t);
int wprintf(const wchar_t* __restrict, ...);
int wscanf(const wchar_t* __restrict, ...);

wint_t btowc_l(int, locale_t);
size_t mbrlen_l(const char* __restrict, size_t, mbstate_t* __restrict, locale_t);
size_t mbrtowc_l(wchar_t* __restrict, const char* __restrict, size_t, mbstate_t* __restrict,
                 locale_t);
size_t mbsrtowcs_l(wchar_t* __restrict, const char** __restrict, size_t, mbstate_t* __restrict,
                   locale_t);
size_t mbsnrtowcs_l(wchar_t* __restrict, const char** __restrict, size_t, size_t,
                    mbstate_t* __restrict, locale_t);
size_t wcrtomb_l(char* __restrict, wchar_t, mbstate_t* __restrict, locale_t);
size_t wcsnrtombs_l(char* __restrict, const wchar_t** __restrict, size_t, size_t,
                    mbstate_t* __restrict, locale_t);
int wcscoll_l(const wchar_t*, const wchar_t*, locale_t);
size_t wcsxfrm_l(wchar_t* __restrict, const wchar_t* __restrict, size_t, locale_t);
int wctob_l(wint_t, locale_t);
__END_DECLS

#endif
