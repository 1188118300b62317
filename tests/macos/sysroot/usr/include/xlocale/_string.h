/* xlocale/_string.h - the string functions that take an explicit locale. */
#ifndef _KA_DARWIN_XLOCALE__STRING_H
#define _KA_DARWIN_XLOCALE__STRING_H

#include <_xlocale.h>

__BEGIN_DECLS
int strcoll_l(const char*, const char*, locale_t);
size_t strxfrm_l(char*, const char*, size_t, locale_t);
int strcasecmp_l(const char*, const char*, locale_t);
int strncasecmp_l(const char*, const char*, size_t, locale_t);
__END_DECLS

#endif
