// CaptureRegistry.h - the registry entries a capture holds, each once with one
// reference, and the one order of them that keeps every class walk's order.
#ifndef KARVO2_TOOL_CAPTUREREGISTRY_H
#define KARVO2_TOOL_CAPTUREREGISTRY_H

#include <IOKit/IOKitLib.h>

#include <cstddef>
#include <vector>

namespace karvo2 {

// The registry entries a capture holds, each once, with one reference each.
class ServiceSet {
public:
    ServiceSet() = default;
    ServiceSet(const ServiceSet&) = delete;
    ServiceSet& operator=(const ServiceSet&) = delete;
    ~ServiceSet()
    {
        for (io_object_t s : m_services)
            IOObjectRelease(s);
    }
    // Takes `service`'s reference; the index of the entry it is.
    size_t add(io_object_t service)
    {
        for (size_t i = 0; i < m_services.size(); ++i)
            if (IOObjectIsEqualTo(m_services[i], service)) {
                IOObjectRelease(service);
                return i;
            }
        m_services.push_back(service);
        return m_services.size() - 1;
    }
    size_t size() const { return m_services.size(); }
    io_object_t operator[](size_t i) const { return m_services[i]; }

private:
    std::vector<io_object_t> m_services;
};

// One order of the entries that keeps the order of every class's walk (each
// walk is in registry order): a topological merge, the earliest seen first.
// Walks that disagree (the registry changed between them) fall back to the
// order in which the entries were seen.
std::vector<size_t> mergeWalks(size_t count, const std::vector<std::vector<size_t>>& walks);

} // namespace karvo2

#endif
