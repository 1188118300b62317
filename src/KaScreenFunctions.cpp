// KaScreenFunctions.cpp - the exported C functions over the screen manager and
// its screen records. Each is a thin, null-safe layer: it converts the C
// arguments, calls one operation and passes its result back. No exception
// leaves them: where the work can throw (an allocation failure, above all),
// ka::guardedCall turns it into the neutral result.
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "KaCGuard.h"
#include "KaLogger.h"
#include "KaScreen.h"
#include "KaScreenManager.h"
#include "libkarvo2.h"
#include "screen/KaScreenChanges.h"
#include "screen/KaScreenListLock.h"

namespace {

KaScreenManager* manager()
{
    return KaScreenManager::Instance();
}

uint32_t countOf(size_t count)
{
    return static_cast<uint32_t>(count);
}

// The two monitor texts as strings, built in argument order (serial first):
// the order of a call's arguments is unspecified, so they are built here.
struct MonitorTexts {
    MonitorTexts(const char* serialText, const char* productText)
        : serial(serialText), productName(productText)
    {
    }
    std::string serial;
    std::string productName;
};

// The answer of `read(*screen)`, or `neutral` for a null screen or when the
// screen's operation throws.
template <class Result, class Read>
Result fromScreen(KaScreen* screen, const Result& neutral, const Read& read)
{
    if (screen == nullptr) {
        return neutral;
    }
    return ka::guardedCall(neutral, [&] { return read(*screen); });
}

const KaScale kNoScale = {0.0, 0.0};
const char* const kNoText = nullptr;

} // namespace

// ---- Finding screens ------------------------------------------------------

bool KaSupportsScreen(void)
{
    return KaScreenManager::Supports();
}

// The lock is held from finding the manager to counting the new list, so
// that a KaReleaseScreens on another thread cannot destroy the manager between.
// An update that fails part way leaves an empty list, which the 0 describes.
// The logger is made before the lock, since making it opens the logging
// library; the update's trace is sent when the lock is released.
// The display facts that KaHaveScreensChanged compares are read just before
// the enumeration, so that a change while it runs reads as a change afterwards.
uint32_t KaFindScreens(void)
{
    return ka::guardedCall(0u, [] {
        (void)KaLogger::logger();
        const ka::ScreenListLock lock;
        KaScreenManager* screens = manager();
        try {
            std::vector<ka::changes::DisplayFacts> facts;
            if (!ka::changes::readDisplayFacts(&facts))
                facts.clear();
            screens->update();
            ka::changes::rememberListFacts(std::move(facts));
        } catch (...) {
            screens->clear();
            throw;
        }
        return countOf(screens->size());
    });
}

uint32_t KaGetScreenCount(void)
{
    return ka::guardedCall(0u, [] { return countOf(manager()->size()); });
}

KaScreen* KaGetScreenAtIndex(uint32_t index)
{
    return ka::guardedCall(static_cast<KaScreen*>(nullptr),
                           [&] { return manager()->screenAtIndex(index); });
}

// A null text cannot name a monitor, so it matches nothing.
KaScreen* KaGetScreenForMonitor(const char* serial, const char* productName)
{
    return KaGetScreenForMonitorAtIndex(serial, productName, 0);
}

uint32_t KaGetScreenCountForMonitor(const char* serial, const char* productName)
{
    return ka::guardedCall(0u, [&] {
        KaScreenManager* screens = manager();
        if (serial == nullptr || productName == nullptr) {
            return 0u;
        }
        const MonitorTexts texts(serial, productName);
        return countOf(screens->screensForMonitor(texts.serial, texts.productName).size());
    });
}

KaScreen* KaGetScreenForMonitorAtIndex(const char* serial, const char* productName, uint32_t index)
{
    return ka::guardedCall(static_cast<KaScreen*>(nullptr), [&]() -> KaScreen* {
        KaScreenManager* screens = manager();
        if (serial == nullptr || productName == nullptr) {
            return nullptr;
        }
        const MonitorTexts texts(serial, productName);
        return screens->screenForMonitor(texts.serial, texts.productName, index);
    });
}

KaScreen* KaGetScreenForPoint(KaPoint point)
{
    return KaGetScreenForPointAtIndex(point, 0);
}

uint32_t KaGetScreenCountForPoint(KaPoint point)
{
    return ka::guardedCall(0u, [&] { return countOf(manager()->screensForPoint(point).size()); });
}

KaScreen* KaGetScreenForPointAtIndex(KaPoint point, uint32_t index)
{
    return ka::guardedCall(static_cast<KaScreen*>(nullptr),
                           [&] { return manager()->screenForPoint(point, index); });
}

void KaReleaseScreens(void)
{
    ka::guardedCall([] { KaScreenManager::ReleaseInstance(); });
}

int KaGetX11ScreenEventBase(void)
{
    return ka::guardedCall(0, [] {
        const ka::ScreenListLock lock;
        if (!KaScreenManager::ExistsInstance()) {
            return 0;
        }
        return KaScreenManager::Instance()->eventBase();
    });
}

