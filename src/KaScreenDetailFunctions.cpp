// KaScreenDetailFunctions.cpp - the exported C functions for a screen's modes,
// work area, safe area, dynamic range, physical size and identity, and the
// lookups by UUID and display identifier. The captured values come from the
// side table the enumeration fills; the live ones from the back end's
// queries. Null-safe, and no exception leaves them (ka::guardedCall).
#include <cctype>
#include <string>

#include "KaCGuard.h"
#include "KaScreen.h"
#include "KaScreenManager.h"
#include "KaTextQuery.h"
#include "libkarvo2.h"
#include "screen/KaScreenFacts.h"

namespace {

const size_t kUuidLength = 36;

const KaDisplayMode kNoMode = {{0, 0}, {0, 0}, 0.0, 0, 0, 0, 0};
const KaRect kNoRect = {0, 0, 0, 0};
const KaInsets kNoInsets = {0, 0, 0, 0};
const KaScreenEdr kNullEdr = {0.0, 0.0, 0.0, 0};
// What a screen that cannot answer has: no headroom beyond standard white.
const KaScreenEdr kUnknownEdr = {1.0, 1.0, 0.0, 0};

// The answer of `read(facts)` for a screen with an entry in the side table,
// `neutral` otherwise or when reading throws.
template <class Result, class Read>
Result fromFacts(KaScreen* screen, const Result& neutral, const Read& read)
{
    return ka::guardedCall(neutral, [&]() -> Result {
        const ka::ScreenFacts* facts = ka::screenFacts(screen);
        return facts != nullptr ? read(*facts) : neutral;
    });
}

bool sameUuid(const std::string& stored, const char* wanted)
{
    for (size_t i = 0; i < kUuidLength; ++i) {
        const unsigned char a = static_cast<unsigned char>(stored[i]);
        const unsigned char b = static_cast<unsigned char>(wanted[i]);
        if (std::toupper(a) != std::toupper(b))
            return false;
    }
    return true;
}

// Whether text is exactly 36 characters long; reads no further than its zero
// or its 37th character.
bool hasUuidLength(const char* text)
{
    size_t length = 0;
    while (length <= kUuidLength && text[length] != '\0')
        ++length;
    return length == kUuidLength;
}

// The first listed screen for which `matches(screen, facts)` holds.
template <class Matches> KaScreen* firstListed(const Matches& matches)
{
    return ka::guardedCall(static_cast<KaScreen*>(nullptr), [&]() -> KaScreen* {
        const KaScreenManager* screens = KaScreenManager::Instance();
        const uint32_t count = static_cast<uint32_t>(screens->size());
        for (uint32_t i = 0; i < count; ++i) {
            KaScreen* screen = screens->screenAtIndex(i);
            if (screen != nullptr && matches(*screen))
                return screen;
        }
        return nullptr;
    });
}

} // namespace

uint32_t KaGetScreenModeCount(KaScreen* screen)
{
    return fromFacts(screen, 0u, [](const ka::ScreenFacts& facts) {
        return static_cast<uint32_t>(facts.modes.size());
    });
}

KaDisplayMode KaGetScreenModeAtIndex(KaScreen* screen, uint32_t index)
{
    return fromFacts(screen, kNoMode, [index](const ka::ScreenFacts& facts) {
        return index < facts.modes.size() ? facts.modes[index] : kNoMode;
    });
}

KaDisplayMode KaGetScreenCurrentMode(KaScreen* screen)
{
    return fromFacts(screen, kNoMode, [](const ka::ScreenFacts& facts) {
        return facts.hasCurrentMode ? facts.currentMode : kNoMode;
    });
}

KaRect KaGetScreenWorkArea(KaScreen* screen)
{
    return fromFacts(screen, kNoRect, [](const ka::ScreenFacts& facts) {
        KaRect area = kNoRect;
        if (facts.live == nullptr || !facts.live->workArea(facts.displayId, &area))
            return kNoRect;
        return area;
    });
}

KaInsets KaGetScreenSafeAreaInsets(KaScreen* screen)
{
    return fromFacts(screen, kNoInsets, [](const ka::ScreenFacts& facts) {
        KaInsets insets = kNoInsets;
        if (facts.live == nullptr || !facts.live->safeAreaInsets(facts.displayId, &insets))
            return kNoInsets;
        return insets;
    });
}

KaScreenEdr KaGetScreenEdr(KaScreen* screen)
{
    if (screen == nullptr)
        return kNullEdr;
    return fromFacts(screen, kUnknownEdr, [](const ka::ScreenFacts& facts) {
        return facts.live != nullptr ? facts.live->edr(facts.displayId) : kUnknownEdr;
    });
}

KaScreenSize KaGetScreenPhysicalSize(KaScreen* screen)
{
    const KaScreenSize none = {0.0, 0.0};
    return fromFacts(screen, none, [](const ka::ScreenFacts& facts) { return facts.physicalSize; });
}

bool KaIsScreenBuiltin(KaScreen* screen)
{
    return fromFacts(screen, false, [](const ka::ScreenFacts& facts) { return facts.builtin; });
}

bool KaGetScreenUuid(KaScreen* screen, char* buffer, uint32_t* size)
{
    return fromFacts(screen, false, [&](const ka::ScreenFacts& facts) {
        return ka::copyTextBySizeQuery(facts.hasUuid ? &facts.uuid : nullptr, buffer, size);
    });
}

bool KaGetScreenLocalizedName(KaScreen* screen, char* buffer, uint32_t* size)
{
    return fromFacts(screen, false, [&](const ka::ScreenFacts& facts) {
        return ka::copyTextBySizeQuery(facts.hasLocalizedName ? &facts.localizedName : nullptr,
                                       buffer, size);
    });
}

KaScreen* KaGetScreenForUuid(const char* uuid)
{
    if (uuid == nullptr || !hasUuidLength(uuid))
        return nullptr;
    return firstListed([uuid](const KaScreen& screen) {
        const ka::ScreenFacts* facts = ka::screenFacts(&screen);
        return facts != nullptr && facts->hasUuid && facts->uuid.size() == kUuidLength &&
               sameUuid(facts->uuid, uuid);
    });
}

KaScreen* KaGetScreenForDisplayId(uint32_t displayId)
{
    if (displayId == 0)
        return nullptr;
    return firstListed(
        [displayId](const KaScreen& screen) { return screen.displayId() == displayId; });
}
