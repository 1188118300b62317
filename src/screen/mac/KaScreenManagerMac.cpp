// KaScreenManagerMac.cpp - display enumeration: one KaScreenMac per online
// display, with refresh rate, rotation, location and the EDID chain.
#include "KaScreenManagerMac.h"

#include <cmath>
#include <memory>
#include <utility>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreVideo/CoreVideo.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/graphics/IOGraphicsLib.h>

#include "KaEdid.h"
#include "KaLogger.h"
#include "KaScreenMac.h"
#include "screen/KaScreenListLock.h"
#include "screen/mac/KaCFString.h"
#include "screen/mac/KaCFValues.h"
#include "screen/mac/KaMacRounding.h"
#include "screen/mac/KaObjcScreen.h"
#include "screen/mac/KaScreenMacFacts.h"
#include "screen/mac/KaServiceSearch.h"

namespace {

const uint32_t kMaxDisplays = 128;
// A mode rate below this counts as "no rate" and the display link is asked.
const double kMinModeRefreshRate = 0.00001;

const char* const kFirstSiliconClass = "AppleCLCD2";
const char* const kSecondSiliconClass = "IOMobileFramebufferShim";

KaRect roundedBounds(const CGRect& rect)
{
    return KaRectMake(
        ka::roundHalfAwayToInt32(rect.origin.x), ka::roundHalfAwayToInt32(rect.origin.y),
        ka::roundHalfAwayToInt32(rect.size.width), ka::roundHalfAwayToInt32(rect.size.height));
}

} // namespace

KaScreenManagerMac::KaScreenManagerMac() = default;

KaScreenManagerMac::~KaScreenManagerMac()
{
    clear();
}

void KaScreenManagerMac::release()
{
    clear();
}

void KaScreenManagerMac::update()
{
    // The logger first: making it opens the logging library, which must not
    // happen under the lock.
    (void)KaLogger::logger();
    // The whole rebuild, so that KaReleaseEdid never sees half a list. The
    // trace is kept under the lock and sent once this thread lets go of it.
    const ka::ScreenListLock lock;
    lock.log("Screen update begin");

    release();

    CGDirectDisplayID displays[kMaxDisplays] = {};
    uint32_t count = 0;
    CGGetOnlineDisplayList(kMaxDisplays, displays, &count);
    // Only the count matters; a display service that reports more than it
    // was given room for is held to the array.
    if (count > kMaxDisplays)
        count = kMaxDisplays;

    // The NSScreen of every display, from one walk over AppKit's screens.
    const KaObjcScreenTable appKitScreens;
    // The registry services this update read, each once, and which of them
    // displays were given, so that identical monitors each get their own.
    ka::ServiceCandidates candidates;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = displays[i];
        lock.logf("CGGetOnlineDisplayList(%d) 0x%08X", static_cast<int>(i), id);

        const KaRect bounds = roundedBounds(CGDisplayBounds(id));
        const uint32_t colorDepth = appKitScreens.colorDepth(id);
        const double refreshRate = get_refresh_rate(id);
        const KaRotation rotation = get_rotation(CGDisplayRotation(id));
        const double scale = appKitScreens.scale(id);

        // The IOKit display service, which CoreGraphics may own.
        bool needsRelease = true;
        const Service service = ka::displayConnectService(*this, id, &needsRelease, &candidates);
        ka::ScopedIOObject ownedService(service != 0 && needsRelease ? service : 0);
        std::unique_ptr<KaEdid> edid(get_edid(service));
        if (edid)
            lock.logf("msg:EDID from display id: %s(%s)", edid->product().c_str(),
                      edid->serial().c_str());
        std::string location = get_location(service);
        ownedService.reset();

        if (!edid) {
            // Borrowed from the candidates, which release it with the update.
            const ka::ServiceCandidate* silicon =
                ka::framebufferCandidate(id, kFirstSiliconClass, candidates);
            if (silicon == nullptr)
                silicon = ka::framebufferCandidate(id, kSecondSiliconClass, candidates);
            if (silicon != nullptr) {
                edid.reset(ka::framebufferEdid(*this, silicon->attributes, silicon->service));
                if (edid)
                    lock.logf("msg:EDID from display id(Apple Silicon): %s(%s)",
                              edid->product().c_str(), edid->serial().c_str());
                CFStringRef path = IORegistryEntryCopyPath(silicon->service, kIOServicePlane);
                if (path != nullptr) {
                    ka::ScopedCF ownedPath(path);
                    location = KaGetStringFromCFString(path);
                }
            }
        }

        if (!edid) {
            edid.reset(get_edid_apple_silicon_core_display(id));
            if (edid)
                lock.logf("msg:EDID from display id using CoreDisplay: %s(%s)",
                          edid->product().c_str(), edid->serial().c_str());
        }

        lock.logf("Screen (%d, %d) %d x %d", bounds.x, bounds.y, bounds.width, bounds.height);

        // The record owns the EDID record from its construction on.
        std::unique_ptr<KaScreenMac> screen(new KaScreenMac(id, location, bounds, colorDepth,
                                                            refreshRate, KaScaleMake(scale, scale),
                                                            rotation, edid.release()));
        screen->setPrimary(CGDisplayIsMain(id) != 0);
        screen->setMirroring(CGDisplayIsInMirrorSet(id) != 0);
        // Modes, identity and name go to the side table, which the list's
        // clear() empties with the screens.
        ka::ScreenFacts facts = ka::captureScreenFacts(id, appKitScreens);
        append(screen.get());
        const KaScreen* listed = screen.release(); // the list owns it now
        ka::setScreenFacts(listed, std::move(facts));
    }

    lock.logf("Screen update end, %d screen(s) detected", static_cast<int>(size()));
}

