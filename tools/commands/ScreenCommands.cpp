// ScreenCommands.cpp - `screens`, `find`, `modes`, `profile`, `gamma` and `gamut`.
#include "commands/Commands.h"

#include "input/GammaCsv.h"
#include "input/InputFile.h"
#include "picture/Svg.h"
#include "report/GamutReport.h"
#include "report/JsonReport.h"
#include "report/ProfileOrigin.h"
#include "report/TextTable.h"
#include "session/AtomicFile.h"
#include "session/Session.h"

#include <functional>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace karvo2 {
namespace {

// Reports the message and returns the error status, so a command can end with a single return
// statement.
int fail(const std::string& message)
{
    reportError(message);
    return kExitError;
}

// Each index must be a position in session.screens(), and the output keeps the order of the
// indices. An empty selection in JSON prints an empty "screens" array.
void printSelection(const Session& session, const std::vector<uint32_t>& indices,
                    const OutputForm& form)
{
    std::vector<ScreenFacts> chosen;
    for (uint32_t i : indices)
        chosen.push_back(session.screens()[i]);
    if (form.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ScreenFacts& s : chosen)
            list.push_back(screenToJson(s));
        printJson({{"screens", list}});
    } else {
        printScreenTables(std::cout, chosen, outputWidth(form.wide), isatty(STDOUT_FILENO) != 0,
                          form.wide);
    }
}

// The list index of a screen handle the library returned.
uint32_t indexOf(KaScreen* screen)
{
    // Handles are compared by identity, one list entry after another. UINT32_MAX means that no
    // entry is this handle.
    for (uint32_t i = 0, n = KaGetScreenCount(); i < n; ++i)
        if (KaGetScreenAtIndex(i) == screen)
            return i;
    return UINT32_MAX;
}

// A gamma CSV is a few kilobytes; more than this is not one (and /dev/zero never ends).
constexpr size_t kMaxCsvBytes = 1 << 20;

// Reads a whole gamma CSV from `path`, or standard input for "-".
bool readWholeFile(const std::string& path, std::string* text, std::string* error)
{
    // Messages name standard input as <stdin>, because "-" alone would read oddly in them.
    const std::string name = path == "-" ? "<stdin>" : path;
    std::string reason;
    switch (readInputFile(path, kMaxCsvBytes, text, &reason)) {
    case InputFailure::None:
        return true;
    case InputFailure::Unreadable:
        *error = "cannot read " + name + ": " + reason;
        return false;
    case InputFailure::TooLarge:
        *error = name + ": larger than 1 MiB, not a CSV of 256 rows";
        return false;
    }
    // Reached only for a value outside the cases above; each listed case returns by itself.
    return false;
}

// The common part of both find commands: opens the world, asks the library for
// the count and then each match by index, saves when asked and prints the
// matches (or noneText when there are none and the output is not JSON); no
// match is exit status 1.
int printMatches(const GlobalOptions& options, const OutputForm& form,
                 const std::function<uint32_t()>& countMatches,
                 const std::function<KaScreen*(uint32_t)>& matchAt, const std::string& noneText)
{
    // The session must be open before either callback runs, because opening it loads the world the
    // library answers from, where there is one to load.
    Session session(options);
    std::string error;
    if (!session.open(&error))
        return fail(error);
    std::vector<uint32_t> found;
    const uint32_t count = countMatches();
    // Asks for matches 0 to count - 1 and keeps the library's order; the count is taken once,
    // before the loop.
    for (uint32_t i = 0; i < count; ++i)
        found.push_back(indexOf(matchAt(i)));
    // Saved before anything is printed, so a failed save leaves standard output empty and gives
    // status 2 even when there were matches.
    if (!session.saveIfAsked(&error))
        return fail(error);
    if (found.empty() && !form.json) {
        std::cout << noneText << "\n";
        return kExitNoMatch;
    }
    // JSON output comes here with no matches too, so a reader gets a complete document with an
    // empty list while the status is still 1.
    printSelection(session, found, form);
    return found.empty() ? kExitNoMatch : kExitOk;
}

// Opens the world and finds the screen `index` names, its list index in
// *number; null when either fails, the reason already reported.
KaScreen* openScreen(Session& session, const std::string& index, uint32_t* number)
{
    // The session belongs to the caller, which goes on to read its facts and save it after the
    // screen is found.
    std::string error;
    if (!session.open(&error)) {
        reportError(error);
        return nullptr;
    }
    KaScreen* screen = session.screenAt(index, number, &error);
    if (!screen)
        reportError(error);
    return screen;
}

// The picture and the world written to one file would leave only the one
// written last, after both were reported written.
bool separateOutputs(const GlobalOptions& options, const std::string& svgFile, std::string* error)
{
    // An empty path means that output was not asked for, so there is nothing to clash with.
    if (svgFile.empty() || options.saveFile.empty() || !sameOutputFile(svgFile, options.saveFile))
        return true;
    *error = "--svg " + svgFile + " and --save " + options.saveFile +
             " name the same file; give each its own";
    return false;
}

} // namespace

