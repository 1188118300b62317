// DumpWorld.cpp - a world from real Macs' dumps. The ioreg dumps give the
// registry (services unchanged, one CoreGraphics display per monitor node,
// with the numbers the enumeration matches on, and the
// IODisplayCreateInfoDictionary answer built from an AppleDisplay's
// properties); the system_profiler dumps give the layout and the displays
// only they describe (DumpLayout.cpp). Whatever had to be made up is said, one
// sentence each.
#include "readers/DumpLayout.h"
#include "readers/SafeInput.h"
#include "world/EdidFacts.h"
#include "world/State.h"

#include <macsim/dumps.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace macsim {

// ---- reading a dump file ----

bool readDumpFile(const std::string& path, std::string* text, std::string* error)
{
    return detail::readRegularFile(path, detail::kMaxDumpBytes, text, error);
}

// The world comes in by value so a caller can move a large one in. The replacement and the
// worldSetUp() call happen under one hold of the state mutex, so no thread taking that mutex can
// see the new world before it is marked as set up.
void installWorld(World w)
{
    detail::Lock lock(detail::state().mutex);
    detail::state().world = std::move(w);
    detail::worldSetUp();
}

// ---- EDID facts, as macOS reads them for its info dictionary ----

using detail::addEdidInfo;
using detail::EdidFacts;
using detail::edidFacts;