// ---- Reading a screen -----------------------------------------------------

KaRect KaGetScreenBounds(KaScreen* screen)
{
    if (screen == nullptr) {
        KaRect none = {0, 0, 0, 0};
        return none;
    }
    return screen->bounds();
}

uint32_t KaGetScreenColorDepth(KaScreen* screen)
{
    return screen != nullptr ? screen->colorDepth() : 0;
}

double KaGetScreenRefreshRate(KaScreen* screen)
{
    return screen != nullptr ? screen->refreshRate() : 0.0;
}

bool KaIsScreenPrimary(KaScreen* screen)
{
    return screen != nullptr ? screen->isPrimary() : false;
}

bool KaIsScreenMirroring(KaScreen* screen)
{
    return screen != nullptr ? screen->isMirroring() : false;
}

KaRotation KaGetScreenRotation(KaScreen* screen)
{
    return screen != nullptr ? screen->rotation() : 0;
}

KaScale KaGetScreenScale(KaScreen* screen)
{
    if (screen == nullptr) {
        KaScale none = {0.0, 0.0};
        return none;
    }
    return screen->scale();
}

KaSize KaGetScreenRenderingSize(KaScreen* screen)
{
    const KaSize none = {0, 0};
    return fromScreen(screen, none, [](const KaScreen& s) { return s.renderingSize(); });
}

KaScale KaGetScreenPixelRatio(KaScreen* screen)
{
    return fromScreen(screen, kNoScale, [](const KaScreen& s) { return s.pixelRatio(); });
}

KaEdid* KaGetScreenEdid(KaScreen* screen)
{
    return screen != nullptr ? screen->edid() : nullptr;
}

const char* KaGetWindowsScreenDeviceName(KaScreen* screen)
{
    return fromScreen(screen, kNoText, [](const KaScreen& s) { return s.deviceName(); });
}

const char* KaGetWindowsScreenDeviceId(KaScreen* screen)
{
    return fromScreen(screen, kNoText, [](const KaScreen& s) { return s.deviceId(); });
}

const char* KaGetX11ScreenDisplayName(KaScreen* screen)
{
    return fromScreen(screen, kNoText, [](const KaScreen& s) { return s.displayName(); });
}

uint32_t KaGetMacScreenDisplayId(KaScreen* screen)
{
    return fromScreen(screen, 0u, [](const KaScreen& s) { return s.displayId(); });
}

const char* KaGetMacScreenDisplayLocation(KaScreen* screen)
{
    return fromScreen(screen, kNoText, [](const KaScreen& s) { return s.displayLocation(); });
}

bool KaSupportsScreenProfile(KaScreen* screen)
{
    return fromScreen(screen, false, [](const KaScreen& s) { return s.supportsProfile(); });
}

// The size-query rule of text outputs: a null buffer asks for the length plus
// the terminating zero; a buffer that holds the path and its zero receives
// them, zero-filled to *size; a smaller one receives nothing and learns the
// size it needs, so no caller is ever handed a path without its zero.
bool KaGetScreenProfile(KaScreen* screen, char* buffer, uint32_t* size)
{
    if (size == nullptr) {
        return false;
    }
    // Nothing is written before the path is known, so a failure leaves the
    // size and the buffer untouched.
    std::string path;
    if (!fromScreen(screen, false, [&](const KaScreen& s) {
            path = s.getProfile();
            return true;
        })) {
        return false;
    }
    // A path whose length plus 1 cannot be reported in 32 bits is refused.
    if (path.empty() || path.size() >= std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    const auto needed = static_cast<uint32_t>(path.size() + 1);
    if (buffer == nullptr) {
        *size = needed;
        return true;
    }
    if (*size < needed) {
        *size = needed;
        return false;
    }
    std::memcpy(buffer, path.c_str(), needed);
    std::memset(buffer + needed, 0, *size - needed);
    return true;
}

bool KaSetScreenProfile(KaScreen* screen, const char* path)
{
    return fromScreen(screen, false, [&](const KaScreen& s) { return s.setProfile(path); });
}

bool KaSupportsScreenGraphicsCardGamma(KaScreen* screen)
{
    return fromScreen(screen, false,
                      [](const KaScreen& s) { return s.supportsGraphicsCardGamma(); });
}

// The tables are filled only after the whole ramp was read and resampled, so
// a failure part way leaves them untouched.
bool KaGetScreenGraphicsCardGamma(KaScreen* screen, double (*red)[256], double (*green)[256],
                                  double (*blue)[256])
{
    return fromScreen(screen, false,
                      [&](const KaScreen& s) { return s.getGraphicsCardGamma(red, green, blue); });
}

bool KaSetScreenGraphicsCardGamma(KaScreen* screen, const double (*red)[256],
                                  const double (*green)[256], const double (*blue)[256])
{
    return fromScreen(screen, false,
                      [&](const KaScreen& s) { return s.setGraphicsCardGamma(red, green, blue); });
}
