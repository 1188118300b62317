// Commands.h - the tool's commands, each a function returning the exit status.
#ifndef KARVO2_TOOL_COMMANDS_H
#define KARVO2_TOOL_COMMANDS_H

#include <string>
#include <vector>

namespace karvo2 {

constexpr int kExitOk = 0;
// Every usage or input error: a bad argument, a file that cannot be read or
// decoded, an unknown screen, a path that cannot be written.
constexpr int kExitError = 2;

// Prints "karvo2: <message>" as one line on standard error.
void reportError(const std::string& message);

int runEdid(const std::vector<std::string>& files, bool json);

} // namespace karvo2

#endif
