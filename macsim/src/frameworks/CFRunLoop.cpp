// CFRunLoop.cpp - macsim's main run loop: version-0 sources that are
// signalled and performed, AppKit's queued notices, and the loop that tests
// and the tool run by hand.
#include "frameworks/CFTypes.h"

#include <macsim/reconfigure.h>

#include <algorithm>

using namespace macsim;
using namespace macsim::detail;

// Runs a main loop by hand over one first-in, first-out queue in the shared state, which holds
// signalled sources, screen-parameters notices and replacement screen lists. Signalling a source
// queues an item; runOneItem takes the front item and dispatches it by kind, and runMainLoop
// repeats this until the queue is empty. The loop holds one reference to each source added to it,
// and each queued signal holds another. Callouts to perform, schedule, cancel and the observers
// are made after the scope that took the lock has ended, with what they need copied out
// beforehand.
#define MACSIM_LOCK Lock lock_(state().mutex)

static __CFRunLoop g_mainRunLoop;
static __CFString g_defaultMode("kCFRunLoopDefaultMode", true);
static __CFString g_commonModes("kCFRunLoopCommonModes", true);

// How deep the calling thread is in runMainLoop's callouts.
static thread_local int g_mainLoopDepth = 0;

namespace {

// Marks the calling thread as inside a callout for onMainLoop. It is a count and not a flag
// because a callout may run the loop again: the depth goes 1, 2, 1, and the outer callout still
// counts as on the main loop. Copying is deleted because a copy would decrement a second time.
struct InMainLoop {
    InMainLoop() { ++g_mainLoopDepth; }
    ~InMainLoop() { --g_mainLoopDepth; }
    InMainLoop(const InMainLoop&) = delete;
    InMainLoop& operator=(const InMainLoop&) = delete;
};

__CFRunLoopSource* sourceOf(CFRunLoopSourceRef source, const char* what)
{
    return const_cast<__CFRunLoopSource*>(
        lookupAs<__CFRunLoopSource>(source, kTypeRunLoopSource, what));
}

// There is one run loop object, so comparing addresses is enough; any other pointer is counted as
// misuse.
bool isMainRunLoop(CFRunLoopRef rl, const char* what)
{
    if (rl == &g_mainRunLoop)
        return true;
    noteMisuse(std::string(what) + ": not a run loop");
    return false;
}

// Drops the pending performs of a source (lock held).
void dropPending(const Object* source)
{
    State& s = state();
    for (auto it = s.mainLoop.begin(); it != s.mainLoop.end();) {
        if (it->kind == MainLoopItem::Kind::Source && it->source == source) {
            // The pointer is saved because erasing destroys the item, and the item's reference
            // must still be given back.
            const Object* held = it->source;
            it = s.mainLoop.erase(it);
            releaseObject(held);
        } else {
            ++it;
        }
    }
}

// Takes the source out of the run loop (lock held); whether it was in it.
bool removeFromLoop(const Object* source)
{
    State& s = state();
    auto found = std::find(s.mainLoopSources.begin(), s.mainLoopSources.end(), source);
    if (found == s.mainLoopSources.end())
        return false;
    // The loop's own reference is released last. The source may die there, so a caller that needs
    // it afterwards must hold a reference, as CFRunLoopSourceInvalidate does.
    s.mainLoopSources.erase(found);
    dropPending(source);
    releaseObject(source);
    return true;
}

// Performs a source whose item has already left the queue. The item's reference keeps the source
// alive through the callout and is given back at the end, whether or not perform was called.
void performSource(const MainLoopItem& item)
{
    void (*perform)(void*) = nullptr;
    void* info = nullptr;
    {
        MACSIM_LOCK;
        auto* source = static_cast<__CFRunLoopSource*>(const_cast<Object*>(item.source));
        // The source can be invalidated after its item was taken from the queue, when dropPending
        // no longer finds it, so validity is checked again here.
        if (source->valid && source->signalled) {
            // Cleared before the callout, so that perform can signal its own source again and have
            // it queued for another turn.
            source->signalled = false;
            perform = source->context.perform;
            info = source->context.info;
        }
    }
    if (perform != nullptr) {
        const InMainLoop inLoop;
        perform(info);
    }
    MACSIM_LOCK;
    releaseObject(item.source);
}

// Calls every observer registered when the notice is handled and still
// registered when its turn comes.
void deliverNotice()
{
    std::vector<std::pair<NoticeObserver, void*>> observers;
    {
        MACSIM_LOCK;
        journalCall("NSApplicationDidChangeScreenParametersNotification");
        // A copy is walked because an observer may add or remove observers, which would upset
        // iteration over the live list.
        observers = state().noticeObservers;
    }
    for (const auto& observer : observers) {
        {
            MACSIM_LOCK;
            const auto& now = state().noticeObservers;
            if (std::find(now.begin(), now.end(), observer) == now.end())
                continue;
        }
        const InMainLoop inLoop;
        observer.first(observer.second);
    }
}

// Handles the first pending item; false when there is none.
bool runOneItem()
{
    MainLoopItem item;
    {
        MACSIM_LOCK;
        State& s = state();
        if (s.mainLoop.empty())
            return false;
        // The item is taken off the queue before it is handled, so a callout that runs the loop
        // again goes on with the next item and does not repeat this one.
        item = std::move(s.mainLoop.front());
        s.mainLoop.pop_front();
    }
    switch (item.kind) {
    case MainLoopItem::Kind::Source:
        performSource(item);
        break;
    case MainLoopItem::Kind::Notice:
        deliverNotice();
        break;
    case MainLoopItem::Kind::AppKitScreens: {
        MACSIM_LOCK;
        // The new screen list takes effect only at its turn in the queue. Until then NSScreen
        // calls answer from the old one.
        state().world.screens = std::move(item.screens);
        break;
    }
    }
    return true;
}

} // namespace

