// AtomicFile.h - writing an output file so that readers see the old file or
// the whole new one, never half of it: a temporary file beside it, then rename.
#ifndef KARVO2_TOOL_ATOMICFILE_H
#define KARVO2_TOOL_ATOMICFILE_H

#include <functional>
#include <string>

namespace karvo2 {

// Calls `write(tempPath, &error)` for a fresh temporary path in the target's
// folder, flushes it to the disk, renames it over `path` and flushes the
// folder. A symbolic link at `path` stays a link: the end of its chain is
// written (or created), and a loop is an error. On any failure (an exception
// from `write` included) the temporary file is removed, `path` is untouched
// and `error` says why.
bool writeFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& tempPath, std::string* error)>& write,
    std::string* error);

// Where a write that succeeded says what it could not make sure of: the new
// file is in place but its folder's entry did not reach the disk (a folder
// the user may write but not read, or a failing flush). With a reporter set,
// that is a warning handed to it and the write succeeds; without one it is
// the write's error.
void setWriteWarningReporter(void (*report)(const std::string& warning));

// The common case: the whole content as one string.
bool writeTextAtomically(const std::string& path, const std::string& content, std::string* error);

// Whether writing to `a` and to `b` would write one and the same file (through
// links, or two spellings of one name).
bool sameOutputFile(const std::string& a, const std::string& b);

} // namespace karvo2

#endif
