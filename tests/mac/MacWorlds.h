// MacWorlds.h - small macsim worlds shared by the back-end tests.
#ifndef KA_TESTS_MAC_WORLDS_H
#define KA_TESTS_MAC_WORLDS_H

#include <macsim/macsim.h>

#include <cstdint>
#include <string>

namespace ka_mac_test {

using macsim::Value;

// Product attributes of an Apple Silicon framebuffer service.
inline Value productAttributes(int64_t legacyManufacturerId, int64_t productId, int64_t serial,
                               const std::string& name, const std::string& alnumSerial)
{
    // The numeric LegacyManufacturerID follows the argument, while the text ManufacturerID and the
    // date of manufacture are the same for each monitor built here.
    Value product = Value::dict({{"ManufacturerID", "DEL"},
                                 {"LegacyManufacturerID", Value::integer(legacyManufacturerId)},
                                 {"ProductID", Value::integer(productId)},
                                 {"SerialNumber", Value::integer(serial)},
                                 {"ProductName", name},
                                 {"YearOfManufacture", 2021},
                                 {"WeekOfManufacture", 36}});
    // An empty serial leaves the key out entirely, so a test can build a service that has no such
    // attribute rather than one with an empty text.
    if (!alnumSerial.empty())
        product.set("AlphanumericSerialNumber", alnumSerial);
    return product;
}

// A timing element with just the active width and height. IsPreferred is present only when true;
// otherwise the key is absent, not false.
inline Value timing(int width, int height, bool preferred)
{
    Value element = Value::dict({{"HorizontalAttributes", Value::dict({{"Active", width}})},
                                 {"VerticalAttributes", Value::dict({{"Active", height}})}});
    if (preferred)
        element.set("IsPreferred", true);
    return element;
}

// A framebuffer service whose product attributes name the monitor with
// these numbers, and a display that CoreGraphics reports with the same ones.
inline macsim::Service& addSiliconMonitor(uint32_t displayId, const std::string& className,
                                          const std::string& path, uint32_t vendor, uint32_t model,
                                          uint32_t serial, const std::string& name,
                                          const std::string& alnumSerial)
{
    // The same vendor, model and serial go to the CoreGraphics display here and into the product
    // attributes below, which gives the two sides equal numbers to be matched by.
    macsim::addDisplay(displayId).numbers(vendor, model, serial);
    Value attributes = Value::dict(
        {{"ProductAttributes", productAttributes(vendor, model, serial, name, alnumSerial)},
         {"MaxHorizontalImageSize", 53},
         {"MaxVerticalImageSize", 30}});
    Value properties = Value::dict({{"DisplayAttributes", attributes},
                                    {"TimingElements", Value::array({timing(2560, 1440, true)})}});
    // Returns the added service by reference, so a test can adjust it further.
    return macsim::addService(className, path, properties);
}

// A CoreDisplay info dictionary naming a monitor.
inline Value coreDisplayInfo(int64_t vendor, int64_t product, int64_t serial,
                             const std::string& name)
{
    // The product name is a dictionary keyed by locale, not a plain string, and has en_US as its
    // single entry.
    return Value::dict({{"DisplayVendorID", Value::integer(vendor)},
                        {"DisplayProductID", Value::integer(product)},
                        {"DisplaySerialNumber", Value::integer(serial)},
                        {"DisplayProductName", Value::dict({{"en_US", name}})}});
}

} // namespace ka_mac_test

#endif // KA_TESTS_MAC_WORLDS_H
