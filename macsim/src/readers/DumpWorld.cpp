// DumpWorld.cpp - a world from real Macs' dumps. The ioreg dumps give the
// registry (services unchanged, one CoreGraphics display per monitor node,
// with the numbers the enumeration matches on, and the
// IODisplayCreateInfoDictionary answer built from an AppleDisplay's
// properties); the system_profiler dumps give the layout and the displays
// only they describe. Whatever had to be made up is said, one sentence each.
#include "readers/SafeInput.h"
#include "world/EdidFacts.h"
#include "world/State.h"

#include <macsim/dumps.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace macsim {

// ---- reading a dump file ----

bool readDumpFile(const std::string& path, std::string* text, std::string* error)
{
    return detail::readRegularFile(path, detail::kMaxDumpBytes, text, error);
}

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
    const std::string leaf =
        key.substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
    for (const char* cls : {"AppleBacklightDisplay", "AppleDisplay"})
        if (leaf.rfind(std::string(cls) + "-", 0) == 0)
            return cls;
    return std::string();
}

bool prefsKeyNumbers(const std::string& key, uint32_t* vendor, uint32_t* product)
{
    const std::string cls = prefsKeyClass(key);
    if (cls.empty())
        return false;
    const std::string tail = key.substr(key.rfind(cls) + cls.size() + 1);
    const size_t dash = tail.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 8 || tail.size() - dash - 1 > 8 ||
        tail.size() == dash + 1)
        return false;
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
    if (isClass(s, {"IODisplayConnect", "IODisplay", "IOFramebuffer", "IOMobileFramebuffer",
                    "IOMobileFramebufferShim", "AppleCLCD2"}))
        return true;
    for (const char* word : {"Display", "Framebuffer", "CLCD"})
        if (s.className.find(word) != std::string::npos)
            return true;
    return false;
}

enum class MonitorKind { Silicon, Intel };

// One monitor node of the dumps, becoming one CoreGraphics display.
struct Monitor {
    MonitorKind kind = MonitorKind::Silicon;
    size_t service = 0; // the framebuffer, or the IODisplayConnect service
    std::string name;   // for messages
    std::string serialText;
    bool builtin = false;
    int64_t vendor = 0, model = 0, serial = 0;
    uint32_t width = 0, height = 0;
    double refresh = 0;
    std::string layoutSource; // where width/height/refresh came from
    const ProfiledDisplay* profiled = nullptr;
};

// The preferred timing of a framebuffer, chosen as the enumeration chooses
// its preferred resolution, with its vertical rate (16.16 fixed point).
bool preferredTiming(const Value& props, uint32_t* w, uint32_t* h, double* hz)
{
    const Value* timings = props.find("TimingElements");
    if (!timings || !timings->isArray())
        return false;
    const Value* best = nullptr;
    bool bestPreferred = false;
    int64_t bestArea = -1;
    for (const Value& t : timings->items()) {
        if (!t.isDict())
            continue;
        const int64_t tw = intAt(t.find("HorizontalAttributes"), "Active");
        const int64_t th = intAt(t.find("VerticalAttributes"), "Active");
        const Value* p = t.find("IsPreferred");
        const bool preferred = p && p->isBool() && p->boolValue();
        const int64_t area = tw * th;
        if ((preferred && !bestPreferred) || (preferred == bestPreferred && area > bestArea)) {
            best = &t;
            bestPreferred = preferred;
            bestArea = area;
        }
    }
    if (!best || bestArea <= 0 || bestArea > (int64_t{1} << 40))
        return false;
    *w = static_cast<uint32_t>(intAt(best->find("HorizontalAttributes"), "Active"));
    *h = static_cast<uint32_t>(intAt(best->find("VerticalAttributes"), "Active"));
    *hz = intAt(best->find("VerticalAttributes"), "SyncRate") / 65536.0;
    return true;
}

