// ProfileOrigin.h - whether a screen's colour profile is a custom assignment
// or the display's factory default, asked of ColorSync as any application may.
#ifndef KARVO2_TOOL_PROFILEORIGIN_H
#define KARVO2_TOOL_PROFILEORIGIN_H

#include <cstdint>
#include <string>

namespace karvo2 {

// "custom" or "factory" when ColorSync's device information for the display
// names `path` as its custom or its factory default profile, by the rule the
// library reads it with (a custom-profiles entry wins); "" when it cannot tell.
std::string profileOrigin(uint32_t displayId, const std::string& path);

} // namespace karvo2

#endif
