/* nl_types.h - message catalogues (std::messages). */
#ifndef _KA_DARWIN_NL_TYPES_H
#define _KA_DARWIN_NL_TYPES_H

#include <sys/cdefs.h>

#define NL_SETD 1
#define NL_CAT_LOCALE 1
/* catopen reports failure as (nl_catd)-1, not as null. */
typedef struct __nl_cat_d* nl_catd;
typedef int nl_item;

__BEGIN_DECLS
int catclose(nl_catd);
/* Returns the caller's default string when the message cannot be found. */
char* catgets(nl_catd, int, int, const char*);
nl_catd catopen(const char*, int);
__END_DECLS

#endif
