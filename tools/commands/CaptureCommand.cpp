// CaptureCommand.cpp - `karvo2 capture --save WORLD`: records the machine the
// tool runs on (on Linux, the world it loaded) as a world file.
#include "commands/Commands.h"

#include "capture/Capture.h"
#include "session/AtomicFile.h"
#include "session/Session.h"
#include "session/World.h"

#include <iostream>

namespace karvo2 {

int runCapture(const GlobalOptions& options)
{
    // The session loads the world the frameworks answer from (where there is
    // one to load); the capture then asks the frameworks, not the world.
    Session session(options);
    std::string error;
    if (!session.open(&error)) {
        reportError(error);
        return kExitError;
    }
    CaptureResult capture;
    if (!captureWorld(&capture, &error) ||
        !writeTextAtomically(options.saveFile, withWorldMarks(capture.xml), &error)) {
        reportError(error);
        return kExitError;
    }
    for (const std::string& note : capture.notes)
        reportError("note: " + note);
    auto counted = [](size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::cout << "captured " << counted(capture.displays, "display") << ", "
              << counted(capture.screens, "screen") << " and "
              << counted(capture.services, "registry service") << " into " << options.saveFile
              << "\n";
    return kExitOk;
}

} // namespace karvo2
