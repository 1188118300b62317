// Reads arbitrary text with macsim's ioreg readers: the whole-dump reader, the
// single-value reader and the service builder. A value that reads renders.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <macsim/dumps.h>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;

    macsim::Value dump;
    if (macsim::parseIoregText(text, &dump, &error))
        (void)macsim::describe(dump);
    else
        FUZZ_CHECK(!error.empty());

    error.clear();
    macsim::Value value;
    if (macsim::parseIoregValue(text, &value, &error))
        (void)macsim::describe(value);
    else
        FUZZ_CHECK(!error.empty());

    error.clear();
    std::vector<macsim::Service> services;
    if (macsim::servicesFromIoreg(text, &services, &error))
        for (const macsim::Service& service : services)
            (void)macsim::describe(service.properties);
    return 0;
}
