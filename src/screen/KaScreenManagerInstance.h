// KaScreenManagerInstance.h - the screen manager singleton, internal to the library.
//
// global::screenManager is null until KaScreenManager::Instance() creates the
// manager; it is a plain pointer, so the manager lives until
// KaScreenManager::ReleaseInstance() and is never destroyed at process exit.
#ifndef KA_SCREEN_MANAGER_INSTANCE_H
#define KA_SCREEN_MANAGER_INSTANCE_H

#include <atomic>

class KaScreenManager;

namespace global {
extern KaScreenManager* screenManager;
} // namespace global

namespace ka {
// Whether global::screenManager is set. Written with it, under the screen-list
// lock; read without the lock by KaReleaseEdid, which with no manager knows
// that no listed screen holds the record and so frees a caller's own record
// without taking the lock.
extern std::atomic<bool> screenManagerExists;

// Destroys the current manager, if any, and installs manager (which the
// singleton then owns; null leaves no instance). Hidden: tests reach it only
// through the static twin of the library.
void installScreenManagerForTesting(KaScreenManager* manager);
} // namespace ka

#endif // KA_SCREEN_MANAGER_INSTANCE_H
