// KaScreenFacts.cpp - the side table of listed screens and the tidying of
// their mode lists.
#include "screen/KaScreenFacts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <utility>

namespace {

// An ordered map holds no memory once its last entry is erased, so an empty
// list leaves nothing allocated behind.
typedef std::map<const KaScreen*, ka::ScreenFacts> FactsTable;

FactsTable& table()
{
    // Made on first use in static storage and never destroyed, like the
    // screen manager itself, so that no code runs at load or exit.
    alignas(FactsTable) static unsigned char storage[sizeof(FactsTable)];
    static FactsTable* const facts = new (storage) FactsTable();
    return *facts;
}

const uint32_t kAllButCurrent = ~KA_MODE_CURRENT;

// The fields that make two modes exact duplicates: the mode id and the raw
// flags are the system's bookkeeping, not what the mode shows.
bool sameShownMode(const KaDisplayMode& a, const KaDisplayMode& b)
{
    return KaSizeEqual(a.size, b.size) && KaSizeEqual(a.pixelSize, b.pixelSize) &&
           a.refreshRate == b.refreshRate && a.bitsPerPixel == b.bitsPerPixel &&
           (a.flags & kAllButCurrent) == (b.flags & kAllButCurrent);
}

int64_t pixelArea(const KaDisplayMode& mode)
{
    return static_cast<int64_t>(mode.pixelSize.width) * mode.pixelSize.height;
}

// NaN sorts as the lowest rate, so that the order stays a strict weak order.
double sortableRate(const KaDisplayMode& mode)
{
    return mode.refreshRate == mode.refreshRate ? mode.refreshRate
                                                : -std::numeric_limits<double>::infinity();
}

// Pixels per point across; a mode without a point width sorts as scale 0.
double scaleOf(const KaDisplayMode& mode)
{
    return mode.size.width > 0
               ? static_cast<double>(mode.pixelSize.width) / static_cast<double>(mode.size.width)
               : 0.0;
}

// Larger pixel area, then larger pixel width, higher refresh, lower scale,
// more bits first.
bool comesBefore(const KaDisplayMode& a, const KaDisplayMode& b)
{
    if (pixelArea(a) != pixelArea(b))
        return pixelArea(a) > pixelArea(b);
    if (a.pixelSize.width != b.pixelSize.width)
        return a.pixelSize.width > b.pixelSize.width;
    if (sortableRate(a) != sortableRate(b))
        return sortableRate(a) > sortableRate(b);
    if (scaleOf(a) != scaleOf(b))
        return scaleOf(a) < scaleOf(b);
    return a.bitsPerPixel > b.bitsPerPixel;
}

} // namespace

namespace ka {

void setScreenFacts(const KaScreen* screen, ScreenFacts facts)
{
    table()[screen] = std::move(facts);
}

void forgetScreenFacts(const KaScreen* screen) noexcept
{
    table().erase(screen);
}

const ScreenFacts* screenFacts(const KaScreen* screen)
{
    if (screen == nullptr)
        return nullptr;
    const FactsTable& facts = table();
    const FactsTable::const_iterator found = facts.find(screen);
    return found != facts.end() ? &found->second : nullptr;
}

bool sameMode(const KaDisplayMode& a, const KaDisplayMode& b)
{
    return sameShownMode(a, b) && a.ioFlags == b.ioFlags && a.ioModeId == b.ioModeId;
}

std::vector<KaDisplayMode> tidyModes(std::vector<KaDisplayMode> systemModes, bool hasCurrent,
                                     const KaDisplayMode& current)
{
    std::vector<KaDisplayMode> modes;
    modes.reserve(systemModes.size());
    for (KaDisplayMode& mode : systemModes) {
        mode.flags &= kAllButCurrent;
        const bool seen = std::any_of(modes.begin(), modes.end(), [&](const KaDisplayMode& kept) {
            return sameShownMode(kept, mode);
        });
        if (!seen)
            modes.push_back(mode);
    }
    // The system's order breaks ties. std::stable_sort is not used: it asks
    // for a buffer without throwing and quietly works without one.
    std::vector<size_t> order(modes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&modes](size_t a, size_t b) {
        if (comesBefore(modes[a], modes[b]))
            return true;
        if (comesBefore(modes[b], modes[a]))
            return false;
        return a < b;
    });
    std::vector<KaDisplayMode> sorted;
    sorted.reserve(modes.size());
    for (const size_t i : order)
        sorted.push_back(modes[i]);
    modes.swap(sorted);
    if (hasCurrent) {
        for (KaDisplayMode& mode : modes) {
            if (sameMode(mode, current)) {
                mode.flags |= KA_MODE_CURRENT;
                break;
            }
        }
    }
    return modes;
}

} // namespace ka
