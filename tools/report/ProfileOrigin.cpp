// ProfileOrigin.cpp - reading ColorSync's device information for the profile's origin.
#include "report/ProfileOrigin.h"

#include <ApplicationServices/ApplicationServices.h>

#include <vector>

namespace karvo2 {
namespace {

// The value under `key` when it is there and of type `type`; borrowed.
CFTypeRef valueOf(CFTypeRef dictionary, CFTypeRef key, CFTypeID type)
{
    // A null dictionary or key gives nullptr, so lookups can be chained: when the factory
    // dictionary is missing, the default ID looked up in it is missing too, and profileOrigin
    // needs no check in between.
    if (!dictionary || !key || CFGetTypeID(dictionary) != CFDictionaryGetTypeID())
        return nullptr;
    const CFTypeRef value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), key);
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

std::string pathOf(CFTypeRef url)
{
    if (!url)
        return std::string();
    // The Copy call hands over a reference, so the path string is released below, after its bytes
    // are in text. The url itself is only borrowed.
    CFStringRef path = CFURLCopyFileSystemPath(static_cast<CFURLRef>(url), kCFURLPOSIXPathStyle);
    if (!path)
        return std::string();
    // At most four UTF-8 bytes per UTF-16 unit, and the closing zero.
    std::vector<char> buffer(static_cast<size_t>(CFStringGetLength(path)) * 4 + 1, 0);
    std::string text;
    if (CFStringGetCString(path, buffer.data(), static_cast<CFIndex>(buffer.size()),
                           kCFStringEncodingUTF8))
        text = buffer.data();
    CFRelease(path);
    return text;
}

} // namespace

std::string profileOrigin(uint32_t displayId, const std::string& path)
{
    // An empty path must stop here: pathOf also answers with an empty string for a missing URL,
    // and the two would compare equal and claim an origin.
    if (path.empty())
        return std::string();
    CFUUIDRef uuid = CGDisplayCreateUUIDFromDisplayID(displayId);
    if (!uuid)
        return std::string();
    CFDictionaryRef info = ColorSyncDeviceCopyDeviceInfo(kColorSyncDisplayDeviceClass, uuid);
    CFRelease(uuid);
    if (!info)
        return std::string();
    std::string origin;
    const CFTypeRef factory = valueOf(info, kColorSyncFactoryProfiles, CFDictionaryGetTypeID());
    const CFTypeRef custom = valueOf(info, kColorSyncCustomProfiles, CFDictionaryGetTypeID());
    // The ID found here is itself a key: it selects the profile's entry in the custom dictionary,
    // where the value is a URL, or in the factory one, where it is a dictionary holding the URL.
    const CFTypeRef defaultId =
        valueOf(factory, kColorSyncDeviceDefaultProfileID, CFStringGetTypeID());
    if (defaultId && custom) {
        if (pathOf(valueOf(custom, defaultId, CFURLGetTypeID())) == path)
            origin = "custom";
    } else if (defaultId) {
        const CFTypeRef entry = valueOf(factory, defaultId, CFDictionaryGetTypeID());
        if (pathOf(valueOf(entry, kColorSyncDeviceProfileURL, CFURLGetTypeID())) == path)
            origin = "factory";
    }
    // Everything valueOf returned points into info, so it is released only after the last
    // comparison.
    CFRelease(info);
    return origin;
}

} // namespace karvo2
