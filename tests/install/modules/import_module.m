/* import_module.m - an Objective-C file that imports the installed module
 * libkarvo2, as an Xcode target does once the xcframework or the installed
 * include folder is on its search paths. */
@import libkarvo2;

#include <stdio.h>

int main(void)
{
    printf("@import libkarvo2: built with %s, running on 0x%08X, %u screens\n", KA_VERSION_STRING,
           (unsigned)KaLibraryVersion(), (unsigned)KaFindScreens());
    KaReleaseScreens();
    return KaLibraryVersion() == KA_VERSION ? 0 : 1;
}
