/* ApplicationServices.h - umbrella over macsim's CoreFoundation,
 * CoreGraphics and ColorSync, as the real umbrella framework offers them. */
#ifndef MACSIM_APPLICATIONSERVICES_H
#define MACSIM_APPLICATIONSERVICES_H

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <ColorSync/ColorSync.h>

#endif /* MACSIM_APPLICATIONSERVICES_H */
