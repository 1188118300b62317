/* objc/message.h - the Objective-C runtime's message entry points, as Apple's
 * headers declare them when OBJC_OLD_DISPATCH_PROTOTYPES is 0 (the default of
 * current SDKs): untyped, to be cast to the method's own function type before
 * a call. objc_msgSend_stret (structures returned in memory) exists on x86-64
 * only; arm64 returns every structure through objc_msgSend. */
#ifndef _KA_OBJC_MESSAGE_H
#define _KA_OBJC_MESSAGE_H

#ifdef __cplusplus
extern "C" {
#endif
void objc_msgSend(void);
#if defined(__x86_64__)
void objc_msgSend_stret(void);
#endif
#ifdef __cplusplus
}
#endif

#endif
