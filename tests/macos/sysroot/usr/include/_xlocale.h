/* _xlocale.h - Darwin's locale_t: a pointer to an opaque locale object. */
#ifndef _KA_DARWIN__XLOCALE_H
#define _KA_DARWIN__XLOCALE_H

#include <sys/cdefs.h>

struct _xlocale;
typedef struct _xlocale* locale_t;

#endif
