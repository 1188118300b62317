/* sched.h - yielding the processor. */
#ifndef _KA_DARWIN_SCHED_H
#define _KA_DARWIN_SCHED_H

#include <sys/cdefs.h>

/* The opaque bytes bring the structure to 8 bytes: 4 + 4. */
struct sched_param {
    int sched_priority;
    char __opaque[4];
};

__BEGIN_DECLS
int sched_yield(void);
__END_DECLS

#endif
