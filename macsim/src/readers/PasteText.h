// PasteText.h - what people wrap around a command's output when they paste it
// (Markdown fences, quotes, bullets and bold, BBCode tags, comment prefixes,
// shell prompts and the command lines themselves), taken off line by line so
// that the system_profiler readers and the format detection see the output
// alone. Internal to macsim.
#ifndef MACSIM_PASTE_TEXT_H
#define MACSIM_PASTE_TEXT_H

#include <functional>
#include <string>
#include <vector>

namespace macsim {
namespace detail {

struct PasteLine {
    std::string text;       // the line without its wrappers, indentation kept
    bool terminated = true; // false for a last line with no line break after it
};

// The lines of `text` with their wrappers removed; fence lines and command
// lines are left out, every other line (blank ones too) stays, in order.
std::vector<PasteLine> unwrapPaste(const std::string& text);

// The same lines handed to `visit` one at a time, without a list of them all;
// visit answers false to stop.
void eachPasteLine(const std::string& text, const std::function<bool(PasteLine&)>& visit);

// The same lines joined with '\n' (for the JSON and XML readers).
std::string unwrappedText(const std::string& text);

} // namespace detail
} // namespace macsim

#endif
