// ImportCommand.cpp - `import`: a world from a Mac's dumps, written as an
// ordinary world file that a person can open and edit.
#include "Commands.h"

#include "AtomicFile.h"
#include "Session.h"

#include <macsim/macsim.h>

#include <iostream>

namespace karvo2 {

int runImport(const std::vector<std::string>& files, const GlobalOptions& options)
{
    std::string error;
    if (!loadWorlds(files, &error) || !writeFileAtomically(
                                          options.saveFile,
                                          [](const std::string& temp, std::string* reason) {
                                              return macsim::saveWorldFile(temp, reason);
                                          },
                                          &error)) {
        reportError(error);
        return kExitError;
    }
    const macsim::World& world = macsim::world();
    std::cout << "wrote " << options.saveFile << ": " << world.displays.size() << " display"
              << (world.displays.size() == 1 ? "" : "s") << ", " << world.services.size()
              << " service" << (world.services.size() == 1 ? "" : "s") << '\n';
    return kExitOk;
}

} // namespace karvo2
