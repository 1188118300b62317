/* signal.h - C signals as far as the tool uses them: sig_atomic_t (int),
 * Darwin's signal numbers for SIGINT and SIGTERM, the handler constants,
 * signal() and raise(). */
#ifndef _KA_DARWIN_SIGNAL_H
#define _KA_DARWIN_SIGNAL_H

typedef int sig_atomic_t;

#define SIGINT 2
#define SIGTERM 15

#define SIG_DFL ((void (*)(int))0)
#define SIG_IGN ((void (*)(int))1)
#define SIG_ERR ((void (*)(int)) - 1)

#ifdef __cplusplus
extern "C" {
#endif
void (*signal(int sig, void (*handler)(int)))(int);
int raise(int sig);
#ifdef __cplusplus
}
#endif

#endif
