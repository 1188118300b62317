// SystemProfiler.cpp - readers of `system_profiler -json` and `-xml
// SPDisplaysDataType` (any -detailLevel): whole documents, fragments of them
// and documents cut off, as people paste them. Both become one tree in which
// graphics cards ("spdisplays_ndrvs") and displays (their "_spdisplays_..."
// keys) are found wherever they lie; a cut document keeps what it shows, and
// the display it ends in is marked. Also the value grammar the text reader
// shares. Outside input, so every reader ends in a list or one error.
#include "readers/PasteText.h"
#include "readers/SafeInput.h"
#include "readers/SystemProfilerParts.h"

#include <macsim/dumps.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace macsim {

// ---- the value grammar ----

namespace detail {

// The casts to unsigned char matter: a char above 0x7F may be negative, and isspace has no defined
// result for negative values other than EOF. Text of blanks alone gives an empty string, because
// the second loop stops at a.
std::string trimBlanks(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes digits and nothing else, so a sign, an inner blank or a bare "0x" gives nullopt. In base
// 16 "0x610" and "610" both give 1552; in base 10 the prefix is refused as a non-digit.
std::optional<uint32_t> wholeNumber(const std::string& text, int base)
{
    std::string t = trimBlanks(text);
    if (base == 16 && (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0))
        t.erase(0, 2);
    // Ten characters are enough for 4294967295, and ten hex digits still fit in 64 bits, so
    // strtoull below cannot overflow before the 32-bit range check. Leading zeros count toward the
    // ten.
    if (t.empty() || t.size() > 10)
        return std::nullopt;
    for (char c : t)
        if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(c))
                       : !std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const unsigned long long v = std::strtoull(t.c_str(), nullptr, base);
    if (v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(v);
}

// Finds the first "number x number" anywhere in the text and leaves w and h untouched when there
// is none. In "5K 5120 x 2880" the 5 is followed by K and is passed over, then 5120 and 2880
// match.
bool widthByHeight(const std::string& text, uint32_t* w, uint32_t* h)
{
    const auto digit = [&](size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // A match may start just at the first digit of a run. Otherwise "1234567x100", refused
        // below for its seven digits, would match one digit later as 234567 by 100.
        if (!digit(i) || (i > 0 && digit(i - 1)))
            continue;
        size_t j = i;
        while (digit(j))
            ++j;
        size_t k = j;
        while (k < text.size() && text[k] == ' ')
            ++k;
        // k may equal text.size() here. compare accepts that position and sees an empty string,
        // which matches none of the signs, so a number at the end of the text falls through to
        // continue.
        if (text.compare(k, 1, "x") == 0 || text.compare(k, 1, "X") == 0)
            k += 1;
        else if (text.compare(k, 2, "\xC3\x97") == 0) // U+00D7 multiplication sign
            k += 2;
        else
            continue;
        while (k < text.size() && text[k] == ' ')
            ++k;
        size_t l = k;
        while (digit(l))
            ++l;
        // No digits after the sign, or more than six on either side, is not taken as a size. Six
        // digits also keep both conversions within 32 bits.
        if (l == k || j - i > 6 || l - k > 6)
            continue;
        *w = static_cast<uint32_t>(std::strtoul(text.substr(i, j - i).c_str(), nullptr, 10));
        *h = static_cast<uint32_t>(std::strtoul(text.substr(k, l - k).c_str(), nullptr, 10));
        return true;
    }
    return false;
}

// Returns 0 for an unknown rate, which display() uses to try another key. "1920 x 1080 @ 60.00Hz"
// gives 60, since strtod stops at the H.
double rateAfterAt(const std::string& text)
{
    const size_t at = text.find('@');
    if (at == std::string::npos)
        return 0;
    const std::string rest = trimBlanks(text.substr(at + 1));
    // strtod would also accept a sign, "inf" or "nan"; asking for a leading digit keeps those out.
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0])))
        return 0;
    char* end = nullptr;
    const double hz = std::strtod(rest.c_str(), &end);
    return end != rest.c_str() && hz > 0 && hz < 10000 ? hz : 0;
}

