// HexDumpText.h - hex dumps with offsets in pasted text: ioreg's and xxd's
// "00000000: 00ff ffff ...", hexdump -C's "00000000  00 ff ... |...|" with its
// "*" for squeezed lines, with or without the characters the bytes show.
#ifndef KARVO2_TOOL_HEXDUMPTEXT_H
#define KARVO2_TOOL_HEXDUMPTEXT_H

#include "input/EdidText.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace karvo2 {

// Whether `line` is a line of a dump: bytes at an offset, a "*", or the last
// line with only the total.
bool isDumpLine(std::string_view line);

// The dump that starts at lines[*index]; *index ends after its last line. A
// dump ends at a line of another kind, or where a new one starts at offset 0.
EdidPiece readDump(const std::vector<std::string_view>& lines, size_t* index);

// Every dump among `lines`, in their order.
std::vector<EdidPiece> dumps(const std::vector<std::string_view>& lines);

// Whether every line of the text, blank ones aside, belongs to dumps whose
// offsets follow on; then *pieces holds them.
bool wholeDump(const std::vector<std::string_view>& lines, std::vector<EdidPiece>* pieces);

} // namespace karvo2

#endif