double KaScreenManagerMac::get_refresh_rate(const uint32_t& displayId) const
{
    double rate = 0.0;
    CGDisplayModeRef mode = CGDisplayCopyDisplayMode(displayId);
    if (mode != nullptr) {
        rate = CGDisplayModeGetRefreshRate(mode);
        CGDisplayModeRelease(mode);
        if (!(rate < kMinModeRefreshRate))
            return rate;
    }

    // Built-in panels report no mode rate; the display link's nominal frame
    // period gives it instead.
    CVDisplayLinkRef link = nullptr;
    const CVReturn result = CVDisplayLinkCreateWithCGDisplay(displayId, &link);
    if (result == kCVReturnSuccess && link != nullptr) {
        const CVTime period = CVDisplayLinkGetNominalOutputVideoRefreshPeriod(link);
        // A zero time value would divide by zero; it is treated as no period.
        if ((period.flags & kCVTimeIsIndefinite) == 0 && period.timeValue != 0)
            rate = static_cast<double>(period.timeScale) / static_cast<double>(period.timeValue);
    }
    if (link != nullptr)
        CVDisplayLinkRelease(link);
    return rate;
}

KaRotation KaScreenManagerMac::get_rotation(const double& degrees) const
{
    double angle = degrees;
    // The display services report 0 to 360; anything else is brought into
    // that range by whole turns (NaN and infinities end as 0).
    if (!(angle >= 0.0 && angle <= 360.0)) {
        angle = std::fmod(angle, 360.0);
        if (angle < 0.0)
            angle += 360.0;
        if (angle != angle)
            angle = 0.0;
    }
    return ka::roundHalfUpToInt32(angle);
}

std::string KaScreenManagerMac::get_location(Service service) const
{
    std::string location;
    if (service == 0)
        return location;
    CFDictionaryRef info = IODisplayCreateInfoDictionary(service, 0);
    if (info == nullptr)
        return location;
    ka::ScopedCF ownedInfo(info);
    location = KaGetStringFromCFString(ka::dictionaryString(info, CFSTR(kIODisplayLocationKey)));
    return location;
}
