// Usage.h - what the tool says of a command line it cannot run: the known
// command nearest an unknown one, and the help a usage error points to.
#ifndef KARVO2_TOOL_USAGE_H
#define KARVO2_TOOL_USAGE_H

#include <string>
#include <vector>

namespace karvo2 {

// The command word of `args` (argv without the program): the first that is
// not an option nor the value of one of `valueOptions` (given as "--world");
// empty when there is none.
std::string commandWord(const std::vector<std::string>& args,
                        const std::vector<std::string>& valueOptions);

// Whether the parser must be given every command with all its options, not
// only `word`'s: when help is asked for (it lists them), or when an argument
// other than the command word names a command too (the parser could take
// that one). Otherwise nothing of the other commands can change the parse,
// and declaring only `word`'s options spares most of the tool's start.
bool needsEveryCommand(const std::vector<std::string>& args, const std::string& word,
                       const std::vector<std::string>& known);

// Letters to insert, delete, replace or swap (two neighbours) to turn `a` into `b`.
size_t editDistance(const std::string& a, const std::string& b);

// The one of `known` nearest `word`: within two edits, or within half its
// letters for a long word, or one that `word` begins; empty when none is.
std::string nearestCommand(const std::string& word, const std::vector<std::string>& known);

// "unknown command 'screnes' (did you mean 'screens'?)", or with "see karvo2
// --help" when no command is near.
std::string unknownCommandMessage(const std::string& word, const std::vector<std::string>& known);

// " (see karvo2 edid --help)" for a command, " (see karvo2 --help)" without one.
std::string helpPointer(const std::string& command);

} // namespace karvo2

#endif
