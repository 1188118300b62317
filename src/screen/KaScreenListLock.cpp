// KaScreenListLock.cpp - the library's lock, and the trace messages kept under
// it until the thread that holds it lets go.
#include "screen/KaScreenListLock.h"

#include "KaLogger.h"
#include "scrilo/ScriloFormat.h"

#include <cstdarg>
#include <new>
#include <utility>
#include <vector>

namespace {

// Everything here is read and written only by the thread that holds the mutex.
struct LockState {
    std::recursive_mutex mutex;
    // How many ScreenListLock objects the holding thread has open.
    int depth = 0;
    // The holding thread's trace messages, oldest first.
    std::vector<std::string> kept;
};

LockState& lockState()
{
    // Made on first use in static storage and never destroyed, so that no
    // code runs when the library is loaded or when the process exits.
    alignas(LockState) static unsigned char storage[sizeof(LockState)];
    static LockState* const state = new (storage) LockState();
    return *state;
}

} // namespace

std::recursive_mutex& ka::screenListMutex()
{
    return lockState().mutex;
}

ka::ScreenListLock::ScreenListLock()
{
    LockState& state = lockState();
    state.mutex.lock();
    ++state.depth;
}

ka::ScreenListLock::~ScreenListLock()
{
    LockState& state = lockState();
    std::vector<std::string> messages;
    if (--state.depth == 0)
        messages.swap(state.kept);
    state.mutex.unlock();
    if (messages.empty())
        return;
    // The lock is free now: whatever the logging library does, also on other
    // threads that it waits for, cannot wait for this thread.
    const KaLogger& logger = KaLogger::logger();
    for (const std::string& message : messages)
        logger.log(ScriloLevelTrace, message);
}

void ka::ScreenListLock::log(const char* message) const
{
    if (!KaLogger::logger().active())
        return;
    lockState().kept.emplace_back(message);
}

void ka::ScreenListLock::logf(const char* format, ...) const
{
    if (!KaLogger::logger().active())
        return;
    va_list args;
    va_start(args, format);
    try {
        std::string message = scrilo::format_message(format, args);
        va_end(args);
        lockState().kept.push_back(std::move(message));
    } catch (...) {
        va_end(args);
        throw;
    }
}
