// WorldRealMac.cpp - the tool's world on a Mac: the real displays. There is no
// demo Mac, no world file and no dump import, and how the library found a
// record cannot be watched from outside it.
#include "session/World.h"

#include <CoreFoundation/CoreFoundation.h>

namespace karvo2 {

const bool kSimulatedWorlds = false;

// Nothing is loaded on a Mac, so there is nothing to say.
void reportLoadLines() {}

bool loadWorlds(const std::vector<std::string>& files, std::string* error)
{
    if (files.empty())
        return true;
    *error = "cannot load world " + files.front() +
             ": worlds need the simulated Mac; on a Mac karvo2 reads the real displays";
    return false;
}

std::string takeEnvironmentWorld()
{
    return std::string();
}

void chooseWorldFiles(const std::string&, std::vector<std::string>*) {}

bool worldIsPartial()
{
    return false;
}

bool worldIsDemo()
{
    return false;
}

std::vector<std::pair<std::string, std::string>> inferredMembers(uint32_t)
{
    return {};
}

bool worldIsFromDumps()
{
    return false;
}

std::string withWorldMarks(const std::string& xml)
{
    return xml;
}

bool saveWorld(const std::string&, std::string* reason)
{
    *reason = "on a Mac karvo2 reads the real displays and has no world to save";
    return false;
}

std::string worldSummary()
{
    return "the real displays";
}

EnumerationEvidence findScreens()
{
    KaFindScreens();
    return EnumerationEvidence{};
}

// The process makes no NSApplication: changes come from the main run loop
// after the display callbacks, without AppKit's notices.
bool prepareWatch(const std::vector<std::string>& replays, std::string* error)
{
    if (replays.empty())
        return true;
    *error = "--replay needs the simulated Mac; on a Mac karvo2 watches the real displays";
    return false;
}

bool playNextChange(double*, std::string*)
{
    return false;
}

void runMainLoopFor(double seconds)
{
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, true);
}

} // namespace karvo2
