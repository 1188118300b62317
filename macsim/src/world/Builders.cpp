// Builders.cpp - the C++ builder API for tests: displays, screens,
// services, Intel monitors and synthetic EDIDs.
#include "world/EdidFacts.h"
#include "world/State.h"

#include <algorithm>

namespace macsim {

using namespace detail;

// Fills the shared world that a test runs against, and composes the EDID bytes a fake monitor
// carries. The add functions and poseAsMacOS lock state() before they touch the world.
// addIntelMonitor keeps that lock while it calls addService, addDisplay and addScreen, so the
// mutex has to allow a second lock by the same thread. An add function returns a reference to the
// stored element, which the test can go on changing. makeEdid does not touch the world; its result
// can be handed to addIntelMonitor. The first display added becomes the main one.
Display& addDisplay(uint32_t id, double x, double y, double width, double height)
{
    Lock lock(state().mutex);
    World& w = state().world;
    Display d;
    d.id = id;
    d.bounds(x, y, width, height);
    d.isMain = w.displays.empty();
    d.mode = DisplayMode{};
    d.link = DisplayLinkPeriod{};
    w.displays.push_back(d);
    return w.displays.back();
}

Screen& addScreen(uint32_t screenNumber, double scale, int32_t depth)
{
    Lock lock(state().mutex);
    Screen s;
    s.screenNumber = screenNumber;
    s.backingScaleFactor = scale;
    s.depth = depth;
    state().world.screens.push_back(s);
    return state().world.screens.back();
}

Service& addService(std::string className, std::string path, Value properties)
{
    Lock lock(state().mutex);
    Service s;
    s.className = std::move(className);
    s.path = std::move(path);
    // Anything but a dictionary is replaced by an empty one, so a service starts out with a
    // dictionary here.
    s.properties = properties.isDict() ? std::move(properties) : Value::dict();
    state().world.services.push_back(std::move(s));
    return state().world.services.back();
}

// Adds a service, a display and a screen that belong together: the display refers to the service
// by index, and the screen takes the display's id as its number. Vendor, product and serial come
// from the arguments and are not compared with the EDID, so the two may differ.
Display& addIntelMonitor(uint32_t id, const std::vector<uint8_t>& edid, uint32_t vendor,
                         uint32_t product, uint32_t serial, double x, double y, double width,
                         double height)
{
    Lock lock(state().mutex);
    World& w = state().world;
    // Taken before addService runs, so it is the position the new service gets. With two services
    // present it is 2, which gives AppleIntelFramebuffer@2 in the path and 2 in ioService.
    const size_t index = w.services.size();
    const std::string path =
        "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/AppleIntelFramebuffer@" +
        std::to_string(index) + "/display0/AppleDisplay";
    // Empty for an EDID that is too short or has no name descriptor; en_US is then still present,
    // with an empty text.
    const std::string name =
        descriptorText(edid, edid_block::kTagProductName, DescriptorBytes::AsStored);
    Value info = Value::dict({{"IODisplayLocation", path},
                              {"IODisplayEDID", Value::data(edid)},
                              {"DisplayVendorID", vendor},
                              {"DisplayProductID", product},
                              {"DisplaySerialNumber", serial},
                              {"DisplayProductName", Value::dict({{"en_US", name}})}});
    // The service's own path ends in /display0, one level above the IODisplayLocation in its info
    // dictionary.
    Service& svc = addService("IODisplayConnect",
                              path.substr(0, path.size() - std::string("/AppleDisplay").size()));
    svc.displayInfo = info;
    Display& d = addDisplay(id, x, y, width, height);
    d.numbers(vendor, product, serial);
    d.ioService = static_cast<long>(index);
    addScreen(id);
    return w.displays.back();
}

std::vector<uint8_t> makeEdid(const std::string& manufacturer, uint16_t product, uint32_t serial,
                              const std::string& name, int hcm, int vcm, int width, int height)
{
    using namespace edid_block;
    std::vector<uint8_t> e(kBlockSize, 0);
    const uint8_t header[kHeaderSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + kHeaderSize, e.begin());
    // A gives 1 and Z gives 26; the mask makes lower case give the same values. Missing letters
    // count as A.
    auto letter = [&](size_t i) {
        return i < manufacturer.size() ? (manufacturer[i] - 'A' + 1) & 0x1F : 1;
    };
    // ABC gives 1 << 10 | 2 << 5 | 3 = 0x0443, stored high byte first as 04 43.
    const unsigned code = static_cast<unsigned>((letter(0) << 10) | (letter(1) << 5) | letter(2));
    e[kManufacturer] = static_cast<uint8_t>(code >> 8);
    e[kManufacturer + 1] = static_cast<uint8_t>(code & 0xFF);
    e[kProductCode] = static_cast<uint8_t>(product & 0xFF);
    e[kProductCode + 1] = static_cast<uint8_t>(product >> 8);
    for (int i = 0; i < 4; ++i)
        e[kSerialNumber + i] = static_cast<uint8_t>(serial >> (8 * i));
    e[kWeek] = 12;
    e[kYear] = 2021 - 1990;
    e[kVersion] = 1;
    e[kRevision] = 4;      // EDID 1.4
    e[kVideoInput] = 0xA5; // digital, 8 bits per colour, DisplayPort
    // The size here is one byte in whole centimetres, so it stops at 255.
    e[kWidthCm] = static_cast<uint8_t>(std::clamp(hcm, 0, 255));
    e[kHeightCm] = static_cast<uint8_t>(std::clamp(vcm, 0, 255));
    e[kGamma] = 0x78;    // gamma 2.2
    e[kFeatures] = 0x3A; // features: RGB, sRGB default, preferred timing is native
    // sRGB-like chromaticity (10-bit values).
    const uint8_t chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    // The first two bytes carry the low bits, the other eight the high bits. Red x is 0xA3 with
    // the top two bits of 0xEE: 163 * 4 + 3 = 655, and 655 / 1024 is about 0.64.
    std::copy(chroma, chroma + 10, e.begin() + kChromaLowBits);
    // The pair 01 01 marks a standard timing entry as unused.
    for (size_t i = kStandardTimings; i < kStandardTimingsEnd; i += 2) {
        e[i] = 0x01;
        e[i + 1] = 0x01;
    }
    // Detailed timing of the native mode at 60 Hz with reduced blanking.
    const int hblank = 160, vblank = 30;
    // In units of 10 kHz, rounded down: 1920 x 1080 gives 2080 * 1110 * 60 / 10000 = 13852. The
    // field has 16 bits, so the mode has to keep this within 65535.
    const long clock = static_cast<long>(width + hblank) * (height + vblank) * 60 / 10000;
    uint8_t* t = &e[kDescriptors];
    t[kTimingClock] = static_cast<uint8_t>(clock & 0xFF);
    t[kTimingClock + 1] = static_cast<uint8_t>((clock >> 8) & 0xFF);
    t[kTimingHActive] = static_cast<uint8_t>(width & 0xFF);
    t[kTimingHBlank] = static_cast<uint8_t>(hblank & 0xFF);
    // Upper four bits of the 12-bit active and blanking counts share this byte: 1920 is 0x780, so
    // 0x80 went into the low byte and 0x70 goes here. Width and height have to stay within 4095.
    t[kTimingHHigh] = static_cast<uint8_t>(((width >> 8) & 0x0F) << 4 | ((hblank >> 8) & 0x0F));
    t[kTimingVActive] = static_cast<uint8_t>(height & 0xFF);
    t[kTimingVBlank] = static_cast<uint8_t>(vblank & 0xFF);
    t[kTimingVHigh] = static_cast<uint8_t>(((height >> 8) & 0x0F) << 4 | ((vblank >> 8) & 0x0F));
    t[kTimingHSyncOffset] = 48;
    t[kTimingHSyncWidth] = 32;
    t[kTimingVSync] = 0x35;
    t[kTimingSyncHigh] = 0;
    // The timing holds the size in millimetres with 12 bits: 60 cm becomes 600 = 0x258, split into
    // 0x58 and a high nibble of 2.
    const int hmm = hcm * 10, vmm = vcm * 10;
    t[kTimingWidthMm] = static_cast<uint8_t>(hmm & 0xFF);
    t[kTimingHeightMm] = static_cast<uint8_t>(vmm & 0xFF);
    t[kTimingSizeHigh] = static_cast<uint8_t>(((hmm >> 8) & 0x0F) << 4 | ((vmm >> 8) & 0x0F));
    t[kTimingFlags] = 0x1A;
    // Writes a text descriptor at off. Its first two bytes are left at zero, which is how
    // descriptorText tells it from a detailed timing.
    auto text = [&](size_t off, uint8_t tag, const std::string& s) {
        e[off + kDescriptorTag] = tag;
        size_t i = 0;
        for (; i < kDescriptorTextSize && i < s.size(); ++i)
            e[off + kDescriptorText + i] = static_cast<uint8_t>(s[i]);
        // Only a text shorter than 13 bytes gets a line feed and blanks after it; a longer one is
        // cut at 13 and has no terminator.
        if (i < kDescriptorTextSize)
            e[off + kDescriptorText + i++] = 0x0A;
        for (; i < kDescriptorTextSize; ++i)
            e[off + kDescriptorText + i] = 0x20;
    };
    // Range limits: 48-75 Hz vertical, 30-90 kHz horizontal, 170 MHz.
    const uint8_t range[kDescriptorSize] = {0,  0, 0,    0xFD, 0,    48,   75,   30,   90,
                                            17, 0, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    // Goes into the second descriptor, bytes 72-89, since the first holds the timing.
    std::copy(range, range + kDescriptorSize, e.begin() + kDescriptors + kDescriptorSize);
    text(kDescriptors + 2 * kDescriptorSize, kTagProductName, name);
    // At most 2 + 10 characters for a 32-bit serial, so it fits without being cut.
    text(kDescriptors + 3 * kDescriptorSize, kTagProductSerial, "MS" + std::to_string(serial));
    unsigned sum = 0;
    for (size_t i = 0; i < kChecksum; ++i)
        sum += e[i];
    // Makes the 128 bytes add up to a multiple of 256, so it must come after the other writes. A
    // sum of 1000 leaves 232 and gives 24; the outer modulo turns 256 into 0.
    e[kChecksum] = static_cast<uint8_t>((256 - sum % 256) % 256);
    return e;
}

// The NSScreen properties newer than the oldest macOS the library runs on.
const std::vector<AppKitSelector>& newerAppKitSelectors()
{
    static const std::vector<AppKitSelector> selectors = {
        {"maximumExtendedDynamicRangeColorComponentValue", 10, 11},
        {"maximumPotentialExtendedDynamicRangeColorComponentValue", 10, 15},
        {"maximumReferenceExtendedDynamicRangeColorComponentValue", 10, 15},
        {"localizedName", 10, 15},
        {"safeAreaInsets", 12, 0},
    };
    return selectors;
}

// Replaces the selector list as a whole, so entries a test put there before are lost.
void poseAsMacOS(int major, int minor)
{
    Lock lock(state().mutex);
    std::vector<std::string> present;
    // Versions compare by major first: 11.0 gets the four 10.x entries although its minor is
    // lower, and safeAreaInsets joins from 12.0.
    for (const AppKitSelector& s : newerAppKitSelectors())
        if (s.major < major || (s.major == major && s.minor <= minor))
            present.push_back(s.name);
    state().world.appKitSelectors = present;
}

} // namespace macsim
