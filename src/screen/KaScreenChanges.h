// KaScreenChanges.h - display change notification, internal to the library:
// the registered callbacks, the batch of changes gathered over one
// reconfiguration, its delivery, and the display facts KaHaveScreensChanged
// compares.
//
// The platform-neutral half (KaScreenChanges.cpp) owns the callbacks and the
// batch; the back end (mac/KaScreenChangesMac.cpp) registers with the system,
// turns its reports into the calls below and answers what is online. The
// state lives outside the exported classes, whose layouts are part of the ABI,
// and apart from the screen-list lock: no callback ever runs under either.
#ifndef KA_SCREEN_CHANGES_H
#define KA_SCREEN_CHANGES_H

#include <cstdint>
#include <vector>

#include "libkarvo2.h"

namespace ka {
namespace changes {

// What KaHaveScreensChanged compares for one online display.
struct DisplayFacts {
    uint32_t id = 0;
    double x = 0, y = 0, width = 0, height = 0; // bounds, as the system gives them
    bool hasMode = false;
    uint64_t modeWidth = 0, modeHeight = 0, pixelWidth = 0, pixelHeight = 0;
    double refreshRate = 0;
    bool mirrored = false;
    bool main = false;

    bool operator==(const DisplayFacts& other) const;
    bool operator!=(const DisplayFacts& other) const { return !(*this == other); }
};

// ---- the neutral half -------------------------------------------------------

// The exported functions' work; they may throw std::bad_alloc.
uint32_t addCallback(KaScreenChangeCallback callback, void* userData);
bool removeCallback(uint32_t token);

// The system's reports, on the main thread. noteBegin: a reconfiguration
// starts (once per display online before it). noteDisplay: what changed for
// one display (KA_SCREEN_* flags other than ADDED and REMOVED, which the
// delivery derives from the online lists; 0 is a valid report). Neither ever
// calls a callback.
void noteBegin();
void noteDisplay(uint32_t displayId, uint32_t flags);
// AppKit's screen-parameters notice: adds KA_SCREEN_PARAMETERS_CHANGED on
// display 0 to the batch being gathered (or opens one) and delivers it.
void noteParameters();
// Delivers the batch gathered so far, if it has any change; callbacks run
// with no lock held.
void deliverPending();

// Facts of the displays online when KaFindScreens last built the list, read
// before it enumerated, so that a change during the enumeration reads as a
// change.
void rememberListFacts(std::vector<DisplayFacts> facts);
// Whether the displays online now differ from the list (its display IDs in
// list order) and the facts remembered with it.
bool haveScreensChanged(const std::vector<uint32_t>& listedIds);

// ---- the back end -----------------------------------------------------------

// Registers with the system (display reconfiguration callback, the main run
// loop's delivery source, AppKit's notice); false, with nothing registered,
// when the system refuses.
bool registerWithSystem();
// Ends every registration registerWithSystem made.
void unregisterFromSystem();
// The online displays in the system's order; false when they cannot be read.
bool onlineDisplays(std::vector<uint32_t>* ids);
// The facts of every online display in the system's order; false when they
// cannot be read.
bool readDisplayFacts(std::vector<DisplayFacts>* facts);

} // namespace changes
} // namespace ka

#endif // KA_SCREEN_CHANGES_H
