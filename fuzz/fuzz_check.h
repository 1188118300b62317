// fuzz_check.h - the one assertion fuzz targets use: it aborts with the failed
// condition and its place, so libFuzzer keeps the input and the replay runner
// fails under every compiler and build type.
#ifndef KA_FUZZ_CHECK_H
#define KA_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

#endif // KA_FUZZ_CHECK_H