// All or nothing: an odd number of digits, more than 32768 bytes or one bad pair gives an empty
// vector, not the bytes read so far. "0x00FFA1" gives the three bytes 00, FF and A1.
std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::string t = trimBlanks(text);
    if (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0)
        t.erase(0, 2);
    std::vector<uint8_t> out;
    if (t.size() % 2 != 0 || t.size() > 2 * 32768)
        return out;
    for (size_t i = 0; i < t.size(); i += 2) {
        const std::optional<uint32_t> b = wholeNumber(t.substr(i, 2), 16);
        if (!b)
            return {};
        out.push_back(static_cast<uint8_t>(*b));
    }
    return out;
}

// How posters hide a value: one row per form.
const char* const kRedactions[] = {
    "...",     "\xE2\x80\xA6" /* U+2026 */, "<redacted>", "[redacted]", "redacted", "<removed>",
    "<hidden>"};

bool isRedacted(const std::string& value)
{
    // The value is lowered before the comparison, so the rows of kRedactions must be in lower case
    // to match. The whole trimmed value has to equal a row; a longer text that merely contains
    // "redacted" is kept as a value.
    const std::string v = lowerAscii(trimBlanks(value));
    for (const char* r : kRedactions)
        if (v == r)
            return true;
    // "XXXXXXX": a serial crossed out letter by letter.
    if (v.size() >= 4 && v.find_first_not_of('x') == std::string::npos)
        return true;
    return false;
}

} // namespace detail

namespace {

using detail::lowerAscii;
using detail::trimBlanks;

// The key a reader adds to every dictionary that was still open where a cut
// document ends (no system_profiler key starts with a control character).
const char* const kCutMark = "\x01"
                             "cut";

// ---- JSON, also cut off ----

// Nesting deeper than any system_profiler document is refused before the
// recursive parser sees it.
constexpr int kMaxJsonDepth = 64;

// Makes a cut JSON text whole: everything up to the last complete value, then
// the cut mark in each open object and the closers of all open containers.
// `cut` tells whether anything had to be closed; false when the text is not
// JSON at all or nests too deeply (`why`).
bool closeCutJson(const std::string& text, std::string* whole, bool* cut, std::string* why)
{
    // One character per open container, innermost last. It serves to match closers and to tell
    // whether a comma is followed by a key.
    std::string stack;      // '{' or '['
    std::string safeStack;  // the stack at the last safe point
    size_t safe = 0;        // the text up to here, closed, is JSON
    bool safeEmpty = true;  // the innermost container at `safe` holds nothing yet
    bool expectKey = false; // in an object, before a key
    bool sawValue = false;  // the innermost container holds a value already
    size_t i = 0;
    // The three values describe one moment and must be saved together. The scan may open, close or
    // read further before it hits the cut, and the closers have to fit the text at `safe`, not the
    // place where the scan stopped.
    const auto markSafe = [&](size_t at) {
        safe = at;
        safeStack = stack;
        safeEmpty = !sawValue;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '{' || c == '[') {
            if (stack.size() >= static_cast<size_t>(kMaxJsonDepth)) {
                *why = "the JSON document is nested too deeply to be system_profiler's";
                return false;
            }
            stack.push_back(c);
            expectKey = c == '{';
            sawValue = false;
            // i moves first so that the bracket itself lies inside the kept text: a container cut
            // right after its opener is closed as an empty one.
            markSafe(++i);
        } else if (c == '}' || c == ']') {
            if (stack.empty() || (c == '}') != (stack.back() == '{')) {
                *why = "not a JSON document (a closing bracket that matches nothing)";
                return false;
            }
            stack.pop_back();
            sawValue = true;
            expectKey = false;
            markSafe(++i);
            // The root is complete, so whatever was pasted after it, such as a shell prompt, is
            // left out.
            if (stack.empty())
                break;
        } else if (c == ',') {
            // A comma or colon does not mark a point to close at, because "[1,]" and "{\"a\":}"
            // are not JSON. A cut after either one falls back to the end of the last complete
            // value.
            expectKey = !stack.empty() && stack.back() == '{';
            ++i;
        } else if (c == ':') {
            expectKey = false;
            ++i;
        } else if (c == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string. The skip can carry j past the end of the text, which is why the check below
            // uses >= and not ==.
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            if (j >= text.size())
                break; // cut inside a string
            i = j + 1;
            // A key alone cannot be closed into valid JSON, so a string marks a point just when it
            // is a value. A key whose value was cut off is dropped with it.
            if (!expectKey) {
                sawValue = true;
                markSafe(i);
            }
            expectKey = false;
        } else {
            // Numbers and words are merely delimited here; whether they are valid is left to the
            // JSON parser that gets the result.
            size_t j = i;
            while (j < text.size() && !std::strchr(",:]} \t\r\n", text[j]))
                ++j;
            // strchr also finds the terminator of its set, so a NUL byte ends the token at once.
            // Without this return i would not advance and the outer loop would not end.
            if (j == i) {
                *why = "not a JSON document (a control character where a value goes)";
                return false;
            }
            // "12" at the very end may be the start of "120", so it is dropped, not reported as a
            // wrong number.
            if (j >= text.size())
                break; // a number or word that may go on
            i = j;
            sawValue = true;
            markSafe(i);
        }
    }
    // The root container was closed, so the text needs no repair and carries no cut mark.
    if (stack.empty() && safe > 0) {
        *whole = text.substr(0, safe);
        *cut = false;
        return true;
    }
    if (safeStack.empty()) {
        *why = "not a JSON document (cut or garbled)";
        return false;
    }
    std::string out = text.substr(0, safe);
    // Close from the inside out; each open object gets the cut mark.
    for (size_t k = safeStack.size(); k-- > 0;) {
        if (safeStack[k] == '{') {
            // Just the innermost container can be empty; an outer one holds at least the container
            // inside it. The comma before the mark depends on this, since a comma right after "{"
            // would not parse.
            const bool empty = k + 1 == safeStack.size() ? safeEmpty : false;
            // The mark is written as a JSON escape because a raw control character is not allowed
            // in a JSON string. The parser turns it back into the bytes of kCutMark, which
            // display() looks up.
            out += std::string(empty ? "" : ",") + "\"\\u0001cut\":true}";
        } else {
            out += "]";
        }
    }
    *whole = out;
    *cut = true;
    return true;
}

