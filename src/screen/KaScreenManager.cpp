// KaScreenManager.cpp - the singleton that owns the screen list and answers lookups.
#include "KaScreenManager.h"

#include "KaEdid.h"
#include "KaScreen.h"
#include "KaScreenManagerMac.h"
#include "KaString.h"
#include "screen/KaScreenFacts.h"
#include "screen/KaScreenListLock.h"
#include "screen/KaScreenManagerInstance.h"

namespace global {
// Creates, replaces and deletes the one screen manager under the recursive screen-list lock, and
// answers lookups over the screens it owns. The pointer here and the atomic flag below change
// together inside that lock. Lookups walk m_screens in list order without locking, except
// containsEdid, so the pointers they return are good only until clear() deletes the screens.
KaScreenManager* screenManager = nullptr;
} // namespace global

// Constant-initialised: loading the library runs no code for it.
std::atomic<bool> ka::screenManagerExists(false);

namespace {

// The product name up to its first hyphen, as the monitor lookup compares it.
std::string productStem(const std::string& productName)
{
    return KaStringTrim(productName, "-");
}

} // namespace

void ka::installScreenManagerForTesting(KaScreenManager* manager)
{
    // ReleaseInstance takes this lock again; holding it here keeps another thread's Instance()
    // from creating a manager between the release and the install.
    const ka::ScreenListLock lock;
    KaScreenManager::ReleaseInstance();
    global::screenManager = manager;
    ka::screenManagerExists.store(manager != nullptr, std::memory_order_release);
}

bool KaScreenManager::Supports()
{
    return true;
}

KaScreenManager* KaScreenManager::Instance()
{
    const ka::ScreenListLock lock;
    if (global::screenManager == nullptr) {
        // If construction throws, the pointer stays null and the flag false, so a later call tries
        // again.
        global::screenManager = new KaScreenManagerMac(); // the platform's manager
        ka::screenManagerExists.store(true, std::memory_order_release);
    }
    return global::screenManager;
}

void KaScreenManager::ReleaseInstance()
{
    const ka::ScreenListLock lock;
    // The destructor empties the list through clear(), which re-enters the lock. The flag stays
    // true until the list is gone, so a reader that skips the lock on false cannot do so midway.
    delete global::screenManager;
    global::screenManager = nullptr;
    ka::screenManagerExists.store(false, std::memory_order_release);
}

bool KaScreenManager::ExistsInstance()
{
    const ka::ScreenListLock lock;
    return global::screenManager != nullptr;
}

KaScreenManager::KaScreenManager() = default;

KaScreenManager::~KaScreenManager()
{
    clear();
}

void KaScreenManager::update() {}

void KaScreenManager::release()
{
    clear();
}

int KaScreenManager::eventBase() const
{
    return 0;
}

void KaScreenManager::clear()
{
    const ka::ScreenListLock lock;
    // Entries are keyed by address, so one left behind could be found for a later screen allocated
    // at the same place.
    for (KaScreen* screen : m_screens) {
        // What the side table keeps about the screen dies with it.
        ka::forgetScreenFacts(screen);
        delete screen;
    }
    m_screens.clear();
}

size_t KaScreenManager::size() const
{
    return m_screens.size();
}

bool KaScreenManager::empty() const
{
    return m_screens.empty();
}

KaScreen* KaScreenManager::screenAtIndex(const uint32_t& index) const
{
    return index < m_screens.size() ? m_screens[index] : nullptr;
}

std::vector<KaScreen*> KaScreenManager::screensForMonitor(const std::string& serial,
                                                          const std::string& productName) const
{
    std::vector<KaScreen*> matches;
    const std::string wantedStem = productStem(productName);
    for (KaScreen* screen : m_screens) {
        // Screens without an EDID record never match, even for an empty serial. The serial must be
        // equal in full, while both product names are cut by productStem before comparing.
        const KaEdid* edid = screen != nullptr ? screen->edid() : nullptr;
        if (edid == nullptr || edid->serial() != serial) {
            continue;
        }
        if (productStem(edid->product()) == wantedStem) {
            matches.push_back(screen);
        }
    }
    return matches;
}

KaScreen* KaScreenManager::screenForMonitor(const std::string& serial,
                                            const std::string& productName,
                                            const uint32_t& index) const
{
    const std::vector<KaScreen*> matches = screensForMonitor(serial, productName);
    return index < matches.size() ? matches[index] : nullptr;
}

std::vector<KaScreen*> KaScreenManager::screensForPoint(const KaPoint& point) const
{
    std::vector<KaScreen*> matches;
    for (KaScreen* screen : m_screens) {
        if (screen != nullptr && KaRectContainsPoint(screen->bounds(), point)) {
            matches.push_back(screen);
        }
    }
    return matches;
}

KaScreen* KaScreenManager::screenForPoint(const KaPoint& point, const uint32_t& index) const
{
    // The index-th match of screensForPoint(), counted without making the list.
    uint32_t before = index;
    for (KaScreen* screen : m_screens) {
        // The count drops only on a hit, because && stops earlier otherwise. With index 1, the
        // first hit compares 1 and leaves 0, and the second compares 0 and is returned.
        if (screen != nullptr && KaRectContainsPoint(screen->bounds(), point) && before-- == 0) {
            return screen;
        }
    }
    return nullptr;
}

bool KaScreenManager::containsEdid(KaEdid* edid) const
{
    const ka::ScreenListLock lock;
    for (const KaScreen* screen : m_screens) {
        // Compares addresses, not contents: a caller's own copy of a listed record is not found.
        if (screen != nullptr && screen->edid() == edid) {
            return true;
        }
    }
    return false;
}
