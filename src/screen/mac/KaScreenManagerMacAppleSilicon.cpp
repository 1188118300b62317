// KaScreenManagerMacAppleSilicon.cpp - the second EDID source: the monitor
// attributes that Apple Silicon framebuffer services ("AppleCLCD2",
// "IOMobileFramebufferShim") publish in their registry properties.
#include "KaScreenManagerMac.h"

#include <memory>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

#include "KaEdid.h"
#include "screen/mac/KaCFString.h"
#include "screen/mac/KaCFValues.h"
#include "screen/mac/KaMonitorNumbers.h"
#include "screen/mac/KaServiceSearch.h"

namespace {

// Colour coordinates are 16.16 fixed point.
const double kFixedPointUnit = 1.0 / 65536.0;
// Image sizes are given in centimetres.
const double kMillimetresPerCentimetre = 10.0;

// One property of the service when it has the type typeId, owned by the
// caller; else null (a value of another type is released).
CFTypeRef copyProperty(io_service_t service, CFStringRef key, CFTypeID typeId)
{
    // With option 0 the lookup stays on this registry entry and does not search its parents or
    // children. The result follows the Create rule, so a value that passes the type check below
    // must be released by whoever receives it. That check is what makes the callers' static_casts
    // to dictionary and array valid.
    CFTypeRef value = IORegistryEntryCreateCFProperty(service, key, kCFAllocatorDefault, 0);
    if (value != nullptr && CFGetTypeID(value) != typeId) {
        CFRelease(value);
        return nullptr;
    }
    return value;
}

// The framebuffer service's "DisplayAttributes", owned by the caller, or null.
CFDictionaryRef copyAttributes(io_service_t service)
{
    return static_cast<CFDictionaryRef>(
        copyProperty(service, CFSTR("DisplayAttributes"), CFDictionaryGetTypeID()));
}

// Whether the attributes' product numbers are those of the display.
bool productMatches(const KaScreenManagerMac& manager, uint32_t displayId,
                    CFDictionaryRef attributes)
{
    // Without product attributes there are no numbers to compare, so the service counts as no
    // match and the manager is not asked.
    CFDictionaryRef product = ka::dictionaryDictionary(attributes, CFSTR("ProductAttributes"));
    return product != nullptr &&
           manager.match_display_id(displayId, product, CFSTR("LegacyManufacturerID"),
                                    CFSTR("ProductID"), CFSTR("SerialNumber"));
}

// A framebuffer service's matching numbers, from its product attributes; the
// attributes are kept for the display's record.
void readFramebuffer(ka::ServiceCandidate& candidate)
{
    CFDictionaryRef attributes = copyAttributes(candidate.service);
    if (attributes == nullptr)
        return;
    // Stored before the product numbers are looked up, so the copied dictionary has an owner even
    // when the next check returns early. That is why nothing is released in this function.
    candidate.attributes = attributes;
    CFDictionaryRef product = ka::dictionaryDictionary(attributes, CFSTR("ProductAttributes"));
    if (product == nullptr)
        return;
    candidate.vendor = ka::dictionaryIndex(product, CFSTR("LegacyManufacturerID"));
    candidate.product = ka::dictionaryIndex(product, CFSTR("ProductID"));
    candidate.serial = ka::dictionaryIndex(product, CFSTR("SerialNumber"));
    // Set last, once all three numbers are in place; a service without attributes or product
    // numbers leaves the flag as it was.
    candidate.readable = true;
}

void fillProductAttributes(KaEdid& edid, CFDictionaryRef product)
{
    edid.m_manufacturer =
        KaGetStringFromCFString(ka::dictionaryString(product, CFSTR("ManufacturerID")));
    edid.m_manufacturerId =
        ka::manufacturerIdFromNumber(ka::dictionaryIndex(product, CFSTR("LegacyManufacturerID")));
    // Keeps the low 16 bits: 0x12345 is stored as 0x2345.
    edid.m_productId =
        static_cast<uint16_t>(ka::dictionaryIndex(product, CFSTR("ProductID")) & 0xFFFF);
    // Keeps the low 32 bits, so a registry value of -1 becomes 4294967295. The comparison below
    // then turns the all-ones serial into 0.
    const uint32_t serial =
        static_cast<uint32_t>(ka::dictionaryIndex(product, CFSTR("SerialNumber")) & 0xFFFFFFFF);
    edid.m_serialId = serial == ka::kSerialAllOnes ? 0 : serial;
    edid.m_serial =
        KaGetStringFromCFString(ka::dictionaryString(product, CFSTR("AlphanumericSerialNumber")));
    // The text fallback is built from m_serialId, so it has to follow that assignment; it then
    // sees the 0 that replaced an all-ones serial.
    if (edid.m_serial.empty())
        edid.m_serial = ka::serialTextFromNumber(edid.m_serialId);
    edid.m_product = KaGetStringFromCFString(ka::dictionaryString(product, CFSTR("ProductName")));
    edid.m_manufactureYear.type = 1;
    edid.m_manufactureYear.year =
        static_cast<int32_t>(ka::dictionaryIndex(product, CFSTR("YearOfManufacture")));
    edid.m_manufactureYear.week =
        static_cast<int32_t>(ka::dictionaryIndex(product, CFSTR("WeekOfManufacture")));
}

// The active width or height of one timing element's attributes.
int32_t activeSize(CFDictionaryRef element, CFStringRef attributesKey)
{
    return static_cast<int32_t>(
        ka::dictionaryIndex(ka::dictionaryDictionary(element, attributesKey), CFSTR("Active")));
}

// Width times height without overflow.
long long area(const KaSize& size)
{
    // Both sides are widened before the multiplication: 50000 x 50000 gives 2500000000, which is
    // more than a 32-bit int holds.
    return static_cast<long long>(size.width) * static_cast<long long>(size.height);
}

// The preferred size among the timing elements (get_preffered_resolution).
KaSize preferredResolution(CFArrayRef timings);

} // namespace