Value valueFromJson(const nlohmann::json& j, int depth)
{
    // A second guard: closeCutJson already stops at 64 open containers. The root has depth 0, so a
    // leaf inside the 64th container has depth 64 and still passes.
    if (depth > kMaxJsonDepth)
        return Value();
    switch (j.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value::integer(j.get<int64_t>());
    // The parser stores integers without a minus sign as unsigned, so ordinary counts and ids come
    // through here and not through number_integer.
    case nlohmann::json::value_t::number_unsigned:
        return Value::integer(static_cast<int64_t>(j.get<uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return Value(j.get<double>());
    case nlohmann::json::value_t::string:
        return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
        Value a = Value::array();
        for (const nlohmann::json& item : j)
            a.push(valueFromJson(item, depth + 1));
        return a;
    }
    case nlohmann::json::value_t::object: {
        Value d = Value::dict();
        for (auto it = j.begin(); it != j.end(); ++it)
            d.set(it.key(), valueFromJson(it.value(), depth + 1));
        return d;
    }
    // JSON null ends up here and becomes a default Value.
    default:
        return Value();
    }
}

// ---- XML property lists, also fragments and cut off ----

std::string xmlText(const std::string& raw)
{
    // Decodes in one pass, so "&amp;lt;" gives "&lt;" and not "<". The five named entities and
    // numeric references below 0x80 are replaced; a reference that is not recognised stays in the
    // text as written.
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out.push_back(raw[i]);
            continue;
        }
        const size_t semi = raw.find(';', i);
        // No semicolon, or one more than ten characters away, means the ampersand is plain text.
        // It is copied alone and the loop goes on with the next character.
        if (semi == std::string::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        const std::string name = raw.substr(i + 1, semi - i - 1);
        static const std::pair<const char*, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& n : named)
            if (name == n.first) {
                out.push_back(n.second);
                done = true;
            }
        if (!done && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const unsigned long code =
                std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            // The result is stored as one char, which is correct UTF-8 just for codes below 0x80.
            // "&#38;" becomes "&", while "&#233;" is left as it is.
            if (code > 0 && code < 0x80) {
                out.push_back(static_cast<char>(code));
                done = true;
            }
        }
        if (!done) {
            out.push_back('&');
            continue;
        }
        i = semi;
    }
    return out;
}

