// SystemProfilerText.cpp - the plain text of `system_profiler
// SPDisplaysDataType` as a grammar: a Graphics/Displays section of graphics
// cards, each a heading with its "Key: value" fields and a Displays list whose
// entries are the headings under it ("Color LCD:"), each with its own fields;
// also as System Information copies it (a tab after the keys, indentation
// flattened) and as forums join it into one line. The labels macOS prints in
// each language are the tables below, one row per label, each row from a real
// paste named beside it; adding a language is adding its rows.
#include "readers/PasteText.h"
#include "readers/SystemProfilerParts.h"

#include <macsim/dumps.h>

#include <cstdlib>
#include <cstring>

namespace macsim {

namespace {

using detail::lowerAscii;
using detail::trimBlanks;

enum class Field {
    None,
    GraphicsSection,
    Displays,
    ChipsetModel,
    CardDetail, // a graphics card's other fields (type, bus, VRAM, vendor ...)
    Resolution,
    UiLooksLike,
    Depth,
    MainDisplay,
    Mirror,
    Online,
    Rotation,
    ConnectionType,
    BuiltIn,
    DisplayType,
    DisplaySerial,
    VendorId,
    ProductId,
    VirtualDevice,
    DisplayDetail, // a display's other fields (brightness, Quartz Extreme ...)
    Status,
};

struct Label {
    Field field;
    const char* text;
};

// Files named "sp:" are in the shared dumps' system-profiler/ folder; "fixture"
// is the team's own M1 fixture.
const Label kLabels[] = {
    // English (sp: compilersutra-docs-m1pro-14in-builtin-xdr-text-in-indented-fences.txt,
    // fusioninventory-*.txt, ubuntuforums-*.txt, theclosingbox-*.txt,
    // python-rawstring-*.txt, neofetch-1604-*.txt, acidanthera-bugtracker-1231-*.txt)
    {Field::GraphicsSection, "Graphics/Displays"},
    {Field::Displays, "Displays"},
    {Field::ChipsetModel, "Chipset Model"},
    {Field::CardDetail, "Type"},
    {Field::CardDetail, "Bus"},
    {Field::CardDetail, "Slot"},
    {Field::CardDetail, "PCIe Lane Width"},
    {Field::CardDetail, "VRAM (Total)"},
    {Field::CardDetail, "VRAM (Dynamic, Max)"},
    {Field::CardDetail, "Vendor"},
    {Field::CardDetail, "Device ID"},
    {Field::CardDetail, "Revision ID"},
    {Field::CardDetail, "ROM Revision"},
    {Field::CardDetail, "VBIOS Version"},
    {Field::CardDetail, "EFI Driver Version"},
    {Field::CardDetail, "Automatic Graphics Switching"},
    {Field::CardDetail, "gMux Version"},
    {Field::CardDetail, "Metal"},
    {Field::CardDetail, "Metal Support"},
    {Field::CardDetail, "Metal Family"},
    {Field::CardDetail, "Total Number of Cores"},
    {Field::Resolution, "Resolution"},
    {Field::UiLooksLike, "UI Looks like"},
    {Field::Depth, "Framebuffer Depth"},
    {Field::Depth, "Pixel Depth"},
    {Field::Depth, "Depth"},
    {Field::MainDisplay, "Main Display"},
    {Field::Mirror, "Mirror"},
    {Field::Online, "Online"},
    {Field::Rotation, "Rotation"},
    {Field::ConnectionType, "Connection Type"},
    {Field::BuiltIn, "Built-In"},
    {Field::DisplayType, "Display Type"},
    {Field::VirtualDevice, "Virtual Device"},
    {Field::DisplayDetail, "Automatically Adjust Brightness"},
    {Field::DisplayDetail, "Core Image"},
    {Field::DisplayDetail, "Quartz Extreme"},
    {Field::Status, "Status"},
    // English, from the fixture and older macOS releases' display blocks.
    {Field::DisplaySerial, "Display Serial Number"},
    {Field::VendorId, "Display Vendor ID"},
    {Field::ProductId, "Display Product ID"},
    {Field::DisplayDetail, "Television"},
    {Field::DisplayDetail, "Adapter Type"},
    {Field::DisplayDetail, "Display Asleep"},
    // German (sp: maconchromebox-m93p-hackintosh-hd4600-lenovo-tio22gen3-sysinfo-de-excerpt.txt)
    {Field::ChipsetModel, "Chipsatz-Modell"},
    {Field::CardDetail, "Typ"},
    {Field::CardDetail, "VRAM (dynamisch, maximal)"},
    {Field::CardDetail, "Hersteller"},
    {Field::CardDetail, "Ger\xC3\xA4te-ID"},
    {Field::CardDetail, "Versions-ID"},
    {Field::CardDetail, "Metal-Familie"},
    {Field::Resolution, "Aufl\xC3\xB6sung"},
    {Field::UiLooksLike, "UI sieht aus wie"},
    {Field::Depth, "Framepuffertiefe"},
    {Field::DisplaySerial, "Display-Seriennummer"},
    {Field::MainDisplay, "Hauptdisplay"},
    {Field::Mirror, "Synchronisierung"},
    {Field::Online, "Eingeschaltet"},
    {Field::ConnectionType, "Verbindungstyp"},
    {Field::DisplayDetail, "Helligkeit automatisch anpassen"},
    // Chinese, simplified (sp: xiaomi-mi-air-hackintosh-hd620-lg-hdr4k-sysinfo-zh-markdown-list-
    // excerpt.txt)
    {Field::ChipsetModel, "\xE8\x8A\xAF\xE7\x89\x87\xE7\xBB\x84\xE5\x9E\x8B\xE5\x8F\xB7"},
    {Field::CardDetail, "\xE7\xB1\xBB\xE5\x9E\x8B"}, // type
    {Field::CardDetail, "\xE6\x80\xBB\xE7\xBA\xBF"}, // bus
    {Field::CardDetail, "\xE6\x8F\x92\xE6\xA7\xBD"}, // slot
    {Field::CardDetail, "VRAM\xEF\xBC\x88\xE5\x8A\xA8\xE6\x80\x81\xEF\xBC\x8C\xE6\x9C\x80\xE5"
                        "\xA4\xA7\xE5\x80\xBC\xEF\xBC\x89"},       // VRAM (dynamic, max)
    {Field::CardDetail, "\xE4\xBE\x9B\xE5\xBA\x94\xE5\x95\x86"},   // vendor
    {Field::CardDetail, "\xE8\xAE\xBE\xE5\xA4\x87ID"},             // device ID
    {Field::CardDetail, "\xE4\xBF\xAE\xE6\xAD\xA3\xE7\x89\x88ID"}, // revision ID
    {Field::Displays, "\xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8"},     // displays
    {Field::Resolution, "\xE5\x88\x86\xE8\xBE\xA8\xE7\x8E\x87"},   // resolution
    {Field::UiLooksLike, "UI\xE7\x9C\x8B\xE8\xB5\xB7\xE6\x9D\xA5\xE7\xB1\xBB\xE4\xBC\xBC"},
    {Field::Depth, "\xE5\xB8\xA7\xE7\xBC\x93\xE5\x86\xB2\xE6\xB7\xB1\xE5\xBA\xA6"},
    {Field::MainDisplay, "\xE4\xB8\xBB\xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8"}, // main display
    {Field::Mirror, "\xE9\x95\x9C\xE5\x83\x8F"},                              // mirror
    {Field::Online, "\xE8\x81\x94\xE6\x9C\xBA"},                              // online
    {Field::Rotation, "\xE6\x97\x8B\xE8\xBD\xAC"},                            // rotation
    {Field::DisplayDetail, "\xE8\x87\xAA\xE5\x8A\xA8\xE8\xB0\x83\xE8\x8A\x82\xE4\xBA\xAE\xE5"
                           "\xBA\xA6"}, // automatically adjust brightness
    {Field::ConnectionType, "\xE8\xBF\x9E\xE6\x8E\xA5\xE7\xB1\xBB\xE5\x9E\x8B"},
};

struct Word {
    const char* text;
    bool value;
};

// Yes and no, on and off, as each language prints them (the same pastes).
const Word kYesNo[] = {
    {"Yes", true},
    {"No", false},
    {"On", true},
    {"Off", false}, // English
    {"Ja", true},
    {"Aus", false}, // German
    {"\xE6\x98\xAF", true},
    {"\xE5\x90\xA6", false}, // Chinese 是 否
    {"\xE5\x85\xB3", false}, // Chinese 关 (off)
};

// What an empty port says of itself: "Status: No Display Connected" (any case:
// sp: ubuntuforums-imac11-1-*.txt, ubuntuforums-powermac-g5-*.txt), and the
// heading such a port has even with no status line (sp: fusioninventory-
// fiberchannel-*.txt).
const char* const kNoDisplayStatus[] = {"no display connected"};
const char* const kPortNames[] = {"display connector"};

// A connection type that means the panel is built in (sp: compilersutra-*.txt),
// and display types that say so ("Built-In Retina LCD", "Built-in Liquid Retina
// XDR Display").
const char* const kInternalConnections[] = {"internal"};
const char* const kBuiltInTypes[] = {"built-in"};

// The colons labels end with: ASCII (followed by a blank or the line's end) and
// the full-width one of Chinese and Japanese, which needs no blank.
const char* const kFullWidthColon = "\xEF\xBC\x9A";

// A fact macOS prints in every display entry it lists; a last entry without
// it was cut off (all the real pastes above have it, but the cut ones).
const Field kAlwaysPrinted = Field::Mirror;

bool sameText(const std::string& a, const char* b)
{
    return lowerAscii(a) == lowerAscii(b);
}

Field fieldOf(const std::string& key)
{
    for (const Label& l : kLabels)
        if (sameText(key, l.text))
            return l.field;
    return Field::None;
}

std::optional<bool> yesNo(const std::string& value)
{
    const std::string v = trimBlanks(value);
    for (const Word& w : kYesNo)
        if (sameText(v, w.text))
            return w.value;
    return std::nullopt;
}

bool containsAny(const std::string& value, const char* const* words, size_t count)
{
    const std::string v = lowerAscii(value);
    for (size_t i = 0; i < count; ++i)
        if (v.find(words[i]) != std::string::npos)
            return true;
    return false;
}
template <size_t N> bool containsAny(const std::string& value, const char* const (&words)[N])
{
    return containsAny(value, words, N);
}

bool isDisplayField(Field f)
{
    switch (f) {
    case Field::Resolution:
    case Field::UiLooksLike:
    case Field::Depth:
    case Field::MainDisplay:
    case Field::Mirror:
    case Field::Online:
    case Field::Rotation:
    case Field::ConnectionType:
    case Field::BuiltIn:
    case Field::DisplayType:
    case Field::DisplaySerial:
    case Field::VendorId:
    case Field::ProductId:
    case Field::VirtualDevice:
    case Field::DisplayDetail:
        return true;
    default:
        return false;
    }
}

struct Line {
    size_t indent = 0;
    std::string key, value;
    Field field = Field::None;
    bool colon = false;   // "Key:" or "Key: value"; false for prose
    bool heading = false; // a colon with nothing after it
};

// Where the label of a line ends: the first ASCII colon followed by a blank or
// the end, or the first full-width colon. npos when there is none.
size_t labelEnd(const std::string& body, size_t* colonSize)
{
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == ':' && (i + 1 == body.size() || body[i + 1] == ' ' || body[i + 1] == '\t')) {
            *colonSize = 1;
            return i;
        }
        if (body.compare(i, 3, kFullWidthColon) == 0) {
            *colonSize = 3;
            return i;
        }
    }
    return std::string::npos;
}

