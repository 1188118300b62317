/* sys/ioctl.h - the terminal size request. */
#ifndef _KA_DARWIN_SYS_IOCTL_H
#define _KA_DARWIN_SYS_IOCTL_H

#include <sys/cdefs.h>

struct winsize {
    unsigned short ws_row;
    unsigned short ws_col;
    unsigned short ws_xpixel;
    unsigned short ws_ypixel;
};

/* _IOR('t', 104, struct winsize) */
#define TIOCGWINSZ 0x40087468UL

__BEGIN_DECLS
int ioctl(int, unsigned long, ...);
__END_DECLS

#endif
