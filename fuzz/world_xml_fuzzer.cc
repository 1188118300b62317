// Loads arbitrary text as a macsim world property list. A world that loads
// must save to XML that loads again into the same world.
#include <cstddef>
#include <cstdint>
#include <string>

#include <macsim/macsim.h>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    macsim::reset();
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (macsim::loadWorldXml(xml, &error)) {
        const std::string saved = macsim::worldToXml();
        macsim::reset();
        error.clear();
        FUZZ_CHECK(macsim::loadWorldXml(saved, &error));
        FUZZ_CHECK(macsim::worldToXml() == saved);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    macsim::reset();
    return 0;
}
