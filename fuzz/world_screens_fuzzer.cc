// Enumerates the screens of arbitrary macsim worlds through the C interface:
// every screen getter, the EDID getters, the profile query and the gamma ramp,
// then releases the list. Whatever the world says, the library must answer
// without crashing and give back every object it took from the system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <macsim/macsim.h>

#include "libkarvo2.h"

#include "fuzz_check.h"

namespace {

// Real graphics cards hold gamma tables of a few thousand entries at most.
constexpr uint32_t kMaxGammaCapacity = 4096;

void readScreen(KaScreen* screen)
{
    (void)KaGetScreenBounds(screen);
    (void)KaGetScreenColorDepth(screen);
    (void)KaGetScreenRefreshRate(screen);
    (void)KaIsScreenPrimary(screen);
    (void)KaIsScreenMirroring(screen);
    (void)KaGetScreenRotation(screen);
    (void)KaGetScreenScale(screen);
    (void)KaGetScreenRenderingSize(screen);
    (void)KaGetScreenPixelRatio(screen);
    (void)KaGetMacScreenDisplayId(screen);
    const char* location = KaGetMacScreenDisplayLocation(screen);
    FUZZ_CHECK(location != nullptr);

    if (KaEdid* edid = KaGetScreenEdid(screen)) {
        FUZZ_CHECK(KaGetEdidManufacturer(edid) && KaGetEdidProductName(edid) &&
                   KaGetEdidSerialNumber(edid));
        (void)KaGetEdidPreferredResolution(edid);
        (void)KaGetEdidChromaticity(edid);
        (void)KaGetEdidManufactureYear(edid);
        std::vector<unsigned char> bytes(KaGetEdidByteSize(edid) + 1);
        FUZZ_CHECK(KaGetEdidByteData(edid, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                   bytes.size() - 1);
        // A listed screen's record is left alone.
        KaReleaseEdid(edid);
        FUZZ_CHECK(KaGetScreenEdid(screen) == edid);
        // The monitor lookup finds this screen by its own monitor.
        FUZZ_CHECK(KaGetScreenCountForMonitor(KaGetEdidSerialNumber(edid),
                                              KaGetEdidProductName(edid)) >= 1);
    }

    uint32_t size = 0;
    if (KaSupportsScreenProfile(screen) && KaGetScreenProfile(screen, nullptr, &size)) {
        FUZZ_CHECK(size >= 2);
        std::vector<char> path(size, 'x');
        FUZZ_CHECK(KaGetScreenProfile(screen, path.data(), &size));
        FUZZ_CHECK(path.back() == '\0');
    }

    static double red[256], green[256], blue[256];
    if (KaSupportsScreenGraphicsCardGamma(screen) &&
        KaGetScreenGraphicsCardGamma(screen, &red, &green, &blue))
        (void)KaSetScreenGraphicsCardGamma(screen, &red, &green, &blue);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    macsim::reset();
    std::string error;
    if (!macsim::loadWorldXml(std::string(reinterpret_cast<const char*>(data), size), &error)) {
        macsim::reset();
        return 0;
    }
    for (macsim::Display& display : macsim::world().displays) {
        if (display.gammaCapacity > kMaxGammaCapacity)
            display.gamma(kMaxGammaCapacity);
    }

    const uint32_t count = KaFindScreens();
    FUZZ_CHECK(count == KaGetScreenCount());
    for (uint32_t i = 0; i < count; ++i) {
        KaScreen* screen = KaGetScreenAtIndex(i);
        FUZZ_CHECK(screen != nullptr);
        readScreen(screen);
    }
    FUZZ_CHECK(KaGetScreenAtIndex(count) == nullptr);
    KaReleaseScreens();

    const macsim::Counts counts = macsim::liveCounts();
    if (macsim::totalLive() != 0 || counts.overReleases != 0 || counts.unpooledAutoreleases != 0 ||
        counts.invalidObjects != 0) {
        for (const std::string& line : macsim::accountingReport())
            std::fprintf(stderr, "  %s\n", line.c_str());
        FUZZ_CHECK(!"the library left objects unreleased or released one twice");
    }
    macsim::reset();
    return 0;
}
