// Capture.cpp - `karvo2 capture`: asks the display frameworks what the library
// asks them, and more of the same (every mode value, the whole registry entry),
// and writes the answers in the world-file schema of macsim/README.md.
#include "capture/Capture.h"

#include "capture/CaptureRegistry.h"
#include "capture/CaptureScreens.h"
#include "capture/CaptureValues.h"
#include "capture/FrameworkImage.h"

#include <ApplicationServices/ApplicationServices.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <CoreVideo/CoreVideo.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/graphics/IOGraphicsLib.h>

#include <cstdio>
#include <vector>

namespace karvo2 {
namespace {

using ServicePortFunction = io_service_t (*)(CGDirectDisplayID);
// Deprecated since 10.11 with no replacement, so looked up as the library does.
using PixelEncodingFunction = CFStringRef (*)(CGDisplayModeRef);
using CoreDisplayInfoFunction = CFDictionaryRef (*)(CGDirectDisplayID);

// The classes whose services the enumeration looks for.
constexpr const char* kServiceClasses[] = {"IODisplayConnect", "AppleCLCD2",
                                           "IOMobileFramebufferShim"};
// The library lists at most this many displays.
constexpr uint32_t kMaxDisplays = 128;
// Real tables hold 256 or 1024 entries; a larger one is left out, not allocated.
constexpr uint32_t kMaxGammaCapacity = 65536;

// Labels a display in the notes. The text is 10 characters, 8 hex digits and a terminator, 19
// bytes of the 32; id 1 gives "display 0x00000001".
std::string displayName(CGDirectDisplayID id)
{
    char text[32];
    std::snprintf(text, sizeof text, "display 0x%08X", id);
    return text;
}

// Gathers one capture in a single pass of run(): look up the optional functions, walk the
// registry, then build the displays, screens, services and frameworks into one property list. The
// steps share members, so their order matters: displayEntry() reads the service places that
// walkRegistry() works out, and run() reads the selectors that screenEntries() leaves behind. The
// members only accumulate and are never reset, so one object serves one capture.
class Capturer {
public:
    // On success fills every field of *result and leaves *error alone; on failure sets *error
    // only, and the notes gathered so far are not handed out.
    bool run(CaptureResult* result, std::string* error);

private:
    void walkRegistry(const std::vector<CGDirectDisplayID>& ids);
    CFMutableDictionaryRef serviceEntry(io_object_t service);
    CFMutableArrayRef superclasses(const char* className);
    CFMutableDictionaryRef displayEntry(CGDirectDisplayID id, size_t index);
    CFMutableDictionaryRef modeEntry(CGDisplayModeRef mode);
    void putMode(CFMutableDictionaryRef entry, CGDirectDisplayID id);
    void putModes(CFMutableDictionaryRef entry, CGDirectDisplayID id);
    void putDisplayLink(CFMutableDictionaryRef entry, CGDirectDisplayID id);
    void putGamma(CFMutableDictionaryRef entry, CGDirectDisplayID id);
    void putColorSync(CFMutableDictionaryRef entry, CGDirectDisplayID id);
    CFMutableArrayRef screenEntries();
    CFMutableDictionaryRef frameworkEntry();
    // A copy of a dictionary the frameworks made (released here), or nothing.
    void putAnswer(CFMutableDictionaryRef entry, CFStringRef key, CFDictionaryRef answer);

