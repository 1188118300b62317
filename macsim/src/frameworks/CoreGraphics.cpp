// CoreGraphics.cpp - macsim's CoreGraphics display services, answered from
// the world's displays (its display links: CoreVideo.cpp).
#include "frameworks/CFTypes.h"
#include "frameworks/Handles.h"
#include "readers/EnvironmentWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace macsim;
using namespace macsim::detail;

// Answers display queries from the list of displays held in the shared state's world. The list
// calls and CGMainDisplayID first run useEnvironmentWorld and hand out ids; the other display
// calls look such an id up under the lock and give a fallback value or an error when it is
// unknown. Display modes leave as reference-counted objects that the mode getters resolve again.
// Gamma tables are the state changed here: setting one stores a resampled copy, reading goes
// through Display::ramp, and restoring empties the tables so that ramp falls back to a straight
// line.
#define MACSIM_LOCK Lock lock_(state().mutex)

namespace macsim {

// The result points into the displays container, so use it only while the lock is held and the
// list is unchanged. With duplicate ids the first match wins.
Display* World::findDisplay(uint32_t id)
{
    for (Display& d : displays)
        if (d.id == id)
            return &d;
    return nullptr;
}

std::vector<float> Display::ramp(int channel) const
{
    const std::vector<float>& stored =
        channel == 0 ? gammaRed : (channel == 1 ? gammaGreen : gammaBlue);
    // An empty table means that none is set. A stored one is returned at its own length, which
    // callers must not assume equals gammaCapacity.
    if (!stored.empty())
        return stored;
    std::vector<float> identity(gammaCapacity);
    // The fallback rises evenly from 0 to 1: with 256 entries, entry 51 is 51/255 = 0.2. A
    // capacity of 1 gives a single 0 instead of dividing by zero, and a capacity of 0 gives an
    // empty table.
    for (uint32_t i = 0; i < gammaCapacity; ++i)
        identity[i] = gammaCapacity > 1
                          ? static_cast<float>(i) / static_cast<float>(gammaCapacity - 1)
                          : 0.0f;
    return identity;
}

std::string Display::effectiveUuid() const
{
    if (!uuid.empty())
        return uuid;
    char buf[48];
    // Built from the display's own numbers, so the same display gets the same text on each call.
    // The masks hold their groups to the expected width, for 36 characters plus the terminator. Id
    // 1, vendor 0x610, model 0xA050 and serial 0x12345678 give
    // 00000001-0610-A050-1234-000000005678.
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012X", id, vendor & 0xFFFFu,
                  model & 0xFFFFu, (serial >> 16) & 0xFFFFu, serial & 0xFFFFu);
    return buf;
}

// Replaces the whole colorSync value, so custom profiles from an earlier call do not survive. It
// returns the display itself to allow chained calls.
Display& Display::profiles(const std::string& factoryPath, const std::string& customPath)
{
    Value info = Value::dict();
    // DeviceDefaultProfileID names the key of the entry beside it, so the two "1" strings must
    // change together.
    info.set("FactoryProfiles",
             Value::dict({{"DeviceDefaultProfileID", "1"},
                          {"1", Value::dict({{"DeviceModeDescription", "Default"},
                                             {"DeviceProfileURL", Value::url(factoryPath)}})}}));
    // An empty path leaves the key out altogether. Custom entries are bare URLs under their id,
    // whereas factory entries wrap the URL in a dictionary.
    if (!customPath.empty())
        info.set("CustomProfiles", Value::dict({{"1", Value::url(customPath)}}));
    colorSync = info;
    return *this;
}

} // namespace macsim

static Display* display(uint32_t id)
{
    return state().world.findDisplay(id);
}

static std::string idText(uint32_t id)
{
    return std::to_string(id);
}

