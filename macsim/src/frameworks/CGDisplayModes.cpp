// CGDisplayModes.cpp - macsim's display mode list: CGDisplayCopyAllDisplayModes
// with its duplicate-modes option, and the mode getters beyond size and rate.
#include "frameworks/CFTypes.h"

#include <cmath>

using namespace macsim;
using namespace macsim::detail;

// Holds the mode lists of displays and hands them out as CF arrays of mode objects. Displays are
// filled through addMode and currentModeAt; a copy call then picks the modes that fit the options
// and passes each through newModeObject, which copies it and fills in missing sizes. The getters
// read that copy, so later changes to the display do not reach objects already handed out.
#define MACSIM_LOCK Lock lock_(state().mutex)

// Immortal because the exported constant further down points straight at it.
static __CFString g_duplicateModesKey("kCGDisplayShowDuplicateLowResolutionModes", true);

namespace macsim {

const char* const kPixelEncoding32Bit = "--------RRRRRRRRGGGGGGGGBBBBBBBB";
const char* const kPixelEncoding30Bit = "--RRRRRRRRRRGGGGGGGGGGBBBBBBBBBB";

// onlyWithDuplicates is left out of the comparison. That way the current mode, whose flag
// currentModeAt clears, still equals the list entry it was copied from.
bool DisplayMode::operator==(const DisplayMode& o) const
{
    return refreshRate == o.refreshRate && width == o.width && height == o.height &&
           pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight && ioFlags == o.ioFlags &&
           modeId == o.modeId && usableForDesktopGUI == o.usableForDesktopGUI &&
           pixelEncoding == o.pixelEncoding;
}

// The reference lets the caller set the remaining fields, but it points into the modes vector, so
// the next addMode may invalidate it.
DisplayMode& Display::addMode(size_t pointWidth, size_t pointHeight, size_t pixelsWide,
                              size_t pixelsHigh, double hz, int32_t id)
{
    DisplayMode m;
    m.width = pointWidth;
    m.height = pointHeight;
    m.pixelWidth = pixelsWide;
    m.pixelHeight = pixelsHigh;
    m.refreshRate = hz;
    m.modeId = id;
    modes.push_back(m);
    return modes.back();
}

Display& Display::currentModeAt(size_t index)
{
    // An index past the end leaves the current mode as it was. Otherwise the entry is copied, and
    // later edits to the list do not affect it.
    if (index < modes.size()) {
        mode = modes[index];
        mode->onlyWithDuplicates = false;
    }
    return *this;
}

namespace detail {

// A side of the bounds as a whole number of points; 0 when it is not one.
static size_t boundsExtent(double side)
{
    // The range is tested before the cast because converting a negative, huge or NaN double to
    // size_t is undefined; NaN fails the first comparison. A fraction is dropped, so 1440.5 gives
    // 1440.
    return side >= 0.0 && side < 1e9 ? static_cast<size_t>(side) : 0;
}

CGDisplayMode* newModeObject(const Display& display, const DisplayMode& mode)
{
    auto* m = create<CGDisplayMode>(Category::DisplayMode);
    m->mode = mode;
    // Point sizes must be settled before pixel sizes, which fall back on them. With width and
    // pixelWidth both 0 and bounds 1440 wide, both become 1440, while a given pixelWidth of 2880
    // is kept.
    if (!m->mode.width)
        m->mode.width = boundsExtent(display.width);
    if (!m->mode.height)
        m->mode.height = boundsExtent(display.height);
    if (!m->mode.pixelWidth)
        m->mode.pixelWidth = m->mode.width;
    if (!m->mode.pixelHeight)
        m->mode.pixelHeight = m->mode.height;
    return m;
}

} // namespace detail
} // namespace macsim

// Whether the options ask for the duplicate low-resolution modes: the key
// with kCFBooleanTrue, as CoreGraphics reads it.
static bool showsDuplicates(CFDictionaryRef options)
{
    // Null options are an ordinary request for the default list, so they return before any lookup.
    if (!options)
        return false;
    auto* dict = lookupAs<__CFDictionary>(options, kTypeDictionary, "CGDisplayCopyAllDisplayModes");
    if (!dict)
        return false;
    // The key is matched by CFEqual, so a caller's own string with the same text works. The value
    // is compared by pointer, so a CFNumber holding 1 does not count as true.
    const long at = dict->indexOf(&g_duplicateModesKey);
    return at >= 0 && dict->entries[static_cast<size_t>(at)].second == kCFBooleanTrue;
}

static const CGDisplayMode* modeOf(CGDisplayModeRef mode, const char* what)
{
    return lookupAs<CGDisplayMode>(mode, kTypeDisplayMode, what);
}

extern "C" {

const CFStringRef kCGDisplayShowDuplicateLowResolutionModes = &g_duplicateModesKey;

CFArrayRef CGDisplayCopyAllDisplayModes(CGDirectDisplayID id, CFDictionaryRef options)
{
    MACSIM_LOCK;
    const bool duplicates = showsDuplicates(options);
    journalCall("CGDisplayCopyAllDisplayModes",
                {std::to_string(id), duplicates ? "duplicates" : "no duplicates"});
    const Display* d = state().world.findDisplay(id);
    if (!d || shouldFail(Fault::CopyAllDisplayModes))
        return nullptr;
    auto* array = create<__CFArray>();
    // A display without a mode list still reports its current mode, whatever its duplicates flag.
    // With neither, the result is an empty array, not null.
    if (d->modes.empty()) {
        if (d->mode)
            array->values.push_back(newModeObject(*d, *d->mode));
        return array;
    }
    // Objects are made anew on each call, so the same mode has different pointers in two arrays.
    // Each new reference passes to the array, which is why nothing is retained or released here.
    for (const DisplayMode& mode : d->modes)
        if (duplicates || !mode.onlyWithDuplicates)
            array->values.push_back(newModeObject(*d, mode));
    return array;
}

uint32_t CGDisplayModeGetIOFlags(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetIOFlags");
    return m ? m->mode.ioFlags : 0;
}

int32_t CGDisplayModeGetIODisplayModeID(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetIODisplayModeID");
    return m ? m->mode.modeId : 0;
}

bool CGDisplayModeIsUsableForDesktopGUI(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeIsUsableForDesktopGUI");
    return m && m->mode.usableForDesktopGUI;
}

CFStringRef CGDisplayModeCopyPixelEncoding(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    journalCall("CGDisplayModeCopyPixelEncoding");
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeCopyPixelEncoding");
    // Null can mean a bad mode, a mode with no encoding set or an injected failure.
    if (!m || !m->mode.pixelEncoding || shouldFail(Fault::PixelEncoding))
        return nullptr;
    return makeString(*m->mode.pixelEncoding);
}

} // extern "C"
