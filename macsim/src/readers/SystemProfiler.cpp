// SystemProfiler.cpp - readers of `system_profiler SPDisplaysDataType`: its
// plain text (also as System Information copies it, and as the
// Graphics/Displays section of a full run), its -xml property list and its
// -json document. Each gives the displays it describes; outside input, so
// every reader ends in a list or one error, never in a crash.
#include <macsim/dumps.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

namespace macsim {

namespace {

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A whole unsigned number in the given base, below 2^32.
std::optional<uint32_t> number(const std::string& text, int base)
{
    std::string t = trim(text);
    if (base == 16 && (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0))
        t.erase(0, 2);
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

// "2560 x 1440 ...", "3024x1964Retina": the first two numbers around an "x".
bool twoNumbers(const std::string& text, uint32_t* a, uint32_t* b)
{
    size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        ++j;
    size_t k = j;
    while (k < text.size() && text[k] == ' ')
        ++k;
    if (j == i || j - i > 6 || k >= text.size() || (text[k] != 'x' && text[k] != 'X'))
        return false;
    ++k;
    while (k < text.size() && text[k] == ' ')
        ++k;
    size_t l = k;
    while (l < text.size() && std::isdigit(static_cast<unsigned char>(text[l])))
        ++l;
    if (l == k || l - k > 6)
        return false;
    *a = static_cast<uint32_t>(std::strtoul(text.substr(i, j - i).c_str(), nullptr, 10));
    *b = static_cast<uint32_t>(std::strtoul(text.substr(k, l - k).c_str(), nullptr, 10));
    return true;
}

// "... @ 59.95Hz", "@ 60 Hz": the rate after the '@'.
double rateAfterAt(const std::string& text)
{
    const size_t at = text.find('@');
    if (at == std::string::npos)
        return 0;
    const std::string rest = trim(text.substr(at + 1));
    char* end = nullptr;
    const double hz = std::strtod(rest.c_str(), &end);
    return end != rest.c_str() && hz > 0 && hz < 10000 ? hz : 0;
}

std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::string t = trim(text);
    if (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0)
        t.erase(0, 2);
    std::vector<uint8_t> out;
    if (t.size() % 2 != 0 || t.size() > 2 * 32768)
        return out;
    for (size_t i = 0; i < t.size(); i += 2) {
        const std::optional<uint32_t> b = number(t.substr(i, 2), 16);
        if (!b)
            return {};
        out.push_back(static_cast<uint8_t>(*b));
    }
    return out;
}

std::optional<bool> yesNo(const std::string& value)
{
    const std::string v = lower(trim(value));
    // -json and -xml spell "spdisplays_yes", "spdisplays_on", ...
    const std::string w = v.rfind("spdisplays_", 0) == 0 ? v.substr(11) : v;
    if (w == "yes" || w == "on" || w == "true" || w == "1")
        return true;
    if (w == "no" || w == "off" || w == "false" || w == "0")
        return false;
    return std::nullopt;
}

// ---- the plain text ----

bool isKnownKey(const std::string& key)
{
    static const char* const keys[] = {"chipset model",
                                       "type",
                                       "bus",
                                       "vram",
                                       "vendor",
                                       "device id",
                                       "revision id",
                                       "metal",
                                       "metal support",
                                       "metal family",
                                       "total number of cores",
                                       "displays",
                                       "display type",
                                       "resolution",
                                       "ui looks like",
                                       "framebuffer depth",
                                       "pixel depth",
                                       "main display",
                                       "mirror",
                                       "online",
                                       "rotation",
                                       "connection type",
                                       "built-in",
                                       "display serial number",
                                       "automatically adjust brightness",
                                       "television",
                                       "adapter type",
                                       "display asleep"};
    const std::string k = lower(key);
    for (const char* known : keys)
        if (k == known || k.rfind(known, 0) == 0)
            return true;
    return false;
}

void applyTextFact(ProfiledDisplay* d, const std::string& key, const std::string& value)
{
    const std::string k = lower(key);
    if (k == "resolution") {
        twoNumbers(value, &d->pixelWidth, &d->pixelHeight);
        d->retina = lower(value).find("retina") != std::string::npos;
        if (d->refreshRate == 0)
            d->refreshRate = rateAfterAt(value);
    } else if (k == "ui looks like") {
        twoNumbers(value, &d->pointWidth, &d->pointHeight);
        d->refreshRate = rateAfterAt(value) > 0 ? rateAfterAt(value) : d->refreshRate;
    } else if (k == "main display") {
        d->main = yesNo(value);
    } else if (k == "mirror") {
        d->mirror = yesNo(value);
    } else if (k == "online") {
        d->online = yesNo(value);
    } else if (k == "built-in") {
        d->builtin = yesNo(value);
    } else if (k == "connection type") {
        if (lower(trim(value)) == "internal")
            d->builtin = true;
    } else if (k == "display type") {
        if (lower(value).find("built-in") != std::string::npos)
            d->builtin = true;
    } else if (k == "display serial number") {
        d->serialText = trim(value);
    } else if (k == "rotation") {
        char* end = nullptr;
        const std::string v = trim(value);
        const double deg = std::strtod(v.c_str(), &end);
        if (end != v.c_str() && deg >= 0 && deg <= 360)
            d->rotation = deg;
    } else if (k == "display vendor id" || k == "vendor id") {
        d->vendorId = number(value, 16);
    } else if (k == "display product id" || k == "product id") {
        d->productId = number(value, 16);
    }
}

struct TextLine {
    size_t indent = 0;
    std::string key, value;
    bool header = false; // "Name:" with nothing after the colon
};

std::vector<TextLine> textLines(const std::string& text)
{
    std::vector<TextLine> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        size_t indent = 0;
        while (indent < raw.size() && (raw[indent] == ' ' || raw[indent] == '\t'))
            ++indent;
        const std::string body = trim(raw);
        if (body.empty() || body.rfind("```", 0) == 0)
            continue;
        TextLine l;
        l.indent = indent;
        const size_t colon = body.find(':');
        if (colon == std::string::npos) {
            l.key = body; // not a fact: kept so that it stops a section
        } else {
            l.key = trim(body.substr(0, colon));
            l.value = trim(body.substr(colon + 1));
            l.header = l.value.empty();
        }
        lines.push_back(l);
    }
    return lines;
}

} // namespace

