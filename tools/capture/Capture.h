// Capture.h - `karvo2 capture`: what a Mac's display frameworks answer,
// recorded as a world file (the XML property list macsim's world loader reads).
//
// Written against the Apple interfaces only: on a Mac it records the real
// machine, elsewhere whatever world macsim serves. A replay of the capture
// answers the library's questions as the captured machine did.
#ifndef KARVO2_TOOL_CAPTURE_H
#define KARVO2_TOOL_CAPTURE_H

#include <cstddef>
#include <string>
#include <vector>

namespace karvo2 {

struct CaptureResult {
    std::string xml; // the world file's text
    size_t displays = 0, screens = 0, services = 0;
    // What could not be read as the frameworks hold it, one line each.
    std::vector<std::string> notes;
};

// Asks CoreGraphics, CoreVideo, AppKit, IOKit, CoreDisplay and ColorSync about
// every online display. False with a reason when the world cannot be built.
bool captureWorld(CaptureResult* result, std::string* error);

} // namespace karvo2

#endif
