// KaScreenManagerMacIOKit.cpp - the first EDID source: the EDID bytes of the
// display's IOKit display service ("IODisplayConnect").
#include "KaScreenManagerMac.h"

#include <vector>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/graphics/IOGraphicsLib.h>

#include "KaEdid.h"
#include "screen/mac/KaCFValues.h"
#include "screen/mac/KaFrameworkLoader.h"
#include "screen/mac/KaServiceSearch.h"

namespace {

const char* const kCoreGraphicsImage =
    "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";
// Lazy binding, as RTLD_LAZY on a Mac.
const int kLazyBinding = 1;

// Must agree with the real function, because the looked-up address is cast to this type unchecked.
typedef io_service_t (*DisplayIOServicePortFunc)(CGDirectDisplayID display);

// CGDisplayIOServicePort is deprecated and gone on Apple Silicon, so it is
// looked up at run time. The service belongs to CoreGraphics.
io_service_t coreGraphicsServicePort(uint32_t displayId)
{
    void* image = ka::frameworkOpen(kCoreGraphicsImage, kLazyBinding);
    if (image == nullptr)
        return 0;
    // Zero stands for every failure alike: no image, no symbol, or a function that found no
    // service. The caller then falls back to the registry.
    io_service_t service = 0;
    void* symbol = ka::frameworkSymbol(image, "CGDisplayIOServicePort");
    if (symbol != nullptr)
        service = reinterpret_cast<DisplayIOServicePortFunc>(symbol)(displayId);
    // Closing before the return is fine for the result, since a service is a port number and not a
    // pointer into the image.
    ka::frameworkClose(image);
    return service;
}

// A display service's matching numbers, from its info dictionary with the
// preferred name only.
void readDisplayConnect(ka::ServiceCandidate& candidate)
{
    // On failure the candidate keeps readable false, and claimMatchingCandidate passes over it, so
    // its zero numbers are never compared with a display's.
    CFDictionaryRef info =
        IODisplayCreateInfoDictionary(candidate.service, kIODisplayOnlyPreferredName);
    if (info == nullptr)
        return;
    ka::ScopedCF ownedInfo(info);
    candidate.vendor = ka::dictionaryIndex(info, CFSTR(kDisplayVendorID));
    candidate.product = ka::dictionaryIndex(info, CFSTR(kDisplayProductID));
    candidate.serial = ka::dictionaryIndex(info, CFSTR(kDisplaySerialNumber));
    candidate.readable = true;
}

} // namespace

// Tries CoreGraphics first, then the update's candidate list if there is one, else a fresh
// registry walk. The flag is only ever cleared, on the two routes that return a borrowed service;
// on the walk and on failure it keeps the value the caller gave it, so the caller must set it
// beforehand.
uint32_t ka::displayConnectService(const KaScreenManagerMac& manager, uint32_t displayId,
                                   bool* needsRelease, ServiceCandidates* candidates)
{
    const io_service_t borrowed = coreGraphicsServicePort(displayId);
    if (borrowed != 0) {
        if (needsRelease != nullptr)
            *needsRelease = false;
        return borrowed;
    }

    if (candidates != nullptr) {
        // The first display to get here makes the list read every service of the class; later
        // displays of the same update reuse those numbers.
        std::vector<ServiceCandidate>* list =
            candidates->of("IODisplayConnect", readDisplayConnect);
        // With two identical monitors, the first display claims the first service and the second
        // display the next one. A third identical display would get the first service again.
        ServiceCandidate* match =
            list != nullptr ? claimMatchingCandidate(*list, displayId) : nullptr;
        if (match == nullptr)
            return 0;
        if (needsRelease != nullptr)
            *needsRelease = false;
        // The list releases this service when it is destroyed, so the result must not be used
        // after that.
        return match->service;
    }

    // The registry walk hands back a service the caller releases.
    return findMatchingService("IODisplayConnect", [&manager, displayId](io_service_t service) {
        // Runs once per service until one matches, and the dictionary is released after each test.
        // A service without a dictionary counts as no match and the walk goes on.
        CFDictionaryRef info = IODisplayCreateInfoDictionary(service, kIODisplayOnlyPreferredName);
        if (info == nullptr)
            return false;
        ScopedCF ownedInfo(info);
        return manager.match_display_id(displayId, info, CFSTR(kDisplayVendorID),
                                        CFSTR(kDisplayProductID), CFSTR(kDisplaySerialNumber));
    });
}

KaScreenManagerMac::Service
KaScreenManagerMac::get_io_port_from_display_id(const uint32_t& displayId, bool* needsRelease) const
{
    // Without a candidate list nothing is claimed, so on the registry route twin monitors both
    // lead to the first matching service.
    return ka::displayConnectService(*this, displayId, needsRelease, nullptr);
}

// DisplayNumbers::match applies the same test to the candidate lists, so a change here must be
// made there too, or the two routes could pick different services.
bool KaScreenManagerMac::match_display_id(const uint32_t& displayId, Dictionary dictionary,
                                          String vendorKey, String productKey,
                                          String serialKey) const
{
    const long long vendor = ka::dictionaryIndex(dictionary, vendorKey);
    const long long product = ka::dictionaryIndex(dictionary, productKey);
    const long long serial = ka::dictionaryIndex(dictionary, serialKey);
    // The CoreGraphics numbers are widened without sign; a later number is
    // only asked when the earlier ones agree.
    if (vendor != static_cast<long long>(CGDisplayVendorNumber(displayId)))
        return false;
    if (product != static_cast<long long>(CGDisplayModelNumber(displayId)))
        return false;
    // Widening without sign matters for large numbers: 0xFFFFFFFF becomes 4294967295 and does not
    // equal a dictionary value of -1.
    return serial == static_cast<long long>(CGDisplaySerialNumber(displayId));
}

// Borrows the service without releasing it, and the caller owns the record returned. Null is
// returned when there is no service, no dictionary or no EDID entry.
KaEdid* KaScreenManagerMac::get_edid(Service service) const
{
    if (service == 0)
        return nullptr;
    CFDictionaryRef info = IODisplayCreateInfoDictionary(service, 0);
    if (info == nullptr)
        return nullptr;
    ka::ScopedCF ownedInfo(info);
    CFDataRef data = ka::dictionaryData(info, CFSTR(kIODisplayEDIDKey));
    if (data == nullptr)
        return nullptr;
    const CFIndex length = CFDataGetLength(data);
    // An entry that is present but empty still goes to NewEdidFromBytes, unlike a missing one.
    // Returning here also keeps the size conversion below to positive lengths.
    if (length <= 0)
        return KaEdid::NewEdidFromBytes(std::vector<uint8_t>());
    // The bytes are copied out, as the data belongs to the dictionary released on return.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    CFDataGetBytes(data, CFRangeMake(0, length), bytes.data());
    return KaEdid::NewEdidFromBytes(bytes);
}