    // Makes the objects of the tree and keeps count of trouble along the way: the put calls are
    // not checked one by one, run() asks broken() and leftOut() once at the end.
    PlistBuilder m_plist;
    // Kept in the order the steps meet trouble, and moved into the result by run().
    std::vector<std::string> m_notes;
    // Members rather than locals of run(), so that the images stay open for as long as the
    // function pointers below may be called.
    Image m_coreGraphics, m_coreDisplay;
    // Null when CoreGraphics did not open or lacks the symbol; walkRegistry() then lends no
    // service to any display.
    ServicePortFunction m_servicePort = nullptr;
    PixelEncodingFunction m_pixelEncoding = nullptr;
    // Which newer NSScreen properties the first screen responds to; none
    // recorded when there is no screen.
    bool m_haveSelectors = false;
    std::vector<std::string> m_selectors;
    // Null when CoreDisplay did not open or lacks the symbol; displays then get no CoreDisplayInfo
    // key.
    CoreDisplayInfoFunction m_coreDisplayInfo = nullptr;
    // Holds one reference to each entry until the capturer is destroyed, so serviceEntry() can
    // still query a service long after its iterator is gone.
    ServiceSet m_services;
    // A permutation of the indices of m_services, made by mergeWalks(). The Services array is
    // written in this order.
    std::vector<size_t> m_serviceOrder;   // entries of m_services in the world's order
    // Runs parallel to the display ids given to walkRegistry(), and is what a display's IOService
    // key holds.
    std::vector<long> m_displayService;   // per display: its place in that order, or -1
    // The inverse of m_serviceOrder: an order of 0, 3, 1, 2 gives the places 0, 2, 3, 1.
    std::vector<size_t> m_placeOfService; // per entry of m_services: its place
};

// Takes over the caller's reference to `answer`, which must not be used afterwards. The copy has
// to be made before the release, and a null answer leaves the key out altogether.
void Capturer::putAnswer(CFMutableDictionaryRef entry, CFStringRef key, CFDictionaryRef answer)
{
    if (!answer)
        return;
    m_plist.put(entry, key, m_plist.plistCopy(answer));
    CFRelease(answer);
}

// Collects the services in two rounds, the class walks and then the port of each display, and
// settles their common order only when both are done. Until mergeWalks() has run, an entry is
// known by its index in m_services; the file needs its place in the written array, so the display
// links are translated last.
void Capturer::walkRegistry(const std::vector<CGDirectDisplayID>& ids)
{
    std::vector<std::vector<size_t>> walks;
    for (const char* className : kServiceClasses) {
        io_iterator_t iterator = IO_OBJECT_NULL;
        // IOServiceGetMatchingServices consumes the reference to the matching dictionary, so there
        // is nothing to release here, even when it fails.
        if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(className),
                                         &iterator) != KERN_SUCCESS) {
            m_notes.push_back(std::string("the registry did not list the services of class ") +
                              className + "; the capture has none");
            continue;
        }
        // Holds indices, not services. IOIteratorNext hands over a reference, which add() keeps
        // or, for a service already held, releases; a service met in two walks thus has the same
        // index in both, and that is what ties the walks together in the merge.
        std::vector<size_t> walk;
        while (io_object_t service = IOIteratorNext(iterator))
            walk.push_back(m_services.add(service));
        IOObjectRelease(iterator);
        walks.push_back(std::move(walk));
    }
    // The services CoreGraphics lends for each display, which need not be of
    // those classes (on an Intel Mac it is the framebuffer).
    std::vector<long> lent(ids.size(), -1);
    for (size_t i = 0; i < ids.size() && m_servicePort; ++i) {
        // The port is only lent by CoreGraphics, while add() takes a reference for itself, hence
        // the retain. If the retain fails the display keeps -1 and gets no IOService key.
        const io_service_t port = m_servicePort(ids[i]);
        if (port != IO_OBJECT_NULL && IOObjectRetain(port) == KERN_SUCCESS)
            lent[i] = static_cast<long>(m_services.add(port));
    }
    // Must come after the last add(), because the count fixes the size of the order. A lent
    // service that is in no walk has no neighbours to respect and is placed by its index alone.
    m_serviceOrder = mergeWalks(m_services.size(), walks);
    m_placeOfService.assign(m_services.size(), 0);
    for (size_t place = 0; place < m_serviceOrder.size(); ++place)
        m_placeOfService[m_serviceOrder[place]] = place;
    // From index to place: with the order 0, 3, 1, 2, a display lent entry 3 is recorded with
    // IOService 1, the second element of the Services array.
    for (long service : lent)
        m_displayService.push_back(
            service < 0 ? -1 : static_cast<long>(m_placeOfService[static_cast<size_t>(service)]));
}

