// SafeInput.h - reading outside files without hanging, without running out of
// memory and without overflowing a recursive parser's stack. Every macsim
// reader of outside input (world files, ioreg dumps, other dumps) goes through
// these. Internal to macsim.
//
//  - readRegularFile: opens without blocking (a FIFO with no writer, a device)
//    and refuses anything but a regular file; reads at most a given size.
//  - xmlNestingWithin: the element depth of XML text, checked by a flat scan
//    before a recursive parser (libplist) sees it.
//  - kMaxNestingDepth: the one depth limit of the readers.
#ifndef MACSIM_SAFE_INPUT_H
#define MACSIM_SAFE_INPUT_H

#include <cstddef>
#include <string>

namespace macsim {
namespace detail {

// The deepest nesting a reader accepts: containers in ioreg text ({...}, (...)),
// elements in XML (the <plist> element and the leaves count as levels). Real
// dumps nest a few dozen levels.
constexpr int kMaxNestingDepth = 200;

// Largest ioreg text dump read from a file (whole-machine dumps are a few MiB).
constexpr size_t kMaxDumpBytes = size_t(64) << 20;
// Largest world file read (libplist takes at most 4 GiB anyway).
constexpr size_t kMaxWorldBytes = size_t(256) << 20;

// Reads the whole regular file at `path`, at most `maxBytes` of it. Never
// blocks in open: a pipe, socket, device or folder is refused before a byte is
// read. False with `reason` (which does not repeat the path): the system's
// message when it cannot be opened or read, "it is a folder", "it is not a
// regular file", or "larger than 64 MiB" (the limit, in MiB when it is a whole
// number of them, else in bytes).
bool readRegularFile(const std::string& path, size_t maxBytes, std::string* text,
                     std::string* reason);

// Whether no element of `xml` lies deeper than `maxDepth` open elements.
// A flat scan of the tags: comments, CDATA sections, processing instructions
// and declarations are skipped, self-closing tags do not count, quoted
// attribute values may hold '>'. Unbalanced text is left for the parser to
// reject. False with `reason` naming the line where the limit is passed.
bool xmlNestingWithin(const std::string& xml, int maxDepth, std::string* reason);

// Whether the ioreg/plist readers may go on: false with `reason` when
// `bytes` of address space for a parser's nodes cannot be had right now.
// A parser that aborts on a failed allocation (libplist asserts) is only
// called after this check; the reservation is given back at once.
bool memoryAvailable(size_t bytes, std::string* reason);

} // namespace detail
} // namespace macsim

#endif // MACSIM_SAFE_INPUT_H
