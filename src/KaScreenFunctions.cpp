// KaScreenFunctions.cpp - the exported C functions over the screen manager and
// its screen records. Each is a thin, null-safe layer: it converts the C
// arguments, calls one operation and passes its result back.
#include <cstring>
#include <limits>
#include <string>

#include "KaScreen.h"
#include "KaScreenManager.h"
#include "libkarvo2.h"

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

} // namespace

// ---- Finding screens ------------------------------------------------------

bool KaSupportsScreen(void)
{
    return KaScreenManager::Supports();
}

uint32_t KaFindScreens(void)
{
    KaScreenManager* screens = manager();
    screens->update();
    return countOf(screens->size());
}

uint32_t KaGetScreenCount(void)
{
    return countOf(manager()->size());
}

KaScreen* KaGetScreenAtIndex(uint32_t index)
{
    return manager()->screenAtIndex(index);
}

// A null text cannot name a monitor, so it matches nothing.
KaScreen* KaGetScreenForMonitor(const char* serial, const char* productName)
{
    KaScreenManager* screens = manager();
    if (serial == nullptr || productName == nullptr) {
        return nullptr;
    }
    const MonitorTexts texts(serial, productName);
    return screens->screenForMonitor(texts.serial, texts.productName, 0);
}

uint32_t KaGetScreenCountForMonitor(const char* serial, const char* productName)
{
    KaScreenManager* screens = manager();
    if (serial == nullptr || productName == nullptr) {
        return 0;
    }
    const MonitorTexts texts(serial, productName);
    return countOf(screens->screensForMonitor(texts.serial, texts.productName).size());
}

KaScreen* KaGetScreenForMonitorAtIndex(const char* serial, const char* productName, uint32_t index)
{
    KaScreenManager* screens = manager();
    if (serial == nullptr || productName == nullptr) {
        return nullptr;
    }
    const MonitorTexts texts(serial, productName);
    return screens->screenForMonitor(texts.serial, texts.productName, index);
}

KaScreen* KaGetScreenForPoint(KaPoint point)
{
    return manager()->screenForPoint(point, 0);
}

uint32_t KaGetScreenCountForPoint(KaPoint point)
{
    return countOf(manager()->screensForPoint(point).size());
}

KaScreen* KaGetScreenForPointAtIndex(KaPoint point, uint32_t index)
{
    return manager()->screenForPoint(point, index);
}

void KaReleaseScreens(void)
{
    KaScreenManager::ReleaseInstance();
}

int KaGetX11ScreenEventBase(void)
{
    if (!KaScreenManager::ExistsInstance()) {
        return 0;
    }
    return KaScreenManager::Instance()->eventBase();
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
    if (screen == nullptr) {
        KaSize none = {0, 0};
        return none;
    }
    return screen->renderingSize();
}

KaScale KaGetScreenPixelRatio(KaScreen* screen)
{
    if (screen == nullptr) {
        KaScale none = {0.0, 0.0};
        return none;
    }
    return screen->pixelRatio();
}

KaEdid* KaGetScreenEdid(KaScreen* screen)
{
    return screen != nullptr ? screen->edid() : nullptr;
}

const char* KaGetWindowsScreenDeviceName(KaScreen* screen)
{
    return screen != nullptr ? screen->deviceName() : nullptr;
}

const char* KaGetWindowsScreenDeviceId(KaScreen* screen)
{
    return screen != nullptr ? screen->deviceId() : nullptr;
}

const char* KaGetX11ScreenDisplayName(KaScreen* screen)
{
    return screen != nullptr ? screen->displayName() : nullptr;
}

uint32_t KaGetMacScreenDisplayId(KaScreen* screen)
{
    return screen != nullptr ? screen->displayId() : 0;
}

const char* KaGetMacScreenDisplayLocation(KaScreen* screen)
{
    return screen != nullptr ? screen->displayLocation() : nullptr;
}

bool KaSupportsScreenProfile(KaScreen* screen)
{
    return screen != nullptr ? screen->supportsProfile() : false;
}

// Size query: a null buffer asks for the length plus the terminating zero; a
// buffer receives as much of the path as *size allows, zero-filled to its end.
bool KaGetScreenProfile(KaScreen* screen, char* buffer, uint32_t* size)
{
    if (screen == nullptr || size == nullptr) {
        return false;
    }
    const std::string path = screen->getProfile();
    // A path whose length plus 1 cannot be reported in 32 bits is refused.
    if (path.empty() || path.size() >= std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    if (buffer == nullptr) {
        *size = static_cast<uint32_t>(path.size() + 1);
        return true;
    }
    const size_t capacity = *size;
    const size_t copied = capacity < path.size() ? capacity : path.size();
    std::memset(buffer, 0, capacity);
    // A buffer shorter than the path gets a prefix without the zero, as documented.
    std::memcpy(buffer, path.data(), copied); // NOLINT(bugprone-not-null-terminated-result)
    return true;
}

bool KaSetScreenProfile(KaScreen* screen, const char* path)
{
    return screen != nullptr ? screen->setProfile(path) : false;
}

bool KaSupportsScreenGraphicsCardGamma(KaScreen* screen)
{
    return screen != nullptr ? screen->supportsGraphicsCardGamma() : false;
}

bool KaGetScreenGraphicsCardGamma(KaScreen* screen, double (*red)[256], double (*green)[256],
                                  double (*blue)[256])
{
    return screen != nullptr ? screen->getGraphicsCardGamma(red, green, blue) : false;
}

bool KaSetScreenGraphicsCardGamma(KaScreen* screen, const double (*red)[256],
                                  const double (*green)[256], const double (*blue)[256])
{
    return screen != nullptr ? screen->setGraphicsCardGamma(red, green, blue) : false;
}