// Lists the ancestors of a class from the nearest upwards, without the class itself. The caller
// owns the returned array, which is empty when no superclass is found and may be null when none
// could be made.
CFMutableArrayRef Capturer::superclasses(const char* className)
{
    CFMutableArrayRef chain = m_plist.newArray();
    CFStringRef current = m_plist.text(className);
    // Classes have few ancestors; the bound and the check for repeats only
    // guard against a registry that names a class its own ancestor.
    for (int step = 0; current && chain && step < 64; ++step) {
        // The superclass is looked up before `current` is released, since the call still needs the
        // name. Clearing `current` afterwards keeps the release behind the loop from dropping it a
        // second time.
        CFStringRef parent = IOObjectCopySuperclassForClass(current);
        CFRelease(current);
        current = nullptr;
        if (!parent)
            break;
        bool seen = false;
        for (CFIndex i = 0, n = CFArrayGetCount(chain); i < n && !seen; ++i)
            seen = CFEqual(CFArrayGetValueAtIndex(chain, i), parent);
        // Ends a cycle: with B above A and A above B, a start from A collects B and A, then meets
        // B again and stops. The repeated name is not in the array by this reference, so it is
        // released here.
        if (seen) {
            CFRelease(parent);
            break;
        }
        CFArrayAppendValue(chain, parent);
        // The reference from the copy call moves on to `current` and is given up in the next step,
        // or behind the loop when the bound of 64 ends it.
        current = parent;
    }
    if (current)
        CFRelease(current);
    return chain;
}

// Describes one registry entry. Each missing answer simply leaves its key out, apart from Class,
// which is always put; only missing properties are worth a note, as they are the bulk of the
// entry.
CFMutableDictionaryRef Capturer::serviceEntry(io_object_t service)
{
    CFMutableDictionaryRef entry = m_plist.newDict();
    // Zeroed, and cut to an empty text on failure, because the name is used further down whether
    // or not the registry gave one: for Class, for the ancestors and in the note.
    io_name_t className = {};
    if (IOObjectGetClass(service, className) != KERN_SUCCESS)
        className[0] = '\0';
    m_plist.put(entry, CFSTR("Class"), m_plist.text(className));
    CFMutableArrayRef chain = superclasses(className);
    // An empty chain is not written, so it has to be released here; otherwise the array goes into
    // the entry.
    if (chain && CFArrayGetCount(chain) == 0) {
        CFRelease(chain);
    } else {
        m_plist.put(entry, CFSTR("Superclasses"), chain);
    }
    if (CFStringRef path = IORegistryEntryCopyPath(service, kIOServicePlane))
        m_plist.put(entry, CFSTR("Path"), path);
    io_name_t name = {};
    if (IORegistryEntryGetName(service, name) == KERN_SUCCESS && name[0] != '\0')
        m_plist.put(entry, CFSTR("Name"), m_plist.text(name));
    // Passing `properties` to putAnswer() also gives up the reference from the create call. The
    // other branch releases it itself for the case of a dictionary delivered along with an error
    // code.
    CFMutableDictionaryRef properties = nullptr;
    if (IORegistryEntryCreateCFProperties(service, &properties, kCFAllocatorDefault, 0) ==
            KERN_SUCCESS &&
        properties) {
        putAnswer(entry, CFSTR("Properties"), properties);
    } else {
        if (properties)
            CFRelease(properties);
        m_notes.push_back(std::string("the registry gave no properties for a service of class ") +
                          className + "; the capture holds none");
    }
    // Asked of every service, whatever its class. The two calls differ in the product names: the
    // second limits them to the preferred language, so both forms are recorded.
    putAnswer(entry, CFSTR("DisplayInfo"), IODisplayCreateInfoDictionary(service, 0));
    putAnswer(entry, CFSTR("PreferredNameDisplayInfo"),
              IODisplayCreateInfoDictionary(service, kIODisplayOnlyPreferredName));
    return entry;
}

// Every key of a mode; an encoding the system does not give is written as
// the empty string, which a replay reads as none.
CFMutableDictionaryRef Capturer::modeEntry(CGDisplayModeRef mode)
{
    CFMutableDictionaryRef m = m_plist.newDict();
    m_plist.put(m, CFSTR("RefreshRate"), m_plist.real(CGDisplayModeGetRefreshRate(mode)));
    m_plist.put(m, CFSTR("Width"),
                m_plist.integer(static_cast<int64_t>(CGDisplayModeGetWidth(mode))));
    m_plist.put(m, CFSTR("Height"),
                m_plist.integer(static_cast<int64_t>(CGDisplayModeGetHeight(mode))));
    m_plist.put(m, CFSTR("PixelWidth"),
                m_plist.integer(static_cast<int64_t>(CGDisplayModeGetPixelWidth(mode))));
    m_plist.put(m, CFSTR("PixelHeight"),
                m_plist.integer(static_cast<int64_t>(CGDisplayModeGetPixelHeight(mode))));
    m_plist.put(m, CFSTR("IOFlags"), m_plist.integer(CGDisplayModeGetIOFlags(mode)));
    m_plist.put(m, CFSTR("IODisplayModeID"),
                m_plist.integer(CGDisplayModeGetIODisplayModeID(mode)));
    m_plist.flag(m, CFSTR("UsableForDesktopGUI"), CGDisplayModeIsUsableForDesktopGUI(mode));
    // The function returns a copied string that belongs to the caller. It is tested for null
    // first, as the symbol may not have been found.
    CFStringRef encoding = m_pixelEncoding ? m_pixelEncoding(mode) : nullptr;
    m_plist.put(m, CFSTR("PixelEncoding"), encoding ? encoding : m_plist.text(""));
    return m;
}

