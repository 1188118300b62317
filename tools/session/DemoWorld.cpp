// DemoWorld.cpp - the built-in demo Mac, made with macsim's builders.
#include "session/DemoWorld.h"

#include <macsim/macsim.h>

#include <cstdint>
#include <string>
#include <vector>

namespace karvo2 {
namespace {

using macsim::Value;

// The 16-bit manufacturer code as EDID bytes 8-9 hold it, read big-endian.
uint32_t vendorCode(const char* letters)
{
    return static_cast<uint32_t>(((letters[0] - '@') & 0x1F) << 10 |
                                 ((letters[1] - '@') & 0x1F) << 5 | ((letters[2] - '@') & 0x1F));
}

void fixChecksum(std::vector<uint8_t>& bytes, size_t blockStart)
{
    unsigned sum = 0;
    for (size_t i = blockStart; i < blockStart + 127; ++i)
        sum += bytes[i];
    bytes[blockStart + 127] = static_cast<uint8_t>((256 - sum % 256) % 256);
}

void put16(std::vector<uint8_t>& b, size_t at, unsigned v)
{
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A base block (1920 x 1080 timing) followed by a DisplayID 1.2 block whose
// first data block is a Type I detailed timing of 2560 x 1440, marked preferred.
std::vector<uint8_t> externalMonitorEdid()
{
    std::vector<uint8_t> e =
        macsim::makeEdid("KRV", 0x2710, 4711, "Karvo View 27", 60, 34, 1920, 1080);
    e[126] = 1;
    fixChecksum(e, 0);
    std::vector<uint8_t> x(128, 0);
    x[0] = 0x70; // DisplayID extension
    x[1] = 0x12; // version 1.2
    x[2] = 23;   // section payload: one data block of 3 + 20 bytes
    x[3] = 0x03; // standalone display
    x[5] = 0x03; // Type I detailed timings
    x[7] = 20;
    const unsigned htotal = 2720, vtotal = 1481;
    const unsigned clock = htotal * vtotal * 144 / 10000; // units of 10 kHz
    x[8] = static_cast<uint8_t>((clock - 1) & 0xFF);
    x[9] = static_cast<uint8_t>(((clock - 1) >> 8) & 0xFF);
    x[10] = static_cast<uint8_t>(((clock - 1) >> 16) & 0xFF);
    x[11] = 0x80 | 0x04; // preferred, 16:9
    put16(x, 12, 2560 - 1);
    put16(x, 14, htotal - 2560 - 1);
    put16(x, 16, 48 - 1);
    put16(x, 18, 32 - 1);
    put16(x, 20, 1440 - 1);
    put16(x, 22, vtotal - 1440 - 1);
    put16(x, 24, 3 - 1);
    put16(x, 26, 5 - 1);
    unsigned section = 0;
    for (size_t i = 1; i < 5 + 23; ++i)
        section += x[i];
    x[5 + 23] = static_cast<uint8_t>((256 - section % 256) % 256);
    fixChecksum(x, 0);
    e.insert(e.end(), x.begin(), x.end());
    return e;
}

Value colorPoint(double x, double y)
{
    return Value::dict({{"X", Value::integer(static_cast<int64_t>(x * 65536 + 0.5))},
                        {"Y", Value::integer(static_cast<int64_t>(y * 65536 + 0.5))}});
}

// Mode I/O flags as IOGraphicsTypes.h numbers them.
constexpr uint32_t kValidSafe = 0x3, kDefault = 0x4, kInterlaced = 0x40, kNative = 0x02000000;

Value timing(int width, int height, bool preferred)
{
    return Value::dict({{"HorizontalAttributes", Value::dict({{"Active", width}})},
                        {"VerticalAttributes", Value::dict({{"Active", height}})},
                        {"IsPreferred", preferred}});
}

// 1: the laptop's panel, known only through its AppleCLCD2 display attributes.
void addBuiltinPanel()
{
    const uint32_t vendor = vendorCode("QVB"), product = 0xA0B1, serial = 0x00C0FFEE;
    Value attributes = Value::dict({
        {"ProductAttributes", Value::dict({{"ManufacturerID", "QVB"},
                                           {"LegacyManufacturerID", vendor},
                                           {"ProductID", product},
                                           {"SerialNumber", serial},
                                           {"AlphanumericSerialNumber", "ZV14R0001234"},
                                           {"ProductName", "Zelvo Retina 14"},
                                           {"YearOfManufacture", 2023},
                                           {"WeekOfManufacture", 40}})},
        {"Chromaticity", Value::dict({{"Red", colorPoint(0.6800, 0.3200)},
                                      {"Green", colorPoint(0.2650, 0.6900)},
                                      {"Blue", colorPoint(0.1500, 0.0600)}})},
        {"DefaultWhitePoint", colorPoint(0.3127, 0.3290)},
        {"MaxHorizontalImageSize", 30},
        {"MaxVerticalImageSize", 20},
    });
    Value properties = Value::dict({
        {"DisplayAttributes", attributes},
        {"TimingElements", Value::array({timing(3024, 1964, true), timing(1512, 982, false)})},
    });
    macsim::addService(
        "AppleCLCD2",
        "IOService:/AppleARMPE/arm-io@10F00000/AppleT810xIO/disp0@231C00000/AppleCLCD2",
        properties);
    macsim::Display& d = macsim::addDisplay(1, 0, 0, 1512, 982);
    d.main().numbers(vendor, product, serial).refresh(120).gamma(1024);
    d.isBuiltin = true;
    d.screenWidthMm = 302;
    d.screenHeightMm = 196;
    // The panel's native mode, its 2x ("looks like") modes with the ProMotion
    // rates, which only the duplicate-modes option lists, and a 1x mode.
    d.addMode(3024, 1964, 3024, 1964, 120, 1).ioFlags = kValidSafe | kNative;
    for (const double hz : {120.0, 60.0, 59.94, 50.0, 48.0}) {
        macsim::DisplayMode& m = d.addMode(1512, 982, 3024, 1964, hz, 2 + static_cast<int>(hz));
        m.ioFlags = kValidSafe | (hz == 120.0 ? kDefault : 0);
        m.onlyWithDuplicates = true;
    }
    d.addMode(1352, 878, 2704, 1756, 120, 10).onlyWithDuplicates = true;
    d.addMode(1147, 745, 2294, 1490, 120, 11).onlyWithDuplicates = true;
    d.addMode(1512, 982, 1512, 982, 120, 12).ioFlags = kValidSafe;
    d.currentModeAt(1);
    d.profiles("/Library/ColorSync/Profiles/Displays/Zelvo Retina 14.icc",
               "/Users/demo/Library/ColorSync/Profiles/Zelvo Retina 14 calibrated.icc");
    // The notch: a 32-point menu bar and safe area; the Dock takes 70 points
    // at the bottom. EDR headroom up to 16x (an XDR panel), 1.0 while nothing
    // on screen asks for it.
    macsim::addScreen(1, 2.0)
        .visibleFrameAt(0, 70, 1512, 880)
        .insets(32, 0, 0, 0)
        .headroom(1.0, 16.0, 0.0)
        .named("Built-in Retina Display");
}

// 2: an external monitor on an IODisplayConnect service, EDID with DisplayID.
void addExternalMonitor()
{
    const uint32_t vendor = vendorCode("KRV"), product = 0x2710, serial = 4711;
    macsim::Display& d = macsim::addIntelMonitor(2, externalMonitorEdid(), vendor, product, serial,
                                                 1512, -200, 2560, 1440);
    d.refresh(144).gamma(256);
    d.screenWidthMm = 597;
    d.screenHeightMm = 336;
    for (const double hz : {144.0, 120.0, 60.0})
        d.addMode(2560, 1440, 2560, 1440, hz, static_cast<int>(hz)).ioFlags =
            kValidSafe | kNative | (hz == 144.0 ? kDefault : 0);
    d.addMode(1920, 1080, 1920, 1080, 60, 1).ioFlags = kValidSafe;
    d.currentModeAt(0);
    d.profiles("/Library/ColorSync/Profiles/Displays/Karvo View 27.icc");
    // Set to a reference preset: headroom 4x, the same as its reference.
    macsim::Screen& screen = macsim::world().screens.back();
    screen.visibleFrameAt(1512, -258, 2560, 1415).headroom(1.0, 4.0, 4.0).named("Karvo View 27");
}

// 3: a portrait monitor left of the laptop that only CoreDisplay describes.
void addCoreDisplayMonitor()
{
    const uint32_t vendor = vendorCode("NVX"), product = 0x0318, serial = 20240117;
    macsim::Display& d = macsim::addDisplay(3, -1080, -400, 1080, 1920);
    d.numbers(vendor, product, serial).gamma(256);
    d.rotation = 90;
    d.mode->refreshRate = 0; // no mode rate: the display link gives 59.94 Hz
    d.displayLink(1001, 60000);
    // What CoreGraphics guesses at 72 dpi (2.835 pixels per mm) when it finds
    // no EDID of its own; CoreDisplay knows better.
    d.screenWidthMm = 381.0;
    d.screenHeightMm = 677.3;
    d.profiles("/Library/ColorSync/Profiles/Displays/Nova Portrait 24.icc");
    d.coreDisplayInfo = Value::dict({
        {"DisplayVendorID", vendor},
        {"DisplayProductID", product},
        {"DisplaySerialNumber", serial},
        {"DisplayProductName",
         Value::dict({{"en_US", "Nova Portrait 24"}, {"de_DE", "Nova Hochformat 24"}})},
        {"DisplayYearManufacture", 2022},
        {"DisplayWeekManufacture", 7},
        {"DisplayHorizontalImageSize", 527},
        {"DisplayVerticalImageSize", 296},
        {"DisplayRedPointX", 0.6500},
        {"DisplayRedPointY", 0.3300},
        {"DisplayGreenPointX", 0.3000},
        {"DisplayGreenPointY", 0.6200},
        {"DisplayBluePointX", 0.1500},
        {"DisplayBluePointY", 0.0500},
        {"DisplayWhitePointX", 0.3130},
        {"DisplayWhitePointY", 0.3290},
        {"kCGDisplayPixelWidth", 1920},
        {"kCGDisplayPixelHeight", 1080},
    });
    // An SDR monitor: no headroom beyond standard white.
    macsim::addScreen(3, 1.0).headroom(1.0, 1.0, 0.0).named("Nova Portrait 24");
}

// 4 and 5: a projector below the external monitor, mirrored by a capture
// device that reports nothing.
void addMirroredPair()
{
    const uint32_t vendor = vendorCode("LMB"), product = 0x0042, serial = 99;
    std::vector<uint8_t> edid =
        macsim::makeEdid("LMB", product, serial, "Lumo Beam", 0, 0, 1920, 1080);
    macsim::Display& projector =
        macsim::addIntelMonitor(4, edid, vendor, product, serial, 1512, 1240, 1920, 1080);
    projector.mirrored().refresh(60).gamma(256);
    // A 4K projector shown at 1080p: a 30-bit twin of its native mode and an
    // interlaced 1080i mode beside the progressive one.
    projector.addMode(3840, 2160, 3840, 2160, 60, 1).ioFlags = kValidSafe | kNative;
    macsim::DisplayMode& deep = projector.addMode(3840, 2160, 3840, 2160, 60, 2);
    deep.ioFlags = kValidSafe | kNative;
    deep.pixelEncoding = std::string(macsim::kPixelEncoding30Bit);
    projector.addMode(3840, 2160, 3840, 2160, 30, 3).ioFlags = kValidSafe;
    projector.addMode(1920, 1080, 1920, 1080, 60, 4).ioFlags = kValidSafe | kDefault;
    projector.addMode(1920, 1080, 1920, 1080, 60, 5).ioFlags = kValidSafe | kInterlaced;
    projector.currentModeAt(3);
    macsim::world().screens.back().named("Lumo Beam");
    macsim::Display& capture = macsim::addDisplay(5, 1512, 1240, 1920, 1080);
    capture.mirrored().refresh(60).gamma(0);
    capture.mirrorsDisplay = 4;
    capture.numbers(0x1111, 0x2222, 0x3333);
}

} // namespace

void buildDemoWorld()
{
    macsim::reset();
    addBuiltinPanel();
    addExternalMonitor();
    addCoreDisplayMonitor();
    addMirroredPair();
}

} // namespace karvo2
