// main.cpp - the karvo2 command line: parses the arguments and runs one command.
#include "Commands.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace karvo2 {

void reportError(const std::string& message) { std::cerr << "karvo2: " << message << '\n'; }

} // namespace karvo2

int main(int argc, char** argv) {
    using namespace karvo2;
    CLI::App app{"karvo2 - what libkarvo2 tells an application about its displays", "karvo2"};
    app.require_subcommand(1, 1);

    std::vector<std::string> edidFiles;
    bool edidJson = false;
    CLI::App* edid = app.add_subcommand("edid", "Decode EDID files (raw binary or hex text; - is stdin)");
    edid->add_option("files", edidFiles, "EDID files")->required();
    edid->add_flag("--json", edidJson, "Print one JSON document");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        reportError(std::string(e.what()) + " (see karvo2 --help)");
        return kExitError;
    }

    try {
        if (edid->parsed()) return runEdid(edidFiles, edidJson);
    } catch (const std::exception& e) {
        reportError(e.what());
        return kExitError;
    }
    return kExitError;
}