__CFRunLoopSource::~__CFRunLoopSource()
{
    // Balances the context's retain from CFRunLoopSourceCreate, with the info pointer that retain
    // returned.
    if (context.release != nullptr)
        context.release(context.info);
}

extern "C" {

const CFStringRef kCFRunLoopDefaultMode = &g_defaultMode;
const CFStringRef kCFRunLoopCommonModes = &g_commonModes;

CFRunLoopRef CFRunLoopGetMain(void)
{
    return &g_mainRunLoop;
}

CFRunLoopRef CFRunLoopGetCurrent(void)
{
    return &g_mainRunLoop;
}

CFTypeID CFRunLoopSourceGetTypeID(void)
{
    return kTypeRunLoopSource;
}

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order,
                                         CFRunLoopSourceContext* context)
{
    MACSIM_LOCK;
    journalCall("CFRunLoopSourceCreate", {std::to_string(order)});
    // Only version 0 contexts are accepted; version 1 describes a Mach port source with a
    // different layout.
    if (context == nullptr || context->version != 0)
        return nullptr;
    auto* source = create<__CFRunLoopSource>();
    source->context = *context;
    // The retain callback may return another pointer than it was given, so its result replaces the
    // copied info.
    if (context->retain != nullptr)
        source->context.info = const_cast<void*>(context->retain(context->info));
    return source;
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    void (*schedule)(void*, CFRunLoopRef, CFStringRef) = nullptr;
    void* info = nullptr;
    {
        MACSIM_LOCK;
        journalCall("CFRunLoopAddSource", {stringText(mode)});
        __CFRunLoopSource* s = sourceOf(source, "CFRunLoopAddSource");
        if (s == nullptr || !isMainRunLoop(rl, "CFRunLoopAddSource") || !s->valid)
            return;
        auto& sources = state().mainLoopSources;
        // Adding a source a second time does nothing: no second reference is taken and schedule is
        // not called again.
        if (std::find(sources.begin(), sources.end(), s) != sources.end())
            return;
        retainObject(s);
        sources.push_back(s);
        schedule = s->context.schedule;
        info = s->context.info;
    }
    if (schedule != nullptr)
        schedule(info, rl, mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    void (*cancel)(void*, CFRunLoopRef, CFStringRef) = nullptr;
    void* info = nullptr;
    {
        MACSIM_LOCK;
        journalCall("CFRunLoopRemoveSource", {stringText(mode)});
        __CFRunLoopSource* s = sourceOf(source, "CFRunLoopRemoveSource");
        if (s == nullptr || !isMainRunLoop(rl, "CFRunLoopRemoveSource"))
            return;
        cancel = s->context.cancel;
        info = s->context.info;
        // When the source was not in the loop, cancel is not called.
        if (!removeFromLoop(s))
            return;
    }
    if (cancel != nullptr)
        cancel(info, rl, mode);
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source)
{
    MACSIM_LOCK;
    journalCall("CFRunLoopSourceSignal");
    __CFRunLoopSource* s = sourceOf(source, "CFRunLoopSourceSignal");
    // Signals are merged while one is outstanding: two signals before the loop runs lead to one
    // perform.
    if (s == nullptr || !s->valid || s->signalled)
        return;
    auto& sources = state().mainLoopSources;
    if (std::find(sources.begin(), sources.end(), s) == sources.end())
        return; // in no run loop: nothing will perform it
    s->signalled = true;
    // This reference belongs to the queued item; performSource or dropPending gives it back.
    retainObject(s);
    MainLoopItem item;
    item.kind = MainLoopItem::Kind::Source;
    item.source = s;
    state().mainLoop.push_back(std::move(item));
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
    void (*cancel)(void*, CFRunLoopRef, CFStringRef) = nullptr;
    void* info = nullptr;
    {
        MACSIM_LOCK;
        journalCall("CFRunLoopSourceInvalidate");
        __CFRunLoopSource* s = sourceOf(source, "CFRunLoopSourceInvalidate");
        if (s == nullptr || !s->valid)
            return;
        s->valid = false;
        s->signalled = false;
        // The source may die in removeFromLoop; what cancel needs is read first.
        cancel = s->context.cancel;
        info = s->context.info;
        // A temporary reference, so the source survives removeFromLoop even if the loop held the
        // last one.
        retainObject(s);
        const bool wasInLoop = removeFromLoop(s);
        releaseObject(s);
        // A source that was in no loop was not scheduled there, so it has nothing to cancel.
        if (!wasInLoop)
            cancel = nullptr;
    }
    if (cancel != nullptr)
        cancel(info, &g_mainRunLoop, kCFRunLoopCommonModes);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source)
{
    MACSIM_LOCK;
    const __CFRunLoopSource* s = sourceOf(source, "CFRunLoopSourceIsValid");
    return s != nullptr && s->valid;
}

void CFRunLoopWakeUp(CFRunLoopRef rl)
{
    MACSIM_LOCK;
    journalCall("CFRunLoopWakeUp");
    (void)isMainRunLoop(rl, "CFRunLoopWakeUp");
}

// Never waits: the time limit is ignored and the mode is only journalled. With no sources and no
// queued items the answer is finished. Otherwise it handles one item, or everything queued, as the
// last argument asks.
SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval, Boolean returnAfterSourceHandled)
{
    {
        MACSIM_LOCK;
        journalCall("CFRunLoopRunInMode", {stringText(mode)});
        if (state().mainLoopSources.empty() && state().mainLoop.empty())
            return kCFRunLoopRunFinished;
    }
    if (returnAfterSourceHandled)
        return runOneItem() ? kCFRunLoopRunHandledSource : kCFRunLoopRunTimedOut;
    runMainLoop();
    return kCFRunLoopRunTimedOut;
}

void CFRunLoopStop(CFRunLoopRef rl)
{
    MACSIM_LOCK;
    journalCall("CFRunLoopStop");
    (void)isMainRunLoop(rl, "CFRunLoopStop");
}

} // extern "C"

namespace macsim {

// Items that callouts queue during the run are handled in the same run and included in the count.
size_t runMainLoop()
{
    size_t handled = 0;
    while (runOneItem())
        ++handled;
    return handled;
}

size_t pendingMainLoopItems()
{
    MACSIM_LOCK;
    return state().mainLoop.size();
}

bool onMainLoop()
{
    return g_mainLoopDepth > 0;
}

} // namespace macsim
