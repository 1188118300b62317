/* time.h - C time; time_t and clock_t are long. */
#ifndef _KA_DARWIN_TIME_H
#define _KA_DARWIN_TIME_H

#include <sys/_types.h>

#ifndef _KA_SIZE_T
#define _KA_SIZE_T
/* Declares C and POSIX time: seconds as time_t, split seconds and nanoseconds as timespec, and
   calendar fields as tm. The types precede the prototypes and xlocale/_time.h, which use them. */
typedef __darwin_size_t size_t;
#endif
#include <sys/_null.h>
typedef __darwin_time_t time_t;
typedef __darwin_clock_t clock_t;

#ifndef _KA_TIMESPEC
#define _KA_TIMESPEC
struct timespec {
    __darwin_time_t tv_sec;
    long tv_nsec;
};
#endif

/* tm_mon counts from 0 and tm_year from 1900, so March 2024 is 2 and 124. tm_gmtoff is in seconds
   east of UTC. */
struct tm {
    int tm_sec;
    int tm_min;
    int tm_hour;
    int tm_mday;
    int tm_mon;
    int tm_year;
    int tm_wday;
    int tm_yday;
    int tm_isdst;
    long tm_gmtoff;
    char* tm_zone;
};

/* A clock() difference of 2500000 is thus 2.5 seconds of processor time. */
#define CLOCKS_PER_SEC 1000000

/* The values are passed to the system as they are, so they must keep Darwin's numbers, which are
   not consecutive. */
typedef enum {
    _CLOCK_REALTIME = 0,
    _CLOCK_MONOTONIC = 6,
    _CLOCK_MONOTONIC_RAW = 4,
    _CLOCK_MONOTONIC_RAW_APPROX = 5,
    _CLOCK_UPTIME_RAW = 8,
    _CLOCK_UPTIME_RAW_APPROX = 9,
    _CLOCK_PROCESS_CPUTIME_ID = 12,
    _CLOCK_THREAD_CPUTIME_ID = 16
} clockid_t;
/* Macros as well as enumerators, so that code can test for a clock with #ifdef. */
#define CLOCK_REALTIME _CLOCK_REALTIME
#define CLOCK_MONOTONIC _CLOCK_MONOTONIC

__BEGIN_DECLS
char* asctime(const struct tm*);
clock_t clock(void);
char* ctime(const time_t*);
double difftime(time_t, time_t);
struct tm* gmtime(const time_t*);
struct tm* localtime(const time_t*);
struct tm* gmtime_r(const time_t* __restrict, struct tm* __restrict);
struct tm* localtime_r(const time_t* __restrict, struct tm* __restrict);
time_t mktime(struct tm*);
size_t strftime(char* __restrict, size_t, const char* __restrict, const struct tm* __restrict);
time_t time(time_t*);
int nanosleep(const struct timespec*, struct timespec*);
/* macOS 10.12 and later; not to be used at 10.11. */
int clock_gettime(clockid_t, struct timespec*)
    __attribute__((availability(macosx, introduced = 10.12)));
__END_DECLS

#include <xlocale/_time.h>

#endif
