/// @file
/// KaScreenMac.h - the screen record of the macOS back end.
///
/// Adds the CoreGraphics display identifier and the display's registry
/// location to KaScreen, computes the rendering size in device pixels, and
/// answers the colour-profile and graphics-card gamma operations for the
/// display it names. Created by KaScreenManagerMac, owned by the manager.
#ifndef KA_SCREEN_MAC_H
#define KA_SCREEN_MAC_H

#include <string>

#include "KaExport.h"
#include "KaScreen.h"

/// The screen record of the macOS back end; see KaScreenMac.h.
/// @ingroup ka_cpp_records
class KA_EXPORT KaScreenMac : public KaScreen {
public:
    /// Takes ownership of edid; if copying the location fails the record is
    /// destroyed again and the failure propagates.
    KaScreenMac(const uint32_t& displayId, const std::string& location, const KaRect& bounds,
                const uint32_t& colorDepth, const double& refreshRate, const KaScale& scale,
                const KaRotation& rotation, KaEdid* edid);
    ~KaScreenMac() override;

    /// Bounds times scale, rounded half up, in device pixels.
    KaSize renderingSize() const override;
    /// The CoreGraphics display identifier the record was made for.
    uint32_t displayId() const override;
    /// Owned by the record; an empty text when unknown, never null.
    const char* displayLocation() const override;
    /// Always true: every display can be given a profile.
    bool supportsProfile() const override;
    /// Path of the colour profile in use, or the empty string.
    std::string getProfile() const override;
    /// Assigns the profile at path, or removes the custom one for null.
    bool setProfile(const char* path) const override;
    /// Whether the display's gamma table has any entries.
    bool supportsGraphicsCardGamma() const override;
    /// Reads the hardware table and resamples it to 256 entries into each
    /// non-null channel; false, with the tables untouched, when the table
    /// cannot be read whole.
    bool getGraphicsCardGamma(double (*red)[256], double (*green)[256],
                              double (*blue)[256]) const override;
    /// Resamples the three tables to the hardware length and writes them;
    /// false when any pointer is null, the display has no table or the
    /// display services refuse.
    bool setGraphicsCardGamma(const double (*red)[256], const double (*green)[256],
                              const double (*blue)[256]) const override;

private:
    uint32_t m_displayId;
    std::string m_displayLocation;
};

#endif // KA_SCREEN_MAC_H
