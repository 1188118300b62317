// Commands.h - the tool's commands, each a function returning the exit status.
#ifndef KARVO2_TOOL_COMMANDS_H
#define KARVO2_TOOL_COMMANDS_H

#include "session/ErrorLine.h"

#include <string>
#include <vector>

namespace karvo2 {

// Exit statuses, in precedence: an error or a cut input (2) before no match
// (1) before success (0).
constexpr int kExitOk = 0;
// `find` found no screen, as grep finds no line.
constexpr int kExitNoMatch = 1;
// Every usage or input error: a bad argument, a file that cannot be read or
// decoded, an unknown screen, a path that cannot be written.
constexpr int kExitError = 2;

struct GlobalOptions;

// How a listing of screens is printed: one JSON document, or tables; `wide`
// keeps every value whole on a terminal too.
struct OutputForm {
    bool json = false;
    bool wide = false;
};

int runEdid(const std::vector<std::string>& files, bool json);
int runScreens(const GlobalOptions& options, const OutputForm& form, const std::string& svgFile);
int runFindMonitor(const GlobalOptions& options, const std::string& serial,
                   const std::string& product, const OutputForm& form);
int runFindPoint(const GlobalOptions& options, const std::string& point, const OutputForm& form);
// Lists the display modes of one screen, the current one marked.
int runModes(const GlobalOptions& options, const std::string& index, const OutputForm& form);
// Shows the profile path; with setPath or clear, changes it first.
int runProfile(const GlobalOptions& options, const std::string& index, const std::string& setPath,
               bool clear, bool json);
// How `gamma` changes the ramp: from a CSV file ("-" = standard input) whose
// values are divided by `scale` (empty: 1), or to the identity; neither: no change.
struct GammaChange {
    std::string csvFile;
    std::string scale;
    bool identity = false;
};
// Prints the ramp as CSV (or JSON); with a change, sets it first.
int runGamma(const GlobalOptions& options, const std::string& index, const GammaChange& change,
             bool json);
// Prints the gamut's numbers (as text or JSON); with svgFile, draws it there and
// says so instead of the text.
int runGamut(const GlobalOptions& options, const std::string& index, const std::string& svgFile,
             bool json);
// Builds a world from dumps and writes it to the --save file.
int runImport(const std::vector<std::string>& files, const GlobalOptions& options);
// Writes what the display frameworks answer to options.saveFile, as a world file.
int runCapture(const GlobalOptions& options);
// How `watch` waits: with the change callbacks and the main run loop, or by
// asking KaHaveScreensChanged() every pollSeconds; `replays` are world files
// played in turn (macsim only).
struct WatchOptions {
    bool json = false;
    bool polling = false;
    double pollSeconds = 1.0;
    std::vector<std::string> replays;
};
// Prints every delivered change until the scripted ones are played (macsim)
// or SIGINT comes (exit 0, the output flushed).
int runWatch(const GlobalOptions& options, const WatchOptions& watch);

} // namespace karvo2

#endif
