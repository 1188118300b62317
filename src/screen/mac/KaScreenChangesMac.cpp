// KaScreenChangesMac.cpp - display change notification on macOS: the display
// reconfiguration callback, the main run loop's delivery source, and the
// display facts KaHaveScreensChanged compares.
//
// CoreGraphics reports a reconfiguration on the main thread: a "begin" call
// for every display online before it, then one call per added, removed and
// still-online display, with no end marker. Each report goes to the batch;
// without an NSApplication each one after the "begins" also signals a run
// loop source on the main run loop, which performs once after the reports of
// that pass and delivers the batch. With an NSApplication the batch waits
// for AppKit's screen-parameters notice (KaObjcScreenChanges), which comes
// after AppKit has rebuilt its screen list: delivering at the CoreGraphics
// reports would hand callbacks the old NSScreen list.
#include "screen/KaScreenChanges.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <mutex>
#include <new>

#include "screen/mac/KaObjcScreenChanges.h"

namespace {

const uint32_t kMaxDisplays = 128;

// The run loop source, behind its own mutex: a report on the main thread may
// race with the last removal on another thread, so a report signals its own
// reference to the source.
std::mutex& sourceMutex()
{
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* const mutex = new (storage) std::mutex();
    return *mutex;
}
CFRunLoopSourceRef deliverySource = nullptr;

// Asks the main run loop to deliver (once, however often it is signalled).
void signalDelivery()
{
    CFRunLoopSourceRef source = nullptr;
    {
        const std::lock_guard<std::mutex> lock(sourceMutex());
        if (deliverySource != nullptr)
            source = static_cast<CFRunLoopSourceRef>(const_cast<void*>(CFRetain(deliverySource)));
    }
    if (source == nullptr)
        return;
    CFRunLoopSourceSignal(source);
    CFRunLoopWakeUp(CFRunLoopGetMain());
    CFRelease(source);
}

uint32_t changeFlags(CGDisplayChangeSummaryFlags flags)
{
    uint32_t result = 0;
    if ((flags & kCGDisplayMovedFlag) != 0)
        result |= KA_SCREEN_MOVED;
    if ((flags & kCGDisplaySetModeFlag) != 0)
        result |= KA_SCREEN_MODE_CHANGED;
    if ((flags & kCGDisplaySetMainFlag) != 0)
        result |= KA_SCREEN_MAIN_CHANGED;
    if ((flags & (kCGDisplayMirrorFlag | kCGDisplayUnMirrorFlag)) != 0)
        result |= KA_SCREEN_MIRROR_CHANGED;
    return result;
}

// Added, removed, enabled and disabled are not taken from the flags: the
// delivery compares the online lists, which also settles a display reported
// added and removed in one reconfiguration.
void displayReconfigured(CGDirectDisplayID display, CGDisplayChangeSummaryFlags flags, void*)
{
    try {
        if ((flags & kCGDisplayBeginConfigurationFlag) != 0) {
            ka::changes::noteBegin();
            return;
        }
        ka::changes::noteDisplay(display, changeFlags(flags));
        if ((flags & kCGDisplayDesktopShapeChangedFlag) != 0)
            ka::changes::noteDisplay(0, KA_SCREEN_MOVED);
        if (!KaObjcApplicationExists())
            signalDelivery();
    } catch (...) {
        // Memory exhausted: this report is lost; the system goes on.
    }
}

void performDelivery(void*)
{
    try {
        ka::changes::deliverPending();
    } catch (...) {
    }
}

void invalidateSource()
{
    CFRunLoopSourceRef source = nullptr;
    {
        const std::lock_guard<std::mutex> lock(sourceMutex());
        source = deliverySource;
        deliverySource = nullptr;
    }
    if (source == nullptr)
        return;
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

} // namespace

bool ka::changes::registerWithSystem()
{
    CFRunLoopSourceContext context = {};
    context.perform = performDelivery;
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    if (source == nullptr)
        return false;
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);
    {
        const std::lock_guard<std::mutex> lock(sourceMutex());
        deliverySource = source;
    }
    if (CGDisplayRegisterReconfigurationCallback(displayReconfigured, nullptr) != kCGErrorSuccess) {
        invalidateSource();
        return false;
    }
    if (!KaObjcObserveScreenParameters()) {
        CGDisplayRemoveReconfigurationCallback(displayReconfigured, nullptr);
        invalidateSource();
        return false;
    }
    return true;
}

void ka::changes::unregisterFromSystem()
{
    KaObjcStopObservingScreenParameters();
    CGDisplayRemoveReconfigurationCallback(displayReconfigured, nullptr);
    invalidateSource();
}

bool ka::changes::onlineDisplays(std::vector<uint32_t>* ids)
{
    CGDirectDisplayID displays[kMaxDisplays] = {};
    uint32_t count = 0;
    if (CGGetOnlineDisplayList(kMaxDisplays, displays, &count) != kCGErrorSuccess)
        return false;
    if (count > kMaxDisplays)
        count = kMaxDisplays;
    ids->assign(displays, displays + count);
    return true;
}

bool ka::changes::readDisplayFacts(std::vector<DisplayFacts>* facts)
{
    std::vector<uint32_t> ids;
    if (!onlineDisplays(&ids))
        return false;
    facts->clear();
    facts->reserve(ids.size());
    for (uint32_t id : ids) {
        DisplayFacts fact;
        fact.id = id;
        const CGRect bounds = CGDisplayBounds(id);
        fact.x = bounds.origin.x;
        fact.y = bounds.origin.y;
        fact.width = bounds.size.width;
        fact.height = bounds.size.height;
        CGDisplayModeRef mode = CGDisplayCopyDisplayMode(id);
        if (mode != nullptr) {
            fact.hasMode = true;
            fact.modeWidth = CGDisplayModeGetWidth(mode);
            fact.modeHeight = CGDisplayModeGetHeight(mode);
            fact.pixelWidth = CGDisplayModeGetPixelWidth(mode);
            fact.pixelHeight = CGDisplayModeGetPixelHeight(mode);
            fact.refreshRate = CGDisplayModeGetRefreshRate(mode);
            CGDisplayModeRelease(mode);
        }
        fact.mirrored = CGDisplayIsInMirrorSet(id) != 0;
        fact.main = CGDisplayIsMain(id) != 0;
        facts->push_back(fact);
    }
    return true;
}
