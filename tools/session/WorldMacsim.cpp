// WorldMacsim.cpp - the tool's world on macsim: the demo Mac, world files and
// dumps, and the enumeration watched through macsim's journal.
#include "session/World.h"

#include "session/DemoScript.h"
#include "session/DemoWorld.h"
#include "session/ErrorLine.h"

#include <macsim/dumps.h>

#include <algorithm>
#include <cstdlib>
#include <macsim/macsim.h>
#include <macsim/reconfigure.h>

#include <utility>

namespace karvo2 {

// Loads a world into macsim's single current world, then answers from it, marks it, saves it or
// plays changes on it. loadWorlds comes first: it also sets the file-level flags and queues the
// lines that worldIsDemo, worldIsPartial and reportLoadLines draw on later. findScreens runs the
// enumeration with macsim's journal on and turns what it recorded into evidence. For watch,
// prepareWatch fills one plan and playNextChange takes one entry from it per call, changing the
// current world in place.
const bool kSimulatedWorlds = true;

namespace {
bool g_partialWorld = false;
bool g_demoWorld = false;

// What `watch` plays: the script's steps, or whole worlds replayed in turn.
struct WatchPlan {
    std::vector<macsim::ScriptStep> steps;
    std::vector<macsim::World> replays;
    // Index into whichever list is in use. playNextChange looks at steps only when replays is
    // empty, so one counter serves both.
    size_t next = 0;
};
WatchPlan g_watch;
} // namespace

std::string takeEnvironmentWorld()
{
    const char* value = std::getenv("MACSIM_WORLD");
    // Copied before unsetenv, because the pointer getenv gives need not outlive the variable.
    const std::string list = value ? value : "";
    unsetenv("MACSIM_WORLD");
    return list;
}

void chooseWorldFiles(const std::string& environment, std::vector<std::string>* worldFiles)
{
    if (environment.empty())
        return;
    if (!worldFiles->empty()) {
        reportError("note: --world is shown; the world MACSIM_WORLD names (" + environment +
                    ") is not");
        return;
    }
    // Empty pieces are skipped. With "a.mac::b.mac" the pieces start at 0, 6 and 7: the first
    // gives a.mac, the second has end equal to start and adds nothing, the third runs to the end
    // at 12, and start becomes 13, which ends the loop.
    for (size_t start = 0; start <= environment.size();) {
        size_t end = environment.find(':', start);
        if (end == std::string::npos)
            end = environment.size();
        if (end > start)
            worldFiles->push_back(environment.substr(start, end - start));
        start = end + 1;
    }
    // A value made only of colons adds no file, so no note is printed and the list stays empty,
    // which loadWorlds takes as the demo.
    if (!worldFiles->empty())
        reportError("note: showing the world MACSIM_WORLD names (" + environment + ")");
}

bool worldIsPartial()
{
    return g_partialWorld;
}

bool worldIsDemo()
{
    return g_demoWorld;
}

namespace {

// What loading said (made-up values, warnings), kept until the command is
// done: a command that fails puts its error line first, and these after it.
std::vector<std::string> g_loadLines;

void keepLoadLine(const std::string& line)
{
    g_loadLines.push_back(line);
}

} // namespace

void reportLoadLines()
{
    std::vector<std::string> lines;
    // The queue is emptied before anything is printed, so a second call does not repeat the lines.
    lines.swap(g_loadLines);
    for (const std::string& line : lines)
        reportError(line);
}

bool loadWorlds(const std::vector<std::string>& files, std::string* error)
{
    // Both flags are set anew before anything can fail, so a failed load does not leave the
    // answers of an earlier one.
    g_partialWorld = false;
    g_demoWorld = files.empty();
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
        // The kind comes from the text, not from the file's name. A world file is loaded as it is
        // only when it is the single file; among several it goes into the dumps like the rest, and
        // worldFromDumps decides.
        if (files.size() == 1 && kind == macsim::DumpKind::WorldFile) {
            if (!macsim::loadWorldFile(path, &reason)) {
                // macsim's reasons may start with the path, which the line already names.
                if (reason.rfind(path + ": ", 0) == 0)
                    reason.erase(0, path.size() + 2);
                *error = "cannot load world " + path + ": " + reason;
                return false;
            }
            // A world saved from dumps keeps saying what it inferred and
            // that it was cut off.
            const macsim::World& world = macsim::world();
            if (world.source == "dump")
                keepLoadLine("note: " + path +
                             ": built from dumps; the values they do not show are inferred and "
                             "marked so (~ in tables, \"inferred\" in JSON)");
            if (!world.partial.empty()) {
                keepLoadLine("warning: " + path +
                             ": built from a dump that was cut off: " + world.partial);
                g_partialWorld = true;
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
    // Lines are queued only once the import has succeeded, so a failed one leaves just its error.
    // The prefix matters: reportError drops "note: " lines when quiet is set, but not warnings.
    for (const std::string& line : report.notes)
        keepLoadLine("note: " + line);
    for (const std::string& line : report.invented)
        keepLoadLine("note: " + line);
    for (const std::string& line : report.warnings)
        keepLoadLine("warning: " + line);
    // For dumps, one warning of whatever kind marks the world as partial; a single world file is
    // judged by its own partial text instead.
    g_partialWorld = !report.warnings.empty();
    macsim::installWorld(std::move(report.world));
    return true;
}

// Gathers the inferences of the matching displays and screens, then walks kMembers on the outside
// so that the table sets the order. A display that lists Mode/refresh and then Bounds/layout gives
// bounds/layout first and refreshRate/refresh second.
std::vector<std::pair<std::string, std::string>> inferredMembers(uint32_t displayId)
{
    // World keys and the output members they become, in the output's order.
    static const struct {
        const char* key;
        // Mode stands in the table twice and its reason picks the member; a Mode inferred for some
        // other reason yields nothing.
        const char* reason; // null: any
        const char* member;
    } kMembers[] = {{"ID", nullptr, "displayId"},
                    {"ScreenNumber", nullptr, "displayId"},
                    {"Bounds", nullptr, "bounds"},
                    {"Mode", "mode", "renderingSize"},
                    {"BackingScaleFactor", nullptr, "scale"},
                    {"Mode", "refresh", "refreshRate"},
                    {"IsMain", nullptr, "primary"}};
    std::vector<std::pair<std::string, std::string>> out;
    const macsim::World& world = macsim::world();
    std::vector<macsim::Inference> all;
    for (const macsim::Display& d : world.displays)
        if (d.id == displayId)
            all.insert(all.end(), d.inferred.begin(), d.inferred.end());
    for (const macsim::Screen& s : world.screens)
        if (s.screenNumber && *s.screenNumber == displayId)
            all.insert(all.end(), s.inferred.begin(), s.inferred.end());
    for (const auto& m : kMembers)
        for (const macsim::Inference& i : all)
            if (i.key == m.key && (!m.reason || i.reason == m.reason)) {
                const std::pair<std::string, std::string> entry(m.member, i.reason);
                // ID and ScreenNumber both become displayId, so a display and its screen can give
                // the same pair; it is listed once. The same member with a different reason stays
                // as a second entry.
                if (std::find(out.begin(), out.end(), entry) == out.end())
                    out.push_back(entry);
            }
    return out;
}

bool worldIsFromDumps()
{
    return macsim::world().source == "dump";
}

namespace {

macsim::Value inferredValue(const std::vector<macsim::Inference>& list)
{
    macsim::Value a = macsim::Value::array();
    for (const macsim::Inference& i : list)
        a.push(macsim::Value::dict({{"Key", i.key}, {"Reason", i.reason}}));
    return a;
}

} // namespace

std::string withWorldMarks(const std::string& xml)
{
    const macsim::World& world = macsim::world();
    if (world.source.empty())
        return xml;
    std::string why;
    bool ok = false;
    macsim::Value root = macsim::valueFromPlistXml(xml, &why, &ok);
    // Text that does not parse to a dictionary goes back as it came, without marks and without an
    // error.
    if (!ok || !root.isDict())
        return xml;
    root.set("Source", world.source);
    if (!world.partial.empty())
        root.set("Partial", world.partial);
    if (macsim::Value* displays = root.find("Displays"))
        for (macsim::Value& v : displays->items()) {
            // Entries are matched by ID and not by position, so the text may list the displays in
            // another order. One without an integer ID stays unmarked.
            const macsim::Value* id = v.find("ID");
            for (const macsim::Display& d : world.displays)
                if (id && id->isInteger() && id->intValue() == d.id && !d.inferred.empty())
                    v.set("Inferred", inferredValue(d.inferred));
        }
    if (macsim::Value* screens = root.find("Screens"))
        for (macsim::Value& v : screens->items()) {
            // The number can be absent on either side, in the text or in the loaded world; both
            // are checked before the comparison.
            const macsim::Value* n = v.find("ScreenNumber");
            for (const macsim::Screen& s : world.screens)
                if (n && n->isInteger() && s.screenNumber && n->intValue() == *s.screenNumber &&
                    !s.inferred.empty())
                    v.set("Inferred", inferredValue(s.inferred));
        }
    return macsim::plistXmlFromValue(root);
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
    // Cleared first, so that the calls read back below come from this enumeration alone.
    macsim::clearJournal();
    macsim::setJournalEnabled(true);
    KaFindScreens();
    EnumerationEvidence evidence;
    evidence.observed = true;
    // Base 0 lets stoul read "0x1a" as 26 as well as plain decimal. Text that is no number would
    // throw.
    for (const std::string& id : macsim::argsOf("CoreDisplay_DisplayCreateInfoDictionary"))
        evidence.coreDisplayAsked.insert(static_cast<uint32_t>(std::stoul(id, nullptr, 0)));
    // The journal gets its earlier setting back, and is cleared only after its entries have been
    // copied into the evidence.
    macsim::setJournalEnabled(wasOn);
    macsim::clearJournal();
    for (const macsim::Service& service : macsim::world().services)
        if (service.className == "AppleCLCD2" || service.className == "IOMobileFramebufferShim")
            evidence.framebufferClasses.emplace(service.path, service.className);
    return evidence;
}

bool prepareWatch(const std::vector<std::string>& replays, std::string* error)
{
    // A fresh plan also puts next back to 0, so nothing of an earlier watch is played.
    g_watch = WatchPlan();
    macsim::World& world = macsim::world();
    if (replays.empty()) {
        // The world's own script wins; demoScript steps in only for a demo world without one. Any
        // other world without a script has no steps to play.
        g_watch.steps = world.script.empty() && g_demoWorld ? demoScript() : world.script;
        world.hasApplication = true;
        return true;
    }
    // Each replayed world is read with the loader the --world option uses,
    // then the first world is put back.
    macsim::World first = world;
    for (const std::string& path : replays) {
        std::string reason;
        if (!macsim::loadWorldFile(path, &reason)) {
            if (reason.rfind(path + ": ", 0) == 0)
                reason.erase(0, path.size() + 2);
            *error = "cannot replay world " + path + ": " + reason;
            macsim::installWorld(std::move(first));
            return false;
        }
        // Kept as a copy, since the next loadWorldFile replaces the current world.
        g_watch.replays.push_back(macsim::world());
    }
    macsim::installWorld(std::move(first));
    // Set after the install, because first was copied before the flag was turned on.
    macsim::world().hasApplication = true;
    return true;
}

bool playNextChange(double* seconds, std::string* error)
{
    if (!g_watch.replays.empty()) {
        if (g_watch.next >= g_watch.replays.size())
            return false;
        const macsim::World& next = g_watch.replays[g_watch.next++];
        *seconds = static_cast<double>(g_watch.next);
        macsim::reconfigure([&](macsim::World& w) {
            // The assignment below replaces the whole world, so the flag prepareWatch set is
            // carried over by hand; otherwise the replayed file's own value would take its place.
            const bool application = w.hasApplication;
            w = next;
            w.hasApplication = application;
        });
        return true;
    }
    if (g_watch.next >= g_watch.steps.size())
        return false;
    const macsim::ScriptStep& step = g_watch.steps[g_watch.next++];
    *seconds = step.time;
    std::string reason;
    if (!macsim::playStep(step, &reason)) {
        *error = "script step " + std::to_string(g_watch.next - 1) + ": " + reason;
        return false;
    }
    return true;
}

void runMainLoopFor(double)
{
    macsim::runMainLoop();
}

} // namespace karvo2
