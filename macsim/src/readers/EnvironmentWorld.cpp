// EnvironmentWorld.cpp - MACSIM_WORLD: the world an application on Linux sees
// without building one, from a customer's dump or a world file.
#include "readers/EnvironmentWorld.h"

#include "world/State.h"

#include <macsim/dumps.h>
#include <macsim/macsim.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace macsim {
namespace detail {

namespace {

std::vector<std::string> filesOf(const std::string& list)
{
    std::vector<std::string> files;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        // Empty parts are skipped, so "a::b:" gives "a" and "b". The loop ends because the last
        // part sets `start` one past the list's size. A path containing a colon cannot be named
        // this way.
        if (end > start)
            files.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

bool loadFiles(const std::vector<std::string>& files, std::string* error)
{
    std::vector<DumpFile> dumps;
    for (const std::string& path : files) {
        DumpFile dump{path, std::string()};
        std::string reason;
        if (!readDumpFile(path, &dump.text, &reason)) {
            *error = path + ": " + reason;
            return false;
        }
        const DumpKind kind = detectDumpKind(dump.text);
        // A world file is loaded directly when it stands alone. Among several files it goes on to
        // worldFromDumps, which refuses the combination with its own message.
        if (files.size() == 1 && kind == DumpKind::WorldFile) {
            if (!loadWorldFile(path, &reason)) {
                // The reason may start with the path already.
                *error = reason.rfind(path + ": ", 0) == 0 ? reason : path + ": " + reason;
                return false;
            }
            return true;
        }
        if (kind == DumpKind::Unknown) {
            *error = path + ": not an XML property list (a world file), nor an ioreg or "
                            "system_profiler dump";
            return false;
        }
        dumps.push_back(std::move(dump));
    }
    ImportReport report;
    if (!worldFromDumps(dumps, &report, error))
        return false;
    // Reached after every file has been read and combined, so a failure in any dump installs
    // nothing.
    installWorld(std::move(report.world));
    return true;
}

} // namespace

void useEnvironmentWorld()
{
    // The claim comes before the variable is looked at, so an unset variable or a failed load uses
    // it up as well.
    if (!claimWorldSetUp())
        return;
    const char* list = std::getenv("MACSIM_WORLD");
    if (!list || !*list)
        return;
    std::string error;
    try {
        if (loadFiles(filesOf(list), &error))
            return;
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
    }
    std::fprintf(stderr, "macsim: cannot load the world MACSIM_WORLD names: %s\n", error.c_str());
}

} // namespace detail
} // namespace macsim
