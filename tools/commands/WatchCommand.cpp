// WatchCommand.cpp - `watch`: one line (or one JSON document) per delivered
// change, with the screens as an application sees them after re-enumerating.
#include "commands/Commands.h"

#include "report/JsonReport.h"
#include "report/ScreenReport.h"
#include "report/TextTable.h"
#include "session/Session.h"
#include "session/World.h"

#include "libkarvo2.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace karvo2 {
namespace {

// Prints the screens again after each display change, until SIGINT arrives, a scripted run ends or
// a step fails. runWatch opens the session, then either polls and calls report itself, or
// registers onChange with the address of its local Watch as user data. Both ways meet in report,
// which reads the screens anew and writes one JSON line or a block of text. The signal handler
// shares only this flag with the loops, which test it between steps.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    // A handler may do little more than set a volatile sig_atomic_t, so stopping and clean-up are
    // left to the loops.
    g_interrupted = 1;
}

// SIGINT ends the watch where it waits: nanosleep returns at once when a
// handler ran, and the run loop is run a quarter second at a time.
void catchInterrupt()
{
    std::signal(SIGINT, onInterrupt);
}

// Row order is the order of the names in the output, whatever the bit values; a bit with no row
// here is dropped from it.
const std::pair<uint32_t, const char*> kFlagNames[] = {
    {KA_SCREEN_ADDED, "ADDED"},
    {KA_SCREEN_REMOVED, "REMOVED"},
    {KA_SCREEN_MOVED, "MOVED"},
    {KA_SCREEN_MODE_CHANGED, "MODE_CHANGED"},
    {KA_SCREEN_MAIN_CHANGED, "MAIN_CHANGED"},
    {KA_SCREEN_MIRROR_CHANGED, "MIRROR_CHANGED"},
    {KA_SCREEN_PARAMETERS_CHANGED, "PARAMETERS_CHANGED"},
};

std::vector<std::string> flagNames(uint32_t flags)
{
    std::vector<std::string> names;
    for (const auto& name : kFlagNames)
        if ((flags & name.first) != 0)
            names.push_back(name.second);
    return names;
}

struct Watch {
    bool json = false;
    double time = 0; // of the change being delivered
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool scripted = true;
    int delivered = 0;