// Characters outside the alphabet, such as line breaks and the "=" padding, are skipped. "TWFu"
// gives 24 bits and three bytes; "TQ==" gives 12 bits, so one byte 0x4D, and the four bits left
// over are dropped.
std::vector<uint8_t> base64(const std::string& text)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        if (v < 0)
            continue;
        // bits is not masked: old bits move out at the top, and the cast to uint8_t below cuts off
        // those above the wanted byte. count says how many low bits are still unused.
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

// One open container on the stack of treeFromXml. In a dictionary, `key` waits for its value as
// long as hasKey is set.
struct XmlFrame {
    Value value;
    bool dict = false;
    bool implicit = false; // a dictionary the fragment starts inside
    std::string key;
    bool hasKey = false;
};

// The stack must not be empty. A dictionary value with no waiting key is dropped, and hasKey is
// cleared so that one key cannot take two values.
void addToFrame(std::vector<XmlFrame>* stack, Value v)
{
    XmlFrame& top = stack->back();
    if (top.dict) {
        if (top.hasKey)
            top.value.set(top.key, std::move(v));
        top.hasKey = false;
    } else {
        top.value.push(std::move(v));
    }
}

// Reads the plist elements of `xml` into an array of what it holds: a whole
// document gives its root, a fragment that starts inside a dictionary gives
// that dictionary's keys. `cut` says whether the text ended inside anything.
bool treeFromXml(const std::string& xml, Value* out, bool* cut, std::string* why)
{
    // Runs before any Value is built, so text nested beyond the readers' limit costs no more than
    // a flat scan; `why` is filled in by that scan.
    if (!detail::xmlNestingWithin(xml, detail::kMaxNestingDepth, why))
        return false;
    // Frame 0 is an array that collects whatever stands at the top level. It is not popped, so
    // stack.back() is valid throughout and a fragment may hold several roots.
    std::vector<XmlFrame> stack(1);
    stack[0].value = Value::array();
    *cut = false;
    size_t i = 0;
    bool sawElement = false;
    while (i < xml.size()) {
        const size_t open = xml.find('<', i);
        if (open == std::string::npos)
            break;
        const size_t close = xml.find('>', open);
        if (close == std::string::npos) {
            *cut = true;
            break;
        }
        std::string tag = xml.substr(open + 1, close - open - 1);
        i = close + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!')
            continue;
        const bool closing = tag[0] == '/';
        // The size check keeps a lone "</>" from counting as self-closing; its name is empty, and
        // pop_back on an empty string is undefined.
        const bool selfClosing = tag.size() > 1 && tag.back() == '/';
        std::string name = tag.substr(closing ? 1 : 0);
        if (selfClosing)
            name.pop_back();
        name = name.substr(0, name.find_first_of(" \t\r\n"));
        // The wrapper is transparent, both its opener and its closer. A document that lacks just
        // "</plist>" is therefore not reported as cut.
        if (name == "plist")
            continue;
        sawElement = true;
        if (closing) {
            if (name != "dict" && name != "array")
                continue;
            XmlFrame& top = stack.back();
            // A closer ends the innermost frame when its kind matches; otherwise it is ignored.
            // The frame is moved out and popped first, so that addToFrame sees the parent on top.
            if (stack.size() > 1 && top.dict == (name == "dict")) {
                XmlFrame done = std::move(stack.back());
                stack.pop_back();
                addToFrame(&stack, std::move(done.value));
            }
            continue; // a closer of what the fragment started inside
        }
        if ((name == "dict" || name == "array") && !selfClosing) {
            if (stack.back().dict && !stack.back().hasKey)
                continue; // a value with no key: not a plist
            XmlFrame f;
            f.dict = name == "dict";
            f.value = f.dict ? Value::dict() : Value::array();
            stack.push_back(std::move(f));
            continue;
        }
        std::string content;
        if (!selfClosing) {
            const std::string end = "</" + name + ">";
            const size_t stop = xml.find(end, i);
            const size_t nextTag = xml.find('<', i);
            // The first "<" after a leaf must be its own closer. If there is no closer in the rest
            // of the text, the leaf was cut and its partial content is discarded, because half a
            // number or string would look like a real value.
            if (stop == std::string::npos || nextTag != stop) {
                *cut = stop == std::string::npos;
                if (*cut)
                    break;
                continue; // markup inside a leaf: not a plist leaf
            }
            content = xmlText(xml.substr(i, stop - i));
            i = stop + end.size();
        }
        if (name == "key") {
            if (!stack.back().dict) {
                // Keys at the top of a fragment: it starts inside a dictionary.
                XmlFrame f;
                f.dict = true;
                // For a fragment such as <key>_name</key><string>A</string></dict>, the key opens
                // this frame, the string goes into it and the stray closer ends it. If the closer
                // is absent, the flag keeps the frame from counting as cut.
                f.implicit = true;
                f.value = Value::dict();
                stack.push_back(std::move(f));
            }
            stack.back().key = content;
            stack.back().hasKey = true;
            continue;
        }
        Value v;
        if (name == "string" || name == "date")
            v = Value(content);
        else if (name == "integer")
            v = Value::integer(std::strtoll(content.c_str(), nullptr, 10));
        else if (name == "real")
            v = Value(std::strtod(content.c_str(), nullptr));
        else if (name == "true" || name == "false")
            v = Value(name == "true");
        else if (name == "data")
            v = Value::data(base64(content));
        else if (name == "dict")
            v = Value::dict();
        else if (name == "array")
            v = Value::array();
        else
            continue;
        if (stack.back().dict && !stack.back().hasKey)
            continue;
        addToFrame(&stack, std::move(v));
    }
    // A lone <plist> tag also leaves sawElement false. Such text counts as cut and yields an empty
    // array, which finish() turns into the "cut off before its first display" error.
    if (!sawElement) {
        // The XML declaration or the DOCTYPE alone: cut off before its content.
        if (xml.find("<?xml") == std::string::npos && xml.find("<!DOCTYPE") == std::string::npos &&
            xml.find("<plist") == std::string::npos) {
            *why = "no property-list element in the XML";
            return false;
        }
        *cut = true;
    }
    // Whatever is still open was cut off, but a dictionary the fragment
    // started inside, which is closed as it is.
    for (const XmlFrame& f : stack)
        if (&f != &stack.front() && !f.implicit)
            *cut = true;
    // Folds the open frames into their parents, innermost first. This has to follow the loop
    // above, which settles *cut, since the mark is added depending on it. A key still waiting for
    // its value is lost here.
    while (stack.size() > 1) {
        XmlFrame done = std::move(stack.back());
        stack.pop_back();
        if (done.dict && *cut)
            done.value.set(kCutMark, Value(true));
        addToFrame(&stack, std::move(done.value));
    }
    *out = std::move(stack[0].value);
    return true;
}

