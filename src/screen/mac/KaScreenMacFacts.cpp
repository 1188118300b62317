// KaScreenMacFacts.cpp - the facts an enumeration captures about a display:
// its modes (CoreGraphics, with the duplicate low-resolution modes shown),
// the current mode, the UUID, the built-in flag, the physical size and the
// localized name.
#include "screen/mac/KaScreenMacFacts.h"

#include <cctype>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include <ApplicationServices/ApplicationServices.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include "screen/mac/KaCFString.h"
#include "screen/mac/KaCFValues.h"
#include "screen/mac/KaFrameworkLoader.h"
#include "screen/mac/KaObjcScreen.h"

namespace {

const char* const kCoreGraphicsImage =
    "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";
// Lazy binding, as RTLD_LAZY on a Mac.
const int kLazyBinding = 1;

// Mode I/O flags, as IOGraphicsTypes.h numbers them.
const uint32_t kModeDefaultFlag = 0x00000004;
const uint32_t kModeInterlacedFlag = 0x00000040;
const uint32_t kModeStretchedFlag = 0x00000800;
const uint32_t kModeNativeFlag = 0x02000000;

const size_t kUuidLength = 36;

typedef CFStringRef (*CopyPixelEncodingFunc)(CGDisplayModeRef mode);

// CGDisplayModeCopyPixelEncoding is deprecated since 10.11 and has no
// replacement for the bit depth, so it is looked up at run time: an SDK or a
// system without it gives bits per pixel 0 rather than a failed build or load.
class PixelEncodings {
public:
    PixelEncodings() : m_image(ka::frameworkOpen(kCoreGraphicsImage, kLazyBinding))
    {
        if (m_image != nullptr)
            m_copy = reinterpret_cast<CopyPixelEncodingFunc>(
                ka::frameworkSymbol(m_image, "CGDisplayModeCopyPixelEncoding"));
    }
    ~PixelEncodings()
    {
        if (m_image != nullptr)
            ka::frameworkClose(m_image);
    }
    PixelEncodings(const PixelEncodings&) = delete;
    PixelEncodings& operator=(const PixelEncodings&) = delete;

    uint32_t bitsOf(CGDisplayModeRef mode) const
    {
        if (m_copy == nullptr)
            return 0;
        CFStringRef encoding = m_copy(mode);
        if (encoding == nullptr)
            return 0;
        const ka::ScopedCF owned(encoding);
        if (CFGetTypeID(encoding) != CFStringGetTypeID())
            return 0;
        return ka::bitsOfPixelEncoding(KaGetStringFromCFString(encoding));
    }

private:
    void* m_image;
    CopyPixelEncodingFunc m_copy = nullptr;
};

int32_t clampedExtent(size_t value)
{
    const size_t most = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value < most ? value : most);
}

KaDisplayMode describeMode(CGDisplayModeRef mode, const PixelEncodings& encodings)
{
    KaDisplayMode described = {};
    described.size = KaSizeMake(clampedExtent(CGDisplayModeGetWidth(mode)),
                                clampedExtent(CGDisplayModeGetHeight(mode)));
    described.pixelSize = KaSizeMake(clampedExtent(CGDisplayModeGetPixelWidth(mode)),
                                     clampedExtent(CGDisplayModeGetPixelHeight(mode)));
    described.refreshRate = CGDisplayModeGetRefreshRate(mode);
    described.bitsPerPixel = encodings.bitsOf(mode);
    described.ioFlags = CGDisplayModeGetIOFlags(mode);
    described.ioModeId = CGDisplayModeGetIODisplayModeID(mode);
    uint32_t flags = 0;
    if (CGDisplayModeIsUsableForDesktopGUI(mode))
        flags |= KA_MODE_USABLE_FOR_DESKTOP;
    if (described.ioFlags & kModeNativeFlag)
        flags |= KA_MODE_NATIVE;
    if (described.ioFlags & kModeDefaultFlag)
        flags |= KA_MODE_DEFAULT;
    if (described.ioFlags & kModeInterlacedFlag)
        flags |= KA_MODE_INTERLACED;
    if (described.ioFlags & kModeStretchedFlag)
        flags |= KA_MODE_STRETCHED;
    described.flags = flags;
    return described;
}

