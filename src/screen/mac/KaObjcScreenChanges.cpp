// KaObjcScreenChanges.cpp - AppKit's part in display change notification over
// macsim, for hosts without AppKit. KaObjcScreenChanges.mm is the same logic
// in Objective-C++.
#include "screen/mac/KaObjcScreenChanges.h"

#include "screen/KaScreenChanges.h"

#include <macsim/appkit.h>

namespace {

// AppKit posts the notice on the main thread. An exception must not reach
// the notification center.
void screenParametersChanged(void*)
{
    try {
        ka::changes::noteParameters();
    } catch (...) {
    }
}

} // namespace

bool KaObjcApplicationExists()
{
    return MacsimNSAppExists();
}

bool KaObjcObserveScreenParameters()
{
    MacsimNSNotificationCenterAddScreenParametersObserver(screenParametersChanged, nullptr);
    return true;
}

void KaObjcStopObservingScreenParameters()
{
    MacsimNSNotificationCenterRemoveScreenParametersObserver(screenParametersChanged, nullptr);
}
