// KaScreenChangeFunctions.cpp - the exported C functions of display change
// notification: thin, null-safe, and never letting an exception out.
#include <vector>

#include "KaCGuard.h"
#include "KaScreen.h"
#include "KaScreenManager.h"
#include "libkarvo2.h"
#include "screen/KaScreenChanges.h"
#include "screen/KaScreenManagerInstance.h"

uint32_t KaAddScreenChangeCallback(KaScreenChangeCallback callback, void* userData)
{
    return ka::guardedCall(0u, [&] { return ka::changes::addCallback(callback, userData); });
}

bool KaRemoveScreenChangeCallback(uint32_t token)
{
    return ka::guardedCall(false, [&] { return ka::changes::removeCallback(token); });
}

// The list is read without the lock, as the lookups read it; with no manager
// it is empty, and none is created.
bool KaHaveScreensChanged(void)
{
    return ka::guardedCall(false, [] {
        std::vector<uint32_t> listed;
        if (ka::screenManagerExists.load(std::memory_order_acquire)) {
            const KaScreenManager* screens = KaScreenManager::Instance();
            listed.reserve(screens->size());
            for (uint32_t i = 0; i < screens->size(); ++i) {
                const KaScreen* screen = screens->screenAtIndex(i);
                listed.push_back(screen != nullptr ? screen->displayId() : 0);
            }
        }
        return ka::changes::haveScreensChanged(listed);
    });
}
