// KaObjcScreen.cpp - the AppKit queries over macsim's NSScreen list, for
// hosts without AppKit. KaObjcScreen.mm is the same logic in Objective-C++.
#include "screen/mac/KaObjcScreen.h"

#include "KaCGuard.h"

#include <macsim/appkit.h>

#include <new>
#include <utility>

#include "screen/mac/KaCFString.h"

namespace {

const KaScreenEdr kUnknownEdr = {1.0, 1.0, 0.0, 0};

// The body's answer inside an autorelease pool of its own, popped on every
// path; `fallback` when the body throws, except for an allocation failure,
// which reaches the caller (an enumeration drops its half-built list).
template <class Result, class Body> Result inPool(const Result& fallback, const Body& body)
{
    void* pool = objc_autoreleasePoolPush();
    try {
        const Result result = body();
        objc_autoreleasePoolPop(pool);
        return result;
    } catch (const std::bad_alloc&) {
        objc_autoreleasePoolPop(pool);
        throw;
    } catch (...) {
        objc_autoreleasePoolPop(pool);
        return fallback;
    }
}

// The display ID a screen shows: its device description's "NSScreenNumber".
bool screenNumber(CFTypeRef screen, uint32_t* displayId)
{
    CFDictionaryRef description = MacsimNSScreenDeviceDescription(screen);
    if (description == nullptr)
        return false;
    CFTypeRef number = CFDictionaryGetValue(description, CFSTR("NSScreenNumber"));
    if (number == nullptr || CFGetTypeID(number) != CFNumberGetTypeID())
        return false;
    // The number holds an unsigned 32-bit identifier; reading it wide and
    // keeping the low 32 bits gives that value whatever width it is stored in.
    int64_t value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value);
    *displayId = static_cast<uint32_t>(value);
    return true;
}

double screenScale(CFTypeRef screen)
{
    return screen != nullptr ? MacsimNSScreenBackingScaleFactor(screen) : kKaObjcScreenDefaultScale;
}

uint32_t screenColorDepth(CFTypeRef screen)
{
    return screen != nullptr
               ? static_cast<uint32_t>(NSBitsPerPixelFromDepth(MacsimNSScreenDepth(screen)))
               : kKaObjcScreenDefaultColorDepth;
}

} // namespace

CFTypeRef KaObjcScreenGetNSScreen(uint32_t displayId)
{
    CFArrayRef screens = MacsimNSScreenScreens();
    if (screens == nullptr)
        return nullptr;
    const CFIndex count = CFArrayGetCount(screens);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef screen = CFArrayGetValueAtIndex(screens, i);
        CFDictionaryRef description = MacsimNSScreenDeviceDescription(screen);
        if (description == nullptr)
            continue;
        CFTypeRef number = CFDictionaryGetValue(description, CFSTR("NSScreenNumber"));
        if (number == nullptr || CFGetTypeID(number) != CFNumberGetTypeID())
            continue;
        // The number holds an unsigned 32-bit identifier; reading it wide and
        // keeping the low 32 bits gives that value whatever width it is stored in.
        int64_t value = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value);
        if (static_cast<uint32_t>(value) == displayId)
            return screen;
    }
    return nullptr;
}

// Both exported queries answer their default when anything throws; the pool
// is popped on every path.
double KaObjcScreenGetScreenScale(uint32_t displayId)
{
    void* pool = objc_autoreleasePoolPush();
    const double scale = ka::guardedCall(kKaObjcScreenDefaultScale, [&] {
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        return screen != nullptr ? MacsimNSScreenBackingScaleFactor(screen)
                                 : kKaObjcScreenDefaultScale;
    });
    objc_autoreleasePoolPop(pool);
    return scale;
}

uint32_t KaObjcScreenGetScreenColorDepth(uint32_t displayId)
{
    void* pool = objc_autoreleasePoolPush();
    const uint32_t depth = ka::guardedCall(kKaObjcScreenDefaultColorDepth, [&] {
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        return screen != nullptr
                   ? static_cast<uint32_t>(NSBitsPerPixelFromDepth(MacsimNSScreenDepth(screen)))
                   : kKaObjcScreenDefaultColorDepth;
    });
    objc_autoreleasePoolPop(pool);
    return depth;
}

bool KaObjcScreenGetVisibleFrame(uint32_t displayId, KaObjcRect* frame)
{
    return inPool(false, [&] {
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        if (screen == nullptr)
            return false;
        const CGRect visible = MacsimNSScreenVisibleFrame(screen);
        *frame =
            KaObjcRect{visible.origin.x, visible.origin.y, visible.size.width, visible.size.height};
        return true;
    });
}

