// KaScreenMacProfile.cpp - the colour profile of a display, read from and
// assigned through ColorSync's device store.
//
// Both operations leave early by throwing false and catch every exception
// themselves, so none leaves them; whatever they obtained is released after
// the handler on every path.
#include "KaScreenMac.h"

#include <vector>

#include <ApplicationServices/ApplicationServices.h>

#include "screen/mac/KaCFValues.h"

namespace {

// UTF-8 text of str in a zero-filled buffer that starts at 1024 bytes and
// doubles after each failed conversion, six attempts in all. The length
// passed is one less than the buffer, so its last byte stays zero. A text
// that never converts gives the empty string rather than a partial one.
std::string utf8Path(CFStringRef str)
{
    const int attempts = 6;
    std::vector<char> buffer(1024, 0);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            buffer.assign(buffer.size() * 2, 0);
        if (CFStringGetCString(str, buffer.data(), static_cast<CFIndex>(buffer.size() - 1),
                               kCFStringEncodingUTF8))
            return std::string(buffer.data());
    }
    return std::string();
}

// The URL of the profile in use: the custom one when a custom-profiles
// dictionary exists (without falling back to the factory one), otherwise the
// factory default. Null when there is none; throws false when the factory
// profiles are missing. Borrowed from deviceInfo.
CFURLRef profileUrl(CFDictionaryRef deviceInfo)
{
    auto factory = static_cast<CFDictionaryRef>(
        ka::dictionaryValue(deviceInfo, kColorSyncFactoryProfiles, CFDictionaryGetTypeID()));
    if (!factory)
        throw false;
    auto defaultId = static_cast<CFStringRef>(
        ka::dictionaryValue(factory, kColorSyncDeviceDefaultProfileID, CFStringGetTypeID()));
    auto custom = static_cast<CFDictionaryRef>(
        ka::dictionaryValue(deviceInfo, kColorSyncCustomProfiles, CFDictionaryGetTypeID()));
    if (!defaultId)
        return nullptr;
    if (custom)
        return static_cast<CFURLRef>(ka::dictionaryValue(custom, defaultId, CFURLGetTypeID()));
    auto profile = static_cast<CFDictionaryRef>(
        ka::dictionaryValue(factory, defaultId, CFDictionaryGetTypeID()));
    if (!profile)
        return nullptr;
    return static_cast<CFURLRef>(
        ka::dictionaryValue(profile, kColorSyncDeviceProfileURL, CFURLGetTypeID()));
}

void releaseIfObtained(CFTypeRef object)
{
    if (object)
        CFRelease(object);
}

} // namespace

std::string KaScreenMac::getProfile() const
{
    std::string result;
    CFUUIDRef uuid = nullptr;
    CFDictionaryRef deviceInfo = nullptr;
    CFStringRef path = nullptr;
    try {
        uuid = CGDisplayCreateUUIDFromDisplayID(m_displayId);
        if (!uuid)
            throw false;
        deviceInfo = ColorSyncDeviceCopyDeviceInfo(kColorSyncDisplayDeviceClass, uuid);
        if (!deviceInfo)
            throw false;
        CFURLRef url = profileUrl(deviceInfo);
        if (url)
            path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
        if (path)
            result = utf8Path(path);
    } catch (...) {
        result.clear();
    }
    releaseIfObtained(path);
    releaseIfObtained(deviceInfo);
    releaseIfObtained(uuid);
    return result;
}

bool KaScreenMac::setProfile(const char* path) const
{
    bool result = false;
    CFUUIDRef uuid = nullptr;
    CFMutableDictionaryRef profiles = nullptr;
    CFStringRef pathString = nullptr;
    CFURLRef url = nullptr;
    try {
        uuid = CGDisplayCreateUUIDFromDisplayID(m_displayId);
        profiles = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks);
        if (!uuid || !profiles)
            throw false;
        if (path) {
            pathString =
                CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
            if (!pathString)
                throw false;
            url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, pathString,
                                                kCFURLPOSIXPathStyle, false);
            if (!url)
                throw false;
            CFDictionaryAddValue(profiles, kColorSyncDeviceDefaultProfileID, url);
        } else {
            // kCFNull under the default identifier removes the custom assignment.
            CFDictionaryAddValue(profiles, kColorSyncDeviceDefaultProfileID, kCFNull);
        }
        result = ColorSyncDeviceSetCustomProfiles(kColorSyncDisplayDeviceClass, uuid, profiles);
    } catch (...) {
        result = false;
    }
    // The dictionary holds its own reference to the URL, so the order is free;
    // it is kept as UUID, string, URL, dictionary.
    releaseIfObtained(uuid);
    releaseIfObtained(pathString);
    releaseIfObtained(url);
    releaseIfObtained(profiles);
    return result;
}
