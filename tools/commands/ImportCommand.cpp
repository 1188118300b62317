// ImportCommand.cpp - `import`: a world from a Mac's dumps, written as an
// ordinary world file that a person can open and edit.
#include "commands/Commands.h"

#include "session/AtomicFile.h"
#include "session/Session.h"
#include "session/World.h"

#include <iostream>

namespace karvo2 {

int runImport(const std::vector<std::string>& files, const GlobalOptions& options)
{
    std::string error;
    if (!loadWorlds(files, &error) ||
        !writeFileAtomically(
            options.saveFile,
            [](const std::string& temp, std::string* reason) { return saveWorld(temp, reason); },
            &error)) {
        reportError(error);
        return kExitError;
    }
    std::cout << "wrote " << options.saveFile << ": " << worldSummary() << '\n';
    return kExitOk;
}

} // namespace karvo2
