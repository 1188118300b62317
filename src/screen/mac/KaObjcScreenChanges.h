// KaObjcScreenChanges.h - AppKit's part in display change notification.
// Internal.
//
// Whether the process has an NSApplication (only then does AppKit post its
// screen-parameters notice, and only then is the notice the moment to
// deliver), and the observer of that notice, which hands it to
// ka::changes::noteParameters on the main thread. KaObjcScreenChanges.mm
// implements them with AppKit on a Mac, KaObjcScreenChanges.cpp over macsim
// elsewhere; both follow the same steps.
#ifndef KA_OBJC_SCREEN_CHANGES_H
#define KA_OBJC_SCREEN_CHANGES_H

// Whether an NSApplication exists; never creates one.
bool KaObjcApplicationExists();
// Starts observing AppKit's screen-parameters notice; false when it cannot.
bool KaObjcObserveScreenParameters();
// Stops observing it; harmless when not observing.
void KaObjcStopObservingScreenParameters();

#endif // KA_OBJC_SCREEN_CHANGES_H
