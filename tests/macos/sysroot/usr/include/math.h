/* math.h - C mathematics. Darwin declares the float and long double forms of
 * every function; the classification macros use the compiler's built-ins. */
#ifndef _KA_DARWIN_MATH_H
#define _KA_DARWIN_MATH_H

#include <sys/cdefs.h>

/* float_t and double_t are the types themselves, so code using them gains no extra precision in
   intermediate results. */
typedef float float_t;
typedef double double_t;

/* The built-ins are constant expressions, so these can initialise static objects. */
#define HUGE_VAL __builtin_huge_val()
#define HUGE_VALF __builtin_huge_valf()
#define HUGE_VALL __builtin_huge_vall()
#define INFINITY __builtin_inff()
#define NAN __builtin_nanf("")
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5
/* Written as a subtraction because 2147483648 does not fit an int. Both macros have the same
   value, so a result of ilogb alone cannot tell zero from NaN. */
#define FP_ILOGB0 (-2147483647 - 1)
#define FP_ILOGBNAN (-2147483647 - 1)
#define MATH_ERRNO 1
#define MATH_ERREXCEPT 2
/* Only the exception bit is set: math_errhandling & MATH_ERRNO is 0, so callers must look at the
   floating-point flags and not at errno. */
#define math_errhandling MATH_ERREXCEPT

/* The built-in wants the classes in the order NaN, infinite, normal, subnormal, zero, which is not
   their numeric order; swapping two would misreport values silently. The argument keeps its own
   type: 1e-40f is subnormal as a float, though the same value is normal as a double. */
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define isfinite(x) __builtin_isfinite(x)
#define isinf(x) __builtin_isinf(x)
#define isnan(x) __builtin_isnan(x)
#define isnormal(x) __builtin_isnormal(x)
/* Reads the sign itself, so it is nonzero for -0.0, where x < 0 is false. */
#define signbit(x) __builtin_signbit(x)
/* Unlike the plain operators, these comparisons raise no invalid exception for a quiet NaN. With a
   NaN operand all of them give 0 except isunordered, which gives 1. */
#define isgreater(x, y) __builtin_isgreater(x, y)
#define isgreaterequal(x, y) __builtin_isgreaterequal(x, y)
#define isless(x, y) __builtin_isless(x, y)
#define islessequal(x, y) __builtin_islessequal(x, y)
#define islessgreater(x, y) __builtin_islessgreater(x, y)
#define isunordered(x, y) __builtin_isunordered(x, y)

__BEGIN_DECLS
double acos(double);
double asin(double);
double atan(double);
double cos(double);
double sin(double);
double tan(double);
double acosh(double);
double asinh(double);
double atanh(double);
double cosh(double);
double sinh(double);
double tanh(double);
double exp(double);
double exp2(double);
/* Keeps small arguments accurate: expm1(1e-20) is about 1e-20, while exp(1e-20) - 1 is 0. */
double expm1(double);
double log(double);
double log10(double);
double log1p(double);
double log2(double);
double logb(double);
double cbrt(double);
double fabs(double);
double sqrt(double);
double erf(double);
double erfc(double);
double lgamma(double);
double tgamma(double);
double ceil(double);
double floor(double);
/* nearbyint and rint both follow the current rounding mode, but only rint may raise the inexact
   flag. round ignores the mode and takes halves away from zero: 2.5 gives 3, where rint gives 2 in
   the default mode. */
double nearbyint(double);
double rint(double);
double round(double);
double trunc(double);
/* The first argument is y, the second x. */
double atan2(double, double);
double pow(double, double);
double hypot(double, double);
/* fmod keeps the sign of the dividend and truncates the quotient; remainder rounds it to nearest.
   For 5 and 3, fmod gives 2 and remainder gives -1. */