bool parseSystemProfilerText(const std::string& text, std::vector<ProfiledDisplay>* out,
                             std::string* error)
{
    std::vector<TextLine> lines = textLines(text);
    // In a full run, only the Graphics/Displays section counts: it ends at the
    // next header as far left as its own.
    size_t first = 0, last = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].header && lines[i].key == "Graphics/Displays") {
            first = i + 1;
            // A copy without indentation has no section ends to see.
            const bool indented = first < lines.size() && lines[first].indent > lines[i].indent;
            for (size_t j = first; indented && j < lines.size(); ++j)
                if (lines[j].header && lines[j].indent <= lines[i].indent) {
                    last = j;
                    break;
                }
            break;
        }
    }
    std::vector<ProfiledDisplay> displays;
    std::string gpu;
    bool inDisplays = false;
    size_t displaysIndent = 0;
    ProfiledDisplay* current = nullptr;
    for (size_t i = first; i < last; ++i) {
        const TextLine& l = lines[i];
        if (l.header && l.key == "Displays") {
            inDisplays = true;
            displaysIndent = l.indent;
            current = nullptr;
            continue;
        }
        if (l.header && !isKnownKey(l.key)) {
            // A graphics card ("Chipset Model:" follows) or, inside its
            // Displays list, a display. A copy from System Information may
            // have lost the indentation, so the next line decides.
            const bool gpuNext = i + 1 < last && lower(lines[i + 1].key) == "chipset model";
            const bool outdented = inDisplays && l.indent < displaysIndent;
            if (gpuNext || outdented || !inDisplays) {
                gpu = l.key;
                inDisplays = false;
                current = nullptr;
            } else {
                displays.emplace_back();
                current = &displays.back();
                current->name = l.key;
                current->gpu = gpu;
            }
            continue;
        }
        if (current && !l.header)
            applyTextFact(current, l.key, l.value);
    }
    if (displays.empty()) {
        if (error)
            *error = "no display in the system_profiler text (expected a \"Displays:\" list "
                     "with one \"Name:\" block per display)";
        return false;
    }
    for (const ProfiledDisplay& d : displays)
        if (d.pixelWidth == 0 && d.pointWidth == 0 && !d.main && !d.online) {
            if (error)
                *error = "display \"" + d.name +
                         "\" in the system_profiler text shows no resolution (the text is cut "
                         "or is not system_profiler's)";
            return false;
        }
    if (out)
        *out = std::move(displays);
    return true;
}

// ---- -xml and -json: the same keys, as a property list or JSON ----

