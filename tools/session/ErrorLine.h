// ErrorLine.h - the tool's one form of message on standard error, shared by the
// commands and the worlds they load (a loaded dump's notes and warnings).
#ifndef KARVO2_TOOL_ERRORLINE_H
#define KARVO2_TOOL_ERRORLINE_H

#include <string>

namespace karvo2 {

// Prints "karvo2: <message>" as one line on standard error; control
// characters from arguments or files (a newline in a file name) show as \xNN.
// With `quiet` set, a message that begins "note: " is left out: notes say
// what the tool assumed, never data, marks or warnings that change the exit status.
void reportError(const std::string& message);

// --quiet: drops the notes from then on.
void setQuiet(bool quiet);

} // namespace karvo2

#endif