extern "C" {

const CGRect CGRectZero = {{0, 0}, {0, 0}};

static CGError displayList(const char* name, uint32_t maxDisplays, CGDirectDisplayID* ids,
                           uint32_t* count)
{
    // Runs before the lock is taken and before displays is read; CGMainDisplayID keeps the same
    // order.
    useEnvironmentWorld();
    MACSIM_LOCK;
    journalCall(name, {std::to_string(maxDisplays)});
    if (shouldFail(Fault::OnlineDisplayList)) {
        // A simulated failure still zeroes the count, but leaves the id buffer as it was.
        if (count)
            *count = 0;
        return kCGErrorFailure;
    }
    const auto& displays = state().world.displays;
    uint32_t n = static_cast<uint32_t>(displays.size());
    // Without a buffer, maxDisplays is ignored and the full number is reported, so a caller can
    // ask for the size first. With three displays and maxDisplays 2, a null buffer gives 3, while
    // a real one gets two ids and a count of 2.
    if (ids) {
        n = std::min(n, maxDisplays);
        for (uint32_t i = 0; i < n; ++i)
            ids[i] = displays[i].id;
    }
    if (count)
        *count = n;
    return kCGErrorSuccess;
}

CGError CGGetOnlineDisplayList(uint32_t maxDisplays, CGDirectDisplayID* onlineDisplays,
                               uint32_t* displayCount)
{
    return displayList("CGGetOnlineDisplayList", maxDisplays, onlineDisplays, displayCount);
}

// Lists the same displays as the online call; the journal name is the difference. The
// OnlineDisplayList fault therefore fails this call too.
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount)
{
    return displayList("CGGetActiveDisplayList", maxDisplays, activeDisplays, displayCount);
}

CGDirectDisplayID CGMainDisplayID(void)
{
    useEnvironmentWorld();
    MACSIM_LOCK;
    for (const Display& d : state().world.displays)
        if (d.isMain)
            return d.id;
    // With no display flagged as main, the first in the list stands in.
    return state().world.displays.empty() ? kCGNullDirectDisplay
                                          : state().world.displays.front().id;
}

CGRect CGDisplayBounds(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    journalCall("CGDisplayBounds", {idText(id)});
    const Display* d = display(id);
    if (!d)
        return CGRectZero;
    CGRect r = {{d->x, d->y}, {d->width, d->height}};
    return r;
}

static size_t pixels(const Display* d, bool wide)
{
    if (!d)
        return 0;
    // The mode's pixel size is preferred, then its size in points, then the bounds of the display.
    // A mode with pixelWidth 0 and width 1920 therefore answers 1920.
    if (d->mode) {
        size_t p = wide ? d->mode->pixelWidth : d->mode->pixelHeight;
        size_t pt = wide ? d->mode->width : d->mode->height;
        if (p)
            return p;
        if (pt)
            return pt;
    }
    double v = wide ? d->width : d->height;
    // Zero and negative sizes give 0, as a negative double cannot be converted to size_t.
    // Fractions are dropped.
    return v > 0 ? static_cast<size_t>(v) : 0;
}

size_t CGDisplayPixelsWide(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    return pixels(display(id), true);
}

size_t CGDisplayPixelsHigh(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    return pixels(display(id), false);
}

CGSize CGDisplayScreenSize(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    const Display* d = display(id);
    CGSize s = {0, 0};
    if (d) {
        s.width = d->screenWidthMm;
        s.height = d->screenHeightMm;
    }
    return s;
}

// Generates one yes/no entry point per use. Here #fn turns the function's name into its journal
// entry, so the two cannot drift apart, and field must be a member of Display. An unknown id
// answers 0.
#define MACSIM_FLAG(fn, field)                                                                     \
    boolean_t fn(CGDirectDisplayID id)                                                             \
    {                                                                                              \
        MACSIM_LOCK;                                                                               \
        journalCall(#fn, {idText(id)});                                                            \
        const Display* d = display(id);                                                            \
        return d && d->field ? 1u : 0u;                                                            \
    }
MACSIM_FLAG(CGDisplayIsMain, isMain)
MACSIM_FLAG(CGDisplayIsBuiltin, isBuiltin)
MACSIM_FLAG(CGDisplayIsInMirrorSet, inMirrorSet)
#undef MACSIM_FLAG

boolean_t CGDisplayIsOnline(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    // Being in the list is what makes a display online; no flag is consulted.
    return display(id) ? 1u : 0u;
}

CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    const Display* d = display(id);
    return d ? d->mirrorsDisplay : kCGNullDirectDisplay;
}

double CGDisplayRotation(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    journalCall("CGDisplayRotation", {idText(id)});
    const Display* d = display(id);
    return d ? d->rotation : 0.0;
}

CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    journalCall("CGDisplayCopyDisplayMode", {idText(id)});
    const Display* d = display(id);
    // The fault is asked about last, so it is not queried for a display that has no mode to copy.
    if (!d || !d->mode || shouldFail(Fault::CopyDisplayMode))
        return nullptr;
    // By the Copy naming rule the caller owns this object and gives it back with
    // CGDisplayModeRelease.
    return newModeObject(*d, *d->mode);
}

CFTypeID CGDisplayModeGetTypeID(void)
{
    return kTypeDisplayMode;
}

// Shared by the mode getters, which pass their own name as what and answer zero when this returns
// null.
static const CGDisplayMode* modeOf(CGDisplayModeRef mode, const char* what)
{
    return lookupAs<CGDisplayMode>(mode, kTypeDisplayMode, what);
}

double CGDisplayModeGetRefreshRate(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    journalCall("CGDisplayModeGetRefreshRate");
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetRefreshRate");
    return m ? m->mode.refreshRate : 0.0;
}

size_t CGDisplayModeGetWidth(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetWidth");
    return m ? m->mode.width : 0;
}

size_t CGDisplayModeGetHeight(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetHeight");
    return m ? m->mode.height : 0;
}

size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetPixelWidth");
    return m ? m->mode.pixelWidth : 0;
}

size_t CGDisplayModeGetPixelHeight(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    const CGDisplayMode* m = modeOf(mode, "CGDisplayModeGetPixelHeight");
    return m ? m->mode.pixelHeight : 0;
}

CGDisplayModeRef CGDisplayModeRetain(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    if (mode)
        retainObject(modeOf(mode, "CGDisplayModeRetain"));
    return mode;
}

void CGDisplayModeRelease(CGDisplayModeRef mode)
{
    MACSIM_LOCK;
    journalCall("CGDisplayModeRelease");
    if (!mode)
        return; // NULL-safe, unlike CFRelease
    // The address is searched for in the live set without being read, so a mode already freed
    // stops here and never reaches releaseObject.
    if (!state().live.count(mode)) {
        noteOverRelease("CGDisplayModeRelease of a released or unknown mode (over-release)");
        return;
    }
    releaseObject(mode);
}

