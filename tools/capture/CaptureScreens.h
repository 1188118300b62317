// CaptureScreens.h - what AppKit answers for each NSScreen, for `karvo2 capture`.
// CaptureScreens.mm asks AppKit on a Mac; CaptureScreens.cpp asks macsim's
// screen list elsewhere, with the same steps.
#ifndef KARVO2_TOOL_CAPTURESCREENS_H
#define KARVO2_TOOL_CAPTURESCREENS_H

#include <cstdint>
#include <vector>

namespace karvo2 {

struct CapturedScreen {
    bool hasNumber = false; // "NSScreenNumber" present in the device description
    uint32_t number = 0;
    double backingScaleFactor = 1.0;
    int32_t depth = 0; // NSWindowDepth
};

// [NSScreen screens] in their order, read inside an autorelease pool of its own.
std::vector<CapturedScreen> captureScreens();

} // namespace karvo2

#endif
