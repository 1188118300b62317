// main.cpp - the karvo2 command line: parses the arguments and runs one command.
#include "commands/Commands.h"
#include "commands/Usage.h"
#include "report/ScreenReport.h"
#include "session/AtomicFile.h"
#include "session/ErrorLine.h"
#include "session/Session.h"
#include "session/World.h"

#include <CLI/CLI.hpp>

#include "libkarvo2.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

namespace karvo2 {
namespace {

// The tool's own version (the headers it was built with) and the version of
// the library it runs on, decoded from KaLibraryVersion().
std::string versionText()
{
    // The version sits in the top three bytes, one number each: 0x01020300 prints as 1.2.3. The
    // lowest byte shows only in the hexadecimal form.
    const uint32_t word = KaLibraryVersion();
    char library[64];
    std::snprintf(library, sizeof library, "libkarvo2 %u.%u.%u (0x%08X)",
                  static_cast<unsigned>(word >> 24), static_cast<unsigned>((word >> 16) & 0xFF),
                  static_cast<unsigned>((word >> 8) & 0xFF), static_cast<unsigned>(word));
    // KA_VERSION_STRING has to be a string literal, because it is joined to its neighbours at
    // compile time. The "\n" puts the library's version on a second line.
    return std::string("karvo2 " KA_VERSION_STRING "\n") + library;
}

// Whether there was room for the memory the C++ runtime sets aside before
// main to throw exceptions when memory runs out (about 72 KiB). Without it, a
// failed allocation later could not be reported and would end the process
// with an abort; so a start under a limit too tight for that much stops here
// and says so.
bool roomForTheRuntime()
{
    // The block is given back at once: only whether it could be had matters. Freeing a null
    // pointer does nothing, so the failed case needs no branch of its own.
    void* probe = std::malloc(72 * 1024);
    std::free(probe);
    return probe != nullptr;
}

} // namespace

} // namespace karvo2