// ---- displays in the tree ----

// A string, or an integer written as text, of a display dictionary.
std::string textOf(const Value* v)
{
    // Accepts null so that callers can pass the result of a lookup directly; a missing key and a
    // value of another type both read as empty text.
    if (!v)
        return std::string();
    if (v->isString())
        return v->text();
    if (v->isInteger())
        return std::to_string(v->intValue());
    return std::string();
}

// base applies to text alone: the string "610" in base 16 is 1552, while the integer 610 stays
// 610. Integers outside 32 bits, and negative ones, give nullopt.
std::optional<uint32_t> numberOf(const Value* v, int base)
{
    if (v && v->isInteger() && v->intValue() >= 0 && v->intValue() <= 0xFFFFFFFFll)
        return static_cast<uint32_t>(v->intValue());
    return v && v->isString() ? detail::wholeNumber(v->text(), base) : std::nullopt;
}

// An unknown word gives nullopt and not false, so that "not stated" stays distinct from "no". The
// 11 is the length of "spdisplays_".
std::optional<bool> yesNo(const std::string& value)
{
    const std::string v = lowerAscii(trimBlanks(value));
    // -json and -xml spell "spdisplays_yes", "spdisplays_on", ...
    const std::string w = v.rfind("spdisplays_", 0) == 0 ? v.substr(11) : v;
    if (w == "yes" || w == "on" || w == "true" || w == "1")
        return true;
    if (w == "no" || w == "off" || w == "false" || w == "0")
        return false;
    return std::nullopt;
}

