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
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace macsim {

namespace {

// The magnitude of the most negative 64-bit number.
const uint64_t kMostNegative = uint64_t(1) << 63;

// Where a run of characters lies in the text.
struct Span {
    size_t start = 0;
    size_t length = 0;
};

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
        // Most strings have no escape: made at once at their length.
        size_t close = pos;
        while (close < text.size() && text[close] != '"' && text[close] != '\\' &&
               text[close] != '\n')
            ++close;
        if (close < text.size() && text[close] == '"') {
            *out = std::string(text, pos, close - pos);
            pos = close + 1;
            return true;
        }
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
        // At most one byte for two characters up to the '>'.
        const size_t close = text.find('>', pos);
        bytes.reserve(((close == std::string::npos ? text.size() : close) - pos) / 2);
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
            // strtod reads exactly these characters from a terminated copy.
            char buffer[64];
            const size_t length = pos - start;
            if (length < sizeof buffer) {
                std::memcpy(buffer, text.data() + start, length);
                buffer[length] = '\0';
                *out = Value(std::strtod(buffer, nullptr));
            } else {
                *out = Value(std::strtod(text.substr(start, length).c_str(), nullptr));
            }
            return true;
        }
        // Unsigned 64-bit values (ioreg prints 18446744073709551615) keep their bits.
        const size_t count = pos - digits;
        if (count > 20 || (count == 20 && text.compare(digits, 20, "18446744073709551615") > 0))
            return fail("number out of range");
        uint64_t v = 0;
        for (size_t i = digits; i < pos; ++i)
            v = v * 10 + static_cast<uint64_t>(text[i] - '0');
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
        if (c == 'Y' && text.compare(pos, 3, "Yes") == 0) {
            pos += 3;
            *out = Value(true);
            return true;
        }
        if (c == 'N' && text.compare(pos, 2, "No") == 0) {
            pos += 2;
            *out = Value(false);
            return true;
        }
        return fail("expected a value ({...}, (...), <hex>, number, \"string\", Yes or No)");
    }

    // The items and entries of the arrays and dictionaries being read, by
    // depth: a container is made once, at its exact size, when it closes.
    // (Deeper reads may add levels, so a level is found by its depth again
    // after each nested read, never held by reference across one.)
    std::vector<std::vector<Value>> itemsAt;
    std::vector<std::vector<Value::Entry>> entriesAt;

    template <class T> static std::vector<T>& level(std::vector<std::vector<T>>& levels, int depth)
    {
        const size_t at = static_cast<size_t>(depth);
        if (levels.size() <= at)
            levels.resize(at + 1);
        return levels[at];
    }

    template <class T> static std::vector<T> takeLevel(std::vector<T>& list)
    {
        std::vector<T> exact(std::make_move_iterator(list.begin()),
                             std::make_move_iterator(list.end()));
        list.clear();
        return exact;
    }

    bool parseArray(Value* out, int depth)
    {
        ++pos; // '('
        level(itemsAt, depth).clear();
        skipLayout();
        if (peek() == ')') {
            ++pos;
            *out = Value::array();
            return true;
        }
        for (;;) {
            Value item;
            if (!parseValue(&item, depth))
                return false;
            itemsAt[static_cast<size_t>(depth)].push_back(std::move(item));
            skipLayout();
            if (peek() == ',') {
                ++pos;
                skipLayout();
                continue;
            }
            if (peek() == ')') {
                ++pos;
                *out = Value::array(takeLevel(itemsAt[static_cast<size_t>(depth)]));
                return true;
            }
            return fail("expected ',' or ')' in an array");
        }
    }

    // The keys read so far, each text once: the dictionaries of a dump
    // repeat a few hundred keys many times, and they share them. Past
    // kKeepKeys distinct keys the others are made one by one.
    static const size_t kKeepKeys = 4096;
    std::unordered_map<std::string_view, Key> keys;
    std::string keyText;

    // The last key met in each of these slots, picked by the key's length and
    // its first and last characters: most keys are found here, unhashed.
    Key recent[256];

    Key keyFor(std::string_view text)
    {
        if (text.empty())
            return Key();
        Key& last = recent[(text.size() * 7 + static_cast<unsigned char>(text.front()) * 31 +
                            static_cast<unsigned char>(text.back())) &
                           255];
        if (last.size() == text.size() &&
            std::memcmp(last.str().data(), text.data(), text.size()) == 0)
            return last;
        last = knownKey(text);
        return last;
    }

    Key knownKey(std::string_view text)
    {
        auto at = keys.find(text);
        if (at != keys.end())
            return at->second;
        Key key{std::string(text)};
        if (keys.size() < kKeepKeys)
            keys.emplace(std::string_view(key.str()), key);
        return key;
    }

    // A quoted key: most have no escape and are looked up as they stand.
    bool parseKey(Key* out)
    {
        if (peek() == '"') {
            size_t end = pos + 1;
            while (end < text.size() && text[end] != '"' && text[end] != '\\' && text[end] != '\n')
                ++end;
            if (end < text.size() && text[end] == '"') {
                *out = keyFor(std::string_view(text.data() + pos + 1, end - pos - 1));
                pos = end + 1;
                return true;
            }
        }
        if (!parseString(&keyText))
            return false;
        *out = keyFor(keyText);
        return true;
    }

    // The value after "key" =: on the same line, or data in hex-dump form on
    // the lines below.
    bool parseEntryValue(Value* v, int depth)
    {
        skipSpaces();
        if (peek() != '=')
            return fail("expected '=' after a key");
        ++pos;
        skipSpaces();
        if (peek() == '\n' || peek() == '\r')
            return parseHexDumpValue(v);
        return parseValue(v, depth);
    }

    // "key" = value of a dictionary being read at `depth`; inside a one-line
    // dictionary the separator is ',', inside a property block it is a line
    // break.
    bool parseEntry(int depth)
    {
        Key key;
        if (!parseKey(&key))
            return false;
        Value v;
        if (!parseEntryValue(&v, depth))
            return false;
        entriesAt[static_cast<size_t>(depth)].emplace_back(std::move(key), std::move(v));
        return true;
    }

    // A bare "key" = value line, set into dict; its key in *lastKey.
    bool parseLine(Value* dict, std::string* lastKey)
    {
        std::string key;
        if (!parseString(&key))
            return false;
        Value v;
        if (!parseEntryValue(&v, 1))
            return false;
        *lastKey = key;
        dict->set(std::move(key), std::move(v));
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
        level(entriesAt, depth).clear();
        for (;;) {
            skipLayout();
            if (peek() == '}') {
                ++pos;
                // A key given twice keeps its first place and its last value.
                *out = Value::dict(takeLevel(entriesAt[static_cast<size_t>(depth)]));
                return true;
            }
            if (atEnd())
                return fail("unterminated dictionary (missing '}')");
            if (!parseEntry(depth))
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
    // chain, "IORegistryEntry:IOService:IODisplayConnect". The name and the
    // class go to node, the name's place in the text to *name.
    bool parseNodeLine(Service* node, Span* name)
    {
        pos += 3;
        skipSpaces();
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string::npos ? text.size() : end;
        end = next;
        if (end > pos && text[end - 1] == '\r')
            --end;
        const std::string_view line(text.data() + pos, end - pos);
        size_t nameEnd = line.size();
        std::string_view cls;
        const size_t lt = line.find("<class ");
        if (lt != std::string_view::npos) {
            nameEnd = lt;
            const size_t stop = line.find_first_of(",>", lt + 7);
            cls = line.substr(lt + 7, stop == std::string_view::npos ? std::string_view::npos
                                                                     : stop - (lt + 7));
        }
        while (nameEnd > 0 && (line[nameEnd - 1] == ' ' || line[nameEnd - 1] == '\t'))
            --nameEnd;
        if (nameEnd == 0)
            return fail("node line without a name");
        *name = Span{pos, nameEnd};
        node->name = std::string(line.data(), nameEnd); // at its length
        for (size_t colon = cls.find(':'); colon != std::string_view::npos; colon = cls.find(':')) {
            node->superclasses.emplace_back(cls.data(), colon);
            cls.remove_prefix(colon + 1);
        }
        node->className = std::string(cls.data(), cls.size());
        pos = next;
        return true;
    }

    // The registry path of a node: its names from the top of the dump. A dump
    // of the whole registry starts at "Root" and its platform device, which
    // the IOService plane's paths leave out.
    std::string pathOf(const std::vector<Span>& parts) const
    {
        const bool root =
            !parts.empty() && parts[0].length == 4 && text.compare(parts[0].start, 4, "Root") == 0;
        const size_t skip = root ? 2 : 0;
        if (parts.size() <= skip)
            return "IOService:/";
        size_t length = 10;
        for (size_t i = skip; i < parts.size(); ++i)
            length += 1 + parts[i].length;
        std::string path;
        path.reserve(length);
        path += "IOService:";
        for (size_t i = skip; i < parts.size(); ++i)
            path.append(1, '/').append(text, parts[i].start, parts[i].length);
        return path;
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

    // The nodes read and not yet handed on, in the dump's order, each with
    // its depth in the tree. A node of the tree has a name; the nodes of bare
    // properties (grep output, a lone block) have none, and no path.
    std::vector<Service> nodes;
    std::vector<size_t> depths;
    std::vector<Span> names; // where the names by depth lie, for paths
    size_t pathBytes = 0;    // of the paths made so far

    // With a sink, each node of the tree goes to it as soon as the next node
    // line starts (and the last one at the end), without its path: the sink
    // asks for the path only for the nodes it keeps, so no node's path, nor
    // the node, is held longer. A sink answering false stops the reading
    // with `error` set. Without a sink every node is kept in `nodes`, with
    // its path.
    using NodeSink = std::function<bool(Service&& node, const std::function<std::string()>& path)>;
    const NodeSink* sink = nullptr;
    size_t delivered = 0; // nodes handed to the sink

    // Hands the nodes read so far to the sink. Only a node of the tree (one
    // with a name) can be pending with others before it; bare property nodes
    // have no path.
    bool deliver()
    {
        for (Service& node : nodes) {
            const bool tree = !node.name.empty();
            const std::function<std::string()> path = [&] {
                return tree ? pathOf(names) : std::string();
            };
            if (!(*sink)(std::move(node), path))
                return false;
            ++delivered;
        }
        nodes.clear();
        depths.clear();
        return true;
    }

    // Reads the whole dump. `cutNote` (when non-null) lets a dump cut off at
    // its end keep the nodes read before the cut: the note says what was lost.
    bool parseAll(std::string* cutNote)
    {
        if (!parseNodes(cutNote))
            return false;
        return sink == nullptr || deliver();
    }

    // What the registry paths of a dump may add up to: a node's path repeats
    // its parents' names, and a hostile dump could make every one long.
    size_t pathBudget() const { return 4 * text.size() + (size_t(1) << 20); }
    std::string pathBudgetError() const
    {
        return "the registry paths of its nodes add up to more than " +
               std::to_string(pathBudget() >> 20) + " MiB (names far longer than ioreg's)";
    }

    void addBareNode()
    {
        nodes.emplace_back();
        depths.push_back(0);
    }

    void dropLastNode()
    {
        nodes.pop_back();
        depths.pop_back();
    }

    bool parseNodes(std::string* cutNote)
    {
        nodes.clear();
        depths.clear();
        names.clear();
        if (sink == nullptr) {
            // Room for every node line at once, so the list is not moved as
            // it grows.
            size_t lines = 0;
            for (size_t at = text.find("+-o"); at != std::string::npos;
                 at = text.find("+-o", at + 3))
                ++lines;
            nodes.reserve(lines);
            depths.reserve(lines);
        }
        bool bareEntries = false;
        bool sawNodeLine = false;
        size_t baseColumn = 0;
        for (;;) {
            skipLayout();
            if (atEnd())
                break;
            size_t lineStart = text.rfind('\n', pos);
            lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
            if (text[pos] == '+' && text.compare(pos, 3, "+-o") == 0) {
                if (!sawNodeLine)
                    baseColumn = pos - lineStart;
                sawNodeLine = true;
                const size_t column = pos - lineStart;
                Service node;
                Span name;
                if (!parseNodeLine(&node, &name))
                    return false;
                size_t depth = (column < baseColumn ? 0 : column - baseColumn) / 2;
                if (depth > names.size())
                    depth = names.size(); // a guide column out of line: take it as a child
                if (sink != nullptr && !deliver())
                    return false;
                names.resize(depth);
                names.push_back(name);
                if (sink == nullptr) {
                    // Every node of the whole reading holds its path, which
                    // repeats its parents' names: their sum is held to a
                    // small multiple of the text.
                    node.path = pathOf(names);
                    pathBytes += node.path.size();
                    if (pathBytes > pathBudget())
                        return fail(pathBudgetError());
                }
                nodes.push_back(std::move(node));
                depths.push_back(depth);
                bareEntries = false;
                continue;
            }
            if (nodes.empty())
                addBareNode();
            Value* props = &nodes.back().properties;
            if (peek() == '{') {
                if (bareEntries || props->size() > 0)
                    return fail("a second property block for one node");
                if (!parseDict(props, 1, true))
                    return cutAtEnd(cutNote, true, "its last node is left out");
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
                nodes.clear();
                depths.clear();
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
                    addBareNode();
                    props = &nodes.back().properties;
                }
                pos = at;
                error.clear();
                bareEntries = true;
                std::string setKey;
                if (!parseLine(props, &setKey))
                    return cutAtEnd(cutNote, false, "its last line is left out");
                if (numberRunsToTheEnd(*props->find(setKey))) {
                    // "DisplayProductID" = 410 as the text's last characters,
                    // with no line end: the number may have gone on (4101).
                    props->erase(setKey);
                    fail("a number cut off at the end of the text");
                    return cutAtEnd(cutNote, false, "its last line is left out");
                }
                skipSpaces();
                if (!atEnd() && peek() != '\n' && peek() != '\r')
                    return fail("expected a line break after a property");
                continue;
            }
            return fail(
                "expected a node line (+-o), a property block ({) or a \"key\" = value line");
        }
        if (nodes.empty() && delivered == 0)
            return fail("no ioreg node or property found");
        return true;
    }

    // After a failure: when the text simply ended inside a value and earlier
    // nodes were complete, keep those (dropping the cut one) and say so.
    bool cutAtEnd(std::string* cutNote, bool wholeNode, const std::string& what)
    {
        if (!cutNote || !errorAtEnd())
            return false;
        if (!nodes.empty() && (wholeNode || nodes.back().properties.size() == 0))
            dropLastNode();
        if (nodes.empty() && delivered == 0)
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

// Whether the text holds the start of an EDID ("00ffffffffffff00"). memmem,
// not a search by first character: '0' is among the commonest characters of
// a dump.
bool hasEdidStart(const std::string& text)
{
    static const char kStart[] = "00ffffffffffff00";
    return ::memmem(text.data(), text.size(), kStart, sizeof kStart - 1) != nullptr;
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
    if (!hasEdidStart(text))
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
    if (hasEdidStart(text))
        return true;
    bool marked = false;
    eachLine(text, [&](size_t, size_t end, size_t first) {
        // Each mark has its own first character: most lines are passed over on it.
        const char c = first < end ? text[first] : '\0';
        marked = (c == '`' && text.compare(first, 3, "```") == 0) ||
                 ((c == '$' || c == '%') && first + 1 < text.size() && text[first + 1] == ' ') ||
                 (c == '-' && isGrepSeparator(text, first, end));
        return !marked;
    });
    return marked;
}

} // namespace

namespace {

// Runs read(parser) over the text, its paste marks blanked out first when it
// has any; errors as the readers give them.
template <class Read>
bool readText(const std::string& text, std::string* error, std::string* warning, const Read& read)
{
    std::string clean;
    const bool marked = hasPasteMarks(text);
    if (marked)
        clean = withoutPasteMarks(text);
    Parser p(marked ? clean : text);
    std::string cut;
    if (!read(p, warning ? &cut : nullptr)) {
        if (error)
            *error = (p.errorAtEnd() ? "the dump is cut off: " : "") + p.error;
        return false;
    }
    if (warning)
        *warning = cut;
    return true;
}

// One node as the value readIoregText gives, its parts moved in.
Value nodeValue(Service&& node, size_t depth)
{
    std::vector<Value> superclasses;
    superclasses.reserve(node.superclasses.size());
    for (std::string& c : node.superclasses)
        superclasses.emplace_back(std::move(c));
    std::vector<Value::Entry> entries;
    entries.reserve(6);
    entries.emplace_back("Name", std::move(node.name));
    entries.emplace_back("Class", std::move(node.className));
    entries.emplace_back("Superclasses", Value::array(std::move(superclasses)));
    entries.emplace_back("Depth", static_cast<long long>(depth));
    entries.emplace_back("Path", std::move(node.path));
    entries.emplace_back("Properties", std::move(node.properties));
    return Value::dict(std::move(entries));
}

} // namespace

bool readIoregText(const std::string& text, Value* out, std::string* error, std::string* warning)
{
    Value result;
    const bool ok = readText(text, error, warning, [&](Parser& p, std::string* cutNote) {
        if (!p.parseAll(cutNote))
            return false;
        std::vector<Value> list;
        list.reserve(p.nodes.size());
        for (size_t i = 0; i < p.nodes.size(); ++i)
            list.push_back(nodeValue(std::move(p.nodes[i]), p.depths[i]));
        result = Value::array(std::move(list));
        return true;
    });
    if (ok && out)
        *out = std::move(result);
    return ok;
}

bool readIoregServices(const std::string& text, const std::function<bool(const Service&)>& wanted,
                       std::vector<Service>* out, std::string* error, std::string* warning)
{
    std::vector<Service> services;
    const bool ok = readText(text, error, warning, [&](Parser& p, std::string* cutNote) {
        const Parser::NodeSink sink = [&](Service&& node,
                                          const std::function<std::string()>& path) {
            if (!wanted(node))
                return true;
            Service s = std::move(node);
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
        return p.parseAll(cutNote);
    });
    if (ok && out)
        *out = std::move(services);
    return ok;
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
    // The parser's nodes are the services already: taken over, not copied.
    std::vector<Service> services;
    const bool ok = readText(text, error, nullptr, [&](Parser& p, std::string* cutNote) {
        if (!p.parseAll(cutNote))
            return false;
        services = std::move(p.nodes);
        return true;
    });
    if (ok && out)
        *out = std::move(services);
    return ok;
}

} // namespace macsim
