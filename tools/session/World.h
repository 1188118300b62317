// World.h - what the tool runs over: macsim's simulated Mac on every host but a
// Mac (the demo Mac, world files or dumps, saved back with --save), and the
// real frameworks on a Mac, where there is no world to load or save.
//
// WorldMacsim.cpp implements this on macsim; WorldRealMac.cpp on a Mac. Beside
// it, only the demo Mac (DemoWorld.cpp) and, off a Mac, the capture (its
// AppKit twin and its framework loader) include macsim.
#ifndef KARVO2_TOOL_WORLD_H
#define KARVO2_TOOL_WORLD_H

#include "report/ScreenReport.h"

#include <string>
#include <vector>

namespace karvo2 {

// True where the tool runs over macsim, false on a Mac.
extern const bool kSimulatedWorlds;

// Loads the world the files describe: none, the built-in demo Mac; one world
// file as it is; or a world built from dumps, whose made-up values and
// warnings are kept for reportLoadLines(). False with a one-line error. On a
// Mac, where the displays are real, no files means those and any file is
// refused.
bool loadWorlds(const std::vector<std::string>& files, std::string* error);

// MACSIM_WORLD, taken out of the environment so that macsim does not load it
// on its own: the tool decides which world is shown. Empty on a Mac.
std::string takeEnvironmentWorld();

// The world files a command runs over: `worldFiles` (--world) when given,
// else the files MACSIM_WORLD names (`environment`, separated by ':'), else
// none (the demo). When MACSIM_WORLD is set, a note says which is shown.
void chooseWorldFiles(const std::string& environment, std::vector<std::string>* worldFiles);
// Prints what loadWorlds had to say (the made-up values and warnings of a
// world from dumps, one "karvo2:" line each) and forgets it. The tool calls it
// once the command is done, so that a failed command's error line comes first.
void reportLoadLines();

// Whether the last loadWorlds loaded the built-in demo Mac (no files, on a
// build without real displays); false on a Mac.
bool worldIsDemo();

// Whether the last loadWorlds read a dump only in part (it was cut off): the
// command still answers from what was read, and the tool then exits 2.
bool worldIsPartial();

// What the loaded world says it inferred about display `displayId`, as the
// members of the tool's output ("bounds", "refreshRate", "primary",
// "displayId", "renderingSize", "scale") with their reasons ("layout",
// "refresh", ...), in that order; nothing for a world that inferred nothing,
// and nothing on a Mac.
std::vector<std::pair<std::string, std::string>> inferredMembers(uint32_t displayId);

// Whether the loaded world was built from dumps, which do not record gamma
// tables or colour profiles; false on a Mac.
bool worldIsFromDumps();

// A captured world file's text with what the loaded world says of itself
// added: that it was built from dumps, cut off, and which values it inferred
// (by display ID). Unchanged for any other world, and on a Mac.
std::string withWorldMarks(const std::string& xml);

// Writes the current world to `path`; false with the reason.
bool saveWorld(const std::string& path, std::string* reason);

// "2 displays, 5 services": what the current world holds.
std::string worldSummary();

// Enumerates the screens (KaFindScreens) and returns what could be seen of how
// the library found each record: with macsim, from its journal and registry;
// on a Mac nothing beyond the C interface (EnumerationEvidence::observed false).
EnumerationEvidence findScreens();

// ---- what `watch` waits for ----

// Makes the changes ready: over macsim, the steps of the loaded world's
// "Script" (the demo Mac has one of its own), or with `replays` each of those
// world files in turn, each played as one reconfiguration; and an
// NSApplication, as an application has, so that AppKit's notices come too.
// On a Mac the changes are real and `replays` is refused. False with a
// one-line error.
bool prepareWatch(const std::vector<std::string>& replays, std::string* error);
// Plays the next scripted change and gives its scripted time in seconds;
// false when none is left (on a Mac at once: real changes are not played).
// A step the world cannot take is an error (false, *error set).
bool playNextChange(double* seconds, std::string* error);
// Lets the main run loop deliver what is pending: over macsim all of it; on
// a Mac for at most `seconds`.
void runMainLoopFor(double seconds);

} // namespace karvo2

#endif