    // A scripted run reports the time playNextChange wrote into `time`; otherwise it is the
    // seconds since this Watch was built, on a clock that setting the system time does not shift.
    double now() const
    {
        if (scripted)
            return time;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Re-enumerates as an application would, then prints the change and the
// screens. `changes` is null for a change that polling found.
void report(Watch& watch, const KaScreenChange* changes, uint32_t count)
{
    const EnumerationEvidence evidence = findScreens();
    std::vector<ScreenFacts> screens;
    for (uint32_t i = 0, n = KaGetScreenCount(); i < n; ++i)
        screens.push_back(readScreen(KaGetScreenAtIndex(i), i, evidence));
    // Taken after the screens are read, so on the real clock it includes the time that reading
    // took.
    const double time = watch.now();
    if (watch.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (uint32_t i = 0; i < count; ++i)
            list.push_back(
                {{"displayId", changes[i].displayId}, {"flags", flagNames(changes[i].flags)}});
        nlohmann::ordered_json shown = nlohmann::ordered_json::array();
        for (const ScreenFacts& s : screens)
            shown.push_back(screenToJson(s));
        // A polled change has a null `changes` and a count of 0, so it shows the source "poll" and
        // an empty "changes" array.
        const nlohmann::ordered_json document = {{"schemaVersion", kJsonSchemaVersion},
                                                 {"time", time},
                                                 {"source", changes ? "callback" : "poll"},
                                                 {"changes", list},
                                                 {"screens", shown}};
        // An indent of -1 keeps the document on one line, so a reader can split the stream at line
        // ends.
        std::cout << document.dump(-1, ' ', false, kInvalidUtf8) << '\n';
    } else {
        std::string line = fixed(time, 3) + " s:";
        if (changes == nullptr)
            line += " the displays changed (polled)";
        for (uint32_t i = 0; i < count; ++i) {
            // Display ID 0 is shown as the desktop. Changes to IDs 0 and 2 could read " desktop
            // PARAMETERS_CHANGED; display 2 MOVED", with the semicolon only between entries.
            line += changes[i].displayId == 0 ? " desktop"
                                              : " display " + std::to_string(changes[i].displayId);
            for (const std::string& name : flagNames(changes[i].flags))
                line += " " + name;
            line += i + 1 < count ? ";" : "";
        }
        std::cout << line << "\n";
        printScreenTables(std::cout, screens, outputWidth(false), isatty(STDOUT_FILENO) != 0);
        std::cout << "\n";
    }
    // Output to a pipe or file is buffered in blocks; without the flush a reader could see a
    // change long after it happened.
    std::cout.flush();
    ++watch.delivered;
}

// Exceptions stop here instead of unwinding through the library that made the call; a change that
// cannot be shown is reported and the watch goes on.
void onChange(const KaScreenChange* changes, uint32_t count, void* userData)
{
    try {
        report(*static_cast<Watch*>(userData), changes, count);
    } catch (const std::exception& e) {
        reportError(std::string("cannot show a change: ") + e.what());
    }
}

// Sleeps for `seconds`, or until SIGINT.
void pause(double seconds)
{
    if (seconds <= 0)
        return;
    struct timespec wait;
    // The whole seconds are split from the rest: 2.25 gives tv_sec 2 and tv_nsec 250000000, which
    // keeps the nanoseconds below one second.
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    // nanosleep writes the time left back into `wait`, so another signal resumes the sleep instead
    // of restarting it.
    while (!g_interrupted && nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

int fail(const std::string& message)
{
    reportError(message);
    return kExitError;
}

} // namespace

int runWatch(const GlobalOptions& options, const WatchOptions& watchOptions)
{
    Session session(options);
    std::string error;
    if (!session.open(&error))
        return fail(error);
    if (!prepareWatch(watchOptions.replays, &error))
        return fail(error);
    // Installed only once the setup has succeeded; before this, SIGINT keeps the action it had.
    catchInterrupt();
    Watch watch;
    watch.json = watchOptions.json;
    watch.scripted = kSimulatedWorlds;

    if (watchOptions.polling) {
        // No run loop: each poll asks whether the displays differ from the
        // list. Over macsim the next step is played between polls.
        bool first = true;
        while (!g_interrupted) {
            if (!first)
                pause(watchOptions.pollSeconds);
            first = false;
            // Tested again because SIGINT may have ended the pause; otherwise one more step would
            // be played and printed.
            if (g_interrupted)
                break;
            // False with an empty `error` means the script is over, which is a normal exit; false
            // with a message is a failure.
            if (kSimulatedWorlds && !playNextChange(&watch.time, &error)) {
                if (!error.empty())
                    return fail(error);
                break;
            }
            if (KaHaveScreensChanged())
                report(watch, nullptr, 0);
        }
        std::cout.flush();
        return kExitOk;
    }

    // The callback holds a pointer to `watch`, so it must be removed before this function returns.
    const uint32_t token = KaAddScreenChangeCallback(onChange, &watch);
    if (token == 0)
        return fail("the system does not report display changes here");
    int status = kExitOk;
    if (kSimulatedWorlds) {
        while (!g_interrupted) {
            if (!playNextChange(&watch.time, &error)) {
                if (!error.empty()) {
                    // Reports without returning, so that the callback is still removed below.
                    reportError(error);
                    status = kExitError;
                }
                break;
            }
            // Gives the loop a turn after each step, before the next one can overwrite the time
            // that report prints.
            runMainLoopFor(0);
        }
    } else {
        while (!g_interrupted)
            runMainLoopFor(0.25);
    }
    KaRemoveScreenChangeCallback(token);
    std::cout.flush();
    return status;
}

} // namespace karvo2