// Records the current mode in the same form as the entries of the mode list, through modeEntry().
// The mode is a copy owned here and is released once its values have been read.
void Capturer::putMode(CFMutableDictionaryRef entry, CGDirectDisplayID id)
{
    CGDisplayModeRef mode = CGDisplayCopyDisplayMode(id);
    if (!mode)
        return; // a replay has no mode either
    CFMutableDictionaryRef m = modeEntry(mode);
    CGDisplayModeRelease(mode);
    m_plist.put(entry, CFSTR("Mode"), m);
}

// Which modes a list of modes holds, by every value a mode shows.
static std::vector<std::vector<double>> modeKeys(CFArrayRef modes)
{
    // One key per mode, in list order, so that a key's index is also its mode's index; putModes()
    // depends on this. The integers become doubles to share a vector with the refresh rate: 32-bit
    // flags and ids fit exactly, as do sizes up to 2^53, so equal keys mean equal values. A null
    // list gives no keys.
    std::vector<std::vector<double>> keys;
    for (CFIndex i = 0, n = modes ? CFArrayGetCount(modes) : 0; i < n; ++i) {
        auto mode =
            static_cast<CGDisplayModeRef>(const_cast<void*>(CFArrayGetValueAtIndex(modes, i)));
        keys.push_back({static_cast<double>(CGDisplayModeGetWidth(mode)),
                        static_cast<double>(CGDisplayModeGetHeight(mode)),
                        static_cast<double>(CGDisplayModeGetPixelWidth(mode)),
                        static_cast<double>(CGDisplayModeGetPixelHeight(mode)),
                        CGDisplayModeGetRefreshRate(mode),
                        static_cast<double>(CGDisplayModeGetIOFlags(mode)),
                        static_cast<double>(CGDisplayModeGetIODisplayModeID(mode))});
    }
    return keys;
}

// The list with the duplicate low-resolution modes shown, as the library asks
// for it; an entry the plain list lacks is marked OnlyWithDuplicates, so a
// replay answers both questions as this Mac did.
void Capturer::putModes(CFMutableDictionaryRef entry, CGDirectDisplayID id)
{
    // Asks CoreGraphics twice, with and without the duplicates, and matches the two lists by
    // value, since they are separate copies. The first list decides what is written and in which
    // order; the second only decides the marks.
    const void* keys[] = {kCGDisplayShowDuplicateLowResolutionModes};
    const void* values[] = {kCFBooleanTrue};
    CFOwned<CFDictionaryRef> options(CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1,
                                                        &kCFTypeDictionaryKeyCallBacks,
                                                        &kCFTypeDictionaryValueCallBacks));
    CFOwned<CFArrayRef> all(options ? CGDisplayCopyAllDisplayModes(id, options.get()) : nullptr);
    if (!all) {
        m_notes.push_back(displayName(id) + ": CoreGraphics gave no mode list; a replay lists the "
                                            "current mode alone");
        return;
    }
    // If this call gives nothing, plainKeys is empty and every entry is marked OnlyWithDuplicates.
    CFOwned<CFArrayRef> plain(CGDisplayCopyAllDisplayModes(id, nullptr));
    std::vector<std::vector<double>> plainKeys = modeKeys(plain.get());
    const std::vector<std::vector<double>> allKeys = modeKeys(all.get());
    CFMutableArrayRef list = m_plist.newArray();
    for (CFIndex i = 0, n = CFArrayGetCount(all.get()); i < n; ++i) {
        auto mode =
            static_cast<CGDisplayModeRef>(const_cast<void*>(CFArrayGetValueAtIndex(all.get(), i)));
        CFMutableDictionaryRef m = modeEntry(mode);
        // Matching counts occurrences: if the full list holds A, A, B and the plain list only A,
        // the first A uses up the plain key, and the second A and B are marked. Cleared keys stay
        // in the vector as empty ones, which the empty() test skips.
        bool inPlain = false;
        for (std::vector<double>& key : plainKeys)
            if (!inPlain && !key.empty() && key == allKeys[static_cast<size_t>(i)]) {
                inPlain = true;
                key.clear(); // each plain entry vouches for one entry only
            }
        if (!inPlain)
            m_plist.flag(m, CFSTR("OnlyWithDuplicates"), true);
        m_plist.append(list, m);
    }
    m_plist.put(entry, CFSTR("Modes"), list);
}