const ka::ServiceCandidate* ka::framebufferCandidate(uint32_t displayId, const char* className,
                                                     ServiceCandidates& candidates)
{
    // readFramebuffer is handed over as the reader that fills in a candidate's numbers and
    // attributes. The match is then claimed from this list, so the list must be the same one for
    // every display of an update.
    std::vector<ServiceCandidate>* list = candidates.of(className, readFramebuffer);
    return list != nullptr ? claimMatchingCandidate(*list, displayId) : nullptr;
}

KaScreenManagerMac::Service
KaScreenManagerMac::get_io_port_from_display_id_apple_silicon(const uint32_t& displayId,
                                                              const char* className) const
{
    // The predicate copies each service's attributes, compares them and releases them on return.
    // It keeps nothing between calls, unlike the candidate list, where a match is claimed.
    return ka::findMatchingService(className, [this, displayId](io_service_t service) {
        CFDictionaryRef attributes = copyAttributes(service);
        if (attributes == nullptr)
            return false;
        ka::ScopedCF ownedAttributes(attributes);
        return productMatches(*this, displayId, attributes);
    });
}

KaEdid* KaScreenManagerMac::get_edid_apple_silicon(Service service) const
{
    if (service == 0)
        return nullptr;
    CFDictionaryRef attributes = copyAttributes(service);
    if (attributes == nullptr)
        return nullptr;
    // Holds the dictionary until framebufferEdid has returned, since that function reads it
    // without taking ownership.
    ka::ScopedCF ownedAttributes(attributes);
    return ka::framebufferEdid(*this, attributes, service);
}

