/* inttypes.h - format macros for Darwin's fixed-width types (the 64-bit ones
 * are long long). */
#ifndef _KA_DARWIN_INTTYPES_H
#define _KA_DARWIN_INTTYPES_H

#include <stdint.h>

#define PRId8 "hhd"
#define PRId16 "hd"
#define PRId32 "d"
/* The ll length matches int64_t being long long here; "ld" would have the same size but draw a
   format warning. */
#define PRId64 "lld"
#define PRIi64 "lli"
#define PRIu8 "hhu"
#define PRIu16 "hu"
#define PRIu32 "u"
#define PRIu64 "llu"
#define PRIx8 "hhx"
#define PRIx16 "hx"
#define PRIx32 "x"
#define PRIx64 "llx"
#define PRIX32 "X"
#define PRIX64 "llX"
#define PRIdMAX "jd"
#define PRIuMAX "ju"
/* Pointer-sized integers are long, so these take a single l, unlike the 64-bit macros above. */
#define PRIdPTR "ld"
#define PRIuPTR "lu"
#define PRIxPTR "lx"
#define SCNd64 "lld"
#define SCNu64 "llu"

typedef struct {
    intmax_t quot;
    intmax_t rem;
} imaxdiv_t;

__BEGIN_DECLS
intmax_t imaxabs(intmax_t);
imaxdiv_t imaxdiv(intmax_t, intmax_t);
/* An out-of-range number yields INTMAX_MAX or INTMAX_MIN with errno set to ERANGE. */
intmax_t strtoimax(const char* __restrict, char** __restrict, int);
uintmax_t strtoumax(const char* __restrict, char** __restrict, int);
intmax_t wcstoimax(const __darwin_wchar_t* __restrict, __darwin_wchar_t** __restrict, int);
uintmax_t wcstoumax(const __darwin_wchar_t* __restrict, __darwin_wchar_t** __restrict, int);
__END_DECLS

#endif
