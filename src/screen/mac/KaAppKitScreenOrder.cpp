// KaAppKitScreenOrder.cpp - the parts of the update's screen table that do not
// talk to AppKit: the order of its entries and the lookup.
#include "screen/mac/KaObjcScreen.h"

#include <algorithm>

namespace {

// By display ID, then by place in AppKit's list.
bool byNumberThenOrder(const KaObjcScreenTable::Entry& a, const KaObjcScreenTable::Entry& b)
{
    return a.displayId != b.displayId ? a.displayId < b.displayId : a.order < b.order;
}

bool byNumber(const KaObjcScreenTable::Entry& a, uint32_t displayId)
{
    return a.displayId < displayId;
}

} // namespace

void KaObjcScreenTable::keepFirstOfEachNumber()
{
    // std::sort allocates nothing; the order breaks ties, so that of several
    // screens with one number the first in AppKit's list is kept, as
    // KaObjcScreenGetNSScreen finds it.
    std::sort(m_screens.begin(), m_screens.end(), byNumberThenOrder);
    size_t kept = 0;
    for (size_t i = 0; i < m_screens.size(); ++i) {
        if (kept != 0 && m_screens[kept - 1].displayId == m_screens[i].displayId)
            releaseScreen(m_screens[i].screen);
        else
            m_screens[kept++] = m_screens[i];
    }
    m_screens.resize(kept);
}

const void* KaObjcScreenTable::find(uint32_t displayId) const
{
    std::vector<Entry>::const_iterator it =
        std::lower_bound(m_screens.begin(), m_screens.end(), displayId, byNumber);
    return it != m_screens.end() && it->displayId == displayId ? it->screen : nullptr;
}