// Makes a display link merely to ask for its nominal period; it is never started.
void Capturer::putDisplayLink(CFMutableDictionaryRef entry, CGDirectDisplayID id)
{
    CVDisplayLinkRef link = nullptr;
    if (CVDisplayLinkCreateWithCGDisplay(id, &link) != kCVReturnSuccess || !link)
        return; // a replay has no display link either
    // Read before the release, as the link is gone afterwards. The period is stored as the raw
    // fraction and not as a rate, so nothing is rounded: 1001 over 60000 stands for about 59.94
    // Hz. Flags goes with it because CoreVideo uses it to mark an indefinite time.
    const CVTime period = CVDisplayLinkGetNominalOutputVideoRefreshPeriod(link);
    CVDisplayLinkRelease(link);
    CFMutableDictionaryRef l = m_plist.newDict();
    m_plist.put(l, CFSTR("TimeValue"), m_plist.integer(period.timeValue));
    m_plist.put(l, CFSTR("TimeScale"), m_plist.integer(period.timeScale));
    m_plist.put(l, CFSTR("Flags"), m_plist.integer(period.flags));
    m_plist.put(entry, CFSTR("DisplayLink"), l);
}

// Writes the capacity first and on its own, so GammaCapacity is present even when the table itself
// is not. A capacity of zero is an ordinary answer and leaves no note; a table that is too large
// or unreadable does.
void Capturer::putGamma(CFMutableDictionaryRef entry, CGDirectDisplayID id)
{
    const uint32_t capacity = CGDisplayGammaTableCapacity(id);
    m_plist.put(entry, CFSTR("GammaCapacity"), m_plist.integer(capacity));
    if (capacity == 0)
        return;
    if (capacity > kMaxGammaCapacity) {
        m_notes.push_back(displayName(id) + ": a gamma table of " + std::to_string(capacity) +
                          " entries is not read; the capture holds the identity ramp");
        return;
    }
    // At the largest accepted capacity these take 3 times 65536 floats, 768 KiB in all.
    std::vector<CGGammaValue> tables[3] = {std::vector<CGGammaValue>(capacity),
                                           std::vector<CGGammaValue>(capacity),
                                           std::vector<CGGammaValue>(capacity)};
    uint32_t samples = 0;
    // A successful call may still fill fewer samples than asked. Such a table is refused, as its
    // tail would be the zeros the vectors started with, and an accepted one therefore has exactly
    // GammaCapacity values per channel.
    if (CGGetDisplayTransferByTable(id, capacity, tables[0].data(), tables[1].data(),
                                    tables[2].data(), &samples) != kCGErrorSuccess ||
        samples != capacity) {
        m_notes.push_back(displayName(id) +
                          ": the gamma ramp could not be read; the capture holds the identity "
                          "ramp");
        return;
    }
    CFMutableDictionaryRef gamma = m_plist.newDict();
    // In the order of the table arguments above: index 0 is red, 1 green and 2 blue.
    const CFStringRef names[3] = {CFSTR("Red"), CFSTR("Green"), CFSTR("Blue")};
    for (int c = 0; c < 3; ++c) {
        CFMutableArrayRef table = m_plist.newArray();
        for (CGGammaValue v : tables[c])
            m_plist.append(table, m_plist.real(static_cast<double>(v)));
        m_plist.put(gamma, names[c], table);
    }
    m_plist.put(entry, CFSTR("Gamma"), gamma);
}

