// TwinMonitorWorlds.h - macsim worlds with monitors of one model that report
// the same vendor, product and serial numbers and differ only in their serial
// texts, as offices that buy monitors in pairs have them. Shared by the
// back-end tests and the tool tests.
#ifndef KA_TESTS_TWIN_MONITOR_WORLDS_H
#define KA_TESTS_TWIN_MONITOR_WORLDS_H

#include <macsim/dumps.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "EdidBuilder.h"

namespace ka_test {

// Where the monitors are published: the IODisplayConnect walk (CoreGraphics
// lends no service) or an Apple Silicon framebuffer class.
enum class TwinSource { DisplayConnect, AppleCLCD2, IOMobileFramebufferShim };

inline const char* twinSourceName(TwinSource source)
{
    switch (source) {
    case TwinSource::DisplayConnect:
        return "IODisplayConnect";
    case TwinSource::AppleCLCD2:
        return "AppleCLCD2";
    case TwinSource::IOMobileFramebufferShim:
        return "IOMobileFramebufferShim";
    }
    return "";
}

// The numbers every twin reports: Samsung's code, a product code, and the
// placeholder serial 0x01010101 that many monitors give.
const uint32_t kTwinVendor = 0x4C2D; // "SAM"
const uint32_t kTwinProduct = 0x0D20;
const uint32_t kTwinSerial = 0x01010101;
const char* const kTwinProductName = "Twin View 24";

// The serial text of the twin behind service `index`, and that service's path.
inline std::string twinSerial(size_t index)
{
    return "TWIN" + std::to_string(1001 + index);
}

inline std::string twinPath(TwinSource source, size_t index)
{
    const std::string n = std::to_string(index);
    if (source == TwinSource::DisplayConnect)
        return "IOService:/AppleACPIPlatformExpert/PCI0@0/AppleACPIPCI/IGPU@2/"
               "AppleIntelFramebuffer@" +
               n + "/display0";
    return "IOService:/AppleARMPE/arm-io/dispext" + n + "/" + twinSourceName(source);
}

// `services` services of the source, one per twin, in registry order, and
// `displays` displays side by side from x = 0 that CoreGraphics reports with
// the twins' numbers and without a service of its own.
inline void addTwinMonitors(TwinSource source, size_t displays, size_t services)
{
    for (size_t i = 0; i < services; ++i) {
        if (source == TwinSource::DisplayConnect) {
            const std::vector<uint8_t> edid = EdidBuilder()
                                                  .manufacturer("SAM")
                                                  .productCode(kTwinProduct)
                                                  .serialNumber(kTwinSerial)
                                                  .detailedTiming(1920, 1080)
                                                  .productName(kTwinProductName)
                                                  .serialText(twinSerial(i))
                                                  .build();
            using macsim::Value;
            macsim::addService("IODisplayConnect", twinPath(source, i))
                .info(Value::dict({{"IODisplayLocation", twinPath(source, i) + "/AppleDisplay"},
                                   {"IODisplayEDID", Value::data(edid)},
                                   {"DisplayVendorID", kTwinVendor},
                                   {"DisplayProductID", kTwinProduct},
                                   {"DisplaySerialNumber", kTwinSerial}}));
        } else {
            using macsim::Value;
            const Value product = Value::dict({{"ManufacturerID", "SAM"},
                                               {"LegacyManufacturerID", kTwinVendor},
                                               {"ProductID", kTwinProduct},
                                               {"SerialNumber", kTwinSerial},
                                               {"AlphanumericSerialNumber", twinSerial(i)},
                                               {"ProductName", kTwinProductName},
                                               {"YearOfManufacture", 2019},
                                               {"WeekOfManufacture", 19}});
            macsim::addService(twinSourceName(source), twinPath(source, i),
                               Value::dict({{"DisplayAttributes",
                                             Value::dict({{"ProductAttributes", product}})}}));
        }
    }
    for (size_t i = 0; i < displays; ++i) {
        const uint32_t id = static_cast<uint32_t>(0x100 + i);
        macsim::addDisplay(id, 1920.0 * static_cast<double>(i), 0, 1920, 1080)
            .numbers(kTwinVendor, kTwinProduct, kTwinSerial);
        macsim::addScreen(id);
    }
}

// The value text closed where a cut left brackets open (outside strings).
inline std::string closeCutValue(const std::string& text)
{
    std::string open;
    bool inString = false;
    for (char c : text) {
        if (c == '"')
            inString = !inString;
        else if (!inString && (c == '{' || c == '('))
            open.push_back(c == '{' ? '}' : ')');
        else if (!inString && (c == '}' || c == ')') && !open.empty())
            open.pop_back();
    }
    return text + std::string(open.rbegin(), open.rend());
}

inline uint32_t productNumber(const macsim::Value& attributes, const char* key)
{
    const macsim::Value* product = attributes.find("ProductAttributes");
    const macsim::Value* value = product != nullptr ? product->find(key) : nullptr;
    return value != nullptr && value->isInteger() ? static_cast<uint32_t>(value->intValue()) : 0;
}

const char* const kSamsungPairDump =
    "/macos-dumps/applesilicon-ioreg/hammerspoon-3163-samsung-s24f350-x2.txt";

// The two Samsung S24F350 of the dump in ../shared: two "DisplayAttributes"
// lines of `ioreg -l`, the second cut in the middle of its colour points,
// which are closed here. Each line becomes an "AppleCLCD2" service (the dump
// names no class or path; the paths are invented), in the dump's order, and
// a display per service reports that monitor's numbers. Returns the number
// of services added: 0 when the dump is absent or does not parse (error says why).
inline size_t addSamsungS24F350Pair(const std::string& sharedDir, std::string* error)
{
    std::ifstream file(sharedDir + kSamsungPairDump, std::ios::binary);
    if (!file)
        return 0;
    const std::string key = "\"DisplayAttributes\" = ";
    std::vector<macsim::Value> monitors;
    std::string line;
    while (std::getline(file, line)) {
        const size_t at = line.find(key);
        if (at == std::string::npos)
            continue;
        macsim::Value attributes;
        if (!macsim::parseIoregValue(closeCutValue(line.substr(at + key.size())), &attributes,
                                     error))
            return 0;
        monitors.push_back(attributes);
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        macsim::addService("AppleCLCD2",
                           "IOService:/AppleARMPE/arm-io/dispext" + std::to_string(i) +
                               "/AppleCLCD2",
                           macsim::Value::dict({{"DisplayAttributes", monitors[i]}}));
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        const uint32_t id = static_cast<uint32_t>(0x200 + i);
        macsim::addDisplay(id, 1920.0 * static_cast<double>(i), 0, 1920, 1080)
            .numbers(productNumber(monitors[i], "LegacyManufacturerID"),
                     productNumber(monitors[i], "ProductID"),
                     productNumber(monitors[i], "SerialNumber"));
        macsim::addScreen(id);
    }
    return monitors.size();
}

} // namespace ka_test

#endif // KA_TESTS_TWIN_MONITOR_WORLDS_H
