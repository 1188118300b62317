// KaObjcScreen.mm - the AppKit queries on a Mac. KaObjcScreen.cpp is the same
// logic over macsim for other hosts.
#include "screen/mac/KaObjcScreen.h"

#include "KaCGuard.h"

#import <AppKit/AppKit.h>

#include <new>

#if defined(__APPLE__)
#include <objc/message.h>
#else
// GNUstep's runtime headers do not declare Apple's dispatch entry points.
extern "C" void objc_msgSend(void);
#endif

namespace {

const KaScreenEdr kUnknownEdr = {1.0, 1.0, 0.0, 0};

// The body's answer, or `fallback` when it throws (an Objective-C exception
// included), except for an allocation failure, which reaches the caller (an
// enumeration drops its half-built list).
template <class Result, class Body> Result answerOr(const Result& fallback, const Body& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return fallback;
    }
}

// Properties newer than the 10.11 deployment target are sent by selector, as
// plain functions of the types the SDK declares for them, so that the file
// compiles against SDKs and AppKits that do not declare them and a Mac that
// lacks them is never sent them.
CGFloat sendForCGFloat(NSScreen* screen, SEL selector)
{
    return reinterpret_cast<CGFloat (*)(id, SEL)>(objc_msgSend)(screen, selector);
}

id sendForObject(NSScreen* screen, SEL selector)
{
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(screen, selector);
}

// NSEdgeInsets is four CGFloats; declared here because not every header set
// has it. On x86-64 a structure of that size comes back in memory, through
// the _stret entry point; arm64 has only objc_msgSend.
KaObjcInsets sendForInsets(NSScreen* screen, SEL selector)
{
#if defined(__APPLE__) && defined(__x86_64__)
    return reinterpret_cast<KaObjcInsets (*)(id, SEL)>(objc_msgSend_stret)(screen, selector);
#else
    return reinterpret_cast<KaObjcInsets (*)(id, SEL)>(objc_msgSend)(screen, selector);
#endif
}

// The display ID a screen shows: its device description's "NSScreenNumber".
bool screenNumber(NSScreen* screen, uint32_t* displayId)
{
    id number = [[screen deviceDescription] valueForKey:@"NSScreenNumber"];
    if (number == nil || ![number isKindOfClass:[NSNumber class]])
        return false;
    // unsignedIntValue instead of getValue:, which writes as many bytes as
    // the number's own type holds and could overrun a 32-bit variable.
    *displayId = [(NSNumber*)number unsignedIntValue];
    return true;
}

double screenScale(NSScreen* screen)
{
    return screen != nil ? [screen backingScaleFactor] : kKaObjcScreenDefaultScale;
}

uint32_t screenColorDepth(NSScreen* screen)
{
    return screen != nil ? static_cast<uint32_t>(NSBitsPerPixelFromDepth([screen depth]))
                         : kKaObjcScreenDefaultColorDepth;
}

} // namespace

NSScreen* KaObjcScreenGetNSScreen(uint32_t displayId)
{
    for (NSScreen* screen in [NSScreen screens]) {
        id number = [[screen deviceDescription] valueForKey:@"NSScreenNumber"];
        if (number == nil || ![number isKindOfClass:[NSNumber class]])
            continue;
        // unsignedIntValue instead of getValue:, which writes as many bytes as
        // the number's own type holds and could overrun a 32-bit variable.
        const uint32_t value = [(NSNumber*)number unsignedIntValue];
        if (value == displayId)
            return screen;
    }
    return nil;
}

// Both exported queries answer their default when anything throws.
double KaObjcScreenGetScreenScale(uint32_t displayId)
{
    return ka::guardedCall(kKaObjcScreenDefaultScale, [&] {
        double scale = kKaObjcScreenDefaultScale;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            if (screen != nil)
                scale = [screen backingScaleFactor];
        }
        return scale;
    });
}

uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId)
{
    return ka::guardedCall(kKaObjcScreenDefaultColorDepth, [&] {
        uint32_t depth = kKaObjcScreenDefaultColorDepth;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            if (screen != nil)
                depth = static_cast<uint32_t>(NSBitsPerPixelFromDepth([screen depth]));
        }
        return depth;
    });
}

bool KaObjcScreenGetVisibleFrame(uint32_t displayId, KaObjcRect* frame)
{
    return answerOr(false, [&] {
        bool found = false;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            if (screen != nil) {
                const NSRect visible = [screen visibleFrame];
                *frame = KaObjcRect{visible.origin.x, visible.origin.y, visible.size.width,
                                    visible.size.height};
                found = true;
            }
        }
        return found;
    });
}

