// AppKitNotifications.cpp - macsim's NSApp and the observers of AppKit's
// screen-parameters notice; the main run loop (CFRunLoop.cpp) delivers it.
#include "frameworks/CFTypes.h"

#include <macsim/appkit.h>
#include <macsim/reconfigure.h>

#include <algorithm>

using namespace macsim;
using namespace macsim::detail;

// Keeps the application's screen-parameters observers and queues the notice for them. Posting
// calls nobody: it appends an item to the main loop's queue, and the observers run once that loop
// reaches it. Registration, removal and posting work on the same locked state.
#define MACSIM_LOCK Lock lock_(state().mutex)

bool MacsimNSAppExists(void)
{
    MACSIM_LOCK;
    return state().world.hasApplication;
}

void MacsimNSNotificationCenterAddScreenParametersObserver(void (*callback)(void* context),
                                                           void* context)
{
    MACSIM_LOCK;
    journalCall("NSNotificationCenter.addObserver",
                {"NSApplicationDidChangeScreenParametersNotification"});
    if (callback == nullptr)
        return;
    // Duplicates are kept: adding the same callback and context twice makes two entries, and two
    // removals are needed to clear them.
    state().noticeObservers.emplace_back(callback, context);
}

void MacsimNSNotificationCenterRemoveScreenParametersObserver(void (*callback)(void* context),
                                                              void* context)
{
    MACSIM_LOCK;
    journalCall("NSNotificationCenter.removeObserver",
                {"NSApplicationDidChangeScreenParametersNotification"});
    auto& observers = state().noticeObservers;
    // Both the callback and the context must match, so one function registered with two contexts
    // is two separate observers.
    auto found = std::find(observers.begin(), observers.end(),
                           std::make_pair(static_cast<NoticeObserver>(callback), context));
    if (found != observers.end())
        observers.erase(found);
}

void macsim::postScreenParametersChanged()
{
    MACSIM_LOCK;
    MainLoopItem item;
    item.kind = MainLoopItem::Kind::Notice;
    // Posts are not merged; two calls queue two notices.
    state().mainLoop.push_back(std::move(item));
}

std::vector<std::pair<macsim::ScreenParametersObserverFunction, void*>>
macsim::screenParametersObservers()
{
    MACSIM_LOCK;
    // Returns a copy, which later registrations don't change.
    return state().noticeObservers;
}
