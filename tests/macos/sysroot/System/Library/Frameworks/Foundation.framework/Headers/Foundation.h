/* Foundation.h - the few Foundation declarations the library's Objective-C++
 * uses, restated from Apple's documentation (NSObject with
 * respondsToSelector:, NSString with UTF8String, NSArray, NSDictionary,
 * NSNumber, key-value coding, fast enumeration, the notification center). The
 * Mac build
 * check compiles against these; a Mac build uses the SDK's own headers. */
#ifndef KA_STANDIN_FOUNDATION_H
#define KA_STANDIN_FOUNDATION_H

#include <CoreFoundation/CoreFoundation.h>
#include <stdint.h>

#if defined(__x86_64__)
typedef signed char BOOL; /* objc.h: signed char on x86-64, bool on arm64 */
#else
typedef bool BOOL;
#endif
#define YES ((BOOL)1)
#define NO ((BOOL)0)
#ifndef nil
#ifdef __cplusplus
#define nil nullptr
#else
#define nil ((id)0)
#endif
#endif

typedef long NSInteger;
typedef unsigned long NSUInteger;

@class NSString;

@protocol NSObject
- (BOOL)isKindOfClass:(Class)aClass;
- (BOOL)respondsToSelector:(SEL)aSelector;
- (instancetype)retain;
- (oneway void)release;
@end

__attribute__((objc_root_class))
@interface NSObject<NSObject> {
    Class isa;
}
+ (instancetype)alloc;
+ (Class)class;
- (instancetype)init;
@end

/* NSKeyValueCoding */
@interface NSObject (NSKeyValueCoding)
- (id)valueForKey:(NSString*)key;
@end

@interface NSString : NSObject
@property(readonly) const char* UTF8String;
@end

typedef struct {
    unsigned long state;
    __unsafe_unretained id* itemsPtr;
    unsigned long* mutationsPtr;
    unsigned long extra[5];
} NSFastEnumerationState;

@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState*)state
                                  objects:(__unsafe_unretained id[])buffer
                                    count:(NSUInteger)len;
@end

@interface NSArray<__covariant ObjectType> : NSObject <NSFastEnumeration>
@property(readonly) NSUInteger count;
- (ObjectType)objectAtIndex:(NSUInteger)index;
@end

@interface NSDictionary<__covariant KeyType, __covariant ObjectType> : NSObject <NSFastEnumeration>
- (ObjectType)objectForKey:(KeyType)aKey;
@end

@interface NSValue : NSObject
@end

@interface NSNumber : NSValue
@property(readonly) unsigned int unsignedIntValue;
@property(readonly) NSInteger integerValue;
@property(readonly) double doubleValue;
@end

typedef NSString* NSNotificationName;

@interface NSNotification : NSObject
@property(readonly, copy) NSNotificationName name;
@end

@interface NSNotificationCenter : NSObject
+ (NSNotificationCenter*)defaultCenter;
- (void)addObserver:(id)observer
           selector:(SEL)aSelector
               name:(NSNotificationName)aName
             object:(id)anObject;
- (void)removeObserver:(id)observer name:(NSNotificationName)aName object:(id)anObject;
@end

#endif