// A value that ends in a colon is a heading glued to its label
// ("显示器：LG HDR 4K：").
bool endsInColon(const std::string& value, std::string* without)
{
    const std::string v = trimBlanks(value);
    const size_t fw = std::strlen(kFullWidthColon);
    if (!v.empty() && v.back() == ':') {
        *without = trimBlanks(v.substr(0, v.size() - 1));
        return true;
    }
    if (v.size() >= fw && v.compare(v.size() - fw, fw, kFullWidthColon) == 0) {
        *without = trimBlanks(v.substr(0, v.size() - fw));
        return true;
    }
    return false;
}

void addLine(std::vector<Line>* lines, size_t indent, const std::string& body)
{
    Line l;
    l.indent = indent;
    size_t colonSize = 0;
    const size_t colon = labelEnd(body, &colonSize);
    if (colon == std::string::npos) {
        // Another command's output glued before the section heading
        // ("1920x1080 @ FHDHz, Graphics/Displays:").
        for (const Label& label : kLabels) {
            if (label.field != Field::GraphicsSection)
                continue;
            const std::string heading = std::string(label.text) + ":";
            if (body.size() > heading.size() &&
                body.compare(body.size() - heading.size(), heading.size(), heading) == 0) {
                addLine(lines, 0, heading);
                return;
            }
        }
        l.key = body;
        lines->push_back(l);
        return;
    }
    l.colon = true;
    l.key = trimBlanks(body.substr(0, colon));
    l.value = trimBlanks(body.substr(colon + colonSize));
    l.field = fieldOf(l.key);
    l.heading = l.value.empty();
    std::string glued;
    if ((l.field == Field::Displays || l.field == Field::GraphicsSection) &&
        endsInColon(l.value, &glued) && !glued.empty()) {
        l.value.clear();
        l.heading = true;
        lines->push_back(l);
        addLine(lines, indent, glued + ":");
        return;
    }
    lines->push_back(l);
}