double fmod(double, double);
double remainder(double, double);
double copysign(double, double);
double nextafter(double, double);
double fdim(double, double);
/* With one NaN operand, fmax and fmin return the other operand. */
double fmax(double, double);
double fmin(double, double);
double fma(double, double, double);
/* The fraction lies in [0.5, 1) by magnitude: 8.0 gives 0.5 and stores 4. */
double frexp(double, int*);
double ldexp(double, int);
/* Both parts carry the argument's sign: -3.75 returns -0.75 and stores -3.0. */
double modf(double, double*);
double scalbn(double, int);
double scalbln(double, long);
int ilogb(double);
long lrint(double);
long long llrint(double);
long lround(double);
long long llround(double);
double remquo(double, double, int*);
double nan(const char*);
double nexttoward(double, long double);
float acosf(float);
float asinf(float);
float atanf(float);
float cosf(float);
float sinf(float);
float tanf(float);
float acoshf(float);
float asinhf(float);
float atanhf(float);
float coshf(float);
float sinhf(float);
float tanhf(float);
float expf(float);
float exp2f(float);
float expm1f(float);
float logf(float);
float log10f(float);
float log1pf(float);
float log2f(float);
float logbf(float);
float cbrtf(float);
float fabsf(float);
float sqrtf(float);
float erff(float);
float erfcf(float);
float lgammaf(float);
float tgammaf(float);
float ceilf(float);
float floorf(float);
float nearbyintf(float);
float rintf(float);
float roundf(float);
float truncf(float);
float atan2f(float, float);
float powf(float, float);
float hypotf(float, float);
float fmodf(float, float);
float remainderf(float, float);
float copysignf(float, float);
float nextafterf(float, float);
float fdimf(float, float);
float fmaxf(float, float);
float fminf(float, float);
float fmaf(float, float, float);
float frexpf(float, int*);
float ldexpf(float, int);
float modff(float, float*);
float scalbnf(float, int);
float scalblnf(float, long);
int ilogbf(float);
long lrintf(float);
long long llrintf(float);
long lroundf(float);
long long llroundf(float);
float remquof(float, float, int*);
float nanf(const char*);
float nexttowardf(float, long double);
/* On x86-64 long double is the 80-bit extended type, while on Apple's arm64 it is the same format
   as double, so these forms add precision on the former only. */
long double acosl(long double);
long double asinl(long double);
long double atanl(long double);
long double cosl(long double);
long double sinl(long double);
long double tanl(long double);
long double acoshl(long double);
long double asinhl(long double);
long double atanhl(long double);
long double coshl(long double);
long double sinhl(long double);
long double tanhl(long double);
long double expl(long double);
long double exp2l(long double);
long double expm1l(long double);
long double logl(long double);
long double log10l(long double);
long double log1pl(long double);
long double log2l(long double);
long double logbl(long double);
long double cbrtl(long double);
long double fabsl(long double);
long double sqrtl(long double);
long double erfl(long double);
long double erfcl(long double);
long double lgammal(long double);
long double tgammal(long double);
long double ceill(long double);
long double floorl(long double);
long double nearbyintl(long double);
long double rintl(long double);
long double roundl(long double);
long double truncl(long double);
long double atan2l(long double, long double);
long double powl(long double, long double);
long double hypotl(long double, long double);
long double fmodl(long double, long double);
long double remainderl(long double, long double);
long double copysignl(long double, long double);
long double nextafterl(long double, long double);
long double fdiml(long double, long double);
long double fmaxl(long double, long double);
long double fminl(long double, long double);
long double fmal(long double, long double, long double);
long double frexpl(long double, int*);
long double ldexpl(long double, int);
long double modfl(long double, long double*);
long double scalbnl(long double, int);
long double scalblnl(long double, long);
int ilogbl(long double);
long lrintl(long double);
long long llrintl(long double);
long lroundl(long double);
long long llroundl(long double);
long double remquol(long double, long double, int*);
long double nanl(const char*);
long double nexttowardl(long double, long double);
__END_DECLS

#endif
