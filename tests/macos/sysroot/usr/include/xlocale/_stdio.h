/* xlocale/_stdio.h - the stdio functions that take an explicit locale. */
#ifndef _KA_DARWIN_XLOCALE__STDIO_H
#define _KA_DARWIN_XLOCALE__STDIO_H

#include <_xlocale.h>

__BEGIN_DECLS
int asprintf_l(char**, locale_t, const char*, ...);
int snprintf_l(char*, size_t, locale_t, const char*, ...);
int sscanf_l(const char*, locale_t, const char*, ...);
int fprintf_l(FILE*, locale_t, const char*, ...);
int sprintf_l(char*, locale_t, const char*, ...);
__END_DECLS

#endif
