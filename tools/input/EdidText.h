// EdidText.h - EDID bytes from the texts Mac users paste, told apart by content:
//   - plain hex (xxd -p, edid-decode -H without its title, 0x-prefixed bytes,
//     one system_profiler "0x00ff..." string): HexText.h;
//   - ioreg lines: "IODisplayEDID" = <00ffffffffffff00...>, or the key followed
//     by ioreg's hex-dump lines (a listing of several displays holds several);
//   - edid-decode's own output: the hex block under "edid-decode (hex):";
//   - hex dumps with offsets: ioreg's and xxd's "00000000: 00ff ...", and
//     hexdump -C's "00000000  00 ff ... |...|", with or without their characters;
//   - property lists: <key>IODisplayEDID</key> (ioreg -a) or
//     <key>_spdisplays_edid</key> (system_profiler -xml) with their <data>;
//   - system_profiler's "0x00FF..." strings inside its text, XML or JSON.
// Pure: no I/O. Used for `karvo2 edid` on every host, so it needs no macsim.
#ifndef KARVO2_TOOL_EDIDTEXT_H
#define KARVO2_TOOL_EDIDTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace karvo2 {

// One EDID found in a text: its bytes, or why they cannot be read (a value cut
// off, a character that is not hex); never both.
struct EdidPiece {
    std::vector<uint8_t> bytes;
    std::string error;
};

// The EDIDs a text holds, in their order (at least one). False with a reason,
// and no pieces, when the text is none of the forms above.
bool readEdidText(const char* text, size_t size, std::vector<EdidPiece>* pieces,
                  std::string* error);

} // namespace karvo2

#endif
