// DemoScript.h - what `karvo2 watch` plays on the built-in demo Mac.
#ifndef KARVO2_TOOL_DEMOSCRIPT_H
#define KARVO2_TOOL_DEMOSCRIPT_H

#include <macsim/macsim.h>

#include <vector>

namespace karvo2 {

// A monitor plugged in to the right of the external Karvo View 27,
// mirrored onto the laptop panel, set apart again, unplugged, and at last the
// menu bar hidden (an AppKit-only change), one second apart.
std::vector<macsim::ScriptStep> demoScript();

} // namespace karvo2

#endif
