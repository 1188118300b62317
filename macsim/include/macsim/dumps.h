// dumps.h - readers of what real Macs print about their displays, and the
// world built from them: `ioreg` text and XML, `system_profiler
// SPDisplaysDataType` text, XML and JSON. Each reader is a pure function from
// text to values with one clear error; importDumps() tells the formats apart
// by content, reads the files safely and builds an ordinary, editable world.
#ifndef MACSIM_DUMPS_H
#define MACSIM_DUMPS_H

#include <macsim/macsim.h>

#include <cstdint>
#include <string>
#include <vector>

namespace macsim {

// ---- ioreg's hex-dump form of data ----
// Reads the lines `ioreg` prints for long data when it has room for them:
//   00000000: 00 FF FF FF FF FF FF 00 4C 2D 60 0A ... ........L-`.
// (an 8-digit offset, a colon, up to 32 hex bytes, then their characters).
// Offsets must follow on from the bytes before them; blanks and the tree's "|"
// guides before a line are allowed. False with an error naming the line.
bool parseIoregHexDump(const std::string& text, std::vector<uint8_t>* out, std::string* error);
// Whether `line` (guides and blanks before it allowed) starts a hex-dump line.
bool isIoregHexDumpLine(const std::string& line);

} // namespace macsim

#endif // MACSIM_DUMPS_H
