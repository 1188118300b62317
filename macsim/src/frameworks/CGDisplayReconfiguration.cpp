// CGDisplayReconfiguration.cpp - macsim's display reconfiguration callback
// registry; world/Reconfigure.cpp makes the calls.
#include "frameworks/CFTypes.h"

#include <macsim/reconfigure.h>

#include <algorithm>

using namespace macsim;
using namespace macsim::detail;

// Keeps the list of callback and userInfo pairs in the shared state. Registering appends a pair,
// removing erases one exact match, and the two query functions let other code see the list. All of
// them work under the state lock.
#define MACSIM_LOCK Lock lock_(state().mutex)

namespace {

std::string pointerText(const void* p)
{
    return hex(reinterpret_cast<uintptr_t>(p));
}

} // namespace

extern "C" {

CGError CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback,
                                                 void* userInfo)
{
    MACSIM_LOCK;
    journalCall("CGDisplayRegisterReconfigurationCallback",
                {pointerText(reinterpret_cast<const void*>(callback)), pointerText(userInfo)});
    // A null callback is refused before shouldFail is asked, though the call is already in the
    // journal.
    if (callback == nullptr)
        return kCGErrorIllegalArgument;
    if (shouldFail(Fault::ReconfigurationCallback))
        return kCGErrorFailure;
    // Duplicates are kept: registering the same pair twice stores two entries and takes two
    // removals to undo.
    state().reconfigurationCallbacks.emplace_back(callback, userInfo);
    return kCGErrorSuccess;
}

CGError CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback,
                                               void* userInfo)
{
    MACSIM_LOCK;
    journalCall("CGDisplayRemoveReconfigurationCallback",
                {pointerText(reinterpret_cast<const void*>(callback)), pointerText(userInfo)});
    auto& callbacks = state().reconfigurationCallbacks;
    // Both the function and its userInfo must match, so one function registered with two contexts
    // counts as two separate entries.
    const auto pair = std::make_pair(static_cast<ReconfigurationCallback>(callback), userInfo);
    auto found = std::find(callbacks.begin(), callbacks.end(), pair);
    if (found == callbacks.end()) {
        noteOverRelease("CGDisplayRemoveReconfigurationCallback of a pair not registered");
        return kCGErrorIllegalArgument;
    }
    // Erases just the first match and keeps the others in registration order.
    callbacks.erase(found);
    return kCGErrorSuccess;
}

} // extern "C"

size_t macsim::reconfigurationCallbackCount()
{
    MACSIM_LOCK;
    return state().reconfigurationCallbacks.size();
}

std::vector<std::pair<macsim::ReconfigurationCallbackFunction, void*>>
macsim::reconfigurationCallbacks()
{
    MACSIM_LOCK;
    // Returns a copy taken under the lock, so a caller can walk it while callbacks register or
    // remove entries.
    return state().reconfigurationCallbacks;
}