int runScreens(const GlobalOptions& options, const OutputForm& form, const std::string& svgFile)
{
    std::string error;
    // Checked before the session opens, so a clash ends the command with neither file touched.
    if (!separateOutputs(options, svgFile, &error))
        return fail(error);
    Session session(options);
    if (!session.open(&error))
        return fail(error);
    // The picture is written before the world is saved. If the save then fails, the picture stays
    // on disk although the command returns an error.
    if (!svgFile.empty()) {
        if (!writeTextAtomically(svgFile, desktopSvg(session.screens()), &error))
            return fail(error);
    }
    if (!session.saveIfAsked(&error))
        return fail(error);
    std::vector<uint32_t> all;
    for (const ScreenFacts& s : session.screens())
        all.push_back(s.index);
    // With JSON the list is printed even when a picture was written, and the "wrote" line is
    // dropped, so standard output stays one JSON document.
    if (svgFile.empty() || form.json)
        printSelection(session, all, form);
    else
        std::cout << "wrote " << svgFile << " (" << all.size()
                  << (all.size() == 1 ? " screen)\n" : " screens)\n");
    return kExitOk;
}

int runFindMonitor(const GlobalOptions& options, const std::string& serial,
                   const std::string& product, const OutputForm& form)
{
    // The lambdas hold the strings by reference, which works because printMatches calls them
    // before it returns. Count and lookup must use the same serial and product, or the indices
    // would not match the count.
    return printMatches(
        options, form, [&] { return KaGetScreenCountForMonitor(serial.c_str(), product.c_str()); },
        [&](uint32_t i) {
            return KaGetScreenForMonitorAtIndex(serial.c_str(), product.c_str(), i);
        },
        "no screen shows serial \"" + serial + "\" product \"" + product + "\"");
}