// Keys only a display's dictionary has (every -detailLevel prints some).
const char* const kDisplayKeys[] = {"_spdisplays_display-vendor-id",
                                    "_spdisplays_display-product-id",
                                    "_spdisplays_display-serial-number",
                                    "_spdisplays_display-week",
                                    "_spdisplays_display-year",
                                    "_spdisplays_displayID",
                                    "_spdisplays_edid",
                                    "_spdisplays_pixels",
                                    "_spdisplays_resolution",
                                    "spdisplays_main",
                                    "spdisplays_mirror",
                                    "spdisplays_online",
                                    "spdisplays_pixelresolution",
                                    "spdisplays_connection_type",
                                    "spdisplays_display_type",
                                    "spdisplays_resolution"};

// Keys of a graphics card's dictionary.
const char* const kCardKeys[] = {"spdisplays_ndrvs",  "sppci_model",          "sppci_device_type",
                                 "spdisplays_vendor", "spdisplays_device-id", "sppci_bus"};

bool hasAnyKey(const Value& d, const char* const* keys, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (d.find(keys[i]))
            return true;
    return false;
}

// Collects into a ProfilerReading it does not own, which must outlive it. walk() finds the
// dictionaries, display() reads one of them, and fact() adds the notes.
struct TreeReading {
    ProfilerReading* r;

    // A value of the display, unless the poster hid it.
    const Value* fact(const Value& d, const std::string& name, const char* key)
    {
        // A missing key and a redacted value both return null, so the field stays unknown either
        // way; just the redacted one leaves a note.
        const Value* v = d.find(key);
        if (v && v->isString() && detail::isRedacted(v->text())) {
            r->notes.push_back("display \"" + name + "\": its " + key +
                               " is redacted in the dump (\"" + v->text() + "\") and left unknown");
            return nullptr;
        }
        return v;
    }

