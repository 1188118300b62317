// KaScreenFacts.h - what the library keeps about a listed screen beyond its
// record, in a private side table: the exported classes' layouts are part of
// the ABI, so nothing can be added to them. Internal to the library.
//
// An enumeration stores one entry per screen it appends; the manager's clear()
// drops a screen's entry before it destroys the screen, so an entry lives
// exactly as long as the handle. The table is written only under the screen
// list lock, by the enumeration and by clear(), and read without it by the
// getters, which the header's thread rule keeps apart from both.
#ifndef KA_SCREEN_FACTS_H
#define KA_SCREEN_FACTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "libkarvo2.h"

class KaScreen;

namespace ka {

// The answers a back end reads from the system when asked, for the values
// that change without a reconfiguration: plain functions, so that a back end
// can keep its table in constant-initialised storage.
struct LiveScreenQueries {
    // false when the system cannot answer (no AppKit screen for the display).
    bool (*workArea)(uint32_t displayId, KaRect* area);
    bool (*safeAreaInsets)(uint32_t displayId, KaInsets* insets);
    // The EDR values; the neutral 1.0 / 1.0 / 0.0 for what is not known.
    KaScreenEdr (*edr)(uint32_t displayId);
};

struct ScreenFacts {
    uint32_t displayId = 0;
    std::vector<KaDisplayMode> modes; // deduplicated and sorted (tidyModes)
    bool hasCurrentMode = false;
    KaDisplayMode currentMode = {};
    bool hasUuid = false;
    std::string uuid; // 36 upper-case characters
    bool builtin = false;
    KaScreenSize physicalSize = {0.0, 0.0};
    bool hasLocalizedName = false;
    std::string localizedName;
    // Borrowed, static in the back end; null when nothing answers live.
    const LiveScreenQueries* live = nullptr;
};

// Stores (or replaces) the entry of screen. Call with the screen list lock held.
void setScreenFacts(const KaScreen* screen, ScreenFacts facts);
// Drops the entry of screen, if any. Call with the screen list lock held.
void forgetScreenFacts(const KaScreen* screen) noexcept;
// The entry of screen, or null when it has none (a null screen, a screen not
// made by an enumeration). Valid until the screen's entry is dropped.
const ScreenFacts* screenFacts(const KaScreen* screen);

// The list as the header promises it, from the system's modes in the system's
// order: exact duplicates dropped (the first is kept), sorted, and
// KA_MODE_CURRENT set on the first entry equal to current in every field when
// hasCurrent. The modes' own KA_MODE_CURRENT bits are ignored.
std::vector<KaDisplayMode> tidyModes(std::vector<KaDisplayMode> systemModes, bool hasCurrent,
                                     const KaDisplayMode& current);

// Whether two modes agree in every field, KA_MODE_CURRENT aside.
bool sameMode(const KaDisplayMode& a, const KaDisplayMode& b);

} // namespace ka

#endif // KA_SCREEN_FACTS_H
