/* assert.h - assertions report through __assert_rtn, as on Darwin. */
#include <sys/cdefs.h>

#undef assert
#ifdef NDEBUG
/* With NDEBUG the expression is dropped unevaluated, so its side effects vanish too; without an
   include guard, each inclusion redefines assert by the NDEBUG then in force. */
#define assert(e) ((void)0)
#else
__BEGIN_DECLS
void __assert_rtn(const char*, const char*, int, const char*) __attribute__((__noreturn__));
__END_DECLS
#define assert(e)                                                                                  \
    (__builtin_expect(!(e), 0) ? __assert_rtn(__func__, __FILE__, __LINE__, #e) : (void)0)
#endif
