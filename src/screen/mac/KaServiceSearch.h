// KaServiceSearch.h - the registry searches of the display enumeration: the
// services of one class, in registry order, tested one by one until one
// matches the display. Internal.
//
// Two monitors of one model often report the same vendor, product and serial
// numbers, so both of their displays match both of their services. Within one
// update() the enumeration therefore hands each service to one display: a
// search passes over a matching service that an earlier display of the same
// update was given and goes on, and gives that service again only when no
// other service matches. The first display gets the first such service in
// registry order. Called alone, without claims, a search returns the first
// matching service, as the manager's public members promise.
#ifndef KA_SERVICE_SEARCH_H
#define KA_SERVICE_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <IOKit/IOKitLib.h>

#include "screen/mac/KaCFValues.h"

class KaScreenManagerMac;

namespace ka {

// The services given to displays during one update(), each named by its class
// and its position in that class's registry order. A position names the same
// service in every search of the update and needs no registry call; handle
// values do not serve, since a handle released by one display may come back
// as another service's handle on a Mac.
class ServiceClaims {
public:
    bool isClaimed(const std::string& className, size_t position) const;
    void claim(const std::string& className, size_t position);

private:
    std::vector<std::pair<std::string, size_t>> m_claims;
};

// The first service of className in registry order for which belongs(service)
// is true (the test releases whatever it obtains) and that is not claimed
// yet, which it claims; else the first claimed one that passes; else 0.
// Without claims, simply the first that passes. The caller owns the service;
// every other service and the iterator are released.
template <typename Belongs>
io_service_t findMatchingService(const char* className, const Belongs& belongs,
                                 ServiceClaims* claims)
{
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(className),
                                     &iterator) != KERN_SUCCESS)
        return 0;
    ScopedIOObject ownedIterator(iterator);
    // The first matching service that an earlier display was given, kept in
    // case no other service matches.
    ScopedIOObject taken;
    size_t position = 0;
    for (io_service_t next = IOIteratorNext(iterator); next != 0;
         next = IOIteratorNext(iterator), ++position) {
        ScopedIOObject service(next);
        if (!belongs(next))
            continue;
        if (claims == nullptr || !claims->isClaimed(className, position)) {
            if (claims != nullptr)
                claims->claim(className, position);
            ownedIterator.reset();
            return service.release();
        }
        if (taken.get() == 0)
            taken.reset(service.release());
    }
    ownedIterator.reset();
    return taken.release();
}

// The display's IOKit display service, as get_io_port_from_display_id, with
// the claims of the update under way (may be null).
uint32_t displayConnectService(const KaScreenManagerMac& manager, uint32_t displayId,
                               bool* needsRelease, ServiceClaims* claims);

// The display's framebuffer service of the class, as
// get_io_port_from_display_id_apple_silicon, with the update's claims (may be null).
uint32_t framebufferService(const KaScreenManagerMac& manager, uint32_t displayId,
                            const char* className, ServiceClaims* claims);

} // namespace ka

#endif // KA_SERVICE_SEARCH_H