namespace {

// A string, or an integer written as text, of a display dictionary.
std::string textOf(const Value* v)
{
    if (!v)
        return std::string();
    if (v->isString())
        return v->text();
    if (v->isInteger())
        return std::to_string(v->intValue());
    return std::string();
}

std::optional<uint32_t> numberOf(const Value* v, int base)
{
    if (v && v->isInteger() && v->intValue() >= 0 && v->intValue() <= 0xFFFFFFFFll)
        return static_cast<uint32_t>(v->intValue());
    return v && v->isString() ? number(v->text(), base) : std::nullopt;
}

ProfiledDisplay displayFromKeys(const Value& d, const std::string& gpu)
{
    ProfiledDisplay p;
    p.gpu = gpu;
    p.name = textOf(d.find("_name"));
    p.vendorId = numberOf(d.find("_spdisplays_display-vendor-id"), 16);
    p.productId = numberOf(d.find("_spdisplays_display-product-id"), 16);
    p.serialNumber = numberOf(d.find("_spdisplays_display-serial-number"), 16);
    p.week = numberOf(d.find("_spdisplays_display-week"), 10);
    p.year = numberOf(d.find("_spdisplays_display-year"), 10);
    p.displayId = numberOf(d.find("_spdisplays_displayID"), 10);
    if (const Value* e = d.find("_spdisplays_edid"))
        p.edid = e->isData() ? e->bytes() : hexBytes(textOf(e));
    for (const char* key :
         {"spdisplays_display_serial_number", "_spdisplays_display-serial-number2",
          "spdisplays_display-serial-number"})
        if (p.serialText.empty())
            p.serialText = textOf(d.find(key));
    twoNumbers(textOf(d.find("_spdisplays_pixels")), &p.pixelWidth, &p.pixelHeight);
    const std::string resolution = textOf(d.find("spdisplays_pixelresolution"));
    if (p.pixelWidth == 0)
        twoNumbers(resolution, &p.pixelWidth, &p.pixelHeight);
    p.retina = lower(resolution).find("retina") != std::string::npos;
    const std::string current = textOf(d.find("_spdisplays_resolution"));
    twoNumbers(current, &p.pointWidth, &p.pointHeight);
    p.refreshRate = rateAfterAt(current);
    if (p.refreshRate == 0)
        p.refreshRate = rateAfterAt(textOf(d.find("spdisplays_resolution")));
    p.main = yesNo(textOf(d.find("spdisplays_main")));
    p.mirror = yesNo(textOf(d.find("spdisplays_mirror")));
    p.online = yesNo(textOf(d.find("spdisplays_online")));
    const std::string connection = lower(textOf(d.find("spdisplays_connection_type")));
    const std::string type = lower(textOf(d.find("spdisplays_display_type")));
    if (connection == "spdisplays_internal" || type.find("built-in") != std::string::npos ||
        yesNo(textOf(d.find("spdisplays_builtin"))).value_or(false))
        p.builtin = true;
    return p;
}

// The SPDisplaysDataType items: graphics cards, each with "spdisplays_ndrvs".
bool displaysFromItems(const Value& items, std::vector<ProfiledDisplay>* out, std::string* error,
                       const char* format)
{
    std::vector<ProfiledDisplay> displays;
    for (const Value& card : items.items()) {
        const Value* list = card.find("spdisplays_ndrvs");
        if (!list || !list->isArray())
            continue;
        for (const Value& d : list->items())
            if (d.isDict())
                displays.push_back(displayFromKeys(d, textOf(card.find("_name"))));
    }
    if (displays.empty()) {
        if (error)
            *error = std::string("no display in the system_profiler ") + format +
                     " (no graphics card lists \"spdisplays_ndrvs\")";
        return false;
    }
    if (out)
        *out = std::move(displays);
    return true;
}

Value valueFromJson(const nlohmann::json& j, int depth)
{
    if (depth > 64)
        return Value();
    switch (j.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value::integer(j.get<int64_t>());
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
    default:
        return Value();
    }
}

// Deeper than any system_profiler document: refused before parsing, so that
// a hostile file cannot exhaust the stack.
bool nestingWithin(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool parseSystemProfilerJson(const std::string& json, std::vector<ProfiledDisplay>* out,
                             std::string* error)
{
    if (!nestingWithin(json, 64)) {
        if (error)
            *error = "the JSON document is nested too deeply to be system_profiler's";
        return false;
    }
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        if (error)
            *error = "not a JSON document (cut or garbled)";
        return false;
    }
    if (!doc.is_object() || !doc.contains("SPDisplaysDataType") ||
        !doc["SPDisplaysDataType"].is_array()) {
        if (error)
            *error = "a JSON document without \"SPDisplaysDataType\" (expected the output of "
                     "system_profiler -json SPDisplaysDataType)";
        return false;
    }
    return displaysFromItems(valueFromJson(doc["SPDisplaysDataType"], 0), out, error, "JSON");
}

bool parseSystemProfilerXml(const std::string& xml, std::vector<ProfiledDisplay>* out,
                            std::string* error)
{
    std::string why;
    bool ok = false;
    const Value root = valueFromPlistXml(xml, &why, &ok);
    if (!ok) {
        if (error)
            *error = why;
        return false;
    }
    // An array of data types, each {"_dataType", "_items"}.
    if (root.isArray())
        for (const Value& type : root.items())
            if (textOf(type.find("_dataType")) == "SPDisplaysDataType") {
                const Value* items = type.find("_items");
                if (items && items->isArray())
                    return displaysFromItems(*items, out, error, "XML");
            }
    if (error)
        *error = "a property list without SPDisplaysDataType items (expected the output of "
                 "system_profiler -xml SPDisplaysDataType)";
    return false;
}

} // namespace macsim
