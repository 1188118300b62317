// HexText.h - reading EDID bytes written as hexadecimal text.
//
// Accepts what `xxd -p`, edid-decode and public EDID collections write: pairs of
// hex digits with whitespace, line breaks or commas anywhere between digits, and
// an optional "0x"/"0X" before any byte. Pure: no I/O, no allocation beyond `out`.
#ifndef KARVO2_TOOL_HEXTEXT_H
#define KARVO2_TOOL_HEXTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace karvo2 {

// Decodes `size` bytes of text into `out` (replaced); text without digits gives
// no bytes and true. On failure returns false,
// leaves `out` empty and sets `error` (when non-null) to a short reason.
bool parseHexText(const char* text, size_t size, std::vector<uint8_t>* out, std::string* error);

// Whether the bytes look like text at all (printable ASCII and whitespace only),
// so that a caller can choose between the hex reader and raw binary.
bool looksLikeText(const uint8_t* data, size_t size);

} // namespace karvo2

#endif