// ---- lines that a forum joined into one ----

struct LabelAt {
    size_t at, end;
    Field field;
};

// The known labels of a line, each followed by its colon, in order.
std::vector<LabelAt> labelsIn(const std::string& line)
{
    std::vector<LabelAt> found;
    for (const Label& l : kLabels) {
        const size_t len = std::strlen(l.text);
        for (size_t at = line.find(l.text); at != std::string::npos;
             at = line.find(l.text, at + 1)) {
            const size_t end = at + len;
            const bool boundary = at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t';
            const bool colon = (end < line.size() && line[end] == ':') ||
                               line.compare(end, 3, kFullWidthColon) == 0;
            if (boundary && colon)
                found.push_back(LabelAt{at, end, l.field});
        }
    }
    // By position; a label inside a longer one ("Type" in "Display Type") goes.
    std::vector<LabelAt> out;
    for (size_t pass = 0; pass < found.size(); ++pass) {
        size_t best = found.size();
        for (size_t i = 0; i < found.size(); ++i) {
            const bool after = out.empty() || found[i].at >= out.back().end;
            if (after && (best == found.size() || found[i].at < found[best].at ||
                          (found[i].at == found[best].at && found[i].end > found[best].end)))
                best = i;
        }
        if (best == found.size())
            break;
        out.push_back(found[best]);
    }
    return out;
}