// The UUID links the two halves: it is recorded as text and is also the key under which ColorSync
// knows the display. Without one neither can be written, so the method ends early.
void Capturer::putColorSync(CFMutableDictionaryRef entry, CGDirectDisplayID id)
{
    CFUUIDRef uuid = CGDisplayCreateUUIDFromDisplayID(id);
    if (!uuid) {
        m_notes.push_back(displayName(id) +
                          ": CoreGraphics gave no UUID; a replay derives one from the display's "
                          "numbers");
        return;
    }
    m_plist.put(entry, CFSTR("UUID"), CFUUIDCreateString(kCFAllocatorDefault, uuid));
    CFDictionaryRef info = ColorSyncDeviceCopyDeviceInfo(kColorSyncDisplayDeviceClass, uuid);
    // Only now, because the lookup above still needs the UUID object.
    CFRelease(uuid);
    if (!info)
        return; // ColorSync does not know the display, nor will it in a replay
    CFTypeRef copy = m_plist.plistCopy(info);
    CFRelease(info);
    if (copy) {
        // ColorSync fills these in from the device itself: its class and its UUID.
        CFMutableDictionaryRef device =
            const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(copy));
        CFDictionaryRemoveValue(device, kColorSyncDeviceClass);
        CFDictionaryRemoveValue(device, kColorSyncDeviceID);
    }
    m_plist.put(entry, CFSTR("ColorSyncDeviceInfo"), copy);
}

// `index` must be the position of `id` in the list given to walkRegistry(), as it selects the
// display's service from m_displayService.
CFMutableDictionaryRef Capturer::displayEntry(CGDirectDisplayID id, size_t index)
{
    CFMutableDictionaryRef entry = m_plist.newDict();
    m_plist.put(entry, CFSTR("ID"), m_plist.integer(id));
    const CGRect bounds = CGDisplayBounds(id);
    CFMutableDictionaryRef b = m_plist.newDict();
    m_plist.put(b, CFSTR("X"), m_plist.real(bounds.origin.x));
    m_plist.put(b, CFSTR("Y"), m_plist.real(bounds.origin.y));
    m_plist.put(b, CFSTR("Width"), m_plist.real(bounds.size.width));
    m_plist.put(b, CFSTR("Height"), m_plist.real(bounds.size.height));
    m_plist.put(entry, CFSTR("Bounds"), b);
    m_plist.flag(entry, CFSTR("IsMain"), CGDisplayIsMain(id) != 0);
    m_plist.flag(entry, CFSTR("InMirrorSet"), CGDisplayIsInMirrorSet(id) != 0);
    // CoreGraphics answers zero, the null display, when this one mirrors nothing; the key is then
    // left out.
    if (const CGDirectDisplayID master = CGDisplayMirrorsDisplay(id))
        m_plist.put(entry, CFSTR("MirrorsDisplay"), m_plist.integer(master));
    m_plist.flag(entry, CFSTR("IsBuiltin"), CGDisplayIsBuiltin(id) != 0);
    m_plist.put(entry, CFSTR("Rotation"), m_plist.real(CGDisplayRotation(id)));
    putMode(entry, id);
    putModes(entry, id);
    putDisplayLink(entry, id);
    m_plist.put(entry, CFSTR("VendorNumber"), m_plist.integer(CGDisplayVendorNumber(id)));
    m_plist.put(entry, CFSTR("ModelNumber"), m_plist.integer(CGDisplayModelNumber(id)));
    m_plist.put(entry, CFSTR("SerialNumber"), m_plist.integer(CGDisplaySerialNumber(id)));
    const CGSize size = CGDisplayScreenSize(id);
    // A size of zero in both directions means that none is known, so no ScreenSize is written. One
    // nonzero side is enough to keep it.
    if (size.width != 0 || size.height != 0) {
        CFMutableDictionaryRef s = m_plist.newDict();
        m_plist.put(s, CFSTR("Width"), m_plist.real(size.width));
        m_plist.put(s, CFSTR("Height"), m_plist.real(size.height));
        m_plist.put(entry, CFSTR("ScreenSize"), s);
    }
    putGamma(entry, id);
    putColorSync(entry, id);
    // Zero is a valid place, the first service, so the test is for negative values only.
    if (m_displayService[index] >= 0)
        m_plist.put(entry, CFSTR("IOService"), m_plist.integer(m_displayService[index]));
    if (m_coreDisplayInfo)
        putAnswer(entry, CFSTR("CoreDisplayInfo"), m_coreDisplayInfo(id));
    return entry;
}

