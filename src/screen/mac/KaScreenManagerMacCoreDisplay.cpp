// KaScreenManagerMacCoreDisplay.cpp - the last EDID source: CoreDisplay's
// info dictionary of a display, looked up at run time.
#include "KaScreenManagerMac.h"

#include <memory>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>

#include "KaEdid.h"
#include "KaEdidParser.h"
#include "screen/mac/KaCFString.h"
#include "screen/mac/KaCFValues.h"
#include "screen/mac/KaFrameworkLoader.h"
#include "screen/mac/KaMonitorNumbers.h"

namespace {

const char* const kCoreDisplayImage =
    "/System/Library/Frameworks/CoreDisplay.framework/CoreDisplay";
const char* const kInfoFunction = "CoreDisplay_DisplayCreateInfoDictionary";
// Lazy binding, as RTLD_LAZY on a Mac.
const int kLazyBinding = 1;

// Private CoreDisplay entry point; the caller owns the dictionary.
typedef CFDictionaryRef (*CreateInfoDictionaryFunc)(uint32_t displayId);

// Closes the framework image when the builder returns.
class ScopedFramework {
public:
    // Takes over one open of the image, and copying is deleted because a second owner would close
    // the same handle twice.
    explicit ScopedFramework(void* handle) : m_handle(handle) {}
    ~ScopedFramework()
    {
        if (m_handle != nullptr)
            ka::frameworkClose(m_handle);
    }
    ScopedFramework(const ScopedFramework&) = delete;
    ScopedFramework& operator=(const ScopedFramework&) = delete;

private:
    void* m_handle;
};

// Keeps the low 32 bits of the number, so a stored 4294967297 would come out as 1.
int32_t low32(CFDictionaryRef info, CFStringRef key)
{
    return static_cast<int32_t>(ka::dictionaryIndex(info, key));
}

} // namespace

// Builds a record field by field from the display's dictionary instead of parsing EDID bytes. Null
// means the framework, its function or the dictionary was not available, or the serial number was
// rejected; otherwise the caller owns the returned record.
KaEdid* KaScreenManagerMac::get_edid_apple_silicon_core_display(const uint32_t& displayId) const
{
    void* image = ka::frameworkOpen(kCoreDisplayImage, kLazyBinding);
    if (image == nullptr)
        return nullptr;
    // Declared first, so the dictionary below is released before the image closes.
    ScopedFramework ownedImage(image);
    void* symbol = ka::frameworkSymbol(image, kInfoFunction);
    if (symbol == nullptr)
        return nullptr;
    CFDictionaryRef info = reinterpret_cast<CreateInfoDictionaryFunc>(symbol)(displayId);
    if (info == nullptr)
        return nullptr;
    ka::ScopedCF ownedInfo(info);

    // The record starts with no raw bytes, since this source has none to give. The unique_ptr
    // frees the half-filled record on the serial rejection below and if a later step throws.
    std::unique_ptr<KaEdid> edid(new KaEdid(std::vector<uint8_t>()));
    edid->m_manufacturerId =
        ka::manufacturerIdFromNumber(ka::dictionaryIndex(info, CFSTR("DisplayVendorID")));
    // The name is looked up from the identifier set just before, so these two assignments must
    // stay in this order.
    edid->m_manufacturer = KaEdidParser::GetManufacturerName(edid->m_manufacturerId);
    // The mask keeps the low 16 bits, the width of the field: 0x12345 would be stored as 0x2345.
    edid->m_productId =
        static_cast<uint16_t>(ka::dictionaryIndex(info, CFSTR("DisplayProductID")) & 0xFFFF);
    // Masking first makes a negative number wrap predictably: -1 becomes 0xFFFFFFFF. The
    // comparison below therefore sees the same unsigned 32-bit form that is stored.
    edid->m_serialId =
        static_cast<uint32_t>(ka::dictionaryIndex(info, CFSTR("DisplaySerialNumber")) & 0xFFFFFFFF);
    // Here the "no serial" number discards the whole record.
    if (edid->m_serialId == ka::kSerialAllOnes)
        return nullptr;

    edid->m_serial = ka::serialTextFromNumber(edid->m_serialId);
    // Product names sit one level down, in a dictionary keyed by locale, and only the en_US entry
    // is asked for.
    CFDictionaryRef names = ka::dictionaryDictionary(info, CFSTR("DisplayProductName"));
    edid->m_product = KaGetStringFromCFString(ka::dictionaryString(names, CFSTR("en_US")));
    edid->m_manufactureYear.type = 1;
    edid->m_manufactureYear.year = low32(info, CFSTR("DisplayYearManufacture"));
    edid->m_manufactureYear.week = low32(info, CFSTR("DisplayWeekManufacture"));
    edid->m_screenSize.width =
        static_cast<double>(ka::dictionaryIndex(info, CFSTR("DisplayHorizontalImageSize")));
    edid->m_screenSize.height =
        static_cast<double>(ka::dictionaryIndex(info, CFSTR("DisplayVerticalImageSize")));
    edid->m_chromaticity.red.x = ka::dictionaryDouble(info, CFSTR("DisplayRedPointX"));
    edid->m_chromaticity.red.y = ka::dictionaryDouble(info, CFSTR("DisplayRedPointY"));
    edid->m_chromaticity.green.x = ka::dictionaryDouble(info, CFSTR("DisplayGreenPointX"));
    edid->m_chromaticity.green.y = ka::dictionaryDouble(info, CFSTR("DisplayGreenPointY"));
    edid->m_chromaticity.blue.x = ka::dictionaryDouble(info, CFSTR("DisplayBluePointX"));
    edid->m_chromaticity.blue.y = ka::dictionaryDouble(info, CFSTR("DisplayBluePointY"));
    edid->m_chromaticity.white.x = ka::dictionaryDouble(info, CFSTR("DisplayWhitePointX"));
    edid->m_chromaticity.white.y = ka::dictionaryDouble(info, CFSTR("DisplayWhitePointY"));
    // Width, then height: read apart, as arguments have no fixed order.
    const int32_t pixelWidth = low32(info, CFSTR("kCGDisplayPixelWidth"));
    const int32_t pixelHeight = low32(info, CFSTR("kCGDisplayPixelHeight"));
    edid->m_preferredResolution = KaSizeMake(pixelWidth, pixelHeight);
    // Ownership passes to the caller here; afterwards the locals unwind in reverse, releasing the
    // dictionary and then closing the image.
    return edid.release();
}
