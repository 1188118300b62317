// PasteText.cpp - takes a paste's wrappers off, line by line. Each kind of
// wrapper is one table below: adding one is adding a row.
#include "readers/PasteText.h"

#include <cctype>
#include <cstring>

namespace macsim {
namespace detail {

namespace {

// Marks removed wherever they stand: Markdown bold, which posters put around
// names ("**LG W2261**:", even "G**eForce 6600**").
const char* const kInlineMarks[] = {"**"};

// BBCode tags of forums, "[code]" ... "[/code]", "[QUOTE=name]", removed with
// whatever value they carry.
const char* const kBbcodeTags[] = {"code", "quote", "b",    "i",    "u",      "pre",
                                   "php",  "color", "size", "font", "spoiler"};

// Prefixes a line may carry, removed together with one blank after them:
// "> " quotes, "//" and "#" comments (JSON inside source comments, "//\t{"),
// Markdown headings and bullets ("### Intel HD Graphics 4600:", "  * 类型：").
// Those that need a blank after them stand before the others of their kind.
struct Prefix {
    const char* text;
    bool needsBlank; // "-" or "*" alone start many things; "- " is a bullet
};
const Prefix kLinePrefixes[] = {
    {">", false},   {"//", false}, {"######", true}, {"#####", true},
    {"####", true}, {"###", true}, {"##", true},     {"#", true},
    {"*", true},    {"-", true},   {"+", true},      {"\xE2\x80\xA2", true}, // U+2022 bullet
};

// Fences of Markdown code blocks; the rest of such a line is a language tag or
// a command ("```$ ioreg -lw0 ... | grep IODisplayEDID").
const char* const kFences[] = {"```", "~~~"};

// Marks that end a shell prompt: "$ ", "% " (zsh), "# " (root), "> ", and the
// arrows of popular themes.
const char* const kPromptMarks[] = {
    "$",       "%", "#", ">", "\xE2\x9D\xAF" /* U+276F */, "\xE2\x9E\x9C" /* U+279C */,
    "\xC2\xBB" /* U+00BB */};

// Commands whose lines are the command, not its output.
const char* const kCommands[] = {"system_profiler",
                                 "/usr/sbin/system_profiler",
                                 "ioreg",
                                 "/usr/sbin/ioreg",
                                 "sudo",
                                 "grep",
                                 "egrep",
                                 "awk",
                                 "sed",
                                 "cat",
                                 "pbpaste",
                                 "plutil",
                                 "sw_vers"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool startsWith(const std::string& s, size_t at, const char* what)
{
    return s.compare(at, std::strlen(what), what) == 0;
}

void removeInlineMarks(std::string* line)
{
    for (const char* mark : kInlineMarks)
        for (size_t at = line->find(mark); at != std::string::npos; at = line->find(mark, at))
            line->erase(at, std::strlen(mark));
    size_t open = line->find('[');
    while (open != std::string::npos) {
        size_t name = open + 1;
        if (name < line->size() && (*line)[name] == '/')
            ++name;
        bool removed = false;
        for (const char* tag : kBbcodeTags) {
            const size_t len = std::strlen(tag);
            if (line->size() < name + len + 1)
                continue;
            bool same = true;
            for (size_t i = 0; i < len && same; ++i)
                same = std::tolower(static_cast<unsigned char>((*line)[name + i])) == tag[i];
            const char after = (*line)[name + len];
            const size_t close = line->find(']', name + len);
            if (same && (after == ']' || after == '=') && close != std::string::npos) {
                line->erase(open, close + 1 - open);
                removed = true;
                break;
            }
        }
        open = line->find('[', removed ? open : open + 1);
    }
}

// Removes one prefix of kLinePrefixes at `at`; false when none stands there.
bool removePrefix(std::string* line, size_t at)
{
    for (const Prefix& p : kLinePrefixes) {
        if (!startsWith(*line, at, p.text))
            continue;
        const size_t end = at + std::strlen(p.text);
        const bool blankAfter = end >= line->size() || isBlank((*line)[end]);
        if (p.needsBlank && !blankAfter)
            continue;
        line->erase(at, end - at + (blankAfter && end < line->size() ? 1 : 0));
        return true;
    }
    return false;
}

bool isCommandLine(const std::string& body)
{
    for (const char* command : kCommands) {
        const size_t len = std::strlen(command);
        for (size_t at = body.find(command); at != std::string::npos;
             at = body.find(command, at + 1)) {
            const size_t end = at + len;
            if (end < body.size() && !isBlank(body[end]))
                continue;
            if (at == 0)
                return true;
            if (!isBlank(body[at - 1]))
                continue;
            // What stands before must be a prompt: it ends in a prompt mark,
            // and holds no "Key: value" of the output.
            size_t p = at;
            while (p > 0 && isBlank(body[p - 1]))
                --p;
            const std::string prompt = body.substr(0, p);
            if (prompt.find(": ") != std::string::npos)
                continue;
            for (const char* mark : kPromptMarks) {
                const size_t m = std::strlen(mark);
                if (prompt.size() >= m && prompt.compare(prompt.size() - m, m, mark) == 0)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

void eachPasteLine(const std::string& text, const std::function<bool(PasteLine&)>& visit)
{
    size_t start = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3; // a byte-order mark
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool terminated = end != std::string::npos;
        if (!terminated)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        removeInlineMarks(&line);
        size_t lead = 0;
        while (lead < line.size() && isBlank(line[lead]))
            ++lead;
        while (removePrefix(&line, lead)) {
        }
        size_t first = lead;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        bool fence = false;
        for (const char* f : kFences)
            fence = fence || startsWith(line, first, f);
        if (fence)
            continue;
        // A closing fence glued to the last line of output.
        for (const char* f : kFences) {
            const size_t len = std::strlen(f);
            if (line.size() >= first + len && line.compare(line.size() - len, len, f) == 0)
                line.erase(line.size() - len);
        }
        if (isCommandLine(line.substr(first)))
            continue;
        PasteLine kept{std::move(line), terminated};
        if (!visit(kept))
            return;
    }
}

std::vector<PasteLine> unwrapPaste(const std::string& text)
{
    std::vector<PasteLine> lines;
    eachPasteLine(text, [&](PasteLine& line) {
        lines.push_back(std::move(line));
        return true;
    });
    return lines;
}

std::string unwrappedText(const std::string& text)
{
    // Never longer than the text: wrappers are only taken off.
    std::string out;
    out.reserve(text.size());
    eachPasteLine(text, [&](PasteLine& l) {
        out += l.text;
        if (l.terminated)
            out += '\n';
        return true;
    });
    return out;
}

} // namespace detail
} // namespace macsim