// Every mode of the display in the system's order, the HiDPI twins and other
// duplicate low-resolution modes included; empty when the system gives no
// list or the option dictionary cannot be made.
std::vector<KaDisplayMode> systemModes(uint32_t displayId, const PixelEncodings& encodings)
{
    std::vector<KaDisplayMode> modes;
    const void* keys[] = {kCGDisplayShowDuplicateLowResolutionModes};
    const void* values[] = {kCFBooleanTrue};
    CFDictionaryRef options = CFDictionaryCreate(
        nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (options == nullptr)
        return modes;
    const ka::ScopedCF ownedOptions(options);
    CFArrayRef all = CGDisplayCopyAllDisplayModes(displayId, options);
    if (all == nullptr)
        return modes;
    const ka::ScopedCF ownedAll(all);
    const CFIndex count = CFArrayGetCount(all);
    modes.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(all, i);
        if (entry == nullptr || CFGetTypeID(entry) != CGDisplayModeGetTypeID())
            continue;
        // The array holds its modes; they are borrowed here.
        CGDisplayModeRef mode = static_cast<CGDisplayModeRef>(const_cast<void*>(entry));
        modes.push_back(describeMode(mode, encodings));
    }
    return modes;
}

// The UUID as 36 upper-case characters; false when the system gives none.
bool displayUuid(uint32_t displayId, std::string* text)
{
    CFUUIDRef uuid = CGDisplayCreateUUIDFromDisplayID(displayId);
    if (uuid == nullptr)
        return false;
    const ka::ScopedCF ownedUuid(uuid);
    CFStringRef string = CFUUIDCreateString(nullptr, uuid);
    if (string == nullptr)
        return false;
    const ka::ScopedCF ownedString(string);
    std::string converted = KaGetStringFromCFString(string);
    if (converted.size() != kUuidLength)
        return false;
    for (char& c : converted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    *text = std::move(converted);
    return true;
}

} // namespace

namespace ka {

uint32_t bitsOfPixelEncoding(const std::string& encoding)
{
    uint32_t bits = 0;
    for (const char c : encoding) {
        if (c == 'R' || c == 'G' || c == 'B')
            ++bits;
    }
    return bits;
}

ScreenFacts captureScreenFacts(uint32_t displayId, const KaObjcScreenTable& screens)
{
    ScreenFacts facts;
    facts.displayId = displayId;
    facts.live = &macLiveQueries();

    const PixelEncodings encodings;
    KaDisplayMode current = {};
    CGDisplayModeRef currentMode = CGDisplayCopyDisplayMode(displayId);
    if (currentMode != nullptr) {
        // Released on every path, also when describing it throws.
        struct ModeOwner {
            CGDisplayModeRef mode;
            ~ModeOwner() { CGDisplayModeRelease(mode); }
        } owner{currentMode};
        current = describeMode(currentMode, encodings);
        facts.hasCurrentMode = true;
    }
    facts.modes = tidyModes(systemModes(displayId, encodings), facts.hasCurrentMode, current);
    if (facts.hasCurrentMode) {
        current.flags |= KA_MODE_CURRENT;
        facts.currentMode = current;
    }

    facts.hasUuid = displayUuid(displayId, &facts.uuid);
    facts.builtin = CGDisplayIsBuiltin(displayId) != 0;
    const CGSize size = CGDisplayScreenSize(displayId);
    facts.physicalSize = KaScreenSizeMake(size.width, size.height);
    facts.hasLocalizedName = screens.localizedName(displayId, &facts.localizedName);
    return facts;
}

} // namespace ka
