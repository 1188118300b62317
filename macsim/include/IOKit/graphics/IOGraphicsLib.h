/* IOGraphicsLib.h - macsim's display-info dictionaries of IOKit display
 * services (IODisplayCreateInfoDictionary, caller-owned result). */
#ifndef MACSIM_IOGRAPHICSLIB_H
#define MACSIM_IOGRAPHICSLIB_H

#include <IOKit/IOKitLib.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kIODisplayMatchingInfo = 0x00000100,
    kIODisplayOnlyPreferredName = 0x00000200,
    kIODisplayNoProductName = 0x00000400
};

#define kIODisplayEDIDKey "IODisplayEDID"
#define kIODisplayLocationKey "IODisplayLocation"
#define kDisplayVendorID "DisplayVendorID"
#define kDisplayProductID "DisplayProductID"
#define kDisplaySerialNumber "DisplaySerialNumber"
#define kDisplayProductName "DisplayProductName"

/* +1: the display's info dictionary, or NULL when the service has none. */
CFDictionaryRef IODisplayCreateInfoDictionary(io_service_t framebuffer, IOOptionBits options);

#ifdef __cplusplus
}
#endif

#endif /* MACSIM_IOGRAPHICSLIB_H */
