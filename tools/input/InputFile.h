// InputFile.h - the one way the tool reads a file it is given: a path or "-"
// for standard input, opened without waiting, read whole up to a limit.
#ifndef KARVO2_TOOL_INPUTFILE_H
#define KARVO2_TOOL_INPUTFILE_H

#include <cstddef>
#include <string>

namespace karvo2 {

// Whether `path` opens for reading and is not a folder (with `regularOnly`,
// nor a device or pipe either); false with a reason.
bool openableFile(const std::string& path, std::string* reason, bool regularOnly = false);

// Why a file could not be read whole.
enum class InputFailure {
    None,
    Unreadable, // it does not open, is a folder, or reading it failed
    TooLarge,   // it holds more than the limit
};

// Reads all of `path` ("-" = standard input) into *data, more than `maxBytes`
// being refused. Opening does not wait: a pipe that no one writes to reads as
// empty, where a plain open would wait for a writer forever; a pipe that has a
// writer is read to its end. InputFailure::None, or the failure with the
// system's reason (or "it is a folder") in *reason.
InputFailure readInputFile(const std::string& path, size_t maxBytes, std::string* data,
                           std::string* reason);

} // namespace karvo2

#endif