namespace {

// A null dictionary, a missing key and a value of another type all give 0, so lookups can be
// chained without checks in between. Where a real 0 must be told from an absent number, pass
// `present`, as findIntelMonitor does before it falls back to other sources.
int64_t intAt(const Value* dict, const char* key, bool* present = nullptr)
{
    const Value* v = dict ? dict->find(key) : nullptr;
    if (present)
        *present = v && v->isInteger();
    return v && v->isInteger() ? v->intValue() : 0;
}

std::string textAt(const Value* dict, const char* key)
{
    const Value* v = dict ? dict->find(key) : nullptr;
    return v && v->isString() ? v->text() : std::string();
}

// Matches the service's own class or any superclass recorded with it. A service whose superclasses
// were not recorded matches by its own name alone, which is why callers also list concrete
// classes.
bool isClass(const Service& s, std::initializer_list<const char*> classes)
{
    for (const char* c : classes) {
        if (s.className == c)
            return true;
        for (const std::string& super : s.superclasses)
            if (super == c)
                return true;
    }
    return false;
}

// The class and numbers at the end of an IODisplayPrefsKey:
// ".../display0/AppleBacklightDisplay-9e5-65d".
std::string prefsKeyClass(const std::string& key)
{
    // Only the part after the last slash counts, so a class name higher up in the path does not
    // match. The dash is part of the test: "AppleDisplay-10ac-4023" gives "AppleDisplay", while a
    // bare "AppleDisplay" gives an empty string.
    const std::string leaf =
        key.substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
    for (const char* cls : {"AppleBacklightDisplay", "AppleDisplay"})
        if (leaf.rfind(std::string(cls) + "-", 0) == 0)
            return cls;
    return std::string();
}

// Splits the two hex numbers off the end of the key: "AppleBacklightDisplay-9e5-65d" leaves the
// tail "9e5-65d", giving vendor 0x9e5 (2533) and product 0x65d (1629). On false the outputs are
// left untouched.
bool prefsKeyNumbers(const std::string& key, uint32_t* vendor, uint32_t* product)
{
    const std::string cls = prefsKeyClass(key);
    if (cls.empty())
        return false;
    const std::string tail = key.substr(key.rfind(cls) + cls.size() + 1);
    const size_t dash = tail.find('-');
    // Each half must have one to eight digits, so it fits 32 bits. The npos test has to come
    // first, because the later terms subtract `dash` from the tail's size.
    if (dash == std::string::npos || dash == 0 || dash > 8 || tail.size() - dash - 1 > 8 ||
        tail.size() == dash + 1)
        return false;
    // Checking every character up front matters because strtoul would accept a sign or stop
    // quietly at the first stray character. A second dash fails here too.
    for (size_t i = 0; i < tail.size(); ++i)
        if (i != dash && !std::isxdigit(static_cast<unsigned char>(tail[i])))
            return false;
    *vendor = static_cast<uint32_t>(std::strtoul(tail.substr(0, dash).c_str(), nullptr, 16));
    *product = static_cast<uint32_t>(std::strtoul(tail.substr(dash + 1).c_str(), nullptr, 16));
    return true;
}

// The nodes a world keeps from a dump of the whole registry: displays, their
// connections and framebuffers, and whatever holds display properties.
bool isDisplayRelated(const Service& s)
{
    const Value& p = s.properties;
    if (p.find("DisplayAttributes") || p.find("IODisplayEDID") || p.find("DisplayVendorID") ||
        !prefsKeyClass(textAt(&p, "IODisplayPrefsKey")).empty())
        return true;
    // The word search below covers most of these names already; what this list adds is the
    // superclass check, which keeps a service whose own class name holds none of the words.
    if (isClass(s, {"IODisplayConnect", "IODisplay", "IOFramebuffer", "IOMobileFramebuffer",
                    "IOMobileFramebufferShim", "AppleCLCD2"}))
        return true;
    for (const char* word : {"Display", "Framebuffer", "CLCD"})
        if (s.className.find(word) != std::string::npos)
            return true;
    return false;
}

using detail::Monitor;
using detail::MonitorKind;

// The preferred timing of a framebuffer, chosen as the enumeration chooses
// its preferred resolution, with its vertical rate (16.16 fixed point).
bool preferredTiming(const Value& props, uint32_t* w, uint32_t* h, double* hz)
{
    const Value* timings = props.find("TimingElements");
    if (!timings || !timings->isArray())
        return false;
    const Value* best = nullptr;
    bool bestPreferred = false;
    // Starting below zero lets even a timing with no size become the first candidate; the check
    // after the loop then turns it down.
    int64_t bestArea = -1;
    for (const Value& t : timings->items()) {
        if (!t.isDict())
            continue;
        const int64_t tw = intAt(t.find("HorizontalAttributes"), "Active");
        const int64_t th = intAt(t.find("VerticalAttributes"), "Active");
        const Value* p = t.find("IsPreferred");
        const bool preferred = p && p->isBool() && p->boolValue();
        const int64_t area = tw * th;
        // A preferred timing beats any that is not, whatever their sizes; among equals the larger
        // area wins, and on a tie the earlier one stays. So a preferred 1920x1080 is chosen over
        // an unmarked 3840x2160.
        if ((preferred && !bestPreferred) || (preferred == bestPreferred && area > bestArea)) {
            best = &t;
            bestPreferred = preferred;
            bestArea = area;
        }
    }
    // The bounds apply to the winner alone: if the preferred timing has no area, the result is
    // false even when another timing has a size, and the caller falls back to the native size. The
    // rate is divided by 65536 to undo the fixed point, so a SyncRate of 3932160 becomes 60 Hz.
    if (!best || bestArea <= 0 || bestArea > (int64_t{1} << 40))
        return false;
    *w = static_cast<uint32_t>(intAt(best->find("HorizontalAttributes"), "Active"));
    *h = static_cast<uint32_t>(intAt(best->find("VerticalAttributes"), "Active"));
    *hz = intAt(best->find("VerticalAttributes"), "SyncRate") / 65536.0;
    return true;
}

std::string parentPath(const std::string& path)
{
    // A node directly under the root has no parent to name: in "IOService:/AppleDisplay" the last
    // slash ends the prefix itself, so the result is empty. "IOService:/a/b" gives "IOService:/a".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash + 1 == std::string("IOService:/").size()
               ? std::string()
               : path.substr(0, slash);
}

// Works on the caller's report through a pointer and a reference, so that report must stay in
// place until the builder is done. completeServices() has to run before the monitor finders, which
// rely on the classes and paths it fills in.
struct Builder {
    ImportReport* report;
    World& world;
    std::vector<Monitor> monitors;

    void invent(const std::string& sentence) { report->invented.push_back(sentence); }