std::string parentPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash + 1 == std::string("IOService:/").size()
               ? std::string()
               : path.substr(0, slash);
}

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
            bool unique = !s.path.empty();
            for (size_t j = 0; j < world.services.size() && unique; ++j)
                unique = j == i || world.services[j].path != s.path;
            // A path of one name is what a `-r` dump gives each service it
            // starts from; the service's own keys may say more.
            const bool deep =
                s.path.find('/', std::string("IOService:/").size()) != std::string::npos;
            const bool hinted = !prefsKey.empty() || !textAt(&p, "IONameMatched").empty();
            if (unique && (deep || !hinted))
                continue;
            std::string path;
            if (prefsKey.rfind("IOService:/", 0) == 0) {
                // "IOService:/.../display0/AppleDisplay-10ac-4023": the path
                // with the vendor and product appended.
                path = prefsKey;
                for (int dash = 0; dash < 2; ++dash)
                    path = path.substr(0, path.rfind('-'));
                s.path = path;
                continue; // read from the dump, not made up
            }
            const std::string nameMatched = textAt(&p, "IONameMatched");
            const std::string node = nameMatched.substr(0, nameMatched.find(','));
            const std::string leaf = s.name.empty() ? s.className : s.name;
            path = "IOService:/";
            if (!node.empty())
                path.append(node).append("/").append(leaf);
            else
                path.append(leaf).append("-").append(std::to_string(i + 1));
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
        m.builtin =
            nameMatched.rfind("disp0", 0) == 0 || s.path.find("/disp0") != std::string::npos;
        if (m.name.empty())
            m.name = m.builtin ? "built-in panel" : "unnamed monitor";
        if (preferredTiming(s.properties, &m.width, &m.height, &m.refresh)) {
            m.layoutSource = "its preferred timing";
        } else {
            m.width = static_cast<uint32_t>(intAt(attributes, "NativeFormatHorizontalPixels"));
            m.height = static_cast<uint32_t>(intAt(attributes, "NativeFormatVerticalPixels"));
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
        if (!(hasEdid || keyed) ||
            !(isClass(s, {"IODisplay", "AppleDisplay", "AppleBacklightDisplay"}) ||
              textAt(&s.properties, "IOProviderClass") == "IODisplayConnect"))
            return;
        const EdidFacts f = edidFacts(hasEdid ? edid->bytes() : std::vector<uint8_t>());
        Monitor m;
        m.kind = MonitorKind::Intel;
        bool hasVendor = false, hasProduct = false, hasSerial = false;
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
        size_t connect = world.services.size();
        for (size_t j = 0; j < world.services.size(); ++j)
            if (world.services[j].className == "IODisplayConnect" &&
                world.services[j].path == connectPath && !connectPath.empty())
                connect = j;
        Value info = Value::dict({{"DisplayVendorID", m.vendor},
                                  {"DisplayProductID", m.model},
                                  {"DisplaySerialNumber", m.serial},
                                  {"IODisplayLocation", displayPath}});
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
            c.path = connectPath.empty() ? displayPath + "-connect" : connectPath;
            c.name = c.path.substr(c.path.rfind('/') + 1);
            invent("service " + std::to_string(world.services.size() + 1) +
                   ": an IODisplayConnect at " + c.path + " added above the " + s.className +
                   " (the dump shows only the display below it)");
            world.services.push_back(std::move(c));
        }
        world.services[connect].displayInfo = info;
        m.service = connect;
        monitors.push_back(m);
    }
};

bool sameText(const std::string& a, const std::string& b)
{
    return !a.empty() && a == b;
}

// Which monitor of the registry a system_profiler display describes.
long matchProfiled(const std::vector<Monitor>& monitors, const ProfiledDisplay& p)
{
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = 0; i < monitors.size(); ++i) {
            const Monitor& m = monitors[i];
            if (m.profiled)
                continue;
            const bool hit = pass == 0 ? p.vendorId && p.productId && p.serialNumber &&
                                             int64_t{*p.vendorId} == m.vendor &&
                                             (int64_t{*p.productId} == m.model ||
                                              int64_t{*p.productId} == (m.model & 0xFFFF)) &&
                                             int64_t{*p.serialNumber} == m.serial
                             : pass == 1 ? sameText(p.serialText, m.serialText)
                             : pass == 2 ? sameText(p.name, m.name)
                                         : p.builtin.value_or(false) && m.builtin;
            if (hit)
                return static_cast<long>(i);
        }
    return -1;
}

std::string hz(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

} // namespace

