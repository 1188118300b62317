// KaScreenMac.cpp - the macOS screen record: identifier, location and
// rendering size. The profile and gamma operations live in
// KaScreenMacProfile.cpp and KaScreenMacGamma.cpp.
#include "KaScreenMac.h"

#include "screen/mac/KaMacRounding.h"

KaScreenMac::KaScreenMac(const uint32_t& displayId, const std::string& location,
                         const KaRect& bounds, const uint32_t& colorDepth,
                         const double& refreshRate, const KaScale& scale,
                         const KaRotation& rotation, KaEdid* edid)
    : KaScreen(bounds, colorDepth, refreshRate, scale, rotation, edid), m_displayId(displayId),
      m_displayLocation(location)
{
}

KaScreenMac::~KaScreenMac() = default;

// Scales each axis of the bounds separately and rounds only the product: a width of 1366 at scale
// 1.25 gives 1707.5, hence 1708. A product beyond the 32-bit range saturates, and NaN gives 0.
KaSize KaScreenMac::renderingSize() const
{
    const double width = static_cast<double>(bounds().width) * scale().x;
    const double height = static_cast<double>(bounds().height) * scale().y;
    return KaSizeMake(ka::roundHalfUpToInt32(width), ka::roundHalfUpToInt32(height));
}

uint32_t KaScreenMac::displayId() const
{
    return m_displayId;
}

// The pointer leads into m_displayLocation's buffer: callers must not free it or use it after that
// string is gone. An empty location gives an empty text, not null.
const char* KaScreenMac::displayLocation() const
{
    return m_displayLocation.c_str();
}

// A fixed answer that does not query the display, so true does not promise that a particular
// profile operation succeeds.
bool KaScreenMac::supportsProfile() const
{
    return true;
}
