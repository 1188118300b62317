/* sys/_pthread_types.h - Darwin's pthread types for LP64: opaque structures
 * made of a signature word and a byte array of the documented size, so that
 * a std::mutex or std::condition_variable has the size it has on a Mac. */
#ifndef _KA_DARWIN_SYS__PTHREAD_TYPES_H
#define _KA_DARWIN_SYS__PTHREAD_TYPES_H

/* Lays out the pthread objects for code that embeds them by value and never looks inside. Each
   size counts the byte array alone; the 8-byte signature comes on top, so a mutex takes 8 + 56 =
   64 bytes and a condition variable 8 + 40 = 48. Changing a number changes the layout of every
   structure that holds such an object. */
#define __PTHREAD_SIZE__ 8176
#define __PTHREAD_ATTR_SIZE__ 56
#define __PTHREAD_MUTEXATTR_SIZE__ 8
#define __PTHREAD_MUTEX_SIZE__ 56
#define __PTHREAD_CONDATTR_SIZE__ 8
#define __PTHREAD_COND_SIZE__ 40
#define __PTHREAD_ONCE_SIZE__ 8
#define __PTHREAD_RWLOCK_SIZE__ 192
#define __PTHREAD_RWLOCKATTR_SIZE__ 16

/* A node of a singly linked list of cleanup handlers, headed by __cleanup_stack in the thread
   structure. */
struct __darwin_pthread_handler_rec {
    void (*__routine)(void*);
    void* __arg;
    struct __darwin_pthread_handler_rec* __next;
};
/* With two 8-byte words before the array, 8 + 8 + 8176 gives 8192 bytes. */
struct _opaque_pthread_t {
    long __sig;
    struct __darwin_pthread_handler_rec* __cleanup_stack;
    char __opaque[__PTHREAD_SIZE__];
};
struct _opaque_pthread_attr_t {
    long __sig;
    char __opaque[__PTHREAD_ATTR_SIZE__];
};
struct _opaque_pthread_mutex_t {
    long __sig;
    char __opaque[__PTHREAD_MUTEX_SIZE__];
};
struct _opaque_pthread_mutexattr_t {
    long __sig;
    char __opaque[__PTHREAD_MUTEXATTR_SIZE__];
};
struct _opaque_pthread_cond_t {
    long __sig;
    char __opaque[__PTHREAD_COND_SIZE__];
};
struct _opaque_pthread_condattr_t {
    long __sig;
    char __opaque[__PTHREAD_CONDATTR_SIZE__];
};
struct _opaque_pthread_once_t {
    long __sig;
    char __opaque[__PTHREAD_ONCE_SIZE__];
};
struct _opaque_pthread_rwlock_t {
    long __sig;
    char __opaque[__PTHREAD_RWLOCK_SIZE__];
};
struct _opaque_pthread_rwlockattr_t {
    long __sig;
    char __opaque[__PTHREAD_RWLOCKATTR_SIZE__];
};

/* A pointer, so copying a pthread_t copies a handle. The types from pthread_attr_t to
   pthread_rwlockattr_t are whole structures whose storage the caller provides. */
typedef struct _opaque_pthread_t* pthread_t;
typedef struct _opaque_pthread_attr_t pthread_attr_t;
typedef struct _opaque_pthread_mutex_t pthread_mutex_t;
typedef struct _opaque_pthread_mutexattr_t pthread_mutexattr_t;
typedef struct _opaque_pthread_cond_t pthread_cond_t;
typedef struct _opaque_pthread_condattr_t pthread_condattr_t;
typedef struct _opaque_pthread_once_t pthread_once_t;
typedef struct _opaque_pthread_rwlock_t pthread_rwlock_t;
typedef struct _opaque_pthread_rwlockattr_t pthread_rwlockattr_t;
typedef unsigned long pthread_key_t;

#endif
