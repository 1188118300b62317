// Ioreg.cpp - a reader for `ioreg -l` text: node lines, property blocks and
// the value syntax ("key" = value, {...}, (...), <hex>, numbers, strings,
// Yes/No). Outside input: every error is reported with its line and column.
#include "HexDigit.h"
#include "SafeInput.h"
#include "State.h"

#include <cstdlib>
#include <cstring>

namespace macsim {

namespace {

// A recursive-descent parser with one cursor, pos, that moves forward and never passes
// text.size(). Each parse method starts with pos on its first character, leaves pos just after
// what it consumed, and returns false once fail() has recorded the reason. The text is held by
// reference, so the string must outlive the parser.
struct Parser {
    const std::string& text;
    size_t pos = 0;
    std::string error;

    explicit Parser(const std::string& t) : text(t) {}

    bool atEnd() const { return pos >= text.size(); }
    // The '\0' at the end lets callers compare the next character without a bounds check. A real
    // NUL byte in the text looks the same, so code that must recognise the end asks atEnd()
    // instead.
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

    // Always returns false so that a caller can write "return fail(...)". It reads pos for the
    // position and the excerpt, so call it while the cursor is still on the offending character.
    // The first message is kept; the excerpt is at most 20 bytes and stops at a line break.
    bool fail(const std::string& what)
    {
        if (error.empty()) {
            std::string near = text.substr(pos, 20);
            size_t nl = near.find('\n');
            if (nl != std::string::npos)
                near.resize(nl);
            error = where(pos) + ": " + what +
                    (atEnd() ? " (at the end of the text)" : " near \"" + near + "\"");
        }
        return false;
    }

    // Stops at line breaks, unlike skipLayout(), because a line break ends a property and the
    // callers have to see it.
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

    // Stores the unescaped text: \n and \t become a line break and a tab, and after any other
    // backslash the next character is taken as it is, so \" does not close the string.
    bool parseString(std::string* out)
    {
        if (peek() != '"')
            return fail("expected a quoted string");
        ++pos;
        out->clear();
        while (!atEnd() && text[pos] != '"') {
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
        // The first digit of a pair waits here, and -1 means none is waiting. For <0aff>, 0 waits,
        // then a completes 0 * 16 + 10 = 10, and ff gives 255. Blanks are skipped without touching
        // it, so they may fall anywhere, and <> gives empty data.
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
        // A digit still waiting at '>' is half a byte, so the value is refused rather than padded.
        if (high >= 0)
            return fail("odd number of hex digits in data");
        ++pos;
        *out = Value::data(std::move(bytes));
        return true;
    }

    // Reads an optional minus sign, then a 0x number, a decimal fraction or a whole number.
    // Exponents are not read: in 1.5e3 the number ends after 1.5, and the caller then meets the e
    // where it expects a separator.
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
                // Sixteen hex digits fill 64 bits, so a seventeenth is refused before v could
                // overflow. Leading zeros count towards the sixteen.
                if (pos - digits >= 16)
                    return fail("hex number too long");
                v = v * 16 + static_cast<uint64_t>(hexDigitValue(text[pos++]));
            }
            if (pos == digits)
                return fail("expected hex digits after 0x");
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
        // Both strings have 20 digits here, so comparing them as text orders them as numbers. This
        // keeps strtoull within range; the cast below then turns 18446744073709551615 into -1, the
        // same 64 bits. The minus sign is applied in unsigned arithmetic, where 0 - v cannot
        // overflow.
        if (s.size() > 20 || (s.size() == 20 && s > "18446744073709551615"))
            return fail("number out of range");
        uint64_t v = std::strtoull(s.c_str(), nullptr, 10);
        *out = Value::integer(static_cast<int64_t>(negative ? 0 - v : v));
        return true;
    }

    // Chooses the reader from the first character. Depth grows by one for each enclosing array or
    // dictionary, and the limit keeps deeply nested input from exhausting the call stack.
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
            *out = Value(s);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber(out);
        // Only the prefix is compared, so for Yesterday this reads Yes and leaves "terday" for the
        // caller's separator check to reject.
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
        // A comma must be followed by another value: (1,) fails because parseValue() meets ')'.
        // parseDict() is looser and accepts a comma before its '}'.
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
    bool parseEntry(Value* dict, int depth)
    {
        std::string key;
        if (!parseString(&key))
            return false;
        skipSpaces();
        if (peek() != '=')
            return fail("expected '=' after a key");
        ++pos;
        Value v;
        if (!parseValue(&v, depth))
            return false;
        dict->set(key, std::move(v));
        return true;
    }