// How much of a joined value belongs to its field, before a heading that
// follows it: one word for words and yes/no, "W x H" with what may follow it
// for resolutions, up to the last ')' for the rest.
size_t valueLength(Field field, const std::string& value)
{
    if (field == Field::Resolution || field == Field::UiLooksLike) {
        size_t i = 0;
        uint32_t w = 0, h = 0;
        if (!detail::widthByHeight(value, &w, &h))
            return value.find(' ') == std::string::npos ? value.size() : value.find(' ');
        const std::string dims = std::to_string(h);
        i = value.find(dims) + dims.size();
        for (const char* tail : {" Retina", " @ ", "Hz", " Hz"}) {
            if (value.compare(i, std::strlen(tail), tail) != 0)
                continue;
            i += std::strlen(tail);
            if (std::strcmp(tail, " @ ") == 0) {
                while (i < value.size() &&
                       (std::isdigit(static_cast<unsigned char>(value[i])) || value[i] == '.'))
                    ++i;
            }
        }
        if (value.compare(i, 2, " (") == 0 && value.find(')', i) != std::string::npos)
            i = value.find(')', i) + 1;
        return i;
    }
    const size_t paren = value.rfind(')');
    if (paren != std::string::npos && field != Field::MainDisplay && field != Field::Mirror &&
        field != Field::Online && field != Field::ConnectionType)
        return paren + 1;
    const size_t space = value.find(' ');
    return space == std::string::npos ? value.size() : space;
}

