/// @file
/// KaScreen.h - the platform-neutral record of one screen.
///
/// A screen record holds where the screen lies on the desktop, its colour
/// depth, refresh rate, scale, rotation, primary and mirror flags, and the
/// monitor's EDID record, which it owns and destroys with itself. Records are
/// created on the heap by a back end, owned by the screen manager and lent to
/// callers; they are never copied. The virtual operations answer what only a
/// platform back end knows; the base answers are neutral. Field order and
/// virtual slot order are part of the ABI.
#ifndef KA_SCREEN_H
#define KA_SCREEN_H

#include <cstddef>
#include <string>
#include <vector>

#include "KaExport.h"
#include "libkarvo2.h"

class KaEdid;

/// The platform-neutral record of one screen; see KaScreen.h for who owns it.
/// @ingroup ka_cpp_records
class KA_EXPORT KaScreen {
public:
    /// Takes ownership of edid (null allowed); the flags start false.
    KaScreen(const KaRect& bounds, const uint32_t& colorDepth, const double& refreshRate,
             const KaScale& scale, const KaRotation& rotation, KaEdid* edid);
    virtual ~KaScreen();

    KaScreen(const KaScreen&) = delete;
    KaScreen& operator=(const KaScreen&) = delete;

    /// The origin of the bounds as text, e.g. "-1920x0".
    const std::string& screenId() const { return m_screenId; }
    /// The rectangle on the desktop.
    const KaRect& bounds() const { return m_bounds; }
    /// Bits per pixel.
    const uint32_t& colorDepth() const { return m_colorDepth; }
    /// Hertz.
    const double& refreshRate() const { return m_refreshRate; }
    /// Device pixels per desktop unit.
    const KaScale& scale() const { return m_scale; }
    /// Whole degrees.
    const KaRotation& rotation() const { return m_rotation; }
    /// Whether this is the main screen.
    const bool& isPrimary() const { return m_primary; }
    /// Whether the screen is part of a mirror set.
    const bool& isMirroring() const { return m_mirroring; }
    /// Borrowed; may be null; dies with the screen.
    KaEdid* edid() const { return m_edid; }

    /// Set by the back end that builds the record.
    void setPrimary(bool primary) { m_primary = primary; }
    /// Set by the back end that builds the record.
    void setMirroring(bool mirroring) { m_mirroring = mirroring; }

    // Virtual operations, in ABI slot order after the destructor. The base
    // answers are the neutral ones; a platform's subclass overrides them.

    /// Device pixels; the base answers the extent of the bounds.
    virtual KaSize renderingSize() const;
    /// The base answers scale().
    virtual const KaScale& pixelRatio() const;
    /// The Windows device name; the base answers null.
    virtual const char* deviceName() const;
    /// The Windows device identifier; the base answers null.
    virtual const char* deviceId() const;
    /// The display identifier; the base answers 0.
    virtual uint32_t displayId() const;
    /// The registry location, owned by the record; the base answers null.
    virtual const char* displayLocation() const;
    /// The X11 display name; the base answers null.
    virtual const char* displayName() const;
    /// Whether colour profiles can be read and set; the base answers false.
    virtual bool supportsProfile() const;
    /// The path of the profile in use; the base answers an empty text.
    virtual std::string getProfile() const;
    /// Assigns the profile at path (null removes the custom one); the base answers false.
    virtual bool setProfile(const char* path) const;
    /// Whether the graphics card has a gamma table; the base answers false.
    virtual bool supportsGraphicsCardGamma() const;
    /// Reads the ramp as 256 entries per channel; the base answers false.
    virtual bool getGraphicsCardGamma(double (*red)[256], double (*green)[256],
                                      double (*blue)[256]) const;
    /// Writes the ramp from 256 entries per channel; the base answers false.
    virtual bool setGraphicsCardGamma(const double (*red)[256], const double (*green)[256],
                                      const double (*blue)[256]) const;

    /// Resamples one gamma channel to exactly newSize entries: a new table owned
    /// by the caller; the input is not changed. Values are interpolated as they
    /// are (no clamping). One entry enlarged repeats it; a table reduced to one
    /// entry keeps its first. A length no vector can hold throws std::bad_alloc.
    static std::vector<double> ConvertLutSize(const std::vector<double>& table,
                                              const size_t& newSize);

private:
    std::string m_screenId;
    KaRect m_bounds;
    uint32_t m_colorDepth;
    double m_refreshRate;
    KaScale m_scale;
    KaRotation m_rotation;
    bool m_primary;
    bool m_mirroring;
    KaEdid* m_edid;
};

#endif // KA_SCREEN_H