int runFindPoint(const GlobalOptions& options, const std::string& pointText, const OutputForm& form)
{
    long long x = 0, y = 0;
    char tail = 0;
    // The final %c catches trailing text, so exactly two conversions means a clean pair: "10,20"
    // gives 2, "10,20x" gives 3 and "10" gives 1. Reading into long long lets 3000000000 be seen
    // and refused instead of being changed by the cast to int32_t.
    if (std::sscanf(pointText.c_str(), "%lld ,%lld %c", &x, &y, &tail) != 2 || x < INT32_MIN ||
        x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        return fail("--point takes X,Y with two whole numbers, not \"" + pointText + "\"");
    const KaPoint point = KaPointMake(static_cast<int32_t>(x), static_cast<int32_t>(y));
    return printMatches(
        options, form, [&] { return KaGetScreenCountForPoint(point); },
        [&](uint32_t i) { return KaGetScreenForPointAtIndex(point, i); },
        "no screen contains (" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

int runModes(const GlobalOptions& options, const std::string& index, const OutputForm& form)
{
    Session session(options);
    uint32_t n = 0;
    KaScreen* screen = openScreen(session, index, &n);
    if (!screen)
        return kExitError;
    std::string error;
    if (!session.saveIfAsked(&error))
        return fail(error);
    if (form.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (uint32_t i = 0, count = KaGetScreenModeCount(screen); i < count; ++i)
            list.push_back(modeToJson(KaGetScreenModeAtIndex(screen, i)));
        // A current mode with flags 0 counts as none and is printed as JSON null.
        const KaDisplayMode current = KaGetScreenCurrentMode(screen);
        printJson(
            {{"index", n},
             {"modes", list},
             {"current", current.flags != 0 ? modeToJson(current) : nlohmann::ordered_json()}});
    } else {
        printModeTable(std::cout, screen, outputWidth(form.wide));
    }
    return kExitOk;
}

int runProfile(const GlobalOptions& options, const std::string& index, const std::string& setPath,
               bool clear, bool json)
{
    // The order matters: change the profile, read it back, check the result, save the world and
    // print last. The output therefore shows what the library reports, not what was asked for.
    Session session(options);
    uint32_t n = 0;
    KaScreen* screen = openScreen(session, index, &n);
    if (!screen)
        return kExitError;
    // A dump does not record profiles: an answer, not a failure.
    if (session.screens()[n].notRecorded && setPath.empty() && !clear) {
        // A null profile with "profile" listed under notRecorded tells an unknown profile from a
        // screen that has none; the normal answer below gives an empty notRecorded list.
        if (json)
            printJson({{"index", n}, {"profile", nullptr}, {"notRecorded", {"profile"}}});
        else
            std::cout << kNotRecorded << '\n';
        return kExitOk;
    }
    // When both are given, clear wins: the library gets null and setPath is ignored.
    if (!setPath.empty() || clear) {
        if (!KaSetScreenProfile(screen, clear ? nullptr : setPath.c_str()))
            return fail("screen " + index + ": the system refused the profile " +
                        (clear ? std::string("removal") : "\"" + setPath + "\""));
    }
    std::string path;
    uint32_t size = 0;
    // Two calls: the first, without a buffer, asks for the size, and the second fills a buffer of
    // that size. If either fails, path stays empty, just as for a screen with no profile.
    if (KaGetScreenProfile(screen, nullptr, &size) && size > 0) {
        std::vector<char> buffer(size, 0);
        if (KaGetScreenProfile(screen, buffer.data(), &size))
            path.assign(buffer.data());
    }
    // A path the system took but the library cannot hand back (too long for
    // its text buffers) would be saved into a world that never shows it.
    if (!setPath.empty() && !clear && path.empty())
        return fail("screen " + index + ": a profile path of " + std::to_string(setPath.size()) +
                    " bytes was accepted but cannot be read back; nothing saved");
    std::string error;
    if (!session.saveIfAsked(&error))
        return fail(error);
    if (json) {
        // The same "profile" object as a screen's in `screens --json`.
        printJson({{"index", n},
                   {"profile", profileToJson(KaSupportsScreenProfile(screen), path,
                                             profileOrigin(KaGetMacScreenDisplayId(screen), path))},
                   {"notRecorded", nlohmann::ordered_json::array()}});
    } else {
        std::cout << (path.empty() ? "(no profile)" : path) << '\n';
    }
    return kExitOk;
}

int runGamma(const GlobalOptions& options, const std::string& index, const GammaChange& change,
             bool json)
{
    GammaRamp ramp;
    std::string error;
    // The input is parsed in full before the session opens, so a bad scale or CSV ends the command
    // before any ramp is changed. A CSV file takes precedence over identity.
    if (!change.csvFile.empty()) {
        double scale = 1;
        if (!change.scale.empty() && !parseGammaScale(change.scale, &scale, &error))
            return fail(error);
        std::string text;
        if (!readWholeFile(change.csvFile, &text, &error))
            return fail(error);
        if (!readGammaCsv(text, scale, &ramp, &error))
            return fail((change.csvFile == "-" ? std::string("<stdin>") : change.csvFile) + ": " +
                        error);
    } else if (change.identity) {
        ramp = identityRamp();
    }
    Session session(options);
    uint32_t n = 0;
    KaScreen* screen = openScreen(session, index, &n);
    if (!screen)
        return kExitError;
    // Only a plain read fails here; a change goes on, since it supplies the table itself. Unlike
    // runProfile, which answers this case with success, there is no ramp to print.
    if (session.screens()[n].notRecorded && change.csvFile.empty() && !change.identity)
        return fail("screen " + index + ": its graphics-card gamma table is " + kNotRecorded);
    if (!KaSupportsScreenGraphicsCardGamma(screen))
        return fail("screen " + index + " has no graphics-card gamma table");
    if (!change.csvFile.empty() || change.identity) {
        if (!KaSetScreenGraphicsCardGamma(screen, &ramp.red, &ramp.green, &ramp.blue))
            return fail("screen " + index + ": the display services refused the gamma ramp");
    }
    // Read back even after a change, so the printed ramp is the one the library now reports and
    // may differ from the one sent.
    GammaRamp current;
    if (!KaGetScreenGraphicsCardGamma(screen, &current.red, &current.green, &current.blue))
        return fail("screen " + index + ": the gamma ramp cannot be read");
    if (!session.saveIfAsked(&error))
        return fail(error);
    if (json)
        printJson(gammaToJson(n, current));
    else
        std::cout << formatGammaCsv(current);
    return kExitOk;
}

int runGamut(const GlobalOptions& options, const std::string& index, const std::string& svgFile,
             bool json)
{
    std::string error;
    if (!separateOutputs(options, svgFile, &error))
        return fail(error);
    Session session(options);
    uint32_t n = 0;
    // The handle is only tested for null; what follows works from the session's facts at position
    // n.
    if (!openScreen(session, index, &n))
        return kExitError;
    const ScreenFacts& s = session.screens()[n];
    const EdidFacts& e = s.edid;
    // The chromaticity counts as absent only when all six coordinates are zero; a single nonzero
    // one is enough to go on.
    if (!s.hasEdid || (e.red.x == 0 && e.red.y == 0 && e.green.x == 0 && e.green.y == 0 &&
                       e.blue.x == 0 && e.blue.y == 0))
        return fail("screen " + index + " has no monitor chromaticity to draw");
    if (!svgFile.empty() && !writeTextAtomically(svgFile, gamutSvg(s), &error))
        return fail(error);
    if (!session.saveIfAsked(&error))
        return fail(error);
    // JSON comes first, so with both --svg and JSON the picture is written and the numbers are
    // printed without a "wrote" line.
    if (json) {
        printJson(gamutToJson(s));
        return kExitOk;
    }
    if (svgFile.empty()) {
        printGamutText(std::cout, s);
        return kExitOk;
    }
    // Reached only when a picture was written and JSON was not asked for. The product name comes
    // from the monitor's EDID and can be empty.
    std::cout << "wrote " << svgFile << " (screen " << n << ", "
              << (e.productName.empty() ? std::string("unnamed monitor")
                                        : printableText(e.productName))
              << ")\n";
    return kExitOk;
}

} // namespace karvo2
