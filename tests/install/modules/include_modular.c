/* include_modular.c - a C file that #includes libkarvo2.h under -fmodules: the
 * include becomes an import of the installed module libkarvo2. */
#include "libkarvo2.h"

#include <stdio.h>

int main(void)
{
    KaRect rect = KaRectMake(0, 0, 10, 10);
    printf("include under -fmodules: built with %s, running on 0x%08X, contains (5, 5): %d\n",
           KA_VERSION_STRING, (unsigned)KaLibraryVersion(),
           (int)KaRectContainsPoint(rect, KaPointMake(5, 5)));
    return KaLibraryVersion() == KA_VERSION ? 0 : 1;
}
