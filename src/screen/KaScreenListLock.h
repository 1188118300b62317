// KaScreenListLock.h - the one lock of the library, internal to it.
//
// It is held while the screen manager singleton is created or destroyed, while
// its list is rebuilt or emptied, and while the ownership test of
// KaReleaseEdid reads the list, so that a thread releasing its own EDID record
// never walks a list that another thread's KaFindScreens is replacing. It is
// recursive: an update empties the list through release() and clear(), which
// take it too. The lock lives outside the exported classes, whose layouts are
// part of the ABI.
#ifndef KA_SCREEN_LIST_LOCK_H
#define KA_SCREEN_LIST_LOCK_H

#include <mutex>

namespace ka {

std::recursive_mutex& screenListMutex();

class ScreenListLock {
public:
    ScreenListLock() : m_lock(screenListMutex()) {}

private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

} // namespace ka

#endif // KA_SCREEN_LIST_LOCK_H
