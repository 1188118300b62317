// CaptureRegistry.cpp - the order of a capture's registry entries: a merge of
// the class walks, each in registry order.
#include "capture/CaptureRegistry.h"

namespace karvo2 {

// For the walks 0, 1, 2 and 3, 1 the result is 0, 3, 1, 2: entry 1 has to wait for both 0 and 3.
// Every index in a walk must be below `count`.
std::vector<size_t> mergeWalks(size_t count, const std::vector<std::vector<size_t>>& walks)
{
    std::vector<std::vector<size_t>> after(count);
    std::vector<size_t> before(count, 0);
    for (const std::vector<size_t>& walk : walks)
        for (size_t i = 1; i < walk.size(); ++i) {
            // Only neighbours are linked; the rest of a walk's order follows from them. A pair
            // found in two walks is counted twice and later taken off twice.
            after[walk[i - 1]].push_back(walk[i]);
            ++before[walk[i]];
        }
    std::vector<size_t> order;
    std::vector<bool> placed(count, false);
    while (order.size() < count) {
        size_t next = count;
        for (size_t k = 0; k < count && next == count; ++k)
            if (!placed[k] && before[k] == 0)
                next = k;
        // Reached only when every remaining entry still waits for another, as with the walks 0, 1
        // and 1, 0. Taking the lowest index ensures that each round places one entry, so the loop
        // ends.
        for (size_t k = 0; k < count && next == count; ++k)
            if (!placed[k])
                next = k;
        placed[next] = true;
        order.push_back(next);
        for (size_t m : after[next])
            if (before[m] > 0)
                --before[m];
    }
    return order;
}

} // namespace karvo2