bool KaObjcScreenGetSafeAreaInsets(uint32_t displayId, KaObjcInsets* insets)
{
    return answerOr(false, [&] {
        bool found = false;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            const SEL selector = @selector(safeAreaInsets);
            if (screen != nil && [screen respondsToSelector:selector]) {
                *insets = sendForInsets(screen, selector);
                found = true;
            }
        }
        return found;
    });
}

KaScreenEdr KaObjcScreenGetEdr(uint32_t displayId)
{
    return answerOr(kUnknownEdr, [&] {
        KaScreenEdr edr = kUnknownEdr;
        @autoreleasepool {
            NSScreen* screen = KaObjcScreenGetNSScreen(displayId);
            if (screen != nil) {
                const SEL current = @selector(maximumExtendedDynamicRangeColorComponentValue);
                const SEL potential =
                    @selector(maximumPotentialExtendedDynamicRangeColorComponentValue);
                const SEL reference =
                    @selector(maximumReferenceExtendedDynamicRangeColorComponentValue);
                if ([screen respondsToSelector:current]) {
                    edr.current = sendForCGFloat(screen, current);
                    edr.known |= KA_EDR_CURRENT_KNOWN;
                }
                if ([screen respondsToSelector:potential]) {
                    edr.potential = sendForCGFloat(screen, potential);
                    edr.known |= KA_EDR_POTENTIAL_KNOWN;
                }
                if ([screen respondsToSelector:reference]) {
                    edr.reference = sendForCGFloat(screen, reference);
                    edr.known |= KA_EDR_REFERENCE_KNOWN;
                }
            }
        }
        return edr;
    });
}

namespace {

// localizedName of a screen (nil gives false); inside the caller's pool.
bool screenLocalizedName(NSScreen* screen, std::string* name)
{
    const SEL selector = @selector(localizedName);
    if (screen == nil || ![screen respondsToSelector:selector])
        return false;
    id text = sendForObject(screen, selector);
    if (text == nil || ![text isKindOfClass:[NSString class]])
        return false;
    const char* utf8 = [(NSString*)text UTF8String];
    if (utf8 == nullptr)
        return false;
    *name = utf8;
    return true;
}

} // namespace

bool KaObjcScreenGetLocalizedName(uint32_t displayId, std::string* name)
{
    return answerOr(false, [&] {
        bool found = false;
        @autoreleasepool {
            found = screenLocalizedName(KaObjcScreenGetNSScreen(displayId), name);
        }
        return found;
    });
}

bool KaObjcScreenTable::localizedName(uint32_t displayId, std::string* name) const
{
    return answerOr(false, [&] {
        bool found = false;
        @autoreleasepool {
            found = screenLocalizedName((__bridge NSScreen*)find(displayId), name);
        }
        return found;
    });
}

KaObjcScreenTable::KaObjcScreenTable()
{
    try {
        @autoreleasepool {
            NSArray* screens = [NSScreen screens];
            // Room for every screen first, so that no retained screen is lost
            // to a failed allocation.
            m_screens.reserve(static_cast<size_t>([screens count]));
            uint32_t order = 0;
            for (NSScreen* screen in screens) {
                uint32_t number = 0;
                if (screenNumber(screen, &number))
                    m_screens.push_back(
                        Entry{number, order, (__bridge const void*)[screen retain]});
                ++order;
            }
            keepFirstOfEachNumber();
        }
    } catch (const std::bad_alloc&) {
        // Out of memory reaches the update, which drops its half-built list.
        releaseScreens();
        throw;
    } catch (...) {
        releaseScreens();
    }
}

KaObjcScreenTable::~KaObjcScreenTable()
{
    releaseScreens();
}

void KaObjcScreenTable::releaseScreen(const void* screen)
{
    [(__bridge NSScreen*)screen release];
}

void KaObjcScreenTable::releaseScreens()
{
    for (const Entry& entry : m_screens)
        releaseScreen(entry.screen);
    m_screens.clear();
}

double KaObjcScreenTable::scale(uint32_t displayId) const
{
    return ka::guardedCall(kKaObjcScreenDefaultScale, [&] {
        double scale = kKaObjcScreenDefaultScale;
        @autoreleasepool {
            scale = screenScale((__bridge NSScreen*)find(displayId));
        }
        return scale;
    });
}

uint32_t KaObjcScreenTable::colorDepth(uint32_t displayId) const
{
    return ka::guardedCall(kKaObjcScreenDefaultColorDepth, [&] {
        uint32_t depth = kKaObjcScreenDefaultColorDepth;
        @autoreleasepool {
            depth = screenColorDepth((__bridge NSScreen*)find(displayId));
        }
        return depth;
    });
}
