/// @file
/// KaScreenManager.h - the process-wide owner of the screen list.
///
/// The singleton (created by Instance(), destroyed only by ReleaseInstance())
/// owns every screen record and, through them, their EDID records. Every
/// pointer a lookup returns is borrowed and lives until the next update(),
/// release(), clear() or ReleaseInstance(). Instance(), ReleaseInstance(),
/// ExistsInstance(), clear(), containsEdid() and the platform's update() take
/// the library's one lock, so they are serialised against each other; the
/// lookups and getters do not, so none of them may overlap a change of the
/// list (libkarvo2.h, "Threads"). Virtual slot order is part of the ABI.
#ifndef KA_SCREEN_MANAGER_H
#define KA_SCREEN_MANAGER_H

#include <string>
#include <vector>

#include "KaExport.h"
#include "libkarvo2.h"

class KaScreen;
class KaEdid;

/// The process-wide owner of the screen list; see KaScreenManager.h.
/// @ingroup ka_cpp_records
class KA_EXPORT KaScreenManager {
public:
    /// Whether this platform has screens to find: always true.
    static bool Supports();
    /// Creates the platform's manager with an empty list on first use.
    static KaScreenManager* Instance();
    /// Destroys the manager with every record; harmless without one.
    static void ReleaseInstance();
    /// Whether the manager exists; never creates it.
    static bool ExistsInstance();

    KaScreenManager();
    virtual ~KaScreenManager();

    KaScreenManager(const KaScreenManager&) = delete;
    KaScreenManager& operator=(const KaScreenManager&) = delete;

    // Virtual operations, in ABI slot order after the destructor.

    /// Replaces the whole list by the displays online now; the base does nothing.
    virtual void update();
    /// Destroys every record (clear()).
    virtual void release();
    /// The X11 event base; 0 here.
    virtual int eventBase() const;

    /// Destroys every record in list order, then empties the list.
    void clear();
    /// The number of records.
    size_t size() const;
    /// Whether the list is empty.
    bool empty() const;
    /// The record at index, borrowed; null when out of range.
    KaScreen* screenAtIndex(const uint32_t& index) const;
    /// Records whose EDID serial text equals serial and whose product name
    /// equals productName up to the first "-" of each, in list order.
    std::vector<KaScreen*> screensForMonitor(const std::string& serial,
                                             const std::string& productName) const;
    /// The index-th of screensForMonitor(), borrowed; null when there are not that many.
    KaScreen* screenForMonitor(const std::string& serial, const std::string& productName,
                               const uint32_t& index) const;
    /// Records whose bounds contain the point (half-open), in list order.
    std::vector<KaScreen*> screensForPoint(const KaPoint& point) const;
    /// The index-th of screensForPoint(), borrowed; null when there are not that many.
    KaScreen* screenForPoint(const KaPoint& point, const uint32_t& index) const;
    /// Whether a listed record holds this very EDID pointer.
    bool containsEdid(KaEdid* edid) const;

protected:
    /// Back ends append the records they build; the manager takes ownership.
    void append(KaScreen* screen) { m_screens.push_back(screen); }

private:
    std::vector<KaScreen*> m_screens;
};

#endif // KA_SCREEN_MANAGER_H
