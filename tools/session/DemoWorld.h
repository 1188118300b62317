// DemoWorld.h - the built-in demo Mac the tool shows when no --world is given.
#ifndef KARVO2_TOOL_DEMOWORLD_H
#define KARVO2_TOOL_DEMOWORLD_H

namespace karvo2 {

// Replaces macsim's world with the demo Mac: a laptop panel known only through
// Apple Silicon display attributes, an external monitor whose EDID (with a
// DisplayID extension) comes from its IODisplayConnect service, a rotated
// monitor at a negative origin that only CoreDisplay knows, and a mirrored
// pair of which one side has no monitor data, no profile and no gamma table.
// Every monitor is invented.
void buildDemoWorld();

} // namespace karvo2

#endif