bool KaObjcScreenGetSafeAreaInsets(uint32_t displayId, KaObjcInsets* insets)
{
    return inPool(false, [&] {
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        if (screen == nullptr || !MacsimNSScreenRespondsToSelector(screen, "safeAreaInsets"))
            return false;
        const MacsimNSEdgeInsets given = MacsimNSScreenSafeAreaInsets(screen);
        *insets = KaObjcInsets{given.top, given.left, given.bottom, given.right};
        return true;
    });
}

KaScreenEdr KaObjcScreenGetEdr(uint32_t displayId)
{
    return inPool(kUnknownEdr, [&] {
        KaScreenEdr edr = kUnknownEdr;
        CFTypeRef screen = KaObjcScreenGetNSScreen(displayId);
        if (screen == nullptr)
            return edr;
        if (MacsimNSScreenRespondsToSelector(screen,
                                             "maximumExtendedDynamicRangeColorComponentValue")) {
            edr.current = MacsimNSScreenMaximumExtendedDynamicRangeColorComponentValue(screen);
            edr.known |= KA_EDR_CURRENT_KNOWN;
        }
        if (MacsimNSScreenRespondsToSelector(
                screen, "maximumPotentialExtendedDynamicRangeColorComponentValue")) {
            edr.potential =
                MacsimNSScreenMaximumPotentialExtendedDynamicRangeColorComponentValue(screen);
            edr.known |= KA_EDR_POTENTIAL_KNOWN;
        }
        if (MacsimNSScreenRespondsToSelector(
                screen, "maximumReferenceExtendedDynamicRangeColorComponentValue")) {
            edr.reference =
                MacsimNSScreenMaximumReferenceExtendedDynamicRangeColorComponentValue(screen);
            edr.known |= KA_EDR_REFERENCE_KNOWN;
        }
        return edr;
    });
}

namespace {

// localizedName of a screen (null gives false); inside the caller's pool.
bool screenLocalizedName(CFTypeRef screen, std::string* name)
{
    if (screen == nullptr || !MacsimNSScreenRespondsToSelector(screen, "localizedName"))
        return false;
    CFStringRef text = MacsimNSScreenLocalizedName(screen);
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID())
        return false;
    // A name that does not convert is no name, rather than an empty one.
    std::string converted = KaGetStringFromCFString(text);
    if (converted.empty() && CFStringGetLength(text) != 0)
        return false;
    *name = std::move(converted);
    return true;
}

} // namespace

bool KaObjcScreenGetLocalizedName(uint32_t displayId, std::string* name)
{
    return inPool(false,
                  [&] { return screenLocalizedName(KaObjcScreenGetNSScreen(displayId), name); });
}

bool KaObjcScreenTable::localizedName(uint32_t displayId, std::string* name) const
{
    return inPool(
        false, [&] { return screenLocalizedName(static_cast<CFTypeRef>(find(displayId)), name); });
}

KaObjcScreenTable::KaObjcScreenTable()
{
    void* pool = objc_autoreleasePoolPush();
    try {
        CFArrayRef screens = MacsimNSScreenScreens();
        const CFIndex count = screens != nullptr ? CFArrayGetCount(screens) : 0;
        // Room for every screen first, so that no retained screen is lost to
        // a failed allocation.
        m_screens.reserve(static_cast<size_t>(count));
        for (CFIndex i = 0; i < count; ++i) {
            CFTypeRef screen = CFArrayGetValueAtIndex(screens, i);
            uint32_t number = 0;
            if (screenNumber(screen, &number))
                m_screens.push_back(Entry{number, static_cast<uint32_t>(i), CFRetain(screen)});
        }
        keepFirstOfEachNumber();
    } catch (const std::bad_alloc&) {
        // Out of memory reaches the update, which drops its half-built list.
        releaseScreens();
        objc_autoreleasePoolPop(pool);
        throw;
    } catch (...) {
        releaseScreens();
    }
    objc_autoreleasePoolPop(pool);
}

KaObjcScreenTable::~KaObjcScreenTable()
{
    releaseScreens();
}

void KaObjcScreenTable::releaseScreen(const void* screen)
{
    CFRelease(screen);
}

void KaObjcScreenTable::releaseScreens()
{
    for (const Entry& entry : m_screens)
        releaseScreen(entry.screen);
    m_screens.clear();
}

double KaObjcScreenTable::scale(uint32_t displayId) const
{
    return ka::guardedCall(kKaObjcScreenDefaultScale,
                           [&] { return screenScale(static_cast<CFTypeRef>(find(displayId))); });
}

uint32_t KaObjcScreenTable::colorDepth(uint32_t displayId) const
{
    return ka::guardedCall(kKaObjcScreenDefaultColorDepth, [&] {
        return screenColorDepth(static_cast<CFTypeRef>(find(displayId)));
    });
}