    // With block set, a line break may end an entry as well as a comma. Nested dictionaries are
    // read with block false, so their entries need commas, though line breaks may follow '{' or a
    // comma.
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
            // Skips blanks only: skipLayout() would swallow the line break that the block check
            // below looks for.
            skipSpaces();
            if (peek() == ',') {
                ++pos;
                continue;
            }
            // The brace is left in place, so the test at the top of the loop consumes it and
            // returns.
            if (peek() == '}')
                continue;
            if (block && (peek() == '\n' || peek() == '\r'))
                continue;
            return fail(block ? "expected a line break or '}' after a property"
                              : "expected ',' or '}' in a dictionary");
        }
    }

    // "+-o Name  <class Class, id 0x..., ...>"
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
            // The class name runs from after the 7 characters of "<class " to the first ',' or
            // '>'. "Root  <class IORegistryEntry, id 0x1>" gives the name Root, once the trailing
            // blanks are trimmed below, and the class IORegistryEntry. Without the marker the
            // whole line is the name and the class is empty.
            size_t stop = line.find_first_of(",>", lt + 7);
            cls = line.substr(lt + 7,
                              stop == std::string::npos ? std::string::npos : stop - (lt + 7));
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name.empty())
            return fail("node line without a name");
        *node = Value::dict({{"Name", name},
                             {"Class", cls},
                             {"Depth", static_cast<long long>(column / 2)},
                             {"Path", ""},
                             {"Properties", Value::dict()}});
        pos = end == std::string::npos ? text.size() : end;
        return true;
    }

    // Builds a flat array of nodes in text order; the tree survives only in each node's Depth and
    // Path. Properties go to the node added last.
    bool parseAll(Value* out)
    {
        *out = Value::array();
        std::vector<std::string> names; // names by depth, for paths
        bool bareEntries = false;
        for (;;) {
            skipLayout();
            if (atEnd())
                break;
            // The column of "+-o" counts the guides and blanks that skipLayout() passed, and two
            // columns make one level, so "| +-o" at column 2 has depth 1.
            size_t lineStart = text.rfind('\n', pos);
            lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
            if (text.compare(pos, 3, "+-o") == 0) {
                Value node;
                if (!parseNodeLine(pos - lineStart, &node))
                    return false;
                size_t depth = static_cast<size_t>(node.find("Depth")->intValue());
                // Drops the names of the previous branch from this depth down. After Root, A, B, a
                // node C at depth 1 leaves Root, C and the path IOService:/Root/C. A node that
                // skips a level gets empty names in between.
                names.resize(depth);
                names.push_back(node.find("Name")->text());
                std::string path = "IOService:";
                for (const std::string& n : names)
                    path += "/" + n;
                node.set("Path", path);
                out->push(std::move(node));
                bareEntries = false;
                continue;
            }
            // Properties before any node line get a nameless node, so a fragment holding just a
            // property block or "key" = value lines can be read too.
            if (out->items().empty())
                out->push(Value::dict({{"Name", ""},
                                       {"Class", ""},
                                       {"Depth", 0},
                                       {"Path", ""},
                                       {"Properties", Value::dict()}}));
            // Looked up again on each pass, since adding a node to the array may move the earlier
            // ones.
            Value& props = *out->items().back().find("Properties");
            if (peek() == '{') {
                // parseDict() replaces its target with a new dictionary, so a block read now would
                // discard the properties already collected.
                if (bareEntries || props.size() > 0)
                    return fail("a second property block for one node");
                if (!parseDict(&props, 1, true))
                    return false;
                continue;
            }
            if (peek() == '"') {
                bareEntries = true;
                if (!parseEntry(&props, 1))
                    return false;
                skipSpaces();
                if (!atEnd() && peek() != '\n' && peek() != '\r')
                    return fail("expected a line break after a property");
                continue;
            }
            return fail(
                "expected a node line (+-o), a property block ({) or a \"key\" = value line");
        }
        if (out->items().empty())
            return fail("no ioreg node or property found");
        return true;
    }
};

} // namespace

// Parses into a local value, so *out changes only on success and *error only on failure. Either
// pointer may be null.
bool parseIoregText(const std::string& text, Value* out, std::string* error)
{
    Parser p(text);
    Value result;
    if (!p.parseAll(&result)) {
        if (error)
            *error = p.error;
        return false;
    }
    if (out)
        *out = std::move(result);
    return true;
}

// Reads exactly one value. Blanks, line breaks and guides may follow it, but anything else is an
// error.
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

bool servicesFromIoreg(const std::string& text, std::vector<Service>* out, std::string* error)
{
    Value nodes;
    if (!parseIoregText(text, &nodes, error))
        return false;
    std::vector<Service> services;
    for (const Value& n : nodes.items()) {
        Service s;
        // These lookups are used without a null check because parseAll() gives every node, the
        // nameless one included, all of these keys.
        s.className = n.find("Class")->text();
        s.name = n.find("Name")->text();
        s.path = n.find("Path")->text();
        s.properties = *n.find("Properties");
        services.push_back(std::move(s));
    }
    if (out)
        *out = std::move(services);
    return true;
}

} // namespace macsim
