// KaScreenChanges.cpp - the change callbacks, the batch gathered over one
// reconfiguration and its delivery, and the comparison behind
// KaHaveScreensChanged; platform-neutral.
#include "screen/KaScreenChanges.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

namespace {

using ka::changes::DisplayFacts;

struct Registration {
    uint32_t token;
    KaScreenChangeCallback callback;
    void* userData;
};

// Everything behind the state mutex. The system's reports and the delivery
// take it briefly; no callback and no registration with the system runs
// under it.
struct ChangeState {
    std::mutex mutex;
    std::vector<Registration> registrations;
    uint32_t nextToken = 1; // 0 once every token has been handed out
    bool registeredWithSystem = false;

    // The batch: open from the first report of a reconfiguration until its
    // delivery. before is the online list at its first "begin" report.
    bool gathering = false;
    bool beforeKnown = false;
    std::vector<uint32_t> before;
    std::map<uint32_t, uint32_t> flags;

    // What KaFindScreens saw when it last built the list.
    std::vector<DisplayFacts> listFacts;

    // Serialises registering with the system against ending it, so that two
    // threads adding the first and removing the last callback agree on
    // whether the system reports.
    std::mutex registrationMutex;
};

// Made on first use in static storage and never destroyed: the unload hook
// below and late callers may still reach it while the process exits.
ChangeState& changeState()
{
    alignas(ChangeState) static unsigned char storage[sizeof(ChangeState)];
    static ChangeState* const state = new (storage) ChangeState();
    return *state;
}

using Lock = std::lock_guard<std::mutex>;

const uint32_t kDerivedFlags = KA_SCREEN_ADDED | KA_SCREEN_REMOVED;

bool contains(const std::vector<uint32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Gives the batch's memory back too: between reconfigurations the library
// holds nothing for it.
void resetBatch(ChangeState& s)
{
    s.gathering = false;
    s.beforeKnown = false;
    std::vector<uint32_t>().swap(s.before);
    s.flags.clear();
}

// Empties the batch and returns its entries: ADDED and REMOVED from the
// online lists before and after, each display once in ascending ID, the
// display-0 entry last, displays without a change left out.
std::vector<KaScreenChange> takeBatch()
{
    ChangeState& s = changeState();
    const Lock lock(s.mutex);
    std::vector<KaScreenChange> batch;
    if (!s.gathering)
        return batch;
    std::map<uint32_t, uint32_t> flags = s.flags;
    std::vector<uint32_t> after;
    if (s.beforeKnown && ka::changes::onlineDisplays(&after)) {
        for (uint32_t id : s.before)
            if (id != 0 && !contains(after, id))
                flags[id] |= KA_SCREEN_REMOVED;
        for (uint32_t id : after)
            if (id != 0 && !contains(s.before, id))
                flags[id] |= KA_SCREEN_ADDED;
    }
    resetBatch(s);
    for (const auto& entry : flags)
        if (entry.first != 0 && entry.second != 0)
            batch.push_back(KaScreenChange{entry.first, entry.second});
    const auto desktop = flags.find(0);
    if (desktop != flags.end() && desktop->second != 0)
        batch.push_back(KaScreenChange{0, desktop->second});
    return batch;
}

// The registration of `token`, or the end of the list.
std::vector<Registration>::iterator registrationOf(ChangeState& s, uint32_t token)
{
    return std::find_if(s.registrations.begin(), s.registrations.end(),
                        [token](const Registration& r) { return r.token == token; });
}

// Calls every callback registered when the delivery starts and still
// registered when its turn comes, with no lock held, so that a callback may
// enumerate, add and remove. A callback that throws (a C++ caller's) ends its
// own call only: the exception never reaches the run loop.
void deliver(const std::vector<KaScreenChange>& batch)
{
    if (batch.empty())
        return;
    ChangeState& s = changeState();
    std::vector<Registration> callees;
    {
        const Lock lock(s.mutex);
        callees = s.registrations;
    }
    const uint32_t count = static_cast<uint32_t>(batch.size());
    for (const Registration& callee : callees) {
        {
            const Lock lock(s.mutex);
            if (registrationOf(s, callee.token) == s.registrations.end())
                continue;
        }
        try {
            callee.callback(batch.data(), count, callee.userData);
        } catch (...) {
        }
    }
}

// A live registration with the system pointing into an unloaded library
// would crash the host at the next reconfiguration, so unloading ends it.
__attribute__((destructor)) void endRegistrationAtUnload()
{
    ChangeState& s = changeState();
    const Lock registering(s.registrationMutex);
    bool registered = false;
    {
        const Lock lock(s.mutex);
        registered = s.registeredWithSystem;
        s.registeredWithSystem = false;
        // The state's storage outlives the library's code but not its memory
        // map: what it holds is given back here.
        std::vector<Registration>().swap(s.registrations);
        std::vector<DisplayFacts>().swap(s.listFacts);
        resetBatch(s);
    }
    if (registered)
        ka::changes::unregisterFromSystem();
}

} // namespace

bool ka::changes::DisplayFacts::operator==(const DisplayFacts& other) const
{
    return id == other.id && x == other.x && y == other.y && width == other.width &&
           height == other.height && hasMode == other.hasMode && modeWidth == other.modeWidth &&
           modeHeight == other.modeHeight && pixelWidth == other.pixelWidth &&
           pixelHeight == other.pixelHeight && refreshRate == other.refreshRate &&
           mirrored == other.mirrored && main == other.main;
}

// The registration is added before the system is asked, so that the only
// step that can fail after it (the system's refusal) is undone by erasing it.
uint32_t ka::changes::addCallback(KaScreenChangeCallback callback, void* userData)
{
    if (callback == nullptr)
        return 0;
    ChangeState& s = changeState();
    const Lock registering(s.registrationMutex);
    uint32_t token = 0;
    bool needsSystem = false;
    {
        const Lock lock(s.mutex);
        if (s.nextToken == 0)
            return 0;
        s.registrations.push_back(Registration{s.nextToken, callback, userData});
        token = s.nextToken++;
        needsSystem = !s.registeredWithSystem;
        if (needsSystem)
            resetBatch(s); // a report that raced with the last removal
    }
    if (!needsSystem)
        return token;
    bool registered = false;
    try {
        registered = registerWithSystem();
    } catch (...) {
    }
    if (!registered) {
        const Lock lock(s.mutex);
        s.registrations.pop_back();
        if (s.registrations.empty())
            std::vector<Registration>().swap(s.registrations);
        return 0;
    }
    const Lock lock(s.mutex);
    s.registeredWithSystem = true;
    return token;
}

bool ka::changes::removeCallback(uint32_t token)
{
    ChangeState& s = changeState();
    const Lock registering(s.registrationMutex);
    bool last = false;
    {
        const Lock lock(s.mutex);
        const auto found = registrationOf(s, token);
        if (found == s.registrations.end())
            return false;
        s.registrations.erase(found);
        if (s.registrations.empty())
            std::vector<Registration>().swap(s.registrations);
        last = s.registrations.empty() && s.registeredWithSystem;
        if (last) {
            s.registeredWithSystem = false;
            resetBatch(s);
        }
    }
    if (last)
        unregisterFromSystem();
    return true;
}

void ka::changes::noteBegin()
{
    ChangeState& s = changeState();
    const Lock lock(s.mutex);
    if (s.gathering)
        return; // a later display's "begin", or a second reconfiguration before delivery
    s.gathering = true;
    s.beforeKnown = onlineDisplays(&s.before);
}

// A report without a "begin" first leaves the list before unknown: no
// display is then called added or removed.
void ka::changes::noteDisplay(uint32_t displayId, uint32_t flags)
{
    ChangeState& s = changeState();
    const Lock lock(s.mutex);
    s.gathering = true;
    const uint32_t reported = flags & ~kDerivedFlags;
    if (reported != 0)
        s.flags[displayId] |= reported;
}

void ka::changes::noteParameters()
{
    {
        ChangeState& s = changeState();
        const Lock lock(s.mutex);
        s.gathering = true;
        s.flags[0] |= KA_SCREEN_PARAMETERS_CHANGED;
    }
    deliverPending();
}

void ka::changes::deliverPending()
{
    deliver(takeBatch());
}

void ka::changes::rememberListFacts(std::vector<DisplayFacts> facts)
{
    ChangeState& s = changeState();
    const Lock lock(s.mutex);
    s.listFacts.swap(facts);
}

bool ka::changes::haveScreensChanged(const std::vector<uint32_t>& listedIds)
{
    std::vector<DisplayFacts> now;
    if (!readDisplayFacts(&now))
        return false;
    if (listedIds.empty())
        return !now.empty();
    if (now.size() != listedIds.size())
        return true;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].id != listedIds[i])
            return true;
    ChangeState& s = changeState();
    const Lock lock(s.mutex);
    return now != s.listFacts;
}
