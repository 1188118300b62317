/* xlocale.h - per-thread and explicit locales (newlocale, uselocale and the
 * *_l variants of the C functions), as Darwin declares them. */
#ifndef _KA_DARWIN_XLOCALE_H
#define _KA_DARWIN_XLOCALE_H

#include <_xlocale.h>
#include <locale.h>

/* Declares locale objects and the category masks that newlocale takes, then includes the C headers
   whose functions have _l forms. Each category has its own bit, so masks combine with |. */
#define LC_COLLATE_MASK (1 << 0)
#define LC_CTYPE_MASK (1 << 1)
#define LC_MESSAGES_MASK (1 << 2)
#define LC_MONETARY_MASK (1 << 3)
#define LC_NUMERIC_MASK (1 << 4)
#define LC_TIME_MASK (1 << 5)
/* The six bits together, 63; a new category must be added here too. */
#define LC_ALL_MASK                                                                                \
    (LC_COLLATE_MASK | LC_CTYPE_MASK | LC_MESSAGES_MASK | LC_MONETARY_MASK | LC_NUMERIC_MASK |     \
     LC_TIME_MASK)
/* A marker value, not a pointer to a locale object, so it must not be dereferenced. */
#define LC_GLOBAL_LOCALE ((locale_t)-1)

__BEGIN_DECLS
locale_t duplocale(locale_t);
int freelocale(locale_t);
struct lconv* localeconv_l(locale_t);
locale_t newlocale(int, const char*, locale_t);
const char* querylocale(int, locale_t);
locale_t uselocale(locale_t);
__END_DECLS

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wchar.h>
#include <wctype.h>

#endif
