/* xlocale/_time.h - the time functions that take an explicit locale. */
#ifndef _KA_DARWIN_XLOCALE__TIME_H
#define _KA_DARWIN_XLOCALE__TIME_H

#include <_xlocale.h>

__BEGIN_DECLS
size_t strftime_l(char* __restrict, size_t, const char* __restrict, const struct tm* __restrict,
                  locale_t);
char* strptime_l(const char* __restrict, const char* __restrict, struct tm* __restrict, locale_t);
__END_DECLS

#endif