// Builds a record with no raw EDID bytes, filling its fields from the attributes and the service's
// timings. The attributes stay the caller's; the returned record is the caller's to delete.
// Missing product or chromaticity sections do not make it fail: those fields keep what the
// constructor gave them.
KaEdid* ka::framebufferEdid(const KaScreenManagerMac& manager, CFDictionaryRef attributes,
                            io_service_t service)
{
    // Held by a unique_ptr until the final release(), so an exception while the strings are filled
    // in does not leak the record.
    std::unique_ptr<KaEdid> edid(new KaEdid(std::vector<uint8_t>()));
    CFDictionaryRef product = dictionaryDictionary(attributes, CFSTR("ProductAttributes"));
    if (product != nullptr)
        fillProductAttributes(*edid, product);

    CFDictionaryRef chromaticity = dictionaryDictionary(attributes, CFSTR("Chromaticity"));
    if (chromaticity != nullptr) {
        edid->m_chromaticity.red =
            manager.get_chromaticity_component(dictionaryDictionary(chromaticity, CFSTR("Red")));
        edid->m_chromaticity.green =
            manager.get_chromaticity_component(dictionaryDictionary(chromaticity, CFSTR("Green")));
        edid->m_chromaticity.blue =
            manager.get_chromaticity_component(dictionaryDictionary(chromaticity, CFSTR("Blue")));
    }
    // The white point sits beside the chromaticity dictionary, not inside it, so it is read even
    // when the primaries are missing. A missing point comes back as zero coordinates.
    edid->m_chromaticity.white = manager.get_chromaticity_component(
        dictionaryDictionary(attributes, CFSTR("DefaultWhitePoint")));

    // A registry value of 60 becomes 600.0 millimetres.
    edid->m_screenSize.width =
        static_cast<double>(dictionaryIndex(attributes, CFSTR("MaxHorizontalImageSize"))) *
        kMillimetresPerCentimetre;
    edid->m_screenSize.height =
        static_cast<double>(dictionaryIndex(attributes, CFSTR("MaxVerticalImageSize"))) *
        kMillimetresPerCentimetre;

    // The timings alone, not the service's whole property table.
    CFTypeRef timings = copyProperty(service, CFSTR("TimingElements"), CFArrayGetTypeID());
    ScopedCF ownedTimings(timings);
    // A service without a timing array passes null here and gets the zero size.
    edid->m_preferredResolution = preferredResolution(static_cast<CFArrayRef>(timings));
    return edid.release();
}

KaChromaticityComponent KaScreenManagerMac::get_chromaticity_component(Dictionary point) const
{
    KaChromaticityComponent component = {};
    if (point == nullptr)
        return component;
    // A stored 32768 becomes 0.5, and 16384 becomes 0.25.
    component.x = static_cast<double>(ka::dictionaryIndex(point, CFSTR("X"))) * kFixedPointUnit;
    component.y = static_cast<double>(ka::dictionaryIndex(point, CFSTR("Y"))) * kFixedPointUnit;
    return component;
}

// Makes the same choice as framebufferEdid, for a caller that already holds the property
// dictionary.
KaSize KaScreenManagerMac::get_preffered_resolution(Dictionary properties) const
{
    return preferredResolution(ka::dictionaryArray(properties, CFSTR("TimingElements")));
}

namespace {

// Sizes flagged as preferred outrank all unflagged ones, and the largest area wins within the
// group. With 3840 x 2160 unflagged and 2560 x 1440 and 1920 x 1080 flagged, the result is 2560 x
// 1440.
KaSize preferredResolution(CFArrayRef timings)
{
    // Null is tested first because CFArrayGetCount must not be given a null array.
    if (timings == nullptr || CFArrayGetCount(timings) == 0)
        return KaSizeZero();

    KaSize best = KaSizeZero();
    std::vector<KaSize> preferred;
    const CFIndex count = CFArrayGetCount(timings);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(timings, i);
        // An element that is not a dictionary keeps this zero size and the false flag; its area of
        // 0 cannot beat best, so it drops out.
        KaSize size = KaSizeZero();
        bool isPreferred = false;
        if (value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID()) {
            CFDictionaryRef element = static_cast<CFDictionaryRef>(value);
            // Width, then height: read apart, as arguments have no fixed order.
            const int32_t width = activeSize(element, CFSTR("HorizontalAttributes"));
            const int32_t height = activeSize(element, CFSTR("VerticalAttributes"));
            size = KaSizeMake(width, height);
            isPreferred = ka::dictionaryTrue(element, CFSTR("IsPreferred"));
        }
        // Flagged sizes are collected apart and do not touch best, which serves as the answer when
        // no element is flagged.
        if (isPreferred)
            preferred.push_back(size);
        else if (area(size) > area(best))
            best = size;
    }
    if (preferred.empty())
        return best;
    KaSize choice = preferred.front();
    for (const KaSize& size : preferred) {
        // The strict comparison keeps the earlier entry when two areas are equal.
        if (area(size) > area(choice))
            choice = size;
    }
    return choice;
}

} // namespace