// Splits a joined line at its labels; false when it holds fewer than three.
bool splitJoined(const std::string& line, std::vector<Line>* lines)
{
    const std::vector<LabelAt> labels = labelsIn(line);
    if (labels.size() < 3)
        return false;
    if (labels[0].at > 0)
        addLine(lines, 0, trimBlanks(line.substr(0, labels[0].at)));
    for (size_t i = 0; i < labels.size(); ++i) {
        const size_t next = i + 1 < labels.size() ? labels[i + 1].at : line.size();
        const std::string key = line.substr(labels[i].at, labels[i].end - labels[i].at);
        size_t valueAt = labels[i].end + (line[labels[i].end] == ':' ? 1 : 3);
        std::string value = trimBlanks(line.substr(valueAt, next - valueAt));
        std::string heading;
        if (endsInColon(value, &heading)) {
            const Field f = labels[i].field;
            const size_t keep = f == Field::Displays || f == Field::GraphicsSection
                                    ? 0
                                    : std::min(valueLength(f, heading), heading.size());
            value = trimBlanks(heading.substr(0, keep));
            heading = trimBlanks(heading.substr(keep));
        } else {
            heading.clear();
        }
        addLine(lines, 0, key + ":" + (value.empty() ? "" : " " + value));
        if (!heading.empty())
            addLine(lines, 0, heading + ":");
    }
    return true;
}

std::vector<Line> textLines(const std::string& text, bool* lastTerminated)
{
    std::vector<Line> lines;
    *lastTerminated = true;
    for (const detail::PasteLine& p : detail::unwrapPaste(text)) {
        size_t indent = 0;
        while (indent < p.text.size() && (p.text[indent] == ' ' || p.text[indent] == '\t'))
            ++indent;
        const std::string body = trimBlanks(p.text);
        if (body.empty())
            continue;
        *lastTerminated = p.terminated;
        if (!splitJoined(body, &lines))
            addLine(&lines, indent, body);
    }
    return lines;
}

// ---- the facts of a display ----

void applyFact(ProfiledDisplay* d, Field field, const std::string& value,
               std::vector<std::string>* notes)
{
    if (detail::isRedacted(value)) {
        notes->push_back("display \"" + d->name + "\": a value is redacted in the dump (\"" +
                         value + "\") and left unknown");
        return;
    }
    switch (field) {
    case Field::Resolution:
        detail::widthByHeight(value, &d->pixelWidth, &d->pixelHeight);
        d->retina = lowerAscii(value).find("retina") != std::string::npos;
        if (d->refreshRate == 0)
            d->refreshRate = detail::rateAfterAt(value);
        break;
    case Field::UiLooksLike:
        detail::widthByHeight(value, &d->pointWidth, &d->pointHeight);
        if (detail::rateAfterAt(value) > 0)
            d->refreshRate = detail::rateAfterAt(value);
        break;
    case Field::MainDisplay:
        d->main = yesNo(value);
        break;
    case Field::Mirror:
        d->mirror = yesNo(value);
        break;
    case Field::Online:
        d->online = yesNo(value);
        break;
    case Field::BuiltIn:
        d->builtin = yesNo(value);
        break;
    case Field::ConnectionType:
        for (const char* internal : kInternalConnections)
            if (sameText(value, internal))
                d->builtin = true;
        break;
    case Field::DisplayType:
        if (containsAny(value, kBuiltInTypes))
            d->builtin = true;
        break;
    case Field::DisplaySerial:
        d->serialText = trimBlanks(value);
        break;
    case Field::Rotation: {
        char* end = nullptr;
        const std::string v = trimBlanks(value);
        const double deg = std::strtod(v.c_str(), &end);
        if (end != v.c_str() && deg >= 0 && deg <= 360)
            d->rotation = deg;
        break;
    }
    case Field::VendorId:
        d->vendorId = detail::wholeNumber(value, 16);
        break;
    case Field::ProductId:
        d->productId = detail::wholeNumber(value, 16);
        break;
    default:
        break;
    }
}