    void display(const Value& d, const std::string& gpu)
    {
        ProfiledDisplay p;
        p.gpu = gpu;
        // The name is not known yet, so a note about a redacted name shows an empty one. n refers
        // to p.name and must not be used once p is moved at the end.
        p.name = textOf(fact(d, "", "_name"));
        const std::string& n = p.name;
        p.vendorId = numberOf(fact(d, n, "_spdisplays_display-vendor-id"), 16);
        p.productId = numberOf(fact(d, n, "_spdisplays_display-product-id"), 16);
        p.serialNumber = numberOf(fact(d, n, "_spdisplays_display-serial-number"), 16);
        p.week = numberOf(fact(d, n, "_spdisplays_display-week"), 10);
        p.year = numberOf(fact(d, n, "_spdisplays_display-year"), 10);
        p.displayId = numberOf(fact(d, n, "_spdisplays_displayID"), 10);
        // XML carries the EDID as a data element, already decoded by base64(); a string, as in
        // JSON, is read as hex digits.
        if (const Value* e = fact(d, n, "_spdisplays_edid"))
            p.edid = e->isData() ? e->bytes() : detail::hexBytes(textOf(e));
        // The first key with text wins. A redacted one leaves serialText empty, so the next key
        // still gets its turn.
        for (const char* key :
             {"spdisplays_display_serial_number", "_spdisplays_display-serial-number2",
              "spdisplays_display-serial-number"})
            if (p.serialText.empty())
                p.serialText = textOf(fact(d, n, key));
        detail::widthByHeight(textOf(fact(d, n, "_spdisplays_pixels")), &p.pixelWidth,
                              &p.pixelHeight);
        const std::string resolution = textOf(fact(d, n, "spdisplays_pixelresolution"));
        // A width still at 0 means the pixels key gave no size. widthByHeight writes nothing on
        // failure, so trying a second key cannot spoil a size already found.
        if (p.pixelWidth == 0)
            detail::widthByHeight(resolution, &p.pixelWidth, &p.pixelHeight);
        p.retina = lowerAscii(resolution).find("retina") != std::string::npos;
        // One string gives both facts: "1920 x 1080 @ 60.00Hz" sets 1920 by 1080 points and a rate
        // of 60.
        const std::string current = textOf(fact(d, n, "_spdisplays_resolution"));
        detail::widthByHeight(current, &p.pointWidth, &p.pointHeight);
        p.refreshRate = detail::rateAfterAt(current);
        if (p.refreshRate == 0)
            p.refreshRate = detail::rateAfterAt(textOf(fact(d, n, "spdisplays_resolution")));
        p.main = yesNo(textOf(fact(d, n, "spdisplays_main")));
        p.mirror = yesNo(textOf(fact(d, n, "spdisplays_mirror")));
        p.online = yesNo(textOf(fact(d, n, "spdisplays_online")));
        const std::string connection = lowerAscii(textOf(d.find("spdisplays_connection_type")));
        const std::string type = lowerAscii(textOf(d.find("spdisplays_display_type")));
        // Any one of the three signs is enough. Without them builtin is left as it was and not set
        // to false, since their absence proves nothing.
        if (connection == "spdisplays_internal" || type.find("built-in") != std::string::npos ||
            yesNo(textOf(d.find("spdisplays_builtin"))).value_or(false))
            p.builtin = true;
        p.cut = d.find(kCutMark) != nullptr;
        r->displays.push_back(std::move(p));
    }

    void walk(const Value& v, const std::string& gpu, int depth)
    {
        if (depth > kMaxJsonDepth)
            return;
        if (v.isDict()) {
            // Cards are tested first, so a dictionary with keys of both kinds is a card. Its
            // displays are sought under spdisplays_ndrvs alone, and its name is handed down as
            // their gpu.
            if (hasAnyKey(v, kCardKeys, sizeof kCardKeys / sizeof *kCardKeys)) {
                // Lets finish() accept an empty display list: a card with nothing attached is a
                // valid reading.
                r->graphicsSeen = true;
                const std::string name = textOf(v.find("_name"));
                if (const Value* list = v.find("spdisplays_ndrvs"))
                    walk(*list, name, depth + 1);
                return;
            }
            // Reached without a card above it when a fragment starts at the display; gpu is then
            // the empty string passed in by the reader.
            if (hasAnyKey(v, kDisplayKeys, sizeof kDisplayKeys / sizeof *kDisplayKeys)) {
                display(v, gpu);
                return;
            }
            for (const Value::Entry& e : v.entries()) {
                // The section name, as a key or as the value of _dataType, counts as graphics seen
                // even if the section lists no card.
                if (e.first == "SPDisplaysDataType" ||
                    (e.first == "_dataType" && textOf(&e.second) == "SPDisplaysDataType"))
                    r->graphicsSeen = true;
                walk(e.second, gpu, depth + 1);
            }
        } else if (v.isArray()) {
            for (const Value& item : v.items())
                walk(item, gpu, depth + 1);
        }
    }
};

