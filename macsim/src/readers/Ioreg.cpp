// Ioreg.cpp - a reader for `ioreg` text (-l, -lw0, -r -c CLASS, -i, grep
// output): node lines, property blocks, bare "key" = value lines and the value
// syntax ("key" = value, {...}, (...), <hex>, the hex-dump form of data,
// numbers, strings, Yes/No). Pastes keep their Markdown fences and shell
// prompts; those are blanked out first. Outside input: every error is
// reported with its line and column, and a dump cut off at its end can be
// read up to the last complete node.
#include "HexDigit.h"
#include "readers/SafeInput.h"
#include "world/State.h"

#include <macsim/dumps.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace macsim {

namespace {

// The magnitude of the most negative 64-bit number.
const uint64_t kMostNegative = uint64_t(1) << 63;

struct Parser {
    const std::string& text;
    size_t pos = 0;
    std::string error;
    size_t errorPos = 0;

    explicit Parser(const std::string& t) : text(t) {}

    bool atEnd() const { return pos >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[pos]; }

    std::string where(size_t at) const
    {
        size_t line = 1, col = 1;
        for (size_t i = 0; i < at && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(col);
    }

    bool fail(const std::string& what)
    {
        if (error.empty()) {
            errorPos = pos;
            std::string near = text.substr(pos, 20);
            size_t nl = near.find('\n');
            if (nl != std::string::npos)
                near.resize(nl);
            error = where(pos) + ": " + what +
                    (atEnd() ? " (at the end of the text)" : " near \"" + near + "\"");
        }
        return false;
    }

    void skipSpaces()
    {
        while (!atEnd() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
    }

    // Between block entries: blanks, line breaks and the tree's "|" guides.
    void skipLayout()
    {
        while (!atEnd() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                            text[pos] == '\r' || text[pos] == '|'))
            ++pos;
    }

    bool parseString(std::string* out)
    {
        if (peek() != '"')
            return fail("expected a quoted string");
        ++pos;
        out->clear();
        while (!atEnd() && text[pos] != '"') {
            // The run of plain characters up to the next quote, escape or
            // line break, appended at once.
            size_t run = pos;
            while (run < text.size() && text[run] != '"' && text[run] != '\\' && text[run] != '\n')
                ++run;
            if (run > pos) {
                out->append(text, pos, run - pos);
                pos = run;
                continue;
            }
            if (text[pos] == '\n')
                return fail("line break inside a string");
            if (text[pos] == '\\' && pos + 1 < text.size()) {
                ++pos;
                char c = text[pos];
                out->push_back(c == 'n' ? '\n' : (c == 't' ? '\t' : c));
            } else {
                out->push_back(text[pos]);
            }
            ++pos;
        }
        if (atEnd())
            return fail("unterminated string");
        ++pos;
        return true;
    }

    bool parseData(Value* out)
    {
        ++pos; // '<'
        if (peek() == '"') {
            // ioreg prints printable data as <"text">.
            std::string s;
            if (!parseString(&s))
                return false;
            if (peek() != '>')
                return fail("expected '>' after quoted data");
            ++pos;
            *out = Value::data(std::vector<uint8_t>(s.begin(), s.end()));
            return true;
        }
        std::vector<uint8_t> bytes;
        int high = -1;
        while (!atEnd() && text[pos] != '>') {
            char c = text[pos];
            if (c == ' ') {
                ++pos;
                continue;
            }
            int h = hexDigitValue(c);
            if (h < 0)
                return fail("expected hex digits in data");
            if (high < 0) {
                high = h;
            } else {
                bytes.push_back(static_cast<uint8_t>(high * 16 + h));
                high = -1;
            }
            ++pos;
        }
        if (atEnd())
            return fail("unterminated data (missing '>')");
        if (high >= 0)
            return fail("odd number of hex digits in data");
        ++pos;
        *out = Value::data(std::move(bytes));
        return true;
    }

    bool parseNumber(Value* out)
    {
        size_t start = pos;
        bool negative = peek() == '-';
        if (negative)
            ++pos;
        if (pos + 1 < text.size() && text[pos] == '0' &&
            (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
            pos += 2;
            size_t digits = pos;
            uint64_t v = 0;
            while (!atEnd() && hexDigitValue(text[pos]) >= 0) {
                if (pos - digits >= 16)
                    return fail("hex number too long");
                v = v * 16 + static_cast<uint64_t>(hexDigitValue(text[pos++]));
            }
            if (pos == digits)
                return fail("expected hex digits after 0x");
            if (negative && v > kMostNegative)
                return fail("number out of range");
            *out = Value::integer(static_cast<int64_t>(negative ? 0 - v : v));
            return true;
        }
        size_t digits = pos;
        while (!atEnd() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        if (pos == digits)
            return fail("expected a number");
        if (peek() == '.') {
            ++pos;
            while (!atEnd() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            *out = Value(std::strtod(text.substr(start, pos - start).c_str(), nullptr));
            return true;
        }
        // Unsigned 64-bit values (ioreg prints 18446744073709551615) keep their bits.
        std::string s = text.substr(digits, pos - digits);
        if (s.size() > 20 || (s.size() == 20 && s > "18446744073709551615"))
            return fail("number out of range");
        uint64_t v = std::strtoull(s.c_str(), nullptr, 10);
        // A negative number has 64 signed bits: -18446744073709551615 is no
        // number ioreg prints (it would wrap to 1).
        if (negative && v > kMostNegative)
            return fail("number out of range");
        *out = Value::integer(static_cast<int64_t>(negative ? 0 - v : v));
        return true;
    }

    bool parseValue(Value* out, int depth)
    {
        if (depth > detail::kMaxNestingDepth)
            return fail("nesting too deep");
        skipSpaces();
        char c = peek();
        if (c == '{')
            return parseDict(out, depth + 1, false);
        if (c == '(')
            return parseArray(out, depth + 1);
        if (c == '<')
            return parseData(out);
        if (c == '"') {
            std::string s;
            if (!parseString(&s))
                return false;
            *out = Value(std::move(s));
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber(out);
        if (text.compare(pos, 3, "Yes") == 0) {
            pos += 3;
            *out = Value(true);
            return true;
        }
        if (text.compare(pos, 2, "No") == 0) {
            pos += 2;
            *out = Value(false);
            return true;
        }
        return fail("expected a value ({...}, (...), <hex>, number, \"string\", Yes or No)");
    }

    bool parseArray(Value* out, int depth)
    {
        ++pos; // '('
        *out = Value::array();
        skipLayout();
        if (peek() == ')') {
            ++pos;
            return true;
        }
        for (;;) {
            Value item;
            if (!parseValue(&item, depth))
                return false;
            out->push(std::move(item));
            skipLayout();
            if (peek() == ',') {
                ++pos;
                skipLayout();
                continue;
            }
            if (peek() == ')') {
                ++pos;
                return true;
            }
            return fail("expected ',' or ')' in an array");
        }
    }

    // "key" = value; inside a one-line dictionary the separator is ',',
    // inside a property block it is a line break.
    bool parseEntry(Value* dict, int depth, std::string* lastKey = nullptr)
    {
        std::string key;
        if (!parseString(&key))
            return false;
        skipSpaces();
        if (peek() != '=')
            return fail("expected '=' after a key");
        ++pos;
        Value v;
        skipSpaces();
        if (peek() == '\n' || peek() == '\r') {
            if (!parseHexDumpValue(&v))
                return false;
        } else if (!parseValue(&v, depth)) {
            return false;
        }
        if (lastKey)
            *lastKey = key;
        dict->set(key, std::move(v));
        return true;
    }

    // Data that ioreg prints as hex-dump lines below its key.
    bool parseHexDumpValue(Value* out)
    {
        size_t start = text.find('\n', pos);
        start = start == std::string::npos ? text.size() : start + 1;
        size_t end = start;
        while (end < text.size()) {
            size_t next = text.find('\n', end);
            const size_t stop = next == std::string::npos ? text.size() : next;
            if (!isIoregHexDumpLine(text.substr(end, stop - end)))
                break;
            end = next == std::string::npos ? text.size() : next + 1;
        }
        if (end == start) {
            pos = start;
            return fail("expected a value after '=' (or hex-dump lines below it)");
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!parseIoregHexDump(text.substr(start, end - start), &bytes, &why)) {
            pos = start;
            return fail("data in hex-dump form: " + why);
        }
        pos = end > start && text[end - 1] == '\n' ? end - 1 : end;
        *out = Value::data(std::move(bytes));
        return true;
    }

    bool parseDict(Value* out, int depth, bool block)
    {
        if (depth > detail::kMaxNestingDepth)
            return fail("nesting too deep");
        ++pos; // '{'
        *out = Value::dict();
        for (;;) {
            skipLayout();
            if (peek() == '}') {
                ++pos;
                return true;
            }
            if (atEnd())
                return fail("unterminated dictionary (missing '}')");
            if (!parseEntry(out, depth))
                return false;
            skipSpaces();
            if (peek() == ',') {
                ++pos;
                continue;
            }
            if (peek() == '}')
                continue;
            if (block && (peek() == '\n' || peek() == '\r'))
                continue;
            return fail(block ? "expected a line break or '}' after a property"
                              : "expected ',' or '}' in a dictionary");
        }
    }

    // "+-o Name  <class Class, id 0x..., ...>"; with -i the class is the whole
    // chain, "IORegistryEntry:IOService:IODisplayConnect".
    bool parseNodeLine(size_t column, Value* node)
    {
        pos += 3;
        skipSpaces();
        size_t end = text.find('\n', pos);
        std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name = line, cls;
        size_t lt = line.find("<class ");
        if (lt != std::string::npos) {
            name = line.substr(0, lt);
            size_t stop = line.find_first_of(",>", lt + 7);
            cls = line.substr(lt + 7,
                              stop == std::string::npos ? std::string::npos : stop - (lt + 7));
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name.empty())
            return fail("node line without a name");
        Value superclasses = Value::array();
        for (size_t colon = cls.find(':'); colon != std::string::npos; colon = cls.find(':')) {
            superclasses.push(cls.substr(0, colon));
            cls.erase(0, colon + 1);
        }
        *node = Value::dict({{"Name", name},
                             {"Class", cls},
                             {"Superclasses", superclasses},
                             {"Depth", static_cast<long long>(column / 2)},
                             {"Path", ""},
                             {"Properties", Value::dict()}});
        pos = end == std::string::npos ? text.size() : end;
        return true;
    }

    static Value bareNode()
    {
        return Value::dict({{"Name", ""},
                            {"Class", ""},
                            {"Superclasses", Value::array()},
                            {"Depth", 0},
                            {"Path", ""},
                            {"Properties", Value::dict()}});
    }

    // The registry path of a node: its names from the top of the dump. A dump
    // of the whole registry starts at "Root" and its platform device, which
    // the IOService plane's paths leave out.
    static std::string pathOf(const std::vector<std::string>& names)
    {
        size_t skip = !names.empty() && names[0] == "Root" ? 2 : 0;
        std::string path = "IOService:";
        for (size_t i = skip; i < names.size(); ++i)
            path += "/" + names[i];
        return names.size() <= skip ? "IOService:/" : path;
    }

    // Whether a value just read is a number whose last digit is the text's
    // last character: an unterminated last line that a longer number could
    // have gone on from. A line end, a blank or any other value after it
    // closes it.
    bool numberRunsToTheEnd(const Value& value) const
    {
        return atEnd() && value.isNumber() && !text.empty() &&
               std::isxdigit(static_cast<unsigned char>(text.back()));
    }

    // Whether only blanks follow the error: the text ended inside a value.
    bool errorAtEnd() const
    {
        for (size_t i = errorPos; i < text.size(); ++i)
            if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r' &&
                text[i] != '|')
                return false;
        return true;
    }

    // With a sink, each node of the tree goes to it as soon as the next node
    // line starts (and the last one at the end), without its "Path": the sink
    // asks for the path only for the nodes it keeps, so no node's path, nor
    // the node, is held longer. A sink answering false stops the reading
    // with `error` set.
    using NodeSink = std::function<bool(Value&& node, const std::function<std::string()>& path)>;
    const NodeSink* sink = nullptr;
    size_t delivered = 0; // nodes handed to the sink

    // Hands the nodes read so far to the sink. Only a node of the tree (one
    // with a name) can be pending with others before it; bare property nodes
    // have no path.
    bool deliver(Value* out, const std::vector<std::string>& names)
    {
        for (Value& node : out->items()) {
            const bool tree = !node.find("Name")->text().empty();
            const std::function<std::string()> path = [&] {
                return tree ? pathOf(names) : std::string();
            };
            if (!(*sink)(std::move(node), path))
                return false;
            ++delivered;
        }
        out->items().clear();
        return true;
    }

    // Reads the whole dump. `cutNote` (when non-null) lets a dump cut off at
    // its end keep the nodes read before the cut: the note says what was lost.
    bool parseAll(Value* out, std::string* cutNote)
    {
        if (!parseNodes(out, cutNote))
            return false;
        return sink == nullptr || deliver(out, names);
    }

    std::vector<std::string> names; // the names by depth, for paths
    size_t pathBytes = 0;           // of the paths made so far

    // What the registry paths of a dump may add up to: a node's path repeats
    // its parents' names, and a hostile dump could make every one long.
    size_t pathBudget() const { return 4 * text.size() + (size_t(1) << 20); }
    std::string pathBudgetError() const
    {
        return "the registry paths of its nodes add up to more than " +
               std::to_string(pathBudget() >> 20) + " MiB (names far longer than ioreg's)";
    }

    bool parseNodes(Value* out, std::string* cutNote)
    {
        *out = Value::array();
        names.clear();
        bool bareEntries = false;
        bool sawNodeLine = false;
        size_t baseColumn = 0;
        for (;;) {
            skipLayout();
            if (atEnd())
                break;
            size_t lineStart = text.rfind('\n', pos);
            lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
            if (text.compare(pos, 3, "+-o") == 0) {
                if (!sawNodeLine)
                    baseColumn = pos - lineStart;
                sawNodeLine = true;
                const size_t column = pos - lineStart;
                Value node;
                if (!parseNodeLine(column < baseColumn ? 0 : column - baseColumn, &node))
                    return false;
                size_t depth = static_cast<size_t>(node.find("Depth")->intValue());
                if (depth > names.size())
                    depth = names.size(); // a guide column out of line: take it as a child
                node.set("Depth", static_cast<long long>(depth));
                if (sink != nullptr && !deliver(out, names))
                    return false;
                names.resize(depth);
                names.push_back(node.find("Name")->text());
                if (sink == nullptr) {
                    // Every node of the whole reading holds its path, which
                    // repeats its parents' names: their sum is held to a
                    // small multiple of the text.
                    std::string path = pathOf(names);
                    pathBytes += path.size();
                    if (pathBytes > pathBudget())
                        return fail(pathBudgetError());
                    node.set("Path", std::move(path));
                }
                out->push(std::move(node));
                bareEntries = false;
                continue;
            }
            if (out->items().empty())
                out->push(bareNode());
            Value* props = out->items().back().find("Properties");
            if (peek() == '{') {
                if (bareEntries || props->size() > 0)
                    return fail("a second property block for one node");
                if (!parseDict(props, 1, true))
                    return cutAtEnd(out, cutNote, true, "its last node is left out");
                continue;
            }
            if (peek() == '}' && !sawNodeLine && bareEntries &&
                text.find("+-o", pos) == std::string::npos) {
                // A grep excerpt's context line: the end of the block the
                // lines above come from. They stay that service's.
                ++pos;
                continue;
            }
            if (peek() == '}' && !sawNodeLine && bareEntries) {
                // The paste starts inside a node's property block: the lines
                // before this brace belong to a node whose head is missing.
                if (!cutNote)
                    return fail("the dump starts inside a property block");
                *cutNote = "the dump starts inside a property block; its first lines were skipped";
                out->items().clear();
                bareEntries = false;
                ++pos;
                continue;
            }
            if (peek() == '"') {
                // grep output of several services: a key seen again is the
                // next service's.
                std::string key;
                const size_t at = pos;
                if (parseString(&key) && !sawNodeLine && props->find(key)) {
                    out->push(bareNode());
                    props = out->items().back().find("Properties");
                }
                pos = at;
                error.clear();
                bareEntries = true;
                std::string setKey;
                if (!parseEntry(props, 1, &setKey))
                    return cutAtEnd(out, cutNote, false, "its last line is left out");
                if (numberRunsToTheEnd(*props->find(setKey))) {
                    // "DisplayProductID" = 410 as the text's last characters,
                    // with no line end: the number may have gone on (4101).
                    props->erase(setKey);
                    fail("a number cut off at the end of the text");
                    return cutAtEnd(out, cutNote, false, "its last line is left out");
                }
                skipSpaces();
                if (!atEnd() && peek() != '\n' && peek() != '\r')
                    return fail("expected a line break after a property");
                continue;
            }
            return fail(
                "expected a node line (+-o), a property block ({) or a \"key\" = value line");
        }
        if (out->items().empty() && delivered == 0)
            return fail("no ioreg node or property found");
        return true;
    }

    // After a failure: when the text simply ended inside a value and earlier
    // nodes were complete, keep those (dropping the cut one) and say so.
    bool cutAtEnd(Value* out, std::string* cutNote, bool wholeNode, const std::string& what)
    {
        if (!cutNote || !errorAtEnd())
            return false;
        if (!out->items().empty() &&
            (wholeNode || out->items().back().find("Properties")->size() == 0))
            out->items().pop_back();
        if (out->items().empty() && delivered == 0)
            return false;
        *cutNote = "the dump is cut off (" + error + "): " + what + ", the rest is read";
        error.clear();
        return true;
    }
};

// Calls visit(start, end, first) for each line of `text`: where it starts,
// where it ends (at its '\n' or the end), and its first non-blank character.
template <class Visit> void eachLine(const std::string& text, const Visit& visit)
{
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t first = start;
        while (first < end && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        if (!visit(start, end, first))
            return;
        start = end + 1;
    }
}

// grep prints "--" between the groups of lines it shows with context.
bool isGrepSeparator(const std::string& text, size_t first, size_t end)
{
    while (end > first && (text[end - 1] == '\r' || text[end - 1] == ' '))
        --end;
    return end == first + 2 && text.compare(first, 2, "--") == 0;
}

// A line of nothing but EDID hex ("00ffffffffffff00..."): what a grep for
// IODisplayEDID leaves when the key was trimmed off. Read as that key's line.
std::string withBareEdidLines(std::string text)
{
    // Most dumps have no such line: the text is kept, not copied.
    if (text.find("00ffffffffffff00") == std::string::npos)
        return text;
    std::string out;
    eachLine(text, [&](size_t start, size_t end, size_t first) {
        size_t last = end;
        while (last > first && (text[last - 1] == '\r' || text[last - 1] == ' '))
            --last;
        bool hex = last - first >= 256 && (last - first) % 2 == 0 &&
                   text.compare(first, 16, "00ffffffffffff00") == 0;
        for (size_t i = first; hex && i < last; ++i)
            hex = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
        if (hex)
            out.append(text, start, first - start)
                .append("\"IODisplayEDID\" = <")
                .append(text, first, last - first)
                .append(">");
        else
            out.append(text, start, end - start);
        if (end < text.size())
            out.push_back('\n');
        return true;
    });
    return out;
}

// Markdown fences and shell prompts of a paste become blanks, so that line
// and column numbers stay those of the text. With fences, text outside them
// (the words around a pasted block) is blanked too.
std::string withoutPasteMarks(const std::string& text)
{
    std::string out = text;
    bool fenced = false;
    eachLine(out, [&](size_t, size_t, size_t first) {
        fenced = out.compare(first, 3, "```") == 0;
        return !fenced;
    });
    bool inside = false;
    auto blank = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (out[i] != '\r')
                out[i] = ' ';
    };
    eachLine(out, [&](size_t start, size_t end, size_t first) {
        if (out.compare(first, 3, "```") == 0) {
            inside = !inside;
            size_t tag = first + 3;
            while (tag < end && (std::isalnum(static_cast<unsigned char>(out[tag])) ||
                                 out[tag] == '-' || out[tag] == '_' || out[tag] == '+'))
                ++tag;
            // "```text" names a language; "```    | |" runs straight into the dump;
            // "```$ ioreg ..." is the command.
            const bool command = out.compare(tag, 2, "$ ") == 0 || out.compare(tag, 2, "% ") == 0;
            blank(first, tag == end || out[tag] == '\r' || command ? end : first + 3);
        } else if ((fenced && !inside) || out.compare(first, 2, "$ ") == 0 ||
                   out.compare(first, 2, "% ") == 0 || isGrepSeparator(out, first, end)) {
            blank(start, end);
        }
        return true;
    });
    return withBareEdidLines(std::move(out));
}

// Whether withoutPasteMarks would change the text: a fence, a prompt, a grep
// separator or a bare EDID line. Most dumps have none and are read as given,
// without a copy.
bool hasPasteMarks(const std::string& text)
{
    if (text.find("00ffffffffffff00") != std::string::npos)
        return true;
    bool marked = false;
    eachLine(text, [&](size_t, size_t end, size_t first) {
        marked = text.compare(first, 3, "```") == 0 || text.compare(first, 2, "$ ") == 0 ||
                 text.compare(first, 2, "% ") == 0 || isGrepSeparator(text, first, end);
        return !marked;
    });
    return marked;
}

} // namespace

bool readIoregText(const std::string& text, Value* out, std::string* error, std::string* warning)
{
    std::string clean;
    const bool marked = hasPasteMarks(text);
    if (marked)
        clean = withoutPasteMarks(text);
    Parser p(marked ? clean : text);
    Value result;
    std::string cut;
    if (!p.parseAll(&result, warning ? &cut : nullptr)) {
        if (error)
            *error = (p.errorAtEnd() ? "the dump is cut off: " : "") + p.error;
        return false;
    }
    if (warning)
        *warning = cut;
    if (out)
        *out = std::move(result);
    return true;
}

bool readIoregServices(const std::string& text, const std::function<bool(const Service&)>& wanted,
                       std::vector<Service>* out, std::string* error, std::string* warning)
{
    std::string clean;
    const bool marked = hasPasteMarks(text);
    if (marked)
        clean = withoutPasteMarks(text);
    Parser p(marked ? clean : text);
    std::vector<Service> services;
    const Parser::NodeSink sink = [&](Value&& node, const std::function<std::string()>& path) {
        Service s;
        s.className = node.find("Class")->text();
        for (const Value& c : node.find("Superclasses")->items())
            s.superclasses.push_back(c.text());
        s.name = node.find("Name")->text();
        s.properties = std::move(*node.find("Properties"));
        if (!wanted(s))
            return true;
        s.path = path();
        p.pathBytes += s.path.size();
        if (p.pathBytes > p.pathBudget()) {
            p.fail(p.pathBudgetError());
            return false;
        }
        services.push_back(std::move(s));
        return true;
    };
    p.sink = &sink;
    Value pending;
    std::string cut;
    if (!p.parseAll(&pending, warning ? &cut : nullptr)) {
        if (error)
            *error = (p.errorAtEnd() ? "the dump is cut off: " : "") + p.error;
        return false;
    }
    if (warning)
        *warning = cut;
    if (out)
        *out = std::move(services);
    return true;
}

bool parseIoregText(const std::string& text, Value* out, std::string* error)
{
    return readIoregText(text, out, error, nullptr);
}

bool parseIoregValue(const std::string& text, Value* out, std::string* error)
{
    Parser p(text);
    Value result;
    bool ok = p.parseValue(&result, 0);
    if (ok) {
        p.skipLayout();
        if (!p.atEnd())
            ok = p.fail("unexpected text after the value");
    }
    if (!ok) {
        if (error)
            *error = p.error;
        return false;
    }
    if (out)
        *out = std::move(result);
    return true;
}

Service serviceFromIoregNode(const Value& node)
{
    Value copy = node;
    return serviceFromIoregNode(std::move(copy));
}

Service serviceFromIoregNode(Value&& node)
{
    Service s;
    s.className = node.find("Class")->text();
    for (const Value& c : node.find("Superclasses")->items())
        s.superclasses.push_back(c.text());
    s.name = node.find("Name")->text();
    s.path = node.find("Path")->text();
    // The properties are the node's bulk: moved, never copied.
    s.properties = std::move(*node.find("Properties"));
    return s;
}

bool servicesFromIoreg(const std::string& text, std::vector<Service>* out, std::string* error)
{
    Value nodes;
    if (!parseIoregText(text, &nodes, error))
        return false;
    std::vector<Service> services;
    services.reserve(nodes.items().size());
    for (Value& n : nodes.items())
        services.push_back(serviceFromIoregNode(std::move(n)));
    if (out)
        *out = std::move(services);
    return true;
}

} // namespace macsim
