/* pthread.h - POSIX threads; the static initialisers are Darwin's signature
 * words with zeroed opaque parts. */
#ifndef _KA_DARWIN_PTHREAD_H
#define _KA_DARWIN_PTHREAD_H

#include <sched.h>
#include <sys/types.h>
#include <time.h>

/* Each kind of object has a signature of its own, so the four initialisers below are not
   interchangeable. */
#define _PTHREAD_MUTEX_SIG_init 0x32AAABA7
#define _PTHREAD_COND_SIG_init 0x3CB0B1BB
#define _PTHREAD_ONCE_SIG_init 0x30B1BCBA
#define _PTHREAD_RWLOCK_SIG_init 0x2DA8B3B4
/* The outer braces set the signature member first; the inner pair starts the opaque array, whose
   remaining elements are zeroed by aggregate initialisation. The signature must therefore stay the
   first member of the type. */
#define PTHREAD_MUTEX_INITIALIZER                                                                  \
    {                                                                                              \
        _PTHREAD_MUTEX_SIG_init,                                                                   \
        {                                                                                          \
            0                                                                                      \
        }                                                                                          \
    }
#define PTHREAD_COND_INITIALIZER                                                                   \
    {                                                                                              \
        _PTHREAD_COND_SIG_init,                                                                    \
        {                                                                                          \
            0                                                                                      \
        }                                                                                          \
    }
/* A once control needs this value before its first use and must be shared by all threads that call
   pthread_once for the same routine. */
#define PTHREAD_ONCE_INIT                                                                          \
    {                                                                                              \
        _PTHREAD_ONCE_SIG_init,                                                                    \
        {                                                                                          \
            0                                                                                      \
        }                                                                                          \
    }
#define PTHREAD_RWLOCK_INITIALIZER                                                                 \
    {                                                                                              \
        _PTHREAD_RWLOCK_SIG_init,                                                                  \
        {                                                                                          \
            0                                                                                      \
        }                                                                                          \
    }

/* These differ when the owner locks again: a normal mutex deadlocks, an error-checking one returns
   EDEADLK, and a recursive one counts and needs as many unlocks as locks. */
#define PTHREAD_MUTEX_NORMAL 0
#define PTHREAD_MUTEX_ERRORCHECK 1
#define PTHREAD_MUTEX_RECURSIVE 2
#define PTHREAD_MUTEX_DEFAULT PTHREAD_MUTEX_NORMAL
/* Neither state is 0, so a zeroed integer names no valid detach state. */
#define PTHREAD_CREATE_JOINABLE 1
#define PTHREAD_CREATE_DETACHED 2

/* Most of these return 0 or an error number directly, without using errno; pthread_equal is
   different and returns nonzero when the threads are equal. */
__BEGIN_DECLS
int pthread_create(pthread_t* __restrict, const pthread_attr_t* __restrict, void* (*)(void*),
                   void* __restrict);
int pthread_detach(pthread_t);
int pthread_equal(pthread_t, pthread_t);
/* A joinable thread is either joined or detached, once; its resources are kept until then. The
   result pointer may be null. */
int pthread_join(pthread_t, void**);
pthread_t pthread_self(void);
int pthread_once(pthread_once_t*, void (*)(void));
/* The destructor runs at thread exit for each thread whose value is not null. pthread_key_delete
   runs no destructors, so values still stored must be freed by the program. */
int pthread_key_create(pthread_key_t*, void (*)(void*));
int pthread_key_delete(pthread_key_t);
void* pthread_getspecific(pthread_key_t);
int pthread_setspecific(pthread_key_t, const void*);
int pthread_mutex_init(pthread_mutex_t* __restrict, const pthread_mutexattr_t* __restrict);
int pthread_mutex_destroy(pthread_mutex_t*);
int pthread_mutex_lock(pthread_mutex_t*);
/* Returns EBUSY instead of blocking when the mutex is already held. */
int pthread_mutex_trylock(pthread_mutex_t*);
int pthread_mutex_unlock(pthread_mutex_t*);
int pthread_mutexattr_init(pthread_mutexattr_t*);
int pthread_mutexattr_destroy(pthread_mutexattr_t*);
/* Set the type before pthread_mutex_init: changing the attributes later does not affect a mutex
   already made from them. */
int pthread_mutexattr_settype(pthread_mutexattr_t*, int);
int pthread_cond_init(pthread_cond_t* __restrict, const pthread_condattr_t* __restrict);
int pthread_cond_destroy(pthread_cond_t*);
/* The caller must hold the mutex; it is released while waiting and held again on return. Wakeups
   can be spurious, so the condition has to be rechecked in a loop. */
int pthread_cond_wait(pthread_cond_t* __restrict, pthread_mutex_t* __restrict);
/* The time is an absolute deadline, not a duration, so a loop can pass it again unchanged. On
   ETIMEDOUT the mutex is held again as well. */
int pthread_cond_timedwait(pthread_cond_t* __restrict, pthread_mutex_t* __restrict,
                           const struct timespec* __restrict);
int pthread_cond_signal(pthread_cond_t*);
int pthread_cond_broadcast(pthread_cond_t*);
int pthread_rwlock_init(pthread_rwlock_t* __restrict, const pthread_rwlockattr_t* __restrict);
int pthread_rwlock_destroy(pthread_rwlock_t*);
int pthread_rwlock_rdlock(pthread_rwlock_t*);
int pthread_rwlock_wrlock(pthread_rwlock_t*);
/* One call releases both read and write locks. */
int pthread_rwlock_unlock(pthread_rwlock_t*);
__END_DECLS

#endif