// Expects x, y, width, height, the order in which captureScreens() fills its rectangles.
static CFMutableDictionaryRef rectEntry(PlistBuilder& plist, const double (&r)[4])
{
    CFMutableDictionaryRef d = plist.newDict();
    plist.put(d, CFSTR("X"), plist.real(r[0]));
    plist.put(d, CFSTR("Y"), plist.real(r[1]));
    plist.put(d, CFSTR("Width"), plist.real(r[2]));
    plist.put(d, CFSTR("Height"), plist.real(r[3]));
    return d;
}

// Turns the plain values from captureScreens() into entries. Optional properties are written only
// when the screen had them, so an absent key differs from a zero value. It also sets m_selectors,
// so run() must call it before writing AppKitSelectors.
CFMutableArrayRef Capturer::screenEntries()
{
    CFMutableArrayRef screens = m_plist.newArray();
    for (const CapturedScreen& s : captureScreens()) {
        CFMutableDictionaryRef entry = m_plist.newDict();
        if (s.hasNumber)
            m_plist.put(entry, CFSTR("ScreenNumber"), m_plist.integer(s.number));
        m_plist.put(entry, CFSTR("BackingScaleFactor"), m_plist.real(s.backingScaleFactor));
        m_plist.put(entry, CFSTR("Depth"), m_plist.integer(s.depth));
        m_plist.put(entry, CFSTR("Frame"), rectEntry(m_plist, s.frame));
        m_plist.put(entry, CFSTR("VisibleFrame"), rectEntry(m_plist, s.visibleFrame));
        // The array order is top, left, bottom, right, as captureScreens() stores it.
        if (s.hasInsets) {
            CFMutableDictionaryRef insets = m_plist.newDict();
            m_plist.put(insets, CFSTR("Top"), m_plist.real(s.insets[0]));
            m_plist.put(insets, CFSTR("Left"), m_plist.real(s.insets[1]));
            m_plist.put(insets, CFSTR("Bottom"), m_plist.real(s.insets[2]));
            m_plist.put(insets, CFSTR("Right"), m_plist.real(s.insets[3]));
            m_plist.put(entry, CFSTR("SafeAreaInsets"), insets);
        }
        // One bit per headroom value tells which of the three slots of edr were really read; with
        // no bit set the whole dictionary is left out.
        if (s.edrKnown != 0) {
            CFMutableDictionaryRef edr = m_plist.newDict();
            if (s.edrKnown & kCapturedEdrCurrent)
                m_plist.put(edr, CFSTR("Current"), m_plist.real(s.edr[0]));
            if (s.edrKnown & kCapturedEdrPotential)
                m_plist.put(edr, CFSTR("Potential"), m_plist.real(s.edr[1]));
            if (s.edrKnown & kCapturedEdrReference)
                m_plist.put(edr, CFSTR("Reference"), m_plist.real(s.edr[2]));
            m_plist.put(entry, CFSTR("EDR"), edr);
        }
        if (s.hasName)
            m_plist.put(entry, CFSTR("LocalizedName"), m_plist.text(s.name));
        // The flag is separate from the list because the first screen may respond to none of the
        // selectors. The list is then empty yet recorded, and run() writes an empty
        // AppKitSelectors array instead of no key.
        if (!m_haveSelectors) {
            m_haveSelectors = true;
            m_selectors = s.selectors;
        }
        m_plist.append(screens, entry);
    }
    return screens;
}

// Tells apart an image that did not open from one that opened without the symbol: in the first
// case the image's flag and those of its functions are false, in the second only the function's.
// Needs the lookups at the start of run().
CFMutableDictionaryRef Capturer::frameworkEntry()
{
    CFMutableDictionaryRef f = m_plist.newDict();
    m_plist.flag(f, CFSTR("CoreGraphics"), m_coreGraphics != nullptr);
    m_plist.flag(f, CFSTR("CGDisplayIOServicePort"), m_servicePort != nullptr);
    m_plist.flag(f, CFSTR("CoreDisplay"), m_coreDisplay != nullptr);
    m_plist.flag(f, CFSTR("CoreDisplay_DisplayCreateInfoDictionary"), m_coreDisplayInfo != nullptr);
    m_plist.flag(f, CFSTR("CGDisplayModeCopyPixelEncoding"), m_pixelEncoding != nullptr);
    return f;
}

