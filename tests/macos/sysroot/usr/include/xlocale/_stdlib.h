/* xlocale/_stdlib.h - the stdlib functions that take an explicit locale. */
#ifndef _KA_DARWIN_XLOCALE__STDLIB_H
#define _KA_DARWIN_XLOCALE__STDLIB_H

#include <_xlocale.h>

/* Declares the number and multibyte conversions that take their locale as an argument, so that
   parsing, such as the decimal point strtod_l accepts, need not follow the current locale. */
__BEGIN_DECLS
int ___mb_cur_max_l(locale_t);
/* Expands to a function call, so it is not a constant expression and cannot size a static array. */
#define MB_CUR_MAX_L(x) (___mb_cur_max_l(x))
int mbtowc_l(wchar_t* __restrict, const char* __restrict, size_t, locale_t);
double strtod_l(const char* __restrict, char** __restrict, locale_t);
float strtof_l(const char* __restrict, char** __restrict, locale_t);
long double strtold_l(const char* __restrict, char** __restrict, locale_t);
long long strtoll_l(const char* __restrict, char** __restrict, int, locale_t);
unsigned long long strtoull_l(const char* __restrict, char** __restrict, int, locale_t);
long strtol_l(const char* __restrict, char** __restrict, int, locale_t);
unsigned long strtoul_l(const char* __restrict, char** __restrict, int, locale_t);
__END_DECLS

#endif
