// reconfigure.h - scripted display reconfiguration and the main run loop of
// the simulated Mac.
//
// A reconfiguration changes the world and reports it as a Mac does: every
// registered display reconfiguration callback gets kCGDisplayBeginConfigurationFlag
// for each display online before, then the world changes, then one call for
// each added, removed and still-online display with its flags, all on the
// calling thread, inside reconfigure(). AppKit's screen-parameters notice
// comes after that, queued on the main run loop, and only when an
// NSApplication exists (World::hasApplication). Nothing queued happens until
// the test or the tool runs the main run loop. No macsim lock is held while a
// callback, an observer or a source runs.
#ifndef MACSIM_RECONFIGURE_H
#define MACSIM_RECONFIGURE_H

#include <macsim/macsim.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace macsim {

// Changes the world with change (displays and screens alike) and reports it,
// with the quirks asked for. The flags come from comparing the world before
// and after: added, removed, moved (origin), mode (size or current mode),
// main, mirror and unmirror, and the desktop's shape (the union of the
// bounds, or the set of displays) on every call after the "begins".
void reconfigure(const std::function<void(World&)>& change, const Quirks& quirks = Quirks());
// An AppKit-only change (the Dock, the menu bar, a headroom change): change
// runs, no display callback is made, and the notice is queued as after a
// reconfiguration.
void changeScreenParameters(const std::function<void(World&)>& change,
                            const Quirks& quirks = Quirks());
// Plays one script step through reconfigure or changeScreenParameters;
// false, with the world unchanged and *error set, when the step names a
// display the world does not have (or, for Plug, one it already has).
bool playStep(const ScriptStep& step, std::string* error);
// Queues AppKit's notice on the main run loop, whether or not an
// NSApplication exists.
void postScreenParametersChanged();

// Runs the main run loop until nothing is pending and returns how many items
// (performed sources, delivered notices, AppKit list updates) it handled.
size_t runMainLoop();
// How many items are pending on the main run loop.
size_t pendingMainLoopItems();
// Whether the calling thread is inside a callout of runMainLoop.
bool onMainLoop();
// How many display reconfiguration callbacks are registered.
size_t reconfigurationCallbackCount();

// The registrations themselves, in the order made, for a test that makes the
// calls itself (an allocation sweep must not find macsim on the stack).
using ReconfigurationCallbackFunction = void (*)(uint32_t display, uint32_t flags, void* userInfo);
using ScreenParametersObserverFunction = void (*)(void* context);
std::vector<std::pair<ReconfigurationCallbackFunction, void*>> reconfigurationCallbacks();
std::vector<std::pair<ScreenParametersObserverFunction, void*>> screenParametersObservers();

} // namespace macsim

#endif // MACSIM_RECONFIGURE_H