// Works like the flag macro, but each use supplies its own answer for an unknown id: 0 for vendor
// and model, all bits set for the serial number.
#define MACSIM_NUMBER(fn, field, none)                                                             \
    uint32_t fn(CGDirectDisplayID id)                                                              \
    {                                                                                              \
        MACSIM_LOCK;                                                                               \
        journalCall(#fn, {idText(id)});                                                            \
        const Display* d = display(id);                                                            \
        return d ? d->field : (none);                                                              \
    }
MACSIM_NUMBER(CGDisplayVendorNumber, vendor, 0u)
MACSIM_NUMBER(CGDisplayModelNumber, model, 0u)
MACSIM_NUMBER(CGDisplaySerialNumber, serial, 0xFFFFFFFFu)
#undef MACSIM_NUMBER

uint32_t CGDisplayUnitNumber(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    const auto& displays = state().world.displays;
    // The unit number is the position in the list, so it shifts when displays are added or removed
    // ahead of this one. The first display and an unknown id both give 0.
    for (size_t i = 0; i < displays.size(); ++i)
        if (displays[i].id == id)
            return static_cast<uint32_t>(i);
    return 0;
}

io_service_t CGDisplayIOServicePort(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    journalCall("CGDisplayIOServicePort", {idText(id)});
    const Display* d = display(id);
    // ioService is an index into world.services, and a negative value means there is no service.
    // The sign is tested before the cast to size_t, and an index past the end also gives the null
    // handle.
    if (!d || d->ioService < 0 ||
        static_cast<size_t>(d->ioService) >= state().world.services.size())
        return IO_OBJECT_NULL;
    return aliasHandle(static_cast<size_t>(d->ioService));
}

uint32_t CGDisplayGammaTableCapacity(CGDirectDisplayID id)
{
    MACSIM_LOCK;
    journalCall("CGDisplayGammaTableCapacity", {idText(id)});
    const Display* d = display(id);
    return d ? d->gammaCapacity : 0;
}

CGError CGGetDisplayTransferByTable(CGDirectDisplayID id, uint32_t capacity, CGGammaValue* red,
                                    CGGammaValue* green, CGGammaValue* blue, uint32_t* sampleCount)
{
    MACSIM_LOCK;
    journalCall("CGGetDisplayTransferByTable", {idText(id), std::to_string(capacity)});
    const Display* d = display(id);
    // Bad arguments are reported first, then a display without gamma support, and a simulated
    // failure last. The output buffers stay untouched on these early returns.
    if (!d || !red || !green || !blue || !sampleCount)
        return kCGErrorIllegalArgument;
    if (d->gammaCapacity == 0)
        return kCGErrorNoneAvailable;
    if (shouldFail(Fault::TransferTableGet))
        return kCGErrorFailure;
    // Limited by both the caller's buffers and the hardware table, so asking for 1024 samples of a
    // 256-entry display yields 256.
    uint32_t n = std::min(capacity, d->gammaCapacity);
    // This fault halves the count while still returning success: 256 becomes 128. Callers have to
    // rely on sampleCount, not on the capacity they passed.
    if (shouldFail(Fault::ShortSampleCount))
        n /= 2;
    CGGammaValue* out[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        std::vector<float> ramp = d->ramp(c);
        // The size test keeps the read in bounds when a stored table is shorter than
        // gammaCapacity.
        for (uint32_t i = 0; i < n && i < ramp.size(); ++i)
            out[c][i] = ramp[i];
    }
    *sampleCount = n;
    return kCGErrorSuccess;
}

// Linear resampling of a table to the hardware size, clamped to [0, 1].
static std::vector<float> resample(const CGGammaValue* in, uint32_t size, uint32_t capacity)
{
    // Requires size to be at least 1, because size - 1 is unsigned and would wrap; the setter
    // rejects an empty table before calling.
    std::vector<float> out(capacity);
    for (uint32_t i = 0; i < capacity; ++i) {
        // Maps the first and last output entries to the first and last inputs. Stretching {0, 0.5,
        // 1} to five entries puts entry 1 at position 0.5, halfway between 0 and 0.5, giving 0.25.
        // Converting i to double first keeps the product from overflowing 32 bits, and a capacity
        // of 1 takes the first sample.
        double pos = capacity > 1 ? static_cast<double>(i) * (size - 1) / (capacity - 1) : 0.0;
        uint32_t lo = static_cast<uint32_t>(pos);
        // At the last entry lo is already the final sample, so lo + 1 would read past the input.
        uint32_t hi = std::min(lo + 1, size - 1);
        double t = pos - lo;
        double v = in[lo] * (1.0 - t) + in[hi] * t;
        // Written as a negated test so that NaN, which fails any comparison, also becomes 0.
        if (!(v >= 0.0))
            v = 0.0;
        out[i] = static_cast<float>(std::min(v, 1.0));
    }
    return out;
}

CGError CGSetDisplayTransferByTable(CGDirectDisplayID id, uint32_t tableSize,
                                    const CGGammaValue* red, const CGGammaValue* green,
                                    const CGGammaValue* blue)
{
    MACSIM_LOCK;
    journalCall("CGSetDisplayTransferByTable", {idText(id), std::to_string(tableSize)});
    Display* d = display(id);
    // The checks and the simulated failure come before the first store, so a refused call leaves
    // the earlier tables in place.
    if (!d || !red || !green || !blue || tableSize == 0)
        return kCGErrorIllegalArgument;
    if (d->gammaCapacity == 0)
        return kCGErrorNoneAvailable;
    if (shouldFail(Fault::TransferTableSet))
        return kCGErrorFailure;
    // The caller's tables are kept as given, next to the resampled ones that reads return. Setting
    // 256 samples on a 1024-entry display keeps 256 here and 1024 in the gamma tables.
    d->lastSetRed.assign(red, red + tableSize);
    d->lastSetGreen.assign(green, green + tableSize);
    d->lastSetBlue.assign(blue, blue + tableSize);
    d->gammaRed = resample(red, tableSize, d->gammaCapacity);
    d->gammaGreen = resample(green, tableSize, d->gammaCapacity);
    d->gammaBlue = resample(blue, tableSize, d->gammaCapacity);
    return kCGErrorSuccess;
}

void CGDisplayRestoreColorSyncSettings(void)
{
    MACSIM_LOCK;
    // Clearing is enough, because ramp treats an empty table as the straight line. This covers all
    // displays and leaves the lastSet tables alone.
    for (Display& d : state().world.displays) {
        d.gammaRed.clear();
        d.gammaGreen.clear();
        d.gammaBlue.clear();
    }
}

} // extern "C"
