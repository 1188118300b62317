/* bridgo_standin.c - a stand-in for the maker's host-integration library "libBridgo.dylib".
 *
 * Brg_GetRegistryExportsPath answers the folder in the environment variable
 * BRIDGO_STANDIN_EXPORTS_PATH, or null when it is unset. Each call adds one to
 * the environment variable BRIDGO_STANDIN_CALLS, so a count survives the
 * library being closed and opened again. Built in a variant without the entry
 * point. Not part of libkarvo2. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STANDIN_EXPORT __attribute__((visibility("default")))

#ifndef BRIDGO_STANDIN_WITHOUT_EXPORTS_PATH
static char* g_exports_path; /* owned here, as the real library owns its answer */

STANDIN_EXPORT const char* Brg_GetRegistryExportsPath(void)
{
    const char* calls = getenv("BRIDGO_STANDIN_CALLS");
    char count[32];
    snprintf(count, sizeof count, "%lu", (calls != NULL ? strtoul(calls, NULL, 10) : 0UL) + 1UL);
    setenv("BRIDGO_STANDIN_CALLS", count, 1);

    free(g_exports_path);
    g_exports_path = NULL;
    const char* folder = getenv("BRIDGO_STANDIN_EXPORTS_PATH");
    if (folder != NULL)
        g_exports_path = strdup(folder);
    return g_exports_path;
}

__attribute__((destructor)) static void release_exports_path(void)
{
    free(g_exports_path);
    g_exports_path = NULL;
}
#else
/* Something to export, so the variant is a loadable library without the entry point. */
STANDIN_EXPORT int Brg_StandinVariant(void)
{
    return 1;
}
#endif
