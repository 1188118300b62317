// The EDID functions of the C interface: null-safe reads of a KaEdid record,
// decoding of caller-supplied bytes and release of caller-owned records.
#include <algorithm>
#include <cstring>
#include <vector>

#include "KaCGuard.h"
#include "KaEdid.h"
#include "KaEdidParser.h"
#include "KaScreenManager.h"
#include "libkarvo2.h"
#include "screen/KaScreenListLock.h"
#include "screen/KaScreenManagerInstance.h"

namespace {

// Whether a screen of the current list holds this very record. The lock keeps
// another thread's KaFindScreens or KaReleaseScreens from changing the list
// (or the manager) while it is read. The singleton is read directly, as
// ExistsInstance() and Instance() would give it.
bool heldByAListedScreen(KaEdid* edid)
{
    // No manager, no listed screen: a caller's own record, the common case of
    // decoding bytes without listing screens, takes no lock. (A screen's record
    // with no manager left is already dead, as it is with the lock.)
    if (!ka::screenManagerExists.load(std::memory_order_acquire)) {
        return false;
    }
    const ka::ScreenListLock lock;
    const KaScreenManager* manager = global::screenManager;
    return manager != nullptr && manager->containsEdid(edid);
}

} // namespace

extern "C" {

bool KaIsEdidZelvoMonitor(KaEdid* edid)
{
    return edid != nullptr && edid->isZelvoMonitor();
}

uint16_t KaGetEdidManufacturerId(KaEdid* edid)
{
    return edid != nullptr ? edid->manufacturerId() : 0;
}

uint16_t KaGetEdidProductId(KaEdid* edid)
{
    return edid != nullptr ? edid->productId() : 0;
}

uint32_t KaGetEdidSerialId(KaEdid* edid)
{
    return edid != nullptr ? edid->serialId() : 0;
}

const char* KaGetEdidManufacturer(KaEdid* edid)
{
    return edid != nullptr ? edid->manufacturer().c_str() : nullptr;
}

const char* KaGetEdidProductName(KaEdid* edid)
{
    return edid != nullptr ? edid->product().c_str() : nullptr;
}

const char* KaGetEdidSerialNumber(KaEdid* edid)
{
    return edid != nullptr ? edid->serial().c_str() : nullptr;
}

KaSize KaGetEdidPreferredResolution(KaEdid* edid)
{
    return edid != nullptr ? edid->preferredResolution() : KaSizeZero();
}

KaChromaticity KaGetEdidChromaticity(KaEdid* edid)
{
    if (edid == nullptr) {
        KaChromaticity zero = {};
        return zero;
    }
    return edid->chromaticity();
}

KaScreenSize KaGetEdidScreenSize(KaEdid* edid)
{
    return edid != nullptr ? edid->screenSize() : KaScreenSizeZero();
}

KaManufactureYear KaGetEdidManufactureYear(KaEdid* edid)
{
    if (edid == nullptr) {
        KaManufactureYear none = {0, 0, 0};
        return none;
    }
    return edid->manufactureYear();
}

uint32_t KaGetEdidByteSize(KaEdid* edid)
{
    return edid != nullptr ? static_cast<uint32_t>(edid->data().size()) : 0;
}

uint32_t KaGetEdidByteData(KaEdid* edid, unsigned char* buffer, uint32_t size)
{
    if (edid == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    const std::vector<uint8_t>& data = edid->data();
    const uint32_t count = std::min(static_cast<uint32_t>(data.size()), size);
    if (count > 0) {
        std::memcpy(buffer, data.data(), count);
    }
    return count;
}

KaEdid* KaCreateEdidFromBytes(const unsigned char* bytes, uint32_t length)
{
    if (bytes == nullptr || length == 0) {
        return nullptr;
    }
    // Decoded in place; the record keeps the one copy of the bytes.
    return ka::guardedCall(static_cast<KaEdid*>(nullptr),
                           [&] { return KaEdidParser::decode_bytes(bytes, length); });
}

void KaReleaseEdid(KaEdid* edid)
{
    if (edid == nullptr) {
        return;
    }
    // A record that a listed screen holds belongs to that screen. The
    // caller's own record can never join the list, so it is destroyed
    // outside the lock.
    const bool held = ka::guardedCall(true, [&] { return heldByAListedScreen(edid); });
    if (!held) {
        delete edid;
    }
}

} // extern "C"
