// KaServiceSearch.h - the registry searches of the display enumeration: the
// services of one class, in registry order, tested one by one until one
// matches the display. Internal.
//
// Within one update() every service of a class is read once, when a display
// first needs that class: its matching numbers are kept with it in a
// candidate list that lives as long as the update, and each display is then
// matched against that list. So an update reads each service at most once
// instead of once per display, which made its cost grow with the square of
// the displays.
//
// Two monitors of one model often report the same vendor, product and serial
// numbers, so both of their displays match both of their services. Within one
// update() the enumeration therefore hands each service to one display: a
// search passes over a matching service that an earlier display of the same
// update was given and goes on, and gives that service again only when no
// other service matches. The first display gets the first such service in
// registry order. Called alone, without a candidate list, a search returns
// the first matching service, as the manager's public members promise.
#ifndef KA_SERVICE_SEARCH_H
#define KA_SERVICE_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>

#include "screen/mac/KaCFValues.h"

class KaEdid;
class KaScreenManagerMac;

namespace ka {

// One service of a class as an update read it: the numbers a display is
// matched on, and whether it was given to a display of this update.
struct ServiceCandidate {
    io_service_t service = 0; // owned by the list
    // A framebuffer service's "DisplayAttributes", owned by the list; null for
    // the display services.
    CFDictionaryRef attributes = nullptr;
    bool readable = false; // the numbers could be read
    long long vendor = 0;
    long long product = 0;
    long long serial = 0;
    bool claimed = false;
};

// Reads one service's matching numbers into the candidate (readable stays
// false when they cannot be read); it may keep a dictionary in attributes.
typedef void (*CandidateReader)(ServiceCandidate& candidate);

// The services of each class one update() asked for, in registry order, each
// read once. Every service and dictionary is released with the list.
class ServiceCandidates {
public:
    ServiceCandidates() = default;
    ~ServiceCandidates();
    ServiceCandidates(const ServiceCandidates&) = delete;
    ServiceCandidates& operator=(const ServiceCandidates&) = delete;

    // The candidates of className, gathered and read by read at the first
    // ask; null when the matching query fails, which is then asked again at
    // the next ask. The candidates stay where they are until the list dies.
    std::vector<ServiceCandidate>* of(const char* className, CandidateReader read);

private:
    std::vector<std::pair<std::string, std::vector<ServiceCandidate>>> m_classes;
};

// The first service of className in registry order for which belongs(service)
// is true (the test releases whatever it obtains). The caller owns the
// service; every other service and the iterator are released.
template <typename Belongs>
io_service_t findMatchingService(const char* className, const Belongs& belongs)
{
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(className),
                                     &iterator) != KERN_SUCCESS)
        return 0;
    ScopedIOObject ownedIterator(iterator);
    for (io_service_t next = IOIteratorNext(iterator); next != 0; next = IOIteratorNext(iterator)) {
        ScopedIOObject service(next);
        if (belongs(next)) {
            ownedIterator.reset();
            return service.release();
        }
    }
    return 0;
}

// The candidate of the list that the display's CoreGraphics numbers match and
// that no earlier display was given, which is then given to it; else the
// first match an earlier display was given; else null. Each of the display's
// numbers is asked at most once, and a later one only when the earlier ones
// agree with some candidate.
ServiceCandidate* claimMatchingCandidate(std::vector<ServiceCandidate>& candidates,
                                         uint32_t displayId);

// The display's IOKit display service, as get_io_port_from_display_id. With
// the update's candidates (may be null) a registry service found is borrowed
// from the list and *needsRelease is cleared.
uint32_t displayConnectService(const KaScreenManagerMac& manager, uint32_t displayId,
                               bool* needsRelease, ServiceCandidates* candidates);

// The display's framebuffer candidate of the class in the update's list, or null.
const ServiceCandidate* framebufferCandidate(uint32_t displayId, const char* className,
                                             ServiceCandidates& candidates);

// The record of a framebuffer service from its "DisplayAttributes" (not
// null) and the service's "TimingElements", which it asks for.
KaEdid* framebufferEdid(const KaScreenManagerMac& manager, CFDictionaryRef attributes,
                        io_service_t service);

} // namespace ka

#endif // KA_SERVICE_SEARCH_H
