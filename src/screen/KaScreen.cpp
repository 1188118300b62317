// KaScreen.cpp - the platform-neutral screen record and its neutral answers.
#include "KaScreen.h"

#include <sstream>

#include "KaEdid.h"

namespace {

// The origin of the bounds as "<x>x<y>", with the stream's default formatting.
std::string makeScreenId(const KaRect& bounds)
{
    std::ostringstream stream;
    stream << bounds.x << "x" << bounds.y;
    return stream.str();
}

} // namespace

KaScreen::KaScreen(const KaRect& bounds, const uint32_t& colorDepth, const double& refreshRate,
                   const KaScale& scale, const KaRotation& rotation, KaEdid* edid)
    : m_bounds(bounds), m_colorDepth(colorDepth), m_refreshRate(refreshRate), m_scale(scale),
      m_rotation(rotation), m_primary(false), m_mirroring(false), m_edid(edid)
{
    // The record owns edid from here on, so it must not leak if the text
    // cannot be allocated.
    try {
        m_screenId = makeScreenId(bounds);
    } catch (...) {
        delete m_edid;
        m_edid = nullptr;
        throw;
    }
}

KaScreen::~KaScreen()
{
    delete m_edid;
    m_edid = nullptr;
}

KaSize KaScreen::renderingSize() const
{
    KaSize size = {m_bounds.width, m_bounds.height};
    return size;
}

const KaScale& KaScreen::pixelRatio() const
{
    return m_scale;
}

const char* KaScreen::deviceName() const
{
    return nullptr;
}

const char* KaScreen::deviceId() const
{
    return nullptr;
}

uint32_t KaScreen::displayId() const
{
    return 0;
}

const char* KaScreen::displayLocation() const
{
    return nullptr;
}

const char* KaScreen::displayName() const
{
    return nullptr;
}

bool KaScreen::supportsProfile() const
{
    return false;
}

std::string KaScreen::getProfile() const
{
    return std::string();
}

bool KaScreen::setProfile(const char* /*path*/) const
{
    return false;
}

bool KaScreen::supportsGraphicsCardGamma() const
{
    return false;
}

bool KaScreen::getGraphicsCardGamma(double (* /*red*/)[256], double (* /*green*/)[256],
                                    double (* /*blue*/)[256]) const
{
    return false;
}

bool KaScreen::setGraphicsCardGamma(const double (* /*red*/)[256], const double (* /*green*/)[256],
                                    const double (* /*blue*/)[256]) const
{
    return false;
}
