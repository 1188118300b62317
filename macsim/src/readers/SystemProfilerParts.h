// SystemProfilerParts.h - the value grammar the system_profiler readers share
// (numbers, "W x H" pairs, rates, hex, redactions) and their entry points for
// telling the formats apart. Internal to macsim.
#ifndef MACSIM_SYSTEM_PROFILER_PARTS_H
#define MACSIM_SYSTEM_PROFILER_PARTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace macsim {
namespace detail {

std::string trimBlanks(const std::string& s);
std::string lowerAscii(std::string s);
// A whole unsigned number in the given base, below 2^32 ("0x" allowed in hex).
std::optional<uint32_t> wholeNumber(const std::string& text, int base);
// The first "W x H" (also "WxH", "W × H") anywhere in the text:
// "Retina 5K (5120 x 2880)", "spdisplays_2560x1600Retina".
bool widthByHeight(const std::string& text, uint32_t* w, uint32_t* h);
// The rate after an '@': "1920 x 1080 @ 144 Hz", "@ 59.95Hz"; 0 when none.
double rateAfterAt(const std::string& text);
// Hex digits (an optional "0x") as bytes; empty when not whole bytes of hex.
std::vector<uint8_t> hexBytes(const std::string& text);
// Whether a value is a poster's redaction ("...", "<REDACTED>", "XXXXXXX").
bool isRedacted(const std::string& value);

// Whether unwrapped text reads as system_profiler's: a Displays list, a
// graphics section or a chipset line, in any language the reader knows.
bool looksLikeSystemProfilerText(const std::string& unwrapped);

} // namespace detail
} // namespace macsim

#endif