    // Services without a class (bare lines, a bare <dict>) and without a
    // usable path get what the dump suggests, said aloud.
    void completeServices()
    {
        for (size_t i = 0; i < world.services.size(); ++i) {
            Service& s = world.services[i];
            const Value& p = s.properties;
            // The class is settled before the path because a made-up path may use the class name
            // as its last part. DisplayAttributes is tried first, then the EDID, then the prefs
            // key, so a service with several of them takes its class from the first.
            if (s.className.empty()) {
                if (p.find("DisplayAttributes")) {
                    s.className = "AppleCLCD2";
                    invent("service " + std::to_string(i + 1) +
                           ": its class is not in the dump; taken as AppleCLCD2 because it has "
                           "DisplayAttributes");
                } else if (p.find("IODisplayEDID")) {
                    s.className = "AppleDisplay";
                    invent("service " + std::to_string(i + 1) +
                           ": its class is not in the dump; taken as AppleDisplay because it "
                           "has IODisplayEDID");
                } else if (!prefsKeyClass(textAt(&p, "IODisplayPrefsKey")).empty()) {
                    s.className = prefsKeyClass(textAt(&p, "IODisplayPrefsKey"));
                    invent("service " + std::to_string(i + 1) +
                           ": its class is not in the dump; taken as " + s.className +
                           " from its IODisplayPrefsKey");
                } else {
                    s.className = "IOService";
                }
            }
            const std::string prefsKey = textAt(&p, "IODisplayPrefsKey");
            // Compared with the paths as they stand now, including those already rewritten for
            // earlier services. When two services share a path and the first is given a new one,
            // the second counts as unique by its turn and may keep the old one.
            bool unique = !s.path.empty();
            for (size_t j = 0; j < world.services.size() && unique; ++j)
                unique = j == i || world.services[j].path != s.path;
            // A path of one name is what a `-r` dump gives each service it
            // starts from; the service's own keys may say more.
            const bool deep =
                s.path.find('/', std::string("IOService:/").size()) != std::string::npos;
            const bool hinted = !prefsKey.empty() || !textAt(&p, "IONameMatched").empty();
            // A unique path stays if it has more than one name, or if there is nothing better to
            // build from. "IOService:/AppleCLCD2" is replaced when the service has an
            // IONameMatched, and kept when it has neither that nor a prefs key.
            if (unique && (deep || !hinted))
                continue;
            std::string path;
            if (prefsKey.rfind("IOService:/", 0) == 0) {
                // "IOService:/.../display0/AppleDisplay-10ac-4023": the path
                // with the vendor and product appended.
                path = prefsKey;
                // Each pass cuts at the last dash: "AppleDisplay-10ac-4023" becomes
                // "AppleDisplay-10ac", then "AppleDisplay". Dashes earlier in the path survive
                // because just two cuts are made.
                for (int dash = 0; dash < 2; ++dash)
                    path = path.substr(0, path.rfind('-'));
                s.path = path;
                continue; // read from the dump, not made up
            }
            const std::string nameMatched = textAt(&p, "IONameMatched");
            // The part before the comma names the parent node: "disp0,t8103" on a nameless
            // AppleCLCD2 gives "IOService:/disp0/AppleCLCD2". Without it the service's position,
            // counted from 1, is appended, so a third service becomes "IOService:/AppleDisplay-3"
            // and does not collide with its siblings.
            const std::string node = nameMatched.substr(0, nameMatched.find(','));
            const std::string leaf = s.name.empty() ? s.className : s.name;
            path = "IOService:/";
            if (!node.empty())
                path.append(node).append("/").append(leaf);
            else
                path.append(leaf).append("-").append(std::to_string(i + 1));
            // Building the same path again changes nothing, so nothing is reported as made up.
            if (path == s.path)
                continue;
            invent("service " + std::to_string(i + 1) + " (" + s.className + "): registry path " +
                   path + " made up" +
                   (node.empty() ? "" : " from its IONameMatched \"" + nameMatched + "\"") +
                   " (the dump does not show where it hangs in the registry)");
            s.path = path;
        }
    }