int main(int argc, char** argv)
{
    using namespace karvo2;
    // This comes before anything in main that builds a string or the parser. The message is a
    // literal sent straight to stderr, so reporting the shortage builds no string either.
    if (!roomForTheRuntime()) {
        std::fputs("karvo2: out of memory\n", stderr);
        return 2;
    }
    // Fetched before parsing but used only in `run`, where chooseWorldFiles sets it against the
    // --world files. The edid and import commands return before that point.
    const std::string environmentWorld = takeEnvironmentWorld();
    // A file written whose folder did not reach the disk is in place: a
    // warning, and the command goes on.
    setWriteWarningReporter([](const std::string& warning) { reportError("warning: " + warning); });
    CLI::App app{std::string("karvo2 - what libkarvo2 tells an application about its displays.\n") +
                     (kSimulatedWorlds
                          ? "Runs on the built-in demo Mac unless --world names a world file "
                            "or a Mac's dumps."
                          : "Runs over this Mac's own displays."),
                 "karvo2"};
    // Exactly one command must be given. With none or with two, parse throws a ParseError, which
    // ends in the usage error handler below.
    app.require_subcommand(1, 1);
    GlobalOptions global;
    // expected(1) lets each --world take a single value, so in "--world a.plist screens" the word
    // screens is still the command. TakeAll then collects repeated options: "--world a --world b"
    // leaves both names in worldFiles, in that order.
    CLI::Option* worldOption =
        app.add_option("--world", global.worldFiles,
                       "World file (an XML property list, see man karvo2), or dumps of one "
                       "Mac: ioreg text or -a XML, system_profiler SPDisplaysDataType text, "
                       "-xml or -json; repeat to combine the registry of one with the layout "
                       "of another")
            ->type_name("FILE")
            ->take_all()
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* saveOption =
        app.add_option("--save", global.saveFile,
                       "Write the world, with the command's changes, to this file")
            ->type_name("FILE");
    app.add_flag("--trace", global.trace, "Show the library's enumeration trace on stderr");
    // The flag takes effect only when setQuiet is called after a successful parse, so errors found
    // while parsing are reported before it applies.
    bool quiet = false;
    app.add_flag("--quiet", quiet,
                 "Leave out the notes on stderr (never data, marks, or warnings that change "
                 "the exit status)");
    // versionText is passed as a function, not as its result, so the library is asked for its
    // version only when --version is given. The parser then throws CallForVersion, caught below.
    app.set_version_flag("--version", versionText, "Print the tool's and the library's versions");

    // The commands, in the order --help lists them. Only the command given
    // is declared to the parser, with its options, unless the parser needs
    // them all (see needsEveryCommand): building every command's options is
    // most of the work of a start. A command not declared stays null.
    const std::vector<std::string> commandNames = {"screens", "find", "modes",  "profile", "gamma",
                                                   "gamut",   "edid", "import", "capture", "watch"};
    // The two conditions cover an argc of 0, where both ends are argv and the list is empty. With
    // an argc of 3 the list holds argv[1] and argv[2], without the program's name.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    // --world and --save are the top-level options that take a value, unlike the flags --trace and
    // --quiet. The word found here decides which command is declared and whose help a usage error
    // points to.
    const std::string word = commandWord(args, {"--world", "--save"});
    const bool knownCommand =
        std::find(commandNames.begin(), commandNames.end(), word) != commandNames.end();
    const bool everyCommand = needsEveryCommand(args, word, commandNames);
    // Guards each command's block below. For the word "find" with everyCommand false, only the
    // find block runs, and the command and option pointers of the other blocks stay null. That is
    // why they are read through `ran` and `given` after parsing. The variables the options fill
    // are declared outside the blocks because the parser keeps references to them until parse
    // runs.
    auto declares = [&](const char* name) { return everyCommand || word == name; };

    // One variable serves every command's --json, since only one command can be given in a run.
    // `wide` is shared in the same way.
    bool json = false;
    auto addCommand = [&](const char* name, const char* help) {
        CLI::App* c = app.add_subcommand(name, help);
        // An option the command does not know is passed up to the main parser, so "karvo2 screens
        // --world FILE" works as well as "karvo2 --world FILE screens".
        c->fallthrough();
        return c;
    };

    bool wide = false;
    const char* wideHelp = "Keep every value whole on a terminal too (a file or pipe always does)";
    CLI::App* screens = nullptr;
    std::string screensSvg;
    CLI::Option* screensSvgOption = nullptr;
    if (declares("screens")) {
        screens = addCommand("screens", "List every screen in the library's order");
        screens->add_flag("--json", json, "Print one JSON document");
        screens->add_flag("--wide", wide, wideHelp);
        screens->footer(kScreenColumnsHelp);
        // The option is kept besides its string, because the string alone cannot tell an --svg
        // with an empty name from no --svg at all. The table of paths after parsing relies on
        // this.
        screensSvgOption =
            screens
                ->add_option("--svg", screensSvg, "Draw the desktop arrangement into this SVG file")
                ->type_name("FILE");
    }

    CLI::App* find = nullptr;
    std::string serial, product, point;
    CLI::Option* serialOption = nullptr;
    CLI::Option* pointOption = nullptr;
    if (declares("find")) {
        find = addCommand(
            "find", "The screens showing a monitor, or containing a point (exit 1 when none does)");
        find->add_flag("--json", json, "Print one JSON document");
        find->add_flag("--wide", wide, wideHelp);
        find->footer(std::string("Exit status: 0 when a screen matches, 1 when none does (as grep "
                                 "finds no line), 2 on an error.\n") +
                     kScreenColumnsHelp);
        serialOption = find->add_option("--serial", serial, "Serial number text of the monitor")
                           ->type_name("S");
        CLI::Option* productOption =
            find->add_option("--product", product, "Product name (up to its first '-')")
                ->type_name("P");
        pointOption = find->add_option("--point", point, "Desktop point")->type_name("X,Y");
        // --serial and --product go together, and neither goes with --point: "find --serial 12"
        // fails while parsing, and so does "find --serial 12 --product P --point 0,0". A find with
        // none of the three passes the parser and is caught by a check after it.
        serialOption->needs(productOption)->excludes(pointOption);
        productOption->needs(serialOption)->excludes(pointOption);
    }

    CLI::App* modes = nullptr;
    // The index stays text all the way to runModes; the parser only makes sure that one is
    // present. The profile, gamma and gamut commands treat theirs the same way.
    std::string modesIndex;
    if (declares("modes")) {
        modes = addCommand("modes", "List the display modes of screen N, the current one marked");
        modes->add_option("N", modesIndex, "Screen index")->type_name("INDEX")->required();
        modes->add_flag("--json", json, "Print one JSON document");
        modes->add_flag("--wide", wide, wideHelp);
        modes->footer("Columns: * marks the current mode; size in points; pixels in device "
                      "pixels; scale, pixels per point; Hz, the refresh rate (- when the system "
                      "reports none, as many built-in panels do); bpp, the R, G and B bits of the "
                      "pixel encoding (- when unknown); flags, usable (for the desktop), native, "
                      "default, interlaced, stretched; I/O flags and id, the system's raw "
                      "values. The list holds the HiDPI modes too, without exact duplicates, "
                      "largest first.");
    }

    CLI::App* profile = nullptr;
    std::string profileIndex, profilePath;
    bool profileClear = false;
    CLI::Option* setProfile = nullptr;
    if (declares("profile")) {
        profile = addCommand("profile", "Show or change the colour profile of screen N");
        profile->add_option("N", profileIndex, "Screen index")->type_name("INDEX")->required();
        profile->add_flag("--json", json, "Print one JSON document");
        setProfile = profile->add_option("--set", profilePath, "Assign the profile file at PATH")
                         ->type_name("PATH");
        // --set and --clear refuse each other, but neither is required. Without both, runProfile
        // receives an empty path and false, the "show" case of the command.
        profile->add_flag("--clear", profileClear, "Remove the custom profile")
            ->excludes(setProfile);
    }

    CLI::App* gamma = nullptr;
    std::string gammaIndex;
    GammaChange gammaChange;
    CLI::Option* setGamma = nullptr;
    if (declares("gamma")) {
        gamma = addCommand("gamma", "Print (as CSV) or change the gamma ramp of screen N");
        gamma->add_option("N", gammaIndex, "Screen index")->type_name("INDEX")->required();
        gamma->add_flag("--json", json, "Print the ramp as one JSON document");
        setGamma =
            gamma
                ->add_option(
                    "--set", gammaChange.csvFile,
                    "Load the ramp from a CSV of 256 rows r,g,b, each from 0 to 1 (- is stdin)")
                ->type_name("FILE");
        // --scale without --set is a usage error. As --identity excludes --set, a scale cannot go
        // with the identity ramp either. The value is handed on in gammaChange with the other
        // choices.
        gamma
            ->add_option("--scale", gammaChange.scale,
                         "Divide the CSV's values by N first (255 or 65535 for integer tables)")
            ->type_name("N")
            ->needs(setGamma);
        gamma->add_flag("--identity", gammaChange.identity, "Load the identity ramp")
            ->excludes(setGamma);
    }

    CLI::App* gamut = nullptr;
    std::string gamutIndex, gamutSvgFile;
    CLI::Option* gamutSvgOption = nullptr;
    if (declares("gamut")) {
        gamut = addCommand(
            "gamut",
            "The monitor gamut of screen N beside sRGB and Display P3, in numbers or drawn");
        gamut->add_option("N", gamutIndex, "Screen index")->type_name("INDEX")->required();
        gamut->add_flag("--json", json, "Print one JSON document");
        gamutSvgOption = gamut
                             ->add_option("--svg", gamutSvgFile,
                                          "Draw it on the CIE 1931 diagram into this SVG file")
                             ->type_name("FILE");
    }

    CLI::App* edid = nullptr;
    std::vector<std::string> edidFiles;
    if (declares("edid")) {
        edid =
            addCommand("edid", "Decode EDID files: binary, hex or what a Mac prints (- is stdin)");
        edid->footer(
            "Besides raw binary and hex text, a FILE may hold what Mac users paste: ioreg "
            "lines (\"IODisplayEDID\" = <00ff...>, or its 00000000: 00 FF ... dump), ioreg -a "
            "XML, "
            "edid-decode's output, an xxd or hexdump -C dump, or system_profiler's 0x00FF... "
            "string. A FILE with several EDIDs gives FILE #1, FILE #2 and so on. After the base "
            "block's fields come the extension blocks' sections, each only when the EDID "
            "has it: HDR static metadata, colorimetry, video codes, HDMI, audio, speakers "
            "and tile (with --json, under \"extensions\").");
        // A required positional bound to a vector takes one or more names and keeps their order.
        // Because of fallthrough, global options may still stand after the command.
        edid->add_option("FILE", edidFiles, "EDID files")->type_name("")->required();
        edid->add_flag("--json", json, "Print one JSON document");
    }

    CLI::App* import = nullptr;
    std::vector<std::string> importFiles;
    if (declares("import")) {
        import = addCommand(
            "import", "Build a world from ioreg and system_profiler dumps and write it to --save");
        import->add_option("FILE", importFiles, "Dumps of one Mac")->type_name("")->required();
    }

    CLI::App* capture = nullptr;
    if (declares("capture")) {
        capture = addCommand("capture",
                             "Record what this Mac's display frameworks answer into the --save "
                             "world file (it holds serial numbers)");
        capture->footer(
            "The world file holds what the frameworks answer about each display: its monitor's "
            "serial numbers and EDID, registry paths and properties, and the paths of the colour "
            "profiles, which may name the user. Look through it before you share it.\n"
            "Replay it with: karvo2 --world FILE screens");
    }

    CLI::App* watch = nullptr;
    WatchOptions watchOptions;
    CLI::Option* pollOption = nullptr;
    CLI::Option* replayOption = nullptr;
    if (declares("watch")) {
        watch = addCommand(
            "watch", "Print every display change as it is delivered, with the screens after it");
        watch->add_flag("--json", json, "Print one JSON document per line and change");
        // Both ends of the range are allowed, so 0 and 3600 pass and -1 or 3601 is refused by the
        // parser.
        pollOption =
            watch
                ->add_option("--poll", watchOptions.pollSeconds,
                             "Ask KaHaveScreensChanged() every SECONDS instead of waiting for the "
                             "change callbacks (for a program with no run loop)")
                ->type_name("SECONDS")
                ->check(CLI::Range(0.0, 3600.0));
        // One --replay may be followed by several names: "--replay a b" gives two worlds, kept in
        // the order they are to be played. The option takes the words after it until another
        // option begins, unlike --world, which takes one.
        replayOption =
            watch
                ->add_option("--replay", watchOptions.replays,
                             "Play these world files in turn after the --world one, each as one "
                             "reconfiguration (the simulated Mac only)")
                ->type_name("WORLD")
                ->expected(1, -1);
        watch->footer(
            "Over the simulated Mac, watch plays the world file's Script (the demo Mac has its "
            "own: plug, mirror, unmirror, unplug, menu bar) or the --replay worlds, prints each "
            "change at its scripted time and ends after the last. On a Mac it runs the main run "
            "loop until interrupted (Ctrl-C ends it, exit 0). Each change shows the display IDs "
            "with their KA_SCREEN_ flags, then the screens as KaFindScreens() lists them after "
            "it.");
    }
    // Whether a command was run, or an option given; false for one not declared.
    auto ran = [](const CLI::App* c) { return c != nullptr && c->parsed(); };
    // Null means the option's command was not declared, which counts as not given. An option given
    // with an empty value still has a count above 0.
    auto given = [](const CLI::Option* o) { return o != nullptr && o->count() > 0; };

    // An unknown command is named with the nearest known one, before the
    // parser would call it an unexpected argument.
    if (!word.empty() && !knownCommand) {
        // An empty word does not come here: a line with no command, such as one with only --help
        // or --version, is left to the parser. For a wrong word this message comes first, even
        // when other arguments are wrong too.
        reportError(unknownCommandMessage(word, commandNames));
        return kExitError;
    }
    // The checks after parse throw CLI::ValidationError, which is a ParseError, so a broken rule
    // here and an error found by the parser share one handler, one form of message and one exit
    // status. No command has run yet at this point, so a usage error leaves nothing half done.
    try {
        app.parse(argc, argv);
        setQuiet(quiet);
        // On a Mac the tool reads the real displays: there is no world to load,
        // and only capture writes one.
        if (!kSimulatedWorlds && worldOption->count() > 0)
            throw CLI::ValidationError(
                "--world needs the simulated Mac; on a Mac karvo2 reads the real displays");
        if (!kSimulatedWorlds && saveOption->count() > 0 && !ran(capture))
            throw CLI::ValidationError(
                "--save writes a simulated world; on a Mac only capture writes one");
        // Tested before the missing --save, so that on a Mac the user is not told to add an option
        // to a command that would be refused anyway.
        if (!kSimulatedWorlds && ran(import))
            throw CLI::ValidationError("import builds a simulated world; on a Mac there is none");
        if (ran(import) && saveOption->count() == 0)
            throw CLI::ValidationError("import needs --save WORLD, the world file to write");
        if (ran(import) && worldOption->count() > 0)
            throw CLI::ValidationError("import reads its FILEs; --world is for the other commands");
        if (ran(capture) && saveOption->count() == 0)
            throw CLI::ValidationError("capture needs --save WORLD, the world file to write");
        if (ran(edid) && saveOption->count() > 0)
            throw CLI::ValidationError("--save needs a world command; edid reads no world");
        // Looking at --serial is enough for the pair, because the parser has already refused a
        // serial without a product and a product without a serial.
        if (ran(find) && !given(pointOption) && !given(serialOption))
            throw CLI::ValidationError("find needs --serial S --product P, or --point X,Y");
        if (!kSimulatedWorlds && given(replayOption))
            throw CLI::ValidationError(
                "--replay needs the simulated Mac; on a Mac karvo2 watches the real displays");
        if (ran(watch) && saveOption->count() > 0)
            throw CLI::ValidationError("--save needs a command that keeps its world; watch "
                                       "changes it as it plays");
        // Whether to poll is kept apart from the interval, since 0 seconds is an accepted value
        // and cannot stand for "no --poll".
        watchOptions.polling = given(pollOption);
        for (const std::string& file : watchOptions.replays)
            if (file.empty())
                throw CLI::ValidationError("--replay needs file names, not an empty string");
        // An empty file name would otherwise quietly mean "not given".
        for (const std::string& file : global.worldFiles)
            if (file.empty())
                throw CLI::ValidationError("--world needs a file name, not an empty string");
        for (const std::string& file : importFiles)
            if (file.empty())
                throw CLI::ValidationError("import needs file names, not an empty string");
        // Each option is paired with the string it fills. Pointers of commands that were not
        // declared are null here, and `given` skips them. An option that names a single file
        // belongs in this table, so that --svg "" is refused instead of being taken as no drawing
        // asked for.
        const std::pair<CLI::Option*, const std::string*> paths[] = {
            {saveOption, &global.saveFile},
            {screensSvgOption, &screensSvg},
            {setProfile, &profilePath},
            {setGamma, &gammaChange.csvFile},
            {gamutSvgOption, &gamutSvgFile}};
        for (const auto& p : paths)
            if (given(p.first) && p.second->empty())
                throw CLI::ValidationError(p.first->get_name() +
                                           " needs a file name, not an empty string");
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests are exceptions derived from ParseError, so their handlers must
        // stand before the general one, or they would be reported as usage errors. app.exit prints
        // the text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // A usage error points to the help of the command it is in.
        reportError(std::string(e.what()) + helpPointer(knownCommand ? word : std::string()));
        return kExitError;
    }

    // Picks the parsed command and returns its exit status. The parser let exactly one through, so
    // the order of the tests matters only around chooseWorldFiles: edid and import come before it
    // because they read their own FILEs and no world, and the others after it because they use
    // global.worldFiles.
    auto run = [&]() -> int {
        if (ran(edid))
            return runEdid(edidFiles, json);
        if (ran(import))
            return runImport(importFiles, global);
        chooseWorldFiles(environmentWorld, &global.worldFiles);
        const OutputForm form{json, wide};
        if (ran(screens))
            return runScreens(global, form, screensSvg);
        // The parser let only one form of find through, so without --point the serial and product
        // are both present.
        if (ran(find))
            return given(pointOption) ? runFindPoint(global, point, form)
                                      : runFindMonitor(global, serial, product, form);
        if (ran(modes))
            return runModes(global, modesIndex, form);
        if (ran(profile))
            return runProfile(global, profileIndex, profilePath, profileClear, json);
        if (ran(gamma))
            return runGamma(global, gammaIndex, gammaChange, json);
        if (ran(gamut))
            return runGamut(global, gamutIndex, gamutSvgFile, json);
        if (ran(capture))
            return runCapture(global);
        if (ran(watch)) {
            // The --json flag is bound to the shared variable, so it is copied into the options
            // only now that parsing is done.
            watchOptions.json = json;
            return runWatch(global, watchOptions);
        }
        // Reached only if a command is declared above but has no branch here; a new command needs
        // both, and its name in commandNames.
        return kExitError;
    };
    int status = kExitError;
    // An exception from a command becomes an error line and a failed status instead of ending the
    // process, so the load messages and the flush below still happen. bad_alloc is itself a
    // std::exception and has to be caught first to get its own plain message.
    try {
        status = run();
    } catch (const std::bad_alloc&) {
        reportError("out of memory");
        status = kExitError;
    } catch (const std::exception& e) {
        reportError(e.what());
        status = kExitError;
    }
    // What loading the world said, after the command's own error line.
    reportLoadLines();
    // Output that did not reach its file (a full disk) is a failure too; a
    // command that already failed has said so in its one line.
    errno = 0;
    // Three things must hold: what is still buffered gets out, no earlier write to stdout failed
    // (ferror remembers one even when this flush succeeds), and std::cout is in a good state.
    // errno was cleared just before, so a 0 left here means the cause is no longer known, and the
    // message falls back to EIO.
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout;
    if (!flushed && status != kExitError) {
        reportError(std::string("cannot write standard output: ") +
                    std::strerror(errno ? errno : EIO));
        // Returns before the notes about the demo Mac and the partial world: with the output lost,
        // there is no answer for them to qualify.
        return kExitError;
    }
    // An answer from the demo Mac says so, so that a forgotten --world cannot
    // pass for a customer's answer (a failure gave no answer).
    if (status != kExitError && worldIsDemo())
        reportError("note: no --world given: this is the built-in demo Mac");
    // A dump read only in part answers what it holds, said by its warning
    // line, but is not a success a script may take for a whole Mac; it comes
    // before "no match" too.
    if (status != kExitError && worldIsPartial()) {
        // What was read is in the file asked for, marked so: say where.
        if (!global.saveFile.empty())
            reportError("warning: the partial world was written to " + global.saveFile +
                        ", marked Partial: loading it gives the cut warning again");
        // Replaces the command's own status: a find that matched nothing would return 1, but over
        // a partial world it returns the error status, since the match may lie in the part that
        // was not read.
        return kExitError;
    }
    // The command's status passes through unchanged, so a find without a match gives 1 to the
    // shell and not only success or failure.
    return status;
}
