// Handles.h - IOKit handle numbering shared by IOKit and CoreGraphics.
// Internal to macsim.
#ifndef MACSIM_HANDLES_H
#define MACSIM_HANDLES_H

#include "world/State.h"

#include <IOKit/IOKitLib.h>

namespace macsim {
namespace detail {

// Service i is 0x1003 + 4i; the handle CGDisplayIOServicePort lends for it
// (owned by CoreGraphics) is 0x50003 + 4i. Iterators start at 0x90003.
constexpr uint32_t kServiceBase = 0x1003;
constexpr uint32_t kAliasBase = 0x50003;

uint32_t serviceHandle(size_t index);
uint32_t aliasHandle(size_t index);
const Service* serviceFor(io_object_t handle, bool* isAlias);

} // namespace detail
} // namespace macsim

#endif // MACSIM_HANDLES_H