    void findSiliconMonitor(size_t i)
    {
        const Service& s = world.services[i];
        const Value* attributes = s.properties.find("DisplayAttributes");
        // A framebuffer without DisplayAttributes has no monitor to describe. It stays in the
        // world as a service but yields no display.
        if (!attributes || !attributes->isDict())
            return;
        const Value* product = attributes->find("ProductAttributes");
        Monitor m;
        m.kind = MonitorKind::Silicon;
        m.service = i;
        m.vendor = intAt(product, "LegacyManufacturerID");
        m.model = intAt(product, "ProductID");
        m.serial = intAt(product, "SerialNumber");
        m.serialText = textAt(product, "AlphanumericSerialNumber");
        m.name = textAt(product, "ProductName");
        const std::string nameMatched = textAt(&s.properties, "IONameMatched");
        // The whole "disp0" must match, so a name such as "dispext0,t8103" is not built in. The
        // path is checked as well, for dumps where the service lacks IONameMatched but hangs below
        // a disp0 node.
        m.builtin =
            nameMatched.rfind("disp0", 0) == 0 || s.path.find("/disp0") != std::string::npos;
        if (m.name.empty())
            m.name = m.builtin ? "built-in panel" : "unnamed monitor";
        if (preferredTiming(s.properties, &m.width, &m.height, &m.refresh)) {
            m.layoutSource = "its preferred timing";
        } else {
            m.width = static_cast<uint32_t>(intAt(attributes, "NativeFormatHorizontalPixels"));
            m.height = static_cast<uint32_t>(intAt(attributes, "NativeFormatVerticalPixels"));
            // One missing dimension discards both, so width and height always come from the same
            // pair of keys. If the last pair is absent too, the size stays 0 for layOutDisplays to
            // settle, and the refresh rate remains whatever the default is.
            if (m.width == 0 || m.height == 0) {
                m.width = static_cast<uint32_t>(intAt(&s.properties, "DisplayWidth"));
                m.height = static_cast<uint32_t>(intAt(&s.properties, "DisplayHeight"));
            }
            m.layoutSource = "its native size";
        }
        monitors.push_back(m);
    }

