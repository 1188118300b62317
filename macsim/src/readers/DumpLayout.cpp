// DumpLayout.cpp - a world's displays from the monitors of the ioreg dumps and
// the displays of the system_profiler ones, in named phases: pairing, sizes
// and flags, the main display, the arrangement, the display IDs.
#include "readers/DumpLayout.h"
#include "world/EdidFacts.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace macsim {
namespace detail {

namespace {

// What the phases share: the report they add to and the monitors they place.
struct Layout {
    ImportReport* report;
    // The caller's own list, not a copy: pairProfiled writes its matches into it and placeDisplays
    // reads them from there.
    std::vector<Monitor>& monitors;

    void invent(const std::string& sentence) { report->invented.push_back(sentence); }
};

// One display of the world to be, with what the phases need to know of it.
struct Placed {
    Display d;
    std::string name;
    // Null when no system_profiler display was paired. Otherwise it points into the list passed to
    // layOutDisplays, which must stay unchanged while the phases run.
    const ProfiledDisplay* p;
    bool builtin;
    // Names where the size came from, for the sentences of the report.
    std::string layoutSource;
    bool modeInferred = false; // points, pixels and scale of its mode
    bool idInferred = false;
};

// Two empty texts do not count as equal; otherwise displays that merely lack a name or serial text
// would be paired.
bool sameText(const std::string& a, const std::string& b)
{
    return !a.empty() && a == b;
}

// Which monitor of the registry a system_profiler display describes.
long matchProfiled(const std::vector<Monitor>& monitors, const ProfiledDisplay& p)
{
    // The passes go from strong evidence to weak: all three numbers, then the serial text, then
    // the name, then both being built in. Every monitor is tried in one pass before the next
    // begins, so a shared name on the first monitor cannot beat matching numbers on the second.
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = 0; i < monitors.size(); ++i) {
            const Monitor& m = monitors[i];
            // A monitor that is already paired is passed over, so two identical displays are
            // spread over two monitors.
            if (m.profiled)
                continue;
            // All three numbers must be present and agree. The product number may also equal just
            // the low 16 bits of the model: 0xA0F0 matches a model of 0x1A0F0.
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

// Two decimals for the report's sentences: 59.951 becomes "59.95".
std::string hz(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

// Pair the system_profiler displays with the registry's monitors; the
// others become displays of their own, known only from system_profiler.
std::vector<const ProfiledDisplay*> pairProfiled(Layout& b,
                                                 const std::vector<ProfiledDisplay>& profiled)
{
    std::vector<const ProfiledDisplay*> alone;
    for (const ProfiledDisplay& p : profiled) {
        // Displays are matched in the order given, and each match is recorded at once so that the
        // next search skips that monitor.
        const long hit = matchProfiled(b.monitors, p);
        if (hit >= 0)
            b.monitors[static_cast<size_t>(hit)].profiled = &p;
        else
            alone.push_back(&p);
    }
    // The warning needs both kinds of dump and not a single pair. If at least one display matched,
    // the remaining ones are simply placed on their own.
    if (!b.monitors.empty() && !profiled.empty() && alone.size() == profiled.size())
        b.report->warnings.emplace_back("no system_profiler display matches a monitor of the ioreg "
                                        "dump; are both from the same Mac?");
    return alone;
}

// One display per monitor, then one per system_profiler display of its own.
std::vector<Placed> placeDisplays(Layout& b, const std::vector<const ProfiledDisplay*>& alone)
{
    std::vector<Placed> placed;
    for (const Monitor& m : b.monitors) {
        Placed x{Display{}, m.name, m.profiled, m.builtin, m.layoutSource};
        // The casts keep the low 32 bits, so 4294967297 becomes 1. The loop further down tests the
        // uncut numbers and reports each one that did not fit.
        x.d.vendor = static_cast<uint32_t>(m.vendor);
        x.d.model = static_cast<uint32_t>(m.model);
        x.d.serial = static_cast<uint32_t>(m.serial);
        x.d.isBuiltin = m.builtin;
        x.d.width = m.width;
        x.d.height = m.height;
        x.d.mode = DisplayMode{};
        x.d.mode->refreshRate = m.refresh;
        // Only monitors of the Intel kind are tied to a service of the world; for the others the
        // field keeps its default.
        if (m.kind == MonitorKind::Intel)
            x.d.ioService = static_cast<long>(m.service);
        const std::string which = "display \"" + m.name + "\"";
        for (const std::pair<const char*, int64_t>& n :
             {std::make_pair("vendor", m.vendor), std::make_pair("model", m.model),
              std::make_pair("serial", m.serial)})
            if (n.second < 0 || n.second > 0xFFFFFFFFll)
                // As the dump prints it: ioreg's numbers are unsigned 64-bit
                // ones, kept bit for bit (18446744073709551615, not -1).
                b.invent(which + ": its " + n.first + " number " +
                         std::to_string(static_cast<uint64_t>(n.second)) +
                         " does not fit CoreGraphics' 32 bits; cut to " +
                         std::to_string(static_cast<uint32_t>(n.second)) +
                         ", so the library cannot match it to its service, as on the Mac");
        placed.push_back(x);
    }
    for (const ProfiledDisplay* p : alone) {
        Placed x{Display{}, p->name.empty() ? "unnamed display" : p->name, p,
                 p->builtin.value_or(false), "system_profiler"};
        const EdidFacts f = edidFacts(p->edid);
        // Each number is taken from system_profiler if shown there, else from a valid EDID, else
        // it is 0. The choice is made per number, so one display can mix both sources.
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
        // Lists what the inference rests on: a display with a serial number and a valid EDID but
        // no date reads "name, numbers, EDID".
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
    return placed;
}

// Sizes, scale, refresh, flags.
void settleSizes(Layout& b, std::vector<Placed>& placed)
{
    for (Placed& x : placed) {
        const std::string which = "display \"" + x.name + "\"";
        if (x.p) {
            const ProfiledDisplay& p = *x.p;
            // Where system_profiler shows no pixels, the size that placeDisplays took from the
            // monitor stands in. Points then fall back to these pixels, so a missing point size
            // means scale 1 unless the Retina case below halves it.
            const uint32_t pw = p.pixelWidth ? p.pixelWidth : static_cast<uint32_t>(x.d.width);
            const uint32_t ph = p.pixelHeight ? p.pixelHeight : static_cast<uint32_t>(x.d.height);
            uint32_t w = p.pointWidth ? p.pointWidth : pw;
            uint32_t h = p.pointHeight ? p.pointHeight : ph;
            // A Retina panel of 2880 x 1800 pixels with no point size becomes 1440 x 900 points.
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
            // The mode's pixels are twice its points, not the panel's own. With 2560 panel pixels,
            // 1440 points pass the test (5120 >= 4320) and give 2880 mode pixels, while 1920
            // points fail it (5120 < 5760) and stay at 1920.
            x.d.mode->pixelWidth = hiDpi ? w * 2 : w;
            x.d.mode->pixelHeight = hiDpi ? h * 2 : h;
            if (p.refreshRate > 0)
                x.d.mode->refreshRate = p.refreshRate;
            x.d.isMain = p.main.value_or(false);
            x.d.inMirrorSet = p.mirror.value_or(false);
            x.d.rotation = p.rotation.value_or(0);
            // Provisional: assignDisplayIds replaces it if it is 0 or already used by a display
            // earlier in the list.
            if (p.displayId)
                x.d.id = *p.displayId;
            if (!p.pointWidth && !p.pixelWidth && w > 0) {
                b.invent(which + ": system_profiler shows no resolution; " + std::to_string(w) +
                         " x " + std::to_string(h) + " taken from " + x.layoutSource);
                x.modeInferred = true;
            }
        } else if (x.d.width > 0 && x.d.height > 0) {
            // No system_profiler display was paired with this monitor, so its registry size serves
            // as the mode and everything derived from it is marked as inferred.
            x.modeInferred = true;
            b.invent(which + ": its current mode is taken as " + x.layoutSource + ", " +
                     std::to_string(static_cast<uint32_t>(x.d.width)) + " x " +
                     std::to_string(static_cast<uint32_t>(x.d.height)) + " points at scale 1" +
                     (x.d.mode->refreshRate > 0 ? ", " + hz(x.d.mode->refreshRate) + " Hz" : "") +
                     " (no system_profiler output was given)");
        }
        // This comes after both branches, so it also catches a paired display whose sources give
        // no size. If either side is missing, both are replaced.
        if (x.d.width <= 0 || x.d.height <= 0) {
            x.d.width = 1920;
            x.d.height = 1080;
            b.invent(which + ": its size is not in the dumps; 1920 x 1080 points made up");
            addInference(&x.d.inferred, "Bounds", "size");
            x.modeInferred = true;
        }
        // Checked last, once a rate from system_profiler has had its chance to replace the
        // monitor's own.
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
}

// The main display: system_profiler's, else the first built-in, else the first.
void chooseMain(Layout& b, std::vector<Placed>& placed,
                const std::vector<ProfiledDisplay>& profiled)
{
    // The list's size stands for "none found yet", so the first display marked as main wins.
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
        // The mark goes on every display, not just the chosen one, because guessing the main
        // display also settles the flag of all the others.
        for (Placed& x : placed)
            addInference(&x.d.inferred, "IsMain", "main");
    }
    // Exactly one display keeps the flag: if system_profiler marked two, the later one loses it
    // here.
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i].d.isMain = i == main;
    // CoreGraphics lists the main display first.
    std::stable_partition(placed.begin(), placed.end(), [](const Placed& x) { return x.d.isMain; });
}

// Left to right from the main display at the origin: no dump shows the
// desktop arrangement.
void arrangeLeftToRight(Layout& b, std::vector<Placed>& placed)
{
    // Relies on chooseMain having moved the main display to the front, so that it lands at 0,0.
    // Widths of 1440 and 1920 give x positions 0 and 1440.
    double x0 = 0;
    for (Placed& x : placed) {
        x.d.x = x0;
        x.d.y = 0;
        x0 += x.d.width;
    }
    // A single display at the origin is no guess, so neither the sentence nor the mark is added
    // for it.
    if (placed.size() > 1) {
        b.invent("the displays are placed left to right from the main display at 0,0: no dump "
                 "shows the desktop arrangement");
        for (Placed& x : placed)
            addInference(&x.d.inferred, "Bounds", "layout");
    }
}

// Display IDs: system_profiler's, else the smallest unused, in order.
void assignDisplayIds(Layout& b, std::vector<Placed>& placed)
{
    bool madeUp = false;
    for (size_t i = 0; i < placed.size(); ++i) {
        // Tests whether one of the first `before` displays has the ID. Keeping an ID looks only at
        // earlier displays, so the first holder keeps it; making one up looks at the whole list,
        // so it cannot take an ID that a later display brings along. For example, 0, 1, 1 becomes
        // 2, 1, 3.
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
}

} // namespace

// Adds one display and one screen per monitor or unpaired system_profiler display to the report's
// world. The order of the phases matters: pairing must come before placing, sizes before the
// arrangement that sums the widths, the main display before the arrangement that starts from it,
// and the IDs last, so that made-up ones follow the final order.
void layOutDisplays(std::vector<Monitor>& monitors, const std::vector<ProfiledDisplay>& profiled,
                    ImportReport* report)
{
    Layout b{report, monitors};
    std::vector<Placed> placed = placeDisplays(b, pairProfiled(b, profiled));
    settleSizes(b, placed);
    chooseMain(b, placed, profiled);
    arrangeLeftToRight(b, placed);
    assignDisplayIds(b, placed);
    for (Placed& x : placed) {
        Screen s;
        // The screen is linked to its display by this number, so the IDs must be settled before
        // this loop.
        s.screenNumber = x.d.id;
        // 2880 mode pixels over 1440 points give 2. A mode without a pixel width, as when the size
        // was made up, gives 1.
        s.backingScaleFactor =
            x.d.mode->pixelWidth && x.d.width > 0 ? x.d.mode->pixelWidth / x.d.width : 1.0;
        if (x.idInferred)
            addInference(&s.inferred, "ScreenNumber", "displayId");
        if (x.modeInferred)
            addInference(&s.inferred, "BackingScaleFactor", "scale");
        report->world.screens.push_back(s);
        // The display is moved out last, because the screen above is filled from it.
        report->world.displays.push_back(std::move(x.d));
    }
}

} // namespace detail
} // namespace macsim
