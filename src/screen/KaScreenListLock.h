// KaScreenListLock.h - the one lock of the library, internal to it, and the
// trace messages of the work done under it.
//
// It is held while the screen manager singleton is created or destroyed, while
// its list is rebuilt or emptied, and while the ownership test of
// KaReleaseEdid reads the list, so that a thread releasing its own EDID record
// never walks a list that another thread's KaFindScreens is replacing. It is
// recursive: an update empties the list through release() and clear(), which
// take it too. The lock lives outside the exported classes, whose layouts are
// part of the ABI.
//
// No code outside the library runs while the lock is held: the trace messages
// of an update are kept, in order, and sent to the logging library once the
// thread releases its outermost lock. A logging library may then do anything
// the header allows, on any thread, without waiting for this one.
#ifndef KA_SCREEN_LIST_LOCK_H
#define KA_SCREEN_LIST_LOCK_H

#include <mutex>
#include <string>

namespace ka {

std::recursive_mutex& screenListMutex();

class ScreenListLock {
public:
    ScreenListLock();
    // Releases the lock; the outermost one then sends the kept messages.
    ~ScreenListLock();

    ScreenListLock(const ScreenListLock&) = delete;
    ScreenListLock& operator=(const ScreenListLock&) = delete;

    // Keeps a message for KaLogger::logger() at the trace level, as log() and
    // logf() would send it; nothing is kept (or formatted) when the logger is
    // inert. The logger must exist before the lock is taken (its construction
    // opens the logging library), which KaLogger::logger() before the lock gives.
    void log(const char* message) const;
    void logf(const char* format, ...) const
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
};

} // namespace ka

#endif // KA_SCREEN_LIST_LOCK_H