    void findIntelMonitor(size_t i)
    {
        Service& s = world.services[i];
        const Value* edid = s.properties.find("IODisplayEDID");
        uint32_t keyVendor = 0, keyProduct = 0;
        const bool keyed =
            prefsKeyNumbers(textAt(&s.properties, "IODisplayPrefsKey"), &keyVendor, &keyProduct);
        const bool hasEdid = edid && edid->isData();
        // Needs both evidence of a monitor (an EDID or a readable prefs key) and a sign that this
        // is the display node itself. Without the second test, another service that merely carries
        // an EDID would become an extra display.
        if (!(hasEdid || keyed) ||
            !(isClass(s, {"IODisplay", "AppleDisplay", "AppleBacklightDisplay"}) ||
              textAt(&s.properties, "IOProviderClass") == "IODisplayConnect"))
            return;
        const EdidFacts f = edidFacts(hasEdid ? edid->bytes() : std::vector<uint8_t>());
        Monitor m;
        m.kind = MonitorKind::Intel;
        bool hasVendor = false, hasProduct = false, hasSerial = false;
        // The flags record which numbers the registry gives outright. Those win, even when 0; the
        // gaps are filled from a valid EDID, or failing that from the prefs key, which has no
        // serial number to offer.
        m.vendor = intAt(&s.properties, "DisplayVendorID", &hasVendor);
        m.model = intAt(&s.properties, "DisplayProductID", &hasProduct);
        m.serial = intAt(&s.properties, "DisplaySerialNumber", &hasSerial);
        // "AppleBacklightDisplay-9e5-65d": the key ends in the vendor and
        // product, in hex, which is all a grep for it shows.
        if (keyed && !f.valid) {
            m.vendor = hasVendor ? m.vendor : keyVendor;
            m.model = hasProduct ? m.model : keyProduct;
        }
        if (f.valid) {
            m.vendor = hasVendor ? m.vendor : f.vendor;
            m.model = hasProduct ? m.model : f.product;
            m.serial = hasSerial ? m.serial : f.serial;
        }
        m.name = f.name.empty() ? "unnamed monitor" : f.name;
        m.serialText = f.serialText;
        m.builtin = isClass(s, {"AppleBacklightDisplay"});
        m.width = f.width;
        m.height = f.height;
        m.refresh = f.refresh;
        m.layoutSource = "its EDID's preferred timing";
        const std::string displayPath = s.path;

        // The enumeration asks IODisplayConnect services; macOS answers from
        // the display below it. Use the dump's IODisplayConnect, else add one.
        const std::string connectPath = parentPath(displayPath);
        // The service count stands for "not found". If an IODisplayConnect is appended below, it
        // lands at exactly this index, so `connect` is right in both cases. With several matches
        // the last one is used.
        size_t connect = world.services.size();
        for (size_t j = 0; j < world.services.size(); ++j)
            if (world.services[j].className == "IODisplayConnect" &&
                world.services[j].path == connectPath && !connectPath.empty())
                connect = j;
        // This becomes the answer for the connect service, built from the numbers settled above so
        // that it agrees with the monitor. IODisplayLocation is the path of the display, not of
        // the connect service.
        Value info = Value::dict({{"DisplayVendorID", m.vendor},
                                  {"DisplayProductID", m.model},
                                  {"DisplaySerialNumber", m.serial},
                                  {"IODisplayLocation", displayPath}});
        // Reading edid->bytes() here relies on edidFacts not calling an empty byte vector valid,
        // since `edid` may be null. An EDID that does not parse is still passed on as raw data.
        if (f.valid)
            addEdidInfo(&info, edid->bytes(), f);
        else if (hasEdid)
            info.set("IODisplayEDID", *edid);
        for (const char* key :
             {"IODisplayPrefsKey", "IODisplayConnectFlags", "IODisplayAttributes"})
            if (const Value* v = s.properties.find(key))
                info.set(key, *v);
        if (connect == world.services.size()) {
            Service c;
            c.className = "IODisplayConnect";
            // A display at the top of the registry has no parent path, so the connect service gets
            // the display's own path with "-connect" added, which keeps the two paths different.
            c.path = connectPath.empty() ? displayPath + "-connect" : connectPath;
            c.name = c.path.substr(c.path.rfind('/') + 1);
            invent("service " + std::to_string(world.services.size() + 1) +
                   ": an IODisplayConnect at " + c.path + " added above the " + s.className +
                   " (the dump shows only the display below it)");
            // Appending may move the vector's storage, after which `s` and `edid` no longer point
            // at anything valid. Whatever is needed from them has to be read before this line.
            world.services.push_back(std::move(c));
        }
        world.services[connect].displayInfo = info;
        // The monitor refers to the connect service, not to the display node it was found on,
        // because that is where the info dictionary was stored.
        m.service = connect;
        monitors.push_back(m);
    }
};

// Reads every dump: the display services of the ioreg ones into the world,
// the displays system_profiler shows online into `profiled`, and the names of
// the dumps that show graphics but no display into `headless`.
bool readDumps(const std::vector<DumpFile>& files, ImportReport& report,
               std::vector<ProfiledDisplay>& profiled, std::vector<std::string>& headless,
               std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (files.empty())
        return fail("no dump given");
    for (const DumpFile& f : files) {
        const DumpKind kind = detectDumpKind(f.text);
        std::string why, warning;
        std::vector<Service> services;
        ProfilerReading reading;
        bool ok = false;
        switch (kind) {
        case DumpKind::WorldFile:
            return fail(f.name + ": a world file cannot be combined with other files");
        case DumpKind::Unknown:
            return fail(f.name + ": neither a world file nor an ioreg or system_profiler dump");
        case DumpKind::IoregText:
            // Node by node: only the display services are kept, with their
            // paths, so a dump of many nodes or long names stays small.
            ok = readIoregServices(f.text, isDisplayRelated, &services, &why, &warning);
            break;
        case DumpKind::IoregXml:
            ok = servicesFromIoregXml(f.text, &services, &why);
            break;
        case DumpKind::ProfilerText:
            ok = readSystemProfilerText(f.text, &reading, &why);
            break;
        case DumpKind::ProfilerXml:
            ok = readSystemProfilerXml(f.text, &reading, &why);
            break;
        case DumpKind::ProfilerJson:
            ok = readSystemProfilerJson(f.text, &reading, &why);
            break;
        }
        if (!ok)
            return fail(f.name + " (" + dumpKindName(kind) + "): " + why);
        if (warning.empty())
            warning = reading.cut;
        if (!warning.empty())
            report.warnings.push_back(f.name + ": " + warning);
        for (const std::string& note : reading.notes)
            report.notes.push_back(f.name + ": " + note);
        if (reading.graphicsSeen && reading.displays.empty())
            headless.push_back(f.name);
        // The text reader has already applied this filter, but the XML reader returns every
        // service it finds, so it is applied here for both.
        for (Service& s : services)
            if (isDisplayRelated(s))
                report.world.services.push_back(std::move(s));
        for (ProfiledDisplay& d : reading.displays)
            if (d.online.value_or(true))
                profiled.push_back(std::move(d));
    }
    // The limit covers all dumps together and is checked after the last one. It also bounds
    // completeServices(), which compares each path with the others.
    if (report.world.services.size() > 1024) {
        std::string names;
        for (const DumpFile& f : files)
            names += (names.empty() ? "" : " and ") + f.name;
        return fail(names + ": the dumps hold more than 1024 display services; give those of one "
                            "Mac only");
    }
    return true;
}

// Completes the services and finds the monitors among them.
void findMonitors(Builder& b)
{
    b.completeServices();
    // The count is taken once because findIntelMonitor may append IODisplayConnect services, which
    // need no visit of their own. `s` is used just for the class test, before a call that could
    // move the services.
    const size_t serviceCount = b.world.services.size();
    for (size_t i = 0; i < serviceCount; ++i) {
        const Service& s = b.world.services[i];
        if (isClass(s, {"AppleCLCD2", "IOMobileFramebufferShim"}))
            b.findSiliconMonitor(i);
        else
            b.findIntelMonitor(i);
    }
}

// False with an error when the dumps show no display at all, or too many.
bool displaysFound(const std::vector<DumpFile>& files, const Builder& b,
                   const std::vector<ProfiledDisplay>& profiled, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (b.monitors.empty() && profiled.empty()) {
        std::string names;
        for (const DumpFile& f : files)
            names += (names.empty() ? "" : " and ") + f.name;
        return fail(names + ": no display in " + (files.size() == 1 ? "the dump" : "these dumps") +
                    " (no AppleCLCD2 or IOMobileFramebufferShim with DisplayAttributes, no "
                    "AppleDisplay with IODisplayEDID" +
                    (files.size() == 1 ? ")" : ", no system_profiler display)"));
    }
    // Counted before layOutDisplays pairs the two lists, so a monitor that both an ioreg and a
    // system_profiler dump describe counts twice.
    if (b.monitors.size() + profiled.size() > 64)
        return fail("the dumps describe more than 64 displays");
    return true;
}

} // namespace