bool Capturer::run(CaptureResult* result, std::string* error)
{
    // The lookups come first, since walkRegistry(), modeEntry(), displayEntry() and
    // frameworkEntry() all go by the pointers set here. A missing image or symbol is no error and
    // only leaves the pointer null.
    m_coreGraphics.reset(
        openImage("/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics"));
    if (m_coreGraphics) {
        m_servicePort = reinterpret_cast<ServicePortFunction>(
            imageSymbol(m_coreGraphics.get(), "CGDisplayIOServicePort"));
        m_pixelEncoding = reinterpret_cast<PixelEncodingFunction>(
            imageSymbol(m_coreGraphics.get(), "CGDisplayModeCopyPixelEncoding"));
    }
    m_coreDisplay.reset(openImage("/System/Library/Frameworks/CoreDisplay.framework/CoreDisplay"));
    if (m_coreDisplay)
        m_coreDisplayInfo = reinterpret_cast<CoreDisplayInfoFunction>(
            imageSymbol(m_coreDisplay.get(), "CoreDisplay_DisplayCreateInfoDictionary"));

    CGDirectDisplayID list[kMaxDisplays] = {};
    uint32_t count = 0;
    // A failed query counts as no displays, and the capture goes on with the screens, services and
    // frameworks.
    if (CGGetOnlineDisplayList(kMaxDisplays, list, &count) != kCGErrorSuccess)
        count = 0;
    // The count is capped at the size of the array before it is used as its end.
    const std::vector<CGDirectDisplayID> ids(list,
                                             list + (count < kMaxDisplays ? count : kMaxDisplays));
    // Has to precede every displayEntry() call, which indexes m_displayService by display.
    walkRegistry(ids);

    CFOwned<CFMutableDictionaryRef> root(m_plist.newDict());
    CFMutableArrayRef displays = m_plist.newArray();
    for (size_t i = 0; i < ids.size(); ++i)
        m_plist.append(displays, displayEntry(ids[i], i));
    m_plist.put(root.get(), CFSTR("Displays"), displays);
    CFMutableArrayRef screens = screenEntries();
    // Counted while `screens` is still held here, before it is handed to put().
    const size_t screenCount = screens ? static_cast<size_t>(CFArrayGetCount(screens)) : 0;
    m_plist.put(root.get(), CFSTR("Screens"), screens);
    CFMutableArrayRef services = m_plist.newArray();
    // Follows m_serviceOrder, so that an element's position in the array is the number the
    // displays hold in IOService.
    for (size_t entry : m_serviceOrder)
        m_plist.append(services, serviceEntry(m_services[entry]));
    m_plist.put(root.get(), CFSTR("Services"), services);
    m_plist.put(root.get(), CFSTR("Frameworks"), frameworkEntry());
    if (m_haveSelectors) {
        CFMutableArrayRef present = m_plist.newArray();
        for (const std::string& name : m_selectors)
            m_plist.append(present, m_plist.text(name));
        m_plist.put(root.get(), CFSTR("AppKitSelectors"), present);
    }

    // Checked once, after the last value is put and before anything is serialised, so that a tree
    // with a gap never becomes a file.
    if (m_plist.broken()) {
        *error = "the capture could not be built: CoreFoundation made no object for a value";
        return false;
    }
    CFOwned<CFDataRef> data(CFPropertyListCreateData(kCFAllocatorDefault, root.get(),
                                                     kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    // No data, or an empty text, is a failure (memory exhausted): the file is
    // then not even opened.
    const UInt8* bytes = data ? CFDataGetBytePtr(data.get()) : nullptr;
    const CFIndex length = data ? CFDataGetLength(data.get()) : 0;
    if (bytes == nullptr || length <= 0) {
        *error = "the capture could not be written as a property list";
        return false;
    }
    // Copied with its explicit length, as the bytes of a CFData carry no terminator.
    result->xml.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    result->displays = ids.size();
    result->screens = screenCount;
    result->services = m_serviceOrder.size();
    if (const size_t n = m_plist.leftOut())
        m_notes.push_back(std::to_string(n) + (n == 1 ? " value" : " values") +
                          " that a world file cannot hold (null, dates, unknown types, "
                          "non-text keys, deeper than 128 levels) left out");
    result->notes = std::move(m_notes);
    return true;
}

} // namespace

// A fresh capturer for each call keeps the services, notes and selectors of one capture out of the
// next. Its destruction on return also releases the registry references.
bool captureWorld(CaptureResult* result, std::string* error)
{
    Capturer capturer;
    return capturer.run(result, error);
}

} // namespace karvo2
