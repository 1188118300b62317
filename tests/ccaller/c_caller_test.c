/* c_caller_test.c - a C program over the C interface. A C caller cannot catch
 * a C++ exception: one that left the library would end the process with
 * "terminate called after throwing ...". So every call must answer, here with
 * the process's address space limited so that large allocations fail:
 *  - a display whose gamma table capacity is 4294967295 (three tables of
 *    16 GiB if it were believed) is unsupported, and reading or writing its
 *    ramp is refused without touching the caller's tables;
 *  - a monitor lookup with a text larger than the library can copy answers
 *    "no screen" instead of throwing std::bad_alloc. */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include "libkarvo2.h"

int caller_world_load(const char* xml); /* CallerWorld.cpp */

/* Sanitizers reserve and map memory of their own and report a failed
 * allocation instead of returning it: no limit under them. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define KA_SANITIZED 1
#endif
#endif

static int failures = 0;

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);          \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

static const char kWorld[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>Displays</key><array><dict><key>ID</key><integer>1</integer>"
    "<key>GammaCapacity</key><integer>4294967295</integer></dict></array>"
    "<key>Screens</key><array><dict><key>ScreenNumber</key><integer>1</integer></dict></array>"
    "</dict></plist>";

/* Limits the address space to what is mapped now plus `extra` bytes. */
static bool limitAddressSpace(size_t extra)
{
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm == NULL)
        return false;
    const int read = fscanf(statm, "%lu", &pages);
    fclose(statm);
    if (read != 1)
        return false;
    struct rlimit limit;
    limit.rlim_cur = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + extra;
    limit.rlim_max = limit.rlim_cur;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

static bool allEqual(const double* table, double value)
{
    for (int i = 0; i < 256; ++i)
        if (table[i] != value)
            return false;
    return true;
}

int main(void)
{
    if (!caller_world_load(kWorld))
        return 1;
    bool limited = false;
#ifndef KA_SANITIZED
    limited = limitAddressSpace((size_t)1 << 30);
    CHECK(limited);
#endif

    CHECK(KaFindScreens() == 1);
    KaScreen* screen = KaGetScreenAtIndex(0);
    CHECK(screen != NULL);

    static double red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i)
        red[i] = green[i] = blue[i] = 9.0;
    CHECK(!KaSupportsScreenGraphicsCardGamma(screen));
    CHECK(!KaGetScreenGraphicsCardGamma(screen, &red, &green, &blue));
    CHECK(allEqual(red, 9.0) && allEqual(green, 9.0) && allEqual(blue, 9.0));
    CHECK(!KaSetScreenGraphicsCardGamma(screen, (const double(*)[256]) & red,
                                        (const double(*)[256]) & green,
                                        (const double(*)[256]) & blue));

    if (limited) {
        /* 640 MiB of the 1 GiB left: the library's copy of it cannot be made. */
        const size_t length = (size_t)640 << 20;
        char* serial = malloc(length + 1);
        CHECK(serial != NULL);
        if (serial != NULL) {
            memset(serial, 'S', length);
            serial[length] = '\0';
            CHECK(KaGetScreenForMonitor(serial, "P") == NULL);
            CHECK(KaGetScreenCountForMonitor(serial, "P") == 0);
            CHECK(KaGetScreenForMonitorAtIndex(serial, "P", 0) == NULL);
            free(serial);
        }
    }

    /* The library goes on working. */
    CHECK(KaFindScreens() == 1);
    CHECK(KaGetScreenAtIndex(0) != NULL);
    KaReleaseScreens();
    if (failures == 0)
        printf("C caller: every call answered (address space %s)\n",
               limited ? "limited" : "not limited");
    return failures == 0 ? 0 : 1;
}