bool worldFromDumps(const std::vector<DumpFile>& files, ImportReport* out, std::string* error)
{
    ImportReport report;
    // The builder refers into this local report, so it is moved to the caller as the last step.
    // `out` is written on success alone; a failure leaves it as it was.
    Builder b{&report, report.world, {}};
    std::vector<ProfiledDisplay> profiled;
    std::vector<std::string> headless;
    if (!readDumps(files, report, profiled, headless, error))
        return false;
    findMonitors(b);
    // Asked of all the dumps together: a headless one does not matter if another shows a display.
    // A dump that lists displays which are all offline is not headless and ends in the "no
    // display" error below.
    if (b.monitors.empty() && profiled.empty() && !headless.empty()) {
        // A virtual machine or a server without a monitor: a Mac with no
        // screens, which is an answer, not an error.
        report.notes.push_back(headless.front() +
                               ": it shows graphics but no display, so this Mac has no screens "
                               "(a virtual machine or a headless server)");
        report.world.source = "dump";
        if (out)
            *out = std::move(report);
        return true;
    }
    if (!displaysFound(files, b, profiled, error))
        return false;
    detail::layOutDisplays(b.monitors, profiled, &report);
    report.world.source = "dump";
    // Joins the warnings into one text that travels with the world, separated by "; ", so it still
    // tells that a dump was incomplete after the report is gone.
    for (const std::string& w : report.warnings)
        report.world.partial += (report.world.partial.empty() ? "" : "; ") + w;
    if (out)
        *out = std::move(report);
    return true;
}

} // namespace macsim
