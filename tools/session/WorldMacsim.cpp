// WorldMacsim.cpp - the tool's world on macsim: the demo Mac, world files and
// dumps, and the enumeration watched through macsim's journal.
#include "session/World.h"

#include "session/DemoWorld.h"
#include "session/ErrorLine.h"

#include <macsim/dumps.h>
#include <macsim/macsim.h>

namespace karvo2 {

const bool kSimulatedWorlds = true;

namespace {
bool g_partialWorld = false;
} // namespace

bool worldIsPartial()
{
    return g_partialWorld;
}

bool loadWorlds(const std::vector<std::string>& files, std::string* error)
{
    g_partialWorld = false;
    if (files.empty()) {
        buildDemoWorld();
        return true;
    }
    macsim::reset();
    std::vector<macsim::DumpFile> dumps;
    for (const std::string& path : files) {
        macsim::DumpFile dump{path, std::string()};
        std::string reason;
        if (!macsim::readDumpFile(path, &dump.text, &reason)) {
            *error = "cannot load world " + path + ": " + reason;
            return false;
        }
        const macsim::DumpKind kind = macsim::detectDumpKind(dump.text);
        if (files.size() == 1 && kind == macsim::DumpKind::WorldFile) {
            if (!macsim::loadWorldFile(path, &reason)) {
                // macsim's reasons may start with the path, which the line already names.
                if (reason.rfind(path + ": ", 0) == 0)
                    reason.erase(0, path.size() + 2);
                *error = "cannot load world " + path + ": " + reason;
                return false;
            }
            return true;
        }
        if (kind == macsim::DumpKind::Unknown) {
            *error = "cannot load world " + path +
                     ": not an XML property list (a world file), nor an ioreg or "
                     "system_profiler dump";
            return false;
        }
        dumps.push_back(std::move(dump));
    }
    macsim::ImportReport report;
    std::string reason;
    if (!macsim::worldFromDumps(dumps, &report, &reason)) {
        *error = "cannot load world " + reason;
        return false;
    }
    for (const std::string& line : report.notes)
        reportError("note: " + line);
    for (const std::string& line : report.invented)
        reportError("note: " + line);
    for (const std::string& line : report.warnings)
        reportError("warning: " + line);
    g_partialWorld = !report.warnings.empty();
    macsim::installWorld(std::move(report.world));
    return true;
}

bool saveWorld(const std::string& path, std::string* reason)
{
    return macsim::saveWorldFile(path, reason);
}

std::string worldSummary()
{
    const macsim::World& world = macsim::world();
    const auto count = [](size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return count(world.displays.size(), "display") + ", " + count(world.services.size(), "service");
}

EnumerationEvidence findScreens()
{
    const bool wasOn = macsim::journalEnabled();
    macsim::clearJournal();
    macsim::setJournalEnabled(true);
    KaFindScreens();
    EnumerationEvidence evidence;
    evidence.observed = true;
    for (const std::string& id : macsim::argsOf("CoreDisplay_DisplayCreateInfoDictionary"))
        evidence.coreDisplayAsked.insert(static_cast<uint32_t>(std::stoul(id, nullptr, 0)));
    macsim::setJournalEnabled(wasOn);
    macsim::clearJournal();
    for (const macsim::Service& service : macsim::world().services)
        if (service.className == "AppleCLCD2" || service.className == "IOMobileFramebufferShim")
            evidence.framebufferClasses.emplace(service.path, service.className);
    return evidence;
}

} // namespace karvo2
