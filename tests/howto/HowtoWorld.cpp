// HowtoWorld.cpp - what a how-to of the reference runs over in the tests: the
// world named by KA_HOWTO_WORLD, loaded before its main(), and the accounting
// checked after it, once the library has given everything back.
#include <macsim/macsim.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libkarvo2.h"

namespace {

void checkAccounting()
{
    KaReleaseScreens();
    const macsim::Counts counts = macsim::liveCounts();
    if (macsim::totalLive() != 0 || counts.overReleases != 0 || counts.unpooledAutoreleases != 0 ||
        counts.invalidObjects != 0) {
        for (const std::string& line : macsim::accountingReport())
            std::fprintf(stderr, "macsim: %s\n", line.c_str());
        std::_Exit(3);
    }
}

struct HowtoWorld {
    HowtoWorld()
    {
        macsim::reset();
        std::string error;
        if (!macsim::loadWorldFile(KA_HOWTO_WORLD, &error)) {
            std::fprintf(stderr, "%s: %s\n", KA_HOWTO_WORLD, error.c_str());
            std::_Exit(3);
        }
        std::atexit(checkAccounting);
    }
};

const HowtoWorld world;

} // namespace
