/* wctype.h - wide character classes. */
#ifndef _KA_DARWIN_WCTYPE_H
#define _KA_DARWIN_WCTYPE_H

#include <_xlocale.h>
#include <sys/_types.h>

/* Classifies and maps wide characters, either directly or through a handle looked up by name:
   wctype feeds iswctype, and wctrans feeds towctrans. An unknown name gives a zero handle. The _l
   forms take the locale as an argument instead of using the current one. wint_t repeats the
   typedef in wchar.h with the same type, so both headers can be included together. */
typedef __darwin_wint_t wint_t;
typedef __darwin_wctype_t wctype_t;
typedef int wctrans_t;
#ifndef WEOF
/* Guarded because wchar.h may already have defined it. */
#define WEOF ((wint_t)-1)
#endif

__BEGIN_DECLS
int iswalnum(wint_t);
int iswalpha(wint_t);
int iswblank(wint_t);
int iswcntrl(wint_t);
int iswdigit(wint_t);
int iswgraph(wint_t);
int iswlower(wint_t);
int iswprint(wint_t);
int iswpunct(wint_t);
int iswspace(wint_t);
int iswupper(wint_t);
int iswxdigit(wint_t);
int iswctype(wint_t, wctype_t);
wint_t towctrans(wint_t, wctrans_t);
wint_t towlower(wint_t);
wint_t towupper(wint_t);
wctrans_t wctrans(const char*);
wctype_t wctype(const char*);
int iswalnum_l(wint_t, locale_t);
int iswalpha_l(wint_t, locale_t);
int iswblank_l(wint_t, locale_t);
int iswcntrl_l(wint_t, locale_t);
int iswdigit_l(wint_t, locale_t);
int iswgraph_l(wint_t, locale_t);
int iswlower_l(wint_t, locale_t);
int iswprint_l(wint_t, locale_t);
int iswpunct_l(wint_t, locale_t);
int iswspace_l(wint_t, locale_t);
int iswupper_l(wint_t, locale_t);
int iswxdigit_l(wint_t, locale_t);
int iswctype_l(wint_t, wctype_t, locale_t);
wint_t towlower_l(wint_t, locale_t);
wint_t towupper_l(wint_t, locale_t);
wctype_t wctype_l(const char*, locale_t);
__END_DECLS

#endif
