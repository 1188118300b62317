// ErrorLine.h - the tool's one form of message on standard error, shared by the
// commands and the worlds they load (a loaded dump's notes and warnings).
#ifndef KARVO2_TOOL_ERRORLINE_H
#define KARVO2_TOOL_ERRORLINE_H

#include <string>

namespace karvo2 {

// Prints "karvo2: <message>" as one line on standard error; control
// characters from arguments or files (a newline in a file name) show as \xNN.
void reportError(const std::string& message);

} // namespace karvo2

#endif
