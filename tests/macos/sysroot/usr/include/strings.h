/* strings.h - the BSD string functions. */
#ifndef _KA_DARWIN_STRINGS_H
#define _KA_DARWIN_STRINGS_H

#include <sys/_types.h>

__BEGIN_DECLS
int strcasecmp(const char*, const char*);
int strncasecmp(const char*, const char*, __darwin_size_t);
__END_DECLS

#endif
