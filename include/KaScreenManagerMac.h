/// @file
/// KaScreenManagerMac.h - the macOS screen manager: enumerates the online
/// displays and builds one KaScreenMac record per display.
///
/// update() throws the previous list away and asks CoreGraphics, AppKit and
/// the IOKit registry about every online display, taking the monitor's EDID
/// record from the first of four sources that yields one: the IOKit display
/// service, the Apple Silicon framebuffer service of class "AppleCLCD2" (else
/// "IOMobileFramebufferShim"), and CoreDisplay's info dictionary. The manager
/// owns the records it appends (KaScreenManager).
///
/// The lower_snake_case members are the building blocks of update(). They use
/// no state of the manager and are public so that tools and tests can call
/// them alone. Apple types are kept out of this header: IOKit handles are
/// passed as their 32-bit values and CoreFoundation objects through their
/// opaque structure pointers, which are CFDictionaryRef and CFStringRef.
/// Every returned KaEdid* and every service a lookup returns belongs to the
/// caller, except where a member says otherwise.
#ifndef KA_SCREEN_MANAGER_MAC_H
#define KA_SCREEN_MANAGER_MAC_H

#include <cstdint>
#include <string>

#include "KaExport.h"
#include "KaScreenManager.h"
#include "libkarvo2.h"

struct __CFDictionary;
struct __CFString;

/// The screen manager of the macOS back end; see KaScreenManagerMac.h.
/// @ingroup ka_cpp_records
class KA_EXPORT KaScreenManagerMac : public KaScreenManager {
public:
    /// CFDictionaryRef without the CoreFoundation headers.
    typedef const struct __CFDictionary* Dictionary;
    /// CFStringRef without the CoreFoundation headers.
    typedef const struct __CFString* String;
    /// io_service_t: a 32-bit IOKit handle, 0 for none.
    typedef uint32_t Service;

    KaScreenManagerMac();
    ~KaScreenManagerMac() override;

    /// Rebuilds the list from the online displays (at most 128), logging each step.
    void update() override;
    /// Destroys every record and its EDID record.
    void release() override;

    /// The current mode's refresh rate in hertz, else the display link's
    /// nominal rate, else 0.0 (or the mode's rate below 0.00001).
    double get_refresh_rate(const uint32_t& displayId) const;
    /// The angle in whole degrees, rounded half up; an angle outside 0..360 is
    /// first brought into that range by whole turns.
    KaRotation get_rotation(const double& degrees) const;
    /// "IODisplayLocation" of the service's display info; empty for service 0.
    std::string get_location(Service service) const;

    /// The display's IOKit display service, or 0. The caller sets *needsRelease
    /// to true first; it is cleared when the service belongs to CoreGraphics
    /// and must not be released. needsRelease may be null.
    Service get_io_port_from_display_id(const uint32_t& displayId, bool* needsRelease) const;
    /// Whether the three numbers under the keys equal CoreGraphics' vendor,
    /// model and serial numbers of the display; an absent number counts as 0.
    bool match_display_id(const uint32_t& displayId, Dictionary dictionary, String vendorKey,
                          String productKey, String serialKey) const;
    /// Decodes the service's "IODisplayEDID" bytes; null for service 0, no
    /// bytes, or bytes that are not a valid EDID.
    KaEdid* get_edid(Service service) const;

    /// The first framebuffer service of the class whose product attributes
    /// match the display, owned by the caller (IOObjectRelease), or 0.
    Service get_io_port_from_display_id_apple_silicon(const uint32_t& displayId,
                                                      const char* className) const;
    /// A record filled from the service's "DisplayAttributes" and
    /// "TimingElements"; null when the service has none. Does not release service.
    KaEdid* get_edid_apple_silicon(Service service) const;
    /// The "X" and "Y" 16.16 fixed-point numbers of a colour point; zeros for null.
    KaChromaticityComponent get_chromaticity_component(Dictionary point) const;
    /// The preferred timing's active size (largest area among several), else
    /// the largest timing; 0 x 0 without timings.
    KaSize get_preffered_resolution(Dictionary properties) const;

    /// A record filled from CoreDisplay's info dictionary of the display; null
    /// when the framework, its function or the dictionary is missing, or the
    /// serial number is 0x01010101.
    KaEdid* get_edid_apple_silicon_core_display(const uint32_t& displayId) const;
};

#endif // KA_SCREEN_MANAGER_MAC_H
