// DumpKind.cpp - telling the formats of dumps apart by their content: world
// files, ioreg text and XML, system_profiler text, XML and JSON.
#include "readers/PasteText.h"
#include "readers/SystemProfilerParts.h"
#include "world/State.h"

#include <macsim/dumps.h>

#include <cctype>
#include <cstring>
#include <string>

namespace macsim {

// ---- telling formats apart ----

namespace {

std::string firstWord(const std::string& text)
{
    size_t i = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3; // a byte-order mark
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(i, 16);
}

// Whether `what` occurs in the text. memmem, not a search by first
// character: 's' and 'S' are common in every dump.
bool contains(const std::string& text, const char* what)
{
    return ::memmem(text.data(), text.size(), what, std::strlen(what)) != nullptr;
}

// A line of nothing but an EDID's hex ("00ffffffffffff00..."), as a grep for
// IODisplayEDID leaves it when the key is trimmed off.
bool hasBareEdidLine(const std::string& text)
{
    for (size_t at = text.find("00ffffffffffff00"); at != std::string::npos;
         at = text.find("00ffffffffffff00", at + 1)) {
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != ' ' && text[at - 1] != '\t')
            continue;
        size_t end = at;
        while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end - at >= 256 &&
            (end == text.size() || std::isspace(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}

} // namespace

DumpKind detectDumpKind(const std::string& text)
{
    // What a paste wraps around the output (fences, quotes, comment prefixes,
    // prompts) does not count.
    const std::string unwrapped = detail::unwrappedText(text);
    const std::string start = firstWord(unwrapped);
    const bool profilerKeys =
        contains(unwrapped, "spdisplays_") || contains(unwrapped, "SPDisplaysDataType");
    if (start.rfind("<?xml", 0) == 0 || start.rfind("<plist", 0) == 0 ||
        start.rfind("<!DOCTYPE", 0) == 0 || start.rfind("<dict", 0) == 0 ||
        start.rfind("<array", 0) == 0 || start.rfind("<key>", 0) == 0 ||
        start.rfind("</", 0) == 0) {
        // system_profiler's keys decide before the root does: its pastes are
        // often fragments or cut off.
        if (profilerKeys)
            return DumpKind::ProfilerXml;
        if (text.find("<plist") == std::string::npos)
            return DumpKind::IoregXml; // a bare <dict> pasted on its own
        // The root decides; a file that does not parse is left to the world
        // reader, whose errors name what is wrong.
        std::string why;
        bool ok = false;
        const Value root = valueFromPlistXml(text, &why, &ok);
        if (!ok)
            return DumpKind::WorldFile;
        if (root.isArray()) {
            for (const Value& item : root.items()) {
                if (item.find("_dataType"))
                    return DumpKind::ProfilerXml;
                if (item.find("IOObjectClass"))
                    return DumpKind::IoregXml;
            }
            return DumpKind::WorldFile;
        }
        for (const char* key :
             {"IOObjectClass", "DisplayAttributes", "ProductAttributes", "IODisplayEDID"})
            if (root.find(key))
                return DumpKind::IoregXml;
        return DumpKind::WorldFile;
    }
    if ((start.rfind('{', 0) == 0 || start.rfind('[', 0) == 0) && profilerKeys)
        return DumpKind::ProfilerJson;
    if (detail::looksLikeSystemProfilerText(unwrapped))
        return DumpKind::ProfilerText;
    if (text.find("+-o ") != std::string::npos || text.find("\" = ") != std::string::npos ||
        start.rfind('{', 0) == 0 || start.rfind('"', 0) == 0 || hasBareEdidLine(unwrapped))
        return DumpKind::IoregText;
    return DumpKind::Unknown;
}

const char* dumpKindName(DumpKind kind)
{
    switch (kind) {
    case DumpKind::WorldFile:
        return "world file";
    case DumpKind::IoregText:
        return "ioreg text";
    case DumpKind::IoregXml:
        return "ioreg -a XML";
    case DumpKind::ProfilerText:
        return "system_profiler text";
    case DumpKind::ProfilerXml:
        return "system_profiler XML";
    case DumpKind::ProfilerJson:
        return "system_profiler JSON";
    case DumpKind::Unknown:
        break;
    }
    return "unknown";
}

} // namespace macsim
