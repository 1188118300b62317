// dumps.h - readers of what real Macs print about their displays, and the
// world built from them: `ioreg` text and XML, `system_profiler
// SPDisplaysDataType` text, XML and JSON. Each reader is a pure function from
// text to values with one clear error; importDumps() tells the formats apart
// by content, reads the files safely and builds an ordinary, editable world.
#ifndef MACSIM_DUMPS_H
#define MACSIM_DUMPS_H

#include <macsim/macsim.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace macsim {

// ---- ioreg's hex-dump form of data ----
// Reads the lines `ioreg` prints for long data when it has room for them:
//   00000000: 00 FF FF FF FF FF FF 00 4C 2D 60 0A ... ........L-`.
// (an 8-digit offset, a colon, up to 32 hex bytes, then their characters).
// Offsets must follow on from the bytes before them; blanks and the tree's "|"
// guides before a line are allowed. False with an error naming the line.
bool parseIoregHexDump(const std::string& text, std::vector<uint8_t>* out, std::string* error);
// Whether `line` (guides and blanks before it allowed) starts a hex-dump line.
bool isIoregHexDumpLine(const std::string& line);

// ---- ioreg text ----
// Parses `ioreg -l` style text. With node lines ("+-o Name  <class C, ...>") the result is an
// array of dictionaries {"Name", "Class", "Depth", "Path", "Properties"}; text without node lines
// holding one "{...}" block or "key" = value lines gives a single node with Name and Class empty.
bool parseIoregText(const std::string& text, Value* out, std::string* error);
// Parses a single ioreg value ("{...}", "(...)", <hex>, number, "string", Yes/No).
bool parseIoregValue(const std::string& text, Value* out, std::string* error);
// The nodes of parseIoregText as services (class, name, path from the tree, properties).
bool servicesFromIoreg(const std::string& text, std::vector<Service>* out, std::string* error);
// parseIoregText for whole dumps as `ioreg` prints them, Markdown
// fences and shell prompts of a paste ignored. With `warning` non-null, a dump
// cut off at its end gives the nodes before the cut and `warning` says what
// was lost (empty when nothing was).
bool readIoregText(const std::string& text, Value* out, std::string* error, std::string* warning);

// The service one node of those readers describes (its Class, Superclasses,
// Name, Path and Properties).
Service serviceFromIoregNode(const Value& node);
// The same, taking the node's properties over instead of copying them.
Service serviceFromIoregNode(Value&& node);

// The services of ioreg text that `wanted` keeps (it sees each one without its
// path), each with its registry path, in the dump's order. Nodes are read one
// at a time and dropped unless kept, and a path is made only for a kept
// service, so memory stays a small multiple of the text whatever the number
// and the names of its nodes. Errors and `warning` as readIoregText.
bool readIoregServices(const std::string& text, const std::function<bool(const Service&)>& wanted,
                       std::vector<Service>* out, std::string* error, std::string* warning);

// ---- ioreg -a ----
// The services of `ioreg -a` XML: a whole tree (IORegistryEntryChildren), a
// `-r -c CLASS` selection (an array of such trees), or a bare <dict> of one
// service's properties or of a DisplayAttributes dictionary.
bool servicesFromIoregXml(const std::string& xml, std::vector<Service>* out, std::string* error);

// ---- system_profiler SPDisplaysDataType ----
// One display as system_profiler describes it. Absent facts stay empty.
struct ProfiledDisplay {
    std::string name; // "DELL P2421DC", "Color LCD"
    std::string gpu;  // the graphics card it hangs from
    std::optional<uint32_t> vendorId, productId, serialNumber;
    std::string serialText; // "Display Serial Number"
    std::optional<uint32_t> week, year;
    std::vector<uint8_t> edid;
    std::optional<uint32_t> displayId;
    uint32_t pixelWidth = 0, pixelHeight = 0; // the panel's pixels ("Resolution")
    uint32_t pointWidth = 0, pointHeight = 0; // "UI Looks like" / the current resolution
    double refreshRate = 0;
    bool retina = false; // "Retina" after the resolution
    std::optional<bool> main, mirror, online, builtin;
    std::optional<double> rotation;
    bool cut = false; // the dump ends inside this display: what it shows is kept
};
// What one system_profiler dump says: its displays, and what else a reader
// must pass on.
struct ProfilerReading {
    std::vector<ProfiledDisplay> displays;
    // Plain sentences: empty ports skipped, redacted values left unknown.
    std::vector<std::string> notes;
    // Not empty when the dump is cut off: what was lost, in one sentence.
    std::string cut;
    // A graphics section, a graphics card or a chipset line was seen: with no
    // display, this is a Mac without screens (a virtual machine, a server).
    bool graphicsSeen = false;
};
// The readers of the three forms, as people paste them (wrapped in fences,
// quotes, prompts, comments; in the languages macOS prints; cut off). True
// with a reading that may hold no display when the dump shows graphics but no
// screen; false with one error line when the text is not such a dump.
bool readSystemProfilerText(const std::string& text, ProfilerReading* out, std::string* error);
bool readSystemProfilerXml(const std::string& xml, ProfilerReading* out, std::string* error);
bool readSystemProfilerJson(const std::string& json, ProfilerReading* out, std::string* error);
// The same, for callers that want displays: false with an error also when the
// dump shows none.
bool parseSystemProfilerText(const std::string& text, std::vector<ProfiledDisplay>* out,
                             std::string* error);
bool parseSystemProfilerXml(const std::string& xml, std::vector<ProfiledDisplay>* out,
                            std::string* error);
bool parseSystemProfilerJson(const std::string& json, std::vector<ProfiledDisplay>* out,
                             std::string* error);

// ---- telling formats apart ----
enum class DumpKind {
    WorldFile,
    IoregText,
    IoregXml,
    ProfilerText,
    ProfilerXml,
    ProfilerJson,
    Unknown
};
DumpKind detectDumpKind(const std::string& text);
const char* dumpKindName(DumpKind kind);

// ---- worlds from dumps ----
struct DumpFile {
    std::string name; // for messages
    std::string text;
};
struct ImportReport {
    World world;
    std::vector<std::string> invented; // one plain sentence per value made up
    std::vector<std::string> warnings; // a cut dump read in part, and the like
    std::vector<std::string> notes;    // what was read but left out: empty ports, redactions
};
// Builds one world from several dumps: the registry of the ioreg ones, the
// layout of the system_profiler ones. World files cannot be mixed in. False
// with one error line when nothing usable is there (no display, cut, garbled).
bool worldFromDumps(const std::vector<DumpFile>& files, ImportReport* out, std::string* error);

// Reads a dump file: a regular file only (no folder, FIFO or device, opened so
// that it cannot block), at most 64 MiB. False with a reason.
bool readDumpFile(const std::string& path, std::string* text, std::string* error);

// Replaces the current world with `w` (as loadWorldFile does).
void installWorld(World w);

} // namespace macsim

#endif // MACSIM_DUMPS_H