// What follows a heading up to the next heading: its fields.
struct Block {
    bool chipset = false, displayFields = false, noDisplay = false, empty = true;
    bool always = false; // kAlwaysPrinted is among them
    size_t end = 0;      // the index of the next heading (or of the end)
};

Block blockAfter(const std::vector<Line>& lines, size_t heading, size_t last)
{
    Block b;
    size_t i = heading + 1;
    for (; i < last && !lines[i].heading; ++i) {
        const Line& l = lines[i];
        if (!l.colon)
            continue;
        b.empty = false;
        b.chipset = b.chipset || l.field == Field::ChipsetModel;
        b.displayFields = b.displayFields || isDisplayField(l.field);
        b.always = b.always || l.field == kAlwaysPrinted;
        if (l.field == Field::Status && containsAny(l.value, kNoDisplayStatus))
            b.noDisplay = true;
    }
    b.end = i;
    return b;
}

bool isPortName(const std::string& name)
{
    for (const char* port : kPortNames)
        if (sameText(name, port))
            return true;
    return false;
}

// The ranges of lines that belong to Graphics/Displays sections; the whole text
// when it has none (an excerpt, or a copy from System Information).
std::vector<std::pair<size_t, size_t>> sections(const std::vector<Line>& lines)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].heading || lines[i].field != Field::GraphicsSection)
            continue;
        size_t end = lines.size();
        // A copy without indentation has no section ends to see.
        const bool indented = i + 1 < lines.size() && lines[i + 1].indent > lines[i].indent;
        for (size_t j = i + 1; indented && j < lines.size(); ++j)
            if (lines[j].heading && lines[j].indent <= lines[i].indent) {
                end = j;
                break;
            }
        out.emplace_back(i + 1, end);
        i = end - 1;
    }
    if (out.empty())
        out.emplace_back(0, lines.size());
    return out;
}

} // namespace

namespace detail {

bool looksLikeSystemProfilerText(const std::string& unwrapped)
{
    // The lines of textLines, one paste line at a time, up to the first that
    // shows a display section or a chipset. Only a line with a colon gives a
    // line with a field (addLine, splitJoined): the others are passed over.
    bool found = false;
    std::vector<Line> lines;
    detail::eachPasteLine(unwrapped, [&](detail::PasteLine& p) {
        if (p.text.find(':') == std::string::npos &&
            p.text.find(kFullWidthColon) == std::string::npos)
            return true;
        size_t indent = 0;
        while (indent < p.text.size() && (p.text[indent] == ' ' || p.text[indent] == '\t'))
            ++indent;
        const std::string body = trimBlanks(p.text);
        if (body.empty())
            return true;
        lines.clear();
        if (!splitJoined(body, &lines))
            addLine(&lines, indent, body);
        for (const Line& l : lines)
            if ((l.heading && (l.field == Field::Displays || l.field == Field::GraphicsSection)) ||
                (l.field == Field::ChipsetModel && !l.value.empty()))
                found = true;
        return !found;
    });
    return found;
}

} // namespace detail

namespace {

// Whether a value may have gone on where it stops: inside a number
// ("1920 x 108", "@ 6") or before the number or unit its last word asks for
// ("1920 x", "1080 @"). Only an unterminated last line is judged by this: one
// that ends in a word or a unit ("60 Hz", "Retina", "Yes") is whole.
bool stopsInsideAValue(const std::string& value)
{
    const std::string v = trimBlanks(value);
    if (v.empty())
        return false;
    if (v.back() >= '0' && v.back() <= '9')
        return true;
    const size_t blank = v.find_last_of(" \t");
    const std::string last = blank == std::string::npos ? v : v.substr(blank + 1);
    return last == "x" || last == "@";
}

} // namespace

