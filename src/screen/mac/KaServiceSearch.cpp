// KaServiceSearch.cpp - the services of one update, each read once, and the
// matching of displays against them.
#include "screen/mac/KaServiceSearch.h"

#include <CoreGraphics/CoreGraphics.h>

namespace ka {

namespace {

// A display's CoreGraphics numbers, each asked at its first use.
class DisplayNumbers {
public:
    explicit DisplayNumbers(uint32_t displayId) : m_id(displayId) {}

    // The same test as KaScreenManagerMac::match_display_id: the numbers are
    // widened without sign, and a later one is only looked at when the
    // earlier ones agree.
    bool match(const ServiceCandidate& candidate)
    {
        return candidate.vendor == vendor() && candidate.product == product() &&
               candidate.serial == serial();
    }

private:
    long long vendor()
    {
        if (!m_haveVendor) {
            m_vendor = static_cast<long long>(CGDisplayVendorNumber(m_id));
            m_haveVendor = true;
        }
        return m_vendor;
    }
    long long product()
    {
        if (!m_haveProduct) {
            m_product = static_cast<long long>(CGDisplayModelNumber(m_id));
            m_haveProduct = true;
        }
        return m_product;
    }
    long long serial()
    {
        if (!m_haveSerial) {
            m_serial = static_cast<long long>(CGDisplaySerialNumber(m_id));
            m_haveSerial = true;
        }
        return m_serial;
    }

    uint32_t m_id;
    bool m_haveVendor = false;
    bool m_haveProduct = false;
    bool m_haveSerial = false;
    long long m_vendor = 0;
    long long m_product = 0;
    long long m_serial = 0;
};

} // namespace

ServiceCandidates::~ServiceCandidates()
{
    for (std::pair<std::string, std::vector<ServiceCandidate>>& entry : m_classes) {
        for (ServiceCandidate& candidate : entry.second) {
            if (candidate.attributes != nullptr)
                CFRelease(candidate.attributes);
            IOObjectRelease(candidate.service);
        }
    }
}

std::vector<ServiceCandidate>* ServiceCandidates::of(const char* className, CandidateReader read)
{
    for (std::pair<std::string, std::vector<ServiceCandidate>>& entry : m_classes) {
        if (entry.first == className)
            return &entry.second;
    }
    // A failed query keeps no list, so that the next display asks again.
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(className),
                                     &iterator) != KERN_SUCCESS)
        return nullptr;
    ScopedIOObject ownedIterator(iterator);
    m_classes.emplace_back(std::string(className), std::vector<ServiceCandidate>());
    std::vector<ServiceCandidate>& candidates = m_classes.back().second;
    for (io_service_t next = IOIteratorNext(iterator); next != 0; next = IOIteratorNext(iterator)) {
        ScopedIOObject service(next);
        candidates.emplace_back();
        // The list owns the service from here on, also when reading it throws.
        candidates.back().service = service.release();
        read(candidates.back());
    }
    return &candidates;
}

ServiceCandidate* claimMatchingCandidate(std::vector<ServiceCandidate>& candidates,
                                         uint32_t displayId)
{
    DisplayNumbers numbers(displayId);
    ServiceCandidate* taken = nullptr;
    for (ServiceCandidate& candidate : candidates) {
        if (!candidate.readable || !numbers.match(candidate))
            continue;
        if (!candidate.claimed) {
            candidate.claimed = true;
            return &candidate;
        }
        if (taken == nullptr)
            taken = &candidate;
    }
    return taken;
}

} // namespace ka
