// EdidInput.h - reading EDID files for the tool: raw binary or hex text, a path
// or "-" for standard input, and the reason a buffer is not an EDID.
#ifndef KARVO2_TOOL_EDIDINPUT_H
#define KARVO2_TOOL_EDIDINPUT_H

#include "input/EdidText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace karvo2 {

// Inputs larger than this are refused; the longest EDID (256 blocks) is 32 KiB,
// and its hex text with separators about three times that.
constexpr size_t kMaxEdidInputBytes = 1024 * 1024;

// Reads `path` ("-" = standard input): raw binary is one EDID; text gives the
// EDIDs it holds in any form EdidText.h reads (an ioreg listing of several
// displays holds several). False with a reason ("unreadable: ...", "not hex: ...")
// when the file holds none; then `appleSiliconDump`, when given, says whether
// the text is an ioreg dump of Apple Silicon display services, which publish
// display attributes instead of EDID bytes.
bool readEdidInput(const std::string& path, std::vector<EdidPiece>* pieces, std::string* error,
                   bool* appleSiliconDump = nullptr);

// Whether `text` shows the services of an Apple Silicon Mac's displays
// ("AppleCLCD2", "IOMobileFramebufferShim") or their "DisplayAttributes"
// (with its "ProductAttributes").
bool looksLikeAppleSiliconDump(const std::string& text);

// Why `bytes` cannot be an EDID ("too short ...", "wrong header", "bad checksum ..."),
// by the same rules the library's decoder applies; empty when they can.
std::string edidDefect(const std::vector<uint8_t>& bytes);

} // namespace karvo2

#endif