// The checks run in this order because a cut document with no displays must fail even when a card
// was seen. An uncut one with a card and no displays succeeds.
bool finish(ProfilerReading& r, bool cut, const char* format, ProfilerReading* out,
            std::string* error)
{
    if (cut && r.displays.empty()) {
        // Not a Mac without screens: the screens may be in what was cut off.
        if (error)
            *error = std::string("the system_profiler ") + format +
                     " is cut off before its first display";
        return false;
    }
    if (cut) {
        // Stays as it is when the cut fell outside all displays, for example between two of them.
        // If a display carries the mark, its name replaces this text.
        std::string where = "after the last complete entry";
        for (const ProfiledDisplay& d : r.displays)
            if (d.cut)
                where = "inside display \"" + (d.name.empty() ? std::string("unnamed") : d.name) +
                        "\": what it shows is kept, the rest of it is unknown";
        r.cut = std::string("the system_profiler ") + format + " is cut off " + where;
    }
    if (r.displays.empty() && !r.graphicsSeen) {
        if (error)
            *error = std::string("no display in the system_profiler ") + format +
                     " (no graphics card lists \"spdisplays_ndrvs\", no display keys)";
        return false;
    }
    if (out)
        *out = std::move(r);
    return true;
}

// Stricter than finish(): an empty list is an error here even if a card was seen. When ok is false
// the reader has already set the error, so it is not overwritten.
bool displaysOnly(bool ok, ProfilerReading& r, const char* format,
                  std::vector<ProfiledDisplay>* out, std::string* error)
{
    if (!ok)
        return false;
    if (r.displays.empty()) {
        if (error)
            *error = std::string("no display in the system_profiler ") + format +
                     " (no graphics card lists \"spdisplays_ndrvs\")";
        return false;
    }
    // Passes on the displays alone; the notes and the message about a cut document stay behind in
    // r. Callers that need them use the read functions.
    if (out)
        *out = std::move(r.displays);
    return true;
}

} // namespace

bool readSystemProfilerJson(const std::string& json, ProfilerReading* out, std::string* error)
{
    const std::string unwrapped = detail::unwrappedText(json);
    // Skips anything pasted before the first bracket, such as the command line. The npos test
    // below must come before substr, which throws for a position past the end.
    const size_t start = unwrapped.find_first_of("{[");
    std::string whole, why;
    bool cut = false;
    if (start == std::string::npos || !closeCutJson(unwrapped.substr(start), &whole, &cut, &why)) {
        if (error)
            *error = why.empty() ? "not a JSON document" : why;
        return false;
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value. This
    // can still happen, because closeCutJson matches brackets but does not check the grammar
    // between them.
    const nlohmann::json doc = nlohmann::json::parse(whole, nullptr, false);
    if (doc.is_discarded()) {
        if (error)
            *error = "not a JSON document (cut or garbled)";
        return false;
    }
    ProfilerReading r;
    TreeReading{&r}.walk(valueFromJson(doc, 0), std::string(), 0);
    return finish(r, cut, "JSON", out, error);
}

bool readSystemProfilerXml(const std::string& xml, ProfilerReading* out, std::string* error)
{
    Value tree;
    bool cut = false;
    std::string why;
    if (!treeFromXml(detail::unwrappedText(xml), &tree, &cut, &why)) {
        if (error)
            *error = why;
        return false;
    }
    ProfilerReading r;
    // The tree is an array of top-level values, so whole documents and fragments take the same
    // path through walk().
    TreeReading{&r}.walk(tree, std::string(), 0);
    return finish(r, cut, "XML", out, error);
}

bool parseSystemProfilerJson(const std::string& json, std::vector<ProfiledDisplay>* out,
                             std::string* error)
{
    ProfilerReading r;
    const bool ok = readSystemProfilerJson(json, &r, error);
    return displaysOnly(ok, r, "JSON", out, error);
}

bool parseSystemProfilerXml(const std::string& xml, std::vector<ProfiledDisplay>* out,
                            std::string* error)
{
    ProfilerReading r;
    const bool ok = readSystemProfilerXml(xml, &r, error);
    return displaysOnly(ok, r, "XML", out, error);
}

} // namespace macsim
