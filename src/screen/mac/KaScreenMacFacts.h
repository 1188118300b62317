// KaScreenMacFacts.h - what the macOS back end reads about a display for the
// side table: the captured facts at enumeration, and the live AppKit queries.
// Internal to the library.
#ifndef KA_SCREEN_MAC_FACTS_H
#define KA_SCREEN_MAC_FACTS_H

#include <cstdint>
#include <string>

#include "screen/KaScreenFacts.h"

class KaObjcScreenTable;

namespace ka {

// Modes, current mode, UUID, built-in flag, physical size and localized name
// of the display, with the live queries attached; the name comes from the
// update's table of AppKit's screens. What the system does not give stays
// unset; every object obtained is released before it returns.
ScreenFacts captureScreenFacts(uint32_t displayId, const KaObjcScreenTable& screens);

// The work area, safe area and headroom, read from AppKit when asked.
const LiveScreenQueries& macLiveQueries();

// The bits of a pixel encoding's R, G and B letters
// ("--------RRRRRRRRGGGGGGGGBBBBBBBB" gives 24); 0 for none.
uint32_t bitsOfPixelEncoding(const std::string& encoding);

} // namespace ka

#endif // KA_SCREEN_MAC_FACTS_H