bool readSystemProfilerText(const std::string& text, ProfilerReading* out, std::string* error)
{
    bool lastTerminated = true;
    const std::vector<Line> lines = textLines(text, &lastTerminated);
    // A last line cut inside its value: its fact is not taken (1920 x 108 is
    // no resolution), and the text is cut.
    const bool lastValueCut = !lastTerminated && !lines.empty() && lines.back().colon &&
                              !lines.back().heading && stopsInsideAValue(lines.back().value);
    ProfiledDisplay* cutInside = nullptr;
    ProfilerReading r;
    size_t lastDisplayEnd = 0; // the line after the last display's block
    bool lastAlways = true;
    for (const std::pair<size_t, size_t>& range : sections(lines)) {
        r.graphicsSeen = r.graphicsSeen || range.first > 0;
        std::string gpu;
        bool inDisplays = false;
        size_t displaysIndent = 0;
        ProfiledDisplay* current = nullptr;
        for (size_t i = range.first; i < range.second; ++i) {
            const Line& l = lines[i];
            if (l.field == Field::ChipsetModel)
                r.graphicsSeen = true;
            if (l.heading && l.field == Field::Displays) {
                inDisplays = true;
                displaysIndent = l.indent;
                current = nullptr;
                r.graphicsSeen = true;
                continue;
            }
            if (l.heading && l.field == Field::None) {
                const Block b = blockAfter(lines, i, range.second);
                current = nullptr;
                if (b.chipset) {
                    gpu = l.key;
                    inDisplays = false;
                    r.graphicsSeen = true;
                    continue;
                }
                if (!inDisplays)
                    continue;
                const bool nested = l.indent > displaysIndent;
                const bool atEnd = b.end == lines.size();
                if (b.noDisplay || (b.empty && (isPortName(l.key) || (nested && !atEnd)))) {
                    r.notes.push_back("\"" + l.key + "\" under " +
                                      (gpu.empty() ? std::string("the graphics card") : gpu) +
                                      " is an empty port (no display connected); skipped");
                    continue;
                }
                if (!nested && !b.displayFields && !(b.empty && atEnd)) {
                    inDisplays = false; // a heading of another kind: the list is over
                    continue;
                }
                r.displays.emplace_back();
                current = &r.displays.back();
                current->name = l.key;
                current->gpu = gpu;
                lastDisplayEnd = b.end;
                lastAlways = b.always;
                continue;
            }
            if (lastValueCut && i + 1 == lines.size()) {
                cutInside = current;
                continue;
            }
            if (current && l.colon && !l.heading)
                applyFact(current, l.field, l.value, &r.notes);
        }
    }
    // The last display was cut off when nothing of the output follows its
    // fields and a field macOS always prints is missing.
    bool outputAfter = false;
    for (size_t i = lastDisplayEnd; i < lines.size() && !outputAfter; ++i)
        outputAfter = lines[i].colon;
    if (!r.displays.empty() && !outputAfter && !lastAlways) {
        r.displays.back().cut = true;
        r.cut = "the system_profiler text ends inside display \"" + r.displays.back().name +
                "\": what it shows is kept, the rest of it is unknown";
    }
    if (lastValueCut) {
        const std::string line = lines.back().key + ": " + lines.back().value;
        if (cutInside != nullptr) {
            cutInside->cut = true;
            r.cut = "the system_profiler text ends inside a value of display \"" + cutInside->name +
                    "\" (\"" + line +
                    "\" may have gone on): that line is left out, the rest of the display is kept";
        } else if (r.cut.empty()) {
            r.cut = "the system_profiler text ends inside a value (\"" + line +
                    "\" may have gone on): that line is left out";
        }
    }
    if (r.displays.empty() && !r.graphicsSeen) {
        if (error)
            *error = "no display in the system_profiler text (expected a \"Displays:\" list "
                     "with one heading per display, such as \"Color LCD:\")";
        return false;
    }
    if (out)
        *out = std::move(r);
    return true;
}

bool parseSystemProfilerText(const std::string& text, std::vector<ProfiledDisplay>* out,
                             std::string* error)
{
    ProfilerReading r;
    if (!readSystemProfilerText(text, &r, error))
        return false;
    if (r.displays.empty()) {
        if (error)
            *error = "no display in the system_profiler text: it shows graphics but no screen";
        return false;
    }
    if (out)
        *out = std::move(r.displays);
    return true;
}

} // namespace macsim