bool worldFromDumps(const std::vector<DumpFile>& files, ImportReport* out, std::string* error)
{
    ImportReport report;
    Builder b{&report, report.world, {}};
    std::vector<ProfiledDisplay> profiled;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (files.empty())
        return fail("no dump given");
    std::vector<std::string> headless; // dumps that show graphics but no display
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
        case DumpKind::IoregText: {
            Value nodes;
            ok = readIoregText(f.text, &nodes, &why, &warning);
            if (ok)
                for (const Value& n : nodes.items())
                    services.push_back(serviceFromIoregNode(n));
            break;
        }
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
        for (Service& s : services)
            if (isDisplayRelated(s))
                report.world.services.push_back(std::move(s));
        for (ProfiledDisplay& d : reading.displays)
            if (d.online.value_or(true))
                profiled.push_back(std::move(d));
    }
    if (report.world.services.size() > 1024)
        return fail("the dumps hold more than 1024 display services; give those of one Mac only");

    b.completeServices();
    const size_t serviceCount = report.world.services.size();
    for (size_t i = 0; i < serviceCount; ++i) {
        const Service& s = report.world.services[i];
        if (isClass(s, {"AppleCLCD2", "IOMobileFramebufferShim"}))
            b.findSiliconMonitor(i);
        else
            b.findIntelMonitor(i);
    }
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
    if (b.monitors.empty() && profiled.empty()) {
        std::string names;
        for (const DumpFile& f : files)
            names += (names.empty() ? "" : " and ") + f.name;
        return fail(names + ": no display in " + (files.size() == 1 ? "the dump" : "these dumps") +
                    " (no AppleCLCD2 or IOMobileFramebufferShim with DisplayAttributes, no "
                    "AppleDisplay with IODisplayEDID" +
                    (files.size() == 1 ? ")" : ", no system_profiler display)"));
    }
    if (b.monitors.size() + profiled.size() > 64)
        return fail("the dumps describe more than 64 displays");

    // Pair the system_profiler displays with the registry's monitors; the
    // others become displays of their own, known only from system_profiler.
    std::vector<const ProfiledDisplay*> alone;
    for (const ProfiledDisplay& p : profiled) {
        const long hit = matchProfiled(b.monitors, p);
        if (hit >= 0)
            b.monitors[static_cast<size_t>(hit)].profiled = &p;
        else
            alone.push_back(&p);
    }
    if (!b.monitors.empty() && !profiled.empty() && alone.size() == profiled.size())
        report.warnings.emplace_back("no system_profiler display matches a monitor of the ioreg "
                                     "dump; are both from the same Mac?");

    struct Placed {
        Display d;
        std::string name;
        const ProfiledDisplay* p;
        bool builtin;
        std::string layoutSource;
        bool modeInferred = false; // points, pixels and scale of its mode
        bool idInferred = false;
    };
    std::vector<Placed> placed;
    for (const Monitor& m : b.monitors) {
        Placed x{Display{}, m.name, m.profiled, m.builtin, m.layoutSource};
        x.d.vendor = static_cast<uint32_t>(m.vendor);
        x.d.model = static_cast<uint32_t>(m.model);
        x.d.serial = static_cast<uint32_t>(m.serial);
        x.d.isBuiltin = m.builtin;
        x.d.width = m.width;
        x.d.height = m.height;
        x.d.mode = DisplayMode{};
        x.d.mode->refreshRate = m.refresh;
        if (m.kind == MonitorKind::Intel)
            x.d.ioService = static_cast<long>(m.service);
        const std::string which = "display \"" + m.name + "\"";
        for (const std::pair<const char*, int64_t>& n :
             {std::make_pair("vendor", m.vendor), std::make_pair("model", m.model),
              std::make_pair("serial", m.serial)})
            if (n.second < 0 || n.second > 0xFFFFFFFFll)
                b.invent(which + ": its " + n.first + " number " + std::to_string(n.second) +
                         " does not fit CoreGraphics' 32 bits; cut to " +
                         std::to_string(static_cast<uint32_t>(n.second)) +
                         ", so the library cannot match it to its service, as on the Mac");
        placed.push_back(x);
    }
    for (const ProfiledDisplay* p : alone) {
        Placed x{Display{}, p->name.empty() ? "unnamed display" : p->name, p,
                 p->builtin.value_or(false), "system_profiler"};
        const EdidFacts f = edidFacts(p->edid);
        x.d.vendor = p->vendorId.value_or(f.valid ? f.vendor : 0);
        x.d.model = p->productId.value_or(f.valid ? f.product : 0);
        x.d.serial = p->serialNumber.value_or(f.valid ? f.serial : 0);
        x.d.isBuiltin = x.builtin;
        x.d.mode = DisplayMode{};
        // CoreDisplay's answer, as System Information shows the monitor.
        Value info = Value::dict({{"DisplayVendorID", x.d.vendor},
                                  {"DisplayProductID", x.d.model},
                                  {"DisplaySerialNumber", x.d.serial}});
        if (f.valid)
            addEdidInfo(&info, p->edid, f);
        if (!p->name.empty())
            info.set("DisplayProductName", Value::dict({{"en_US", p->name}}));
        if (p->week)
            info.set("DisplayWeekManufacture", *p->week);
        if (p->year)
            info.set("DisplayYearManufacture", *p->year);
        info.set("kCGDisplayPixelWidth", p->pixelWidth);
        info.set("kCGDisplayPixelHeight", p->pixelHeight);
        info.set("InferredFrom", "system_profiler");
        x.d.coreDisplayInfo = info;
        std::string shown = "name";
        if (p->vendorId || p->productId || p->serialNumber)
            shown += ", numbers";
        if (p->week || p->year)
            shown += ", date";
        if (f.valid)
            shown += ", EDID";
        b.invent("display \"" + x.name +
                 "\": only system_profiler describes it, so its CoreDisplay answer is inferred "
                 "from what system_profiler shows (" +
                 shown + ")");
        placed.push_back(x);
    }

    // Sizes, scale, refresh, flags.
    for (Placed& x : placed) {
        const std::string which = "display \"" + x.name + "\"";
        if (x.p) {
            const ProfiledDisplay& p = *x.p;
            const uint32_t pw = p.pixelWidth ? p.pixelWidth : static_cast<uint32_t>(x.d.width);
            const uint32_t ph = p.pixelHeight ? p.pixelHeight : static_cast<uint32_t>(x.d.height);
            uint32_t w = p.pointWidth ? p.pointWidth : pw;
            uint32_t h = p.pointHeight ? p.pointHeight : ph;
            if (!p.pointWidth && p.retina && pw > 0) {
                w = pw / 2;
                h = ph / 2;
                b.invent(which +
                         ": system_profiler shows no \"UI Looks like\"; its Retina panel "
                         "is taken at half its pixels, " +
                         std::to_string(w) + " x " + std::to_string(h) + " points");
                x.modeInferred = true;
            } else if (!p.pointWidth && pw > 0) {
                b.invent(which + ": system_profiler shows no \"UI Looks like\"; its mode is " +
                         "taken as its resolution at scale 1, " + std::to_string(w) + " x " +
                         std::to_string(h) + " points");
                x.modeInferred = true;
            }
            // AppKit's backing scale is 2 for every HiDPI mode, also the
            // scaled ones ("1440 x 900" on a 2560 x 1600 panel).
            const bool hiDpi = w > 0 && pw * 2 >= w * 3;
            x.d.width = w;
            x.d.height = h;
            x.d.mode->pixelWidth = hiDpi ? w * 2 : w;
            x.d.mode->pixelHeight = hiDpi ? h * 2 : h;
            if (p.refreshRate > 0)
                x.d.mode->refreshRate = p.refreshRate;
            x.d.isMain = p.main.value_or(false);
            x.d.inMirrorSet = p.mirror.value_or(false);
            x.d.rotation = p.rotation.value_or(0);
            if (p.displayId)
                x.d.id = *p.displayId;
            if (!p.pointWidth && !p.pixelWidth && w > 0) {
                b.invent(which + ": system_profiler shows no resolution; " + std::to_string(w) +
                         " x " + std::to_string(h) + " taken from " + x.layoutSource);
                x.modeInferred = true;
            }
        } else if (x.d.width > 0 && x.d.height > 0) {
            x.modeInferred = true;
            b.invent(which + ": its current mode is taken as " + x.layoutSource + ", " +
                     std::to_string(static_cast<uint32_t>(x.d.width)) + " x " +
                     std::to_string(static_cast<uint32_t>(x.d.height)) + " points at scale 1" +
                     (x.d.mode->refreshRate > 0 ? ", " + hz(x.d.mode->refreshRate) + " Hz" : "") +
                     " (no system_profiler output was given)");
        }
        if (x.d.width <= 0 || x.d.height <= 0) {
            x.d.width = 1920;
            x.d.height = 1080;
            b.invent(which + ": its size is not in the dumps; 1920 x 1080 points made up");
            addInference(&x.d.inferred, "Bounds", "size");
            x.modeInferred = true;
        }
        if (x.d.mode->refreshRate <= 0) {
            x.d.mode->refreshRate = 60;
            b.invent(which + ": its refresh rate is not in the dumps; 60 Hz made up");
            addInference(&x.d.inferred, "Mode", "refresh");
        }
        if (x.modeInferred) {
            addInference(&x.d.inferred, "Bounds", "size");
            addInference(&x.d.inferred, "Mode", "mode");
        }
    }

    // The main display: system_profiler's, else the first built-in, else the first.
    size_t main = placed.size();
    for (size_t i = 0; i < placed.size(); ++i)
        if (placed[i].d.isMain && main == placed.size())
            main = i;
    if (main == placed.size()) {
        for (size_t i = 0; i < placed.size() && main == placed.size(); ++i)
            if (placed[i].builtin)
                main = i;
        const bool builtin = main != placed.size();
        if (!builtin)
            main = 0;
        b.invent("display \"" + placed[main].name + "\" is taken as the main display: it is the " +
                 (builtin ? "first built-in one" : "first one") +
                 (profiled.empty() ? " (no system_profiler output was given)"
                                   : " (system_profiler marks no main display)"));
        for (Placed& x : placed)
            addInference(&x.d.inferred, "IsMain", "main");
    }
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i].d.isMain = i == main;
    // CoreGraphics lists the main display first.
    std::stable_partition(placed.begin(), placed.end(), [](const Placed& x) { return x.d.isMain; });

    // Left to right from the main display at the origin: no dump shows the
    // desktop arrangement.
    double x0 = 0;
    for (Placed& x : placed) {
        x.d.x = x0;
        x.d.y = 0;
        x0 += x.d.width;
    }
    if (placed.size() > 1) {
        b.invent("the displays are placed left to right from the main display at 0,0: no dump "
                 "shows the desktop arrangement");
        for (Placed& x : placed)
            addInference(&x.d.inferred, "Bounds", "layout");
    }

    // Display IDs: system_profiler's, else the smallest unused, in order.
    bool madeUp = false;
    for (size_t i = 0; i < placed.size(); ++i) {
        auto used = [&](uint32_t id, size_t before) {
            for (size_t j = 0; j < before; ++j)
                if (placed[j].d.id == id)
                    return true;
            return false;
        };
        if (placed[i].d.id != 0 && !used(placed[i].d.id, i))
            continue;
        uint32_t id = 1;
        while (used(id, placed.size()))
            ++id;
        placed[i].d.id = id;
        placed[i].idInferred = true;
        addInference(&placed[i].d.inferred, "ID", "displayId");
        madeUp = true;
    }
    if (madeUp)
        b.invent("CoreGraphics display IDs made up in the order above (the dumps hold none)");

    for (Placed& x : placed) {
        Screen s;
        s.screenNumber = x.d.id;
        s.backingScaleFactor =
            x.d.mode->pixelWidth && x.d.width > 0 ? x.d.mode->pixelWidth / x.d.width : 1.0;
        if (x.idInferred)
            addInference(&s.inferred, "ScreenNumber", "displayId");
        if (x.modeInferred)
            addInference(&s.inferred, "BackingScaleFactor", "scale");
        report.world.screens.push_back(s);
        report.world.displays.push_back(std::move(x.d));
    }
    report.world.source = "dump";
    for (const std::string& w : report.warnings)
        report.world.partial += (report.world.partial.empty() ? "" : "; ") + w;
    if (out)
        *out = std::move(report);
    return true;
}

} // namespace macsim
