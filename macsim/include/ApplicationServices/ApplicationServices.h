/* ApplicationServices.h - umbrella over macsim's CoreFoundation,
 * CoreGraphics and ColorSync, as the real umbrella framework offers them. */
#ifndef MACSIM_APPLICATIONSERVICES_H
#define MACSIM_APPLICATIONSERVICES_H

#include <ColorSync/ColorSync.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#endif /* MACSIM_APPLICATIONSERVICES_H */
