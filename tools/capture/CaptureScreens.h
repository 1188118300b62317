// CaptureScreens.h - what AppKit answers for each NSScreen, for `karvo2 capture`.
// CaptureScreens.mm asks AppKit on a Mac; CaptureScreens.cpp asks macsim's
// screen list elsewhere, with the same steps.
#ifndef KARVO2_TOOL_CAPTURESCREENS_H
#define KARVO2_TOOL_CAPTURESCREENS_H

#include <cstdint>
#include <string>
#include <vector>

namespace karvo2 {

// Bits of CapturedScreen::edrKnown, one per headroom value the screen gave.
constexpr uint32_t kCapturedEdrCurrent = 0x1;
constexpr uint32_t kCapturedEdrPotential = 0x2;
constexpr uint32_t kCapturedEdrReference = 0x4;

struct CapturedScreen {
    bool hasNumber = false; // "NSScreenNumber" present in the device description
    uint32_t number = 0;
    double backingScaleFactor = 1.0;
    int32_t depth = 0;               // NSWindowDepth
    double frame[4] = {};            // x, y, width, height in Cocoa coordinates
    double visibleFrame[4] = {};     // the same
    bool hasInsets = false;          // safeAreaInsets exists (macOS 12)
    double insets[4] = {};           // top, left, bottom, right
    double edr[3] = {1.0, 1.0, 0.0}; // current, potential, reference
    uint32_t edrKnown = 0;
    bool hasName = false; // localizedName exists and gave a name
    std::string name;
    // The properties newer than macOS 10.11 that the screen responds to.
    std::vector<std::string> selectors;
};

// [NSScreen screens] in their order, read inside an autorelease pool of its own.
std::vector<CapturedScreen> captureScreens();

} // namespace karvo2

#endif
