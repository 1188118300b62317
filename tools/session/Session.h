// Session.h - the world a command runs on: the demo Mac or a world file, the
// optional trace, the enumerated screens, and saving the world back.
#ifndef KARVO2_TOOL_SESSION_H
#define KARVO2_TOOL_SESSION_H

#include "report/ScreenReport.h"

#include <string>
#include <vector>

namespace karvo2 {

struct GlobalOptions {
    // None: the built-in demo world. One world file, or ioreg and
    // system_profiler dumps of one Mac, combined.
    std::vector<std::string> worldFiles;
    std::string saveFile; // empty: nothing is saved
    bool trace = false;
};

class Session {
public:
    explicit Session(GlobalOptions options) : m_options(std::move(options)) {}
    ~Session();

    // Loads the world, turns the trace on when asked, enumerates the screens.
    bool open(std::string* error);
    const std::vector<ScreenFacts>& screens() const { return m_screens; }
    const EnumerationEvidence& evidence() const { return m_evidence; }
    // The screen at `index`, or null with a one-line error.
    KaScreen* screenAt(const std::string& index, uint32_t* number, std::string* error) const;
    // Writes the world (with the changes made) to --save, when given.
    bool saveIfAsked(std::string* error) const;

private:
    GlobalOptions m_options;
    EnumerationEvidence m_evidence;
    std::vector<ScreenFacts> m_screens;
    bool m_opened = false;
};

} // namespace karvo2

#endif
