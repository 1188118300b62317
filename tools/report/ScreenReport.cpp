// ScreenReport.cpp - reading screens through the C interface and showing them.
#include "report/ScreenReport.h"

#include "report/ProfileOrigin.h"
#include "report/TextTable.h"

#include <CoreGraphics/CoreGraphics.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace karvo2 {

// Rounds to the given number of decimals, so fixed(59.951, 2) gives "59.95" and fixed(2, 1) gives
// "2.0". snprintf never writes past the 64 bytes; a longer number would be cut short, still with
// its closing zero.
std::string fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The tests run from the strongest evidence to the weakest and the first that fits wins, so their
// order is part of the result: a record with bytes is "IOKit EDID" even if CoreDisplay was asked
// about the same display.
std::string sourceOfRecord(bool hasEdid, const EdidFacts& edid, uint32_t displayId,
                           const std::string& location, const EnumerationEvidence& evidence)
{
    if (!hasEdid)
        return "none";
    if (edid.byteCount > 0)
        return "IOKit EDID";
    // With nothing observed, the set and the map below say nothing about the display, so their
    // lack of an entry must not be read as evidence.
    if (!evidence.observed)
        return "unknown";
    if (evidence.coreDisplayAsked.count(displayId))
        return "CoreDisplay";
    // The location has to equal the registry path exactly. An empty location is refused even if
    // the map should hold an empty key, as it names no service.
    const auto framebuffer = evidence.framebufferClasses.find(location);
    if (!location.empty() && framebuffer != evidence.framebufferClasses.end())
        return framebuffer->second;
    return "unknown";
}

// Fills the facts in an order that matters in places: the record's source, the profile's origin
// and the size comparison are worked out from fields set earlier. The fields inferred and
// notRecorded are not touched here and keep their defaults.
ScreenFacts readScreen(KaScreen* screen, uint32_t index, const EnumerationEvidence& evidence)
{
    ScreenFacts s;
    s.index = index;
    s.displayId = KaGetMacScreenDisplayId(screen);
    s.bounds = KaGetScreenBounds(screen);
    s.renderingSize = KaGetScreenRenderingSize(screen);
    s.scale = KaGetScreenScale(screen);
    s.refreshRate = KaGetScreenRefreshRate(screen);
    s.rotation = KaGetScreenRotation(screen);
    s.colorDepth = KaGetScreenColorDepth(screen);
    s.primary = KaIsScreenPrimary(screen);
    s.mirroring = KaIsScreenMirroring(screen);
    // The location may come back null, and building a std::string from a null pointer is
    // undefined, so null becomes the empty string that the rest of the code takes as unknown.
    const char* location = KaGetMacScreenDisplayLocation(screen);
    s.location = location ? location : "";
    KaEdid* edid = KaGetScreenEdid(screen);
    s.hasEdid = edid != nullptr;
    if (edid)
        s.edid = readEdidFacts(edid);
    // Needs hasEdid, edid, displayId and location, so it has to stay below the lines that set
    // them.
    s.edidSource = sourceOfRecord(s.hasEdid, s.edid, s.displayId, s.location, evidence);
    s.profileSupported = KaSupportsScreenProfile(screen);
    uint32_t size = 0;
    // The first call passes no buffer and only asks for the size; the second fills a buffer of
    // that size. If either fails, profilePath stays empty, which is shown as null or "-". The text
    // ends at the first zero byte in the buffer.
    if (KaGetScreenProfile(screen, nullptr, &size) && size > 0) {
        std::vector<char> buffer(size, 0);
        if (KaGetScreenProfile(screen, buffer.data(), &size))
            s.profilePath.assign(buffer.data());
    }
    // Relies on displayId and profilePath being set above. With an empty path the answer is empty
    // without ColorSync being asked.
    s.profileOrigin = profileOrigin(s.displayId, s.profilePath);
    s.gammaSupported = KaSupportsScreenGraphicsCardGamma(screen);
    // The C interface has no call for the table length; ask the display services
    // as any application on the Mac may.
    s.gammaCapacity = CGDisplayGammaTableCapacity(s.displayId);
    s.builtin = KaIsScreenBuiltin(screen);
    // The result can be dropped for the UUID, because an empty string already means that there is
    // none. The name keeps its result in hasName, since a name that was given may itself be empty.
    readText(KaGetScreenUuid, screen, &s.uuid);
    s.hasName = readText(KaGetScreenLocalizedName, screen, &s.localizedName);
    s.physicalSize = KaGetScreenPhysicalSize(screen);
    // Without a record, s.edid holds only its defaults, so hasEdid is tested before the two sizes
    // are compared.
    s.physicalSizeDiffers = s.hasEdid && physicalSizesDiffer(s.physicalSize, s.edid.screenSize);
    s.workArea = KaGetScreenWorkArea(screen);
    s.safeArea = KaGetScreenSafeAreaInsets(screen);
    s.edr = KaGetScreenEdr(screen);
    s.modeCount = KaGetScreenModeCount(screen);
    s.currentMode = KaGetScreenCurrentMode(screen);
    return s;
}

// A const pointer at namespace scope is private to its source file by default. The extern
// declaration in the included header is what lets other files link to this one, and the same holds
// for the help and legend texts below.
const char* const kNotRecorded = "not recorded in the dump";

// The name must match the string stored in s.inferred exactly, so the member names passed by
// printScreenTables have to stay the same as those used where the list is filled.
bool isInferred(const ScreenFacts& s, const std::string& member)
{
    for (const auto& i : s.inferred)
        if (i.first == member)
            return true;
    return false;
}

// Takes the C function as a pointer so that one routine serves every text getter of this shape,
// such as those for the UUID and the localized name. On failure *text is left as it was; callers
// that treat empty as "none" must pass an empty string.
bool readText(bool (*get)(KaScreen*, char*, uint32_t*), KaScreen* screen, std::string* text)
{
    uint32_t size = 0;
    // A size of 0 has to stop here: with an empty vector, data() would point to nothing that could
    // be read as text.
    if (!get(screen, nullptr, &size) || size == 0)
        return false;
    std::vector<char> buffer(size, 0);
    if (!get(screen, buffer.data(), &size))
        return false;
    // Copies up to the first zero byte, so the closing zero and anything after it do not become
    // part of the string.
    text->assign(buffer.data());
    return true;
}

bool physicalSizesDiffer(const KaScreenSize& system, const KaScreenSize& edid)
{
    const double kTolerance = 10.0;
    // Written as a negation so that a NaN counts as unknown too: every comparison with NaN is
    // false, which makes the whole test true and the answer false.
    if (!(system.width > 0 && system.height > 0 && edid.width > 0 && edid.height > 0))
        return false;
    // The limit is inclusive. 600 x 340 against 610 x 340 is still the same size, while 611 x 340
    // differs. 340 x 600 against 600 x 340 fails the first test below but passes the turned one,
    // so a rotated screen does not count as different.
    auto near = [&](double a, double b) { return std::fabs(a - b) <= kTolerance; };
    const bool same = near(system.width, edid.width) && near(system.height, edid.height);
    const bool turned = near(system.width, edid.height) && near(system.height, edid.width);
    return !same && !turned;
}

std::string modeFlagNames(uint32_t flags)
{
    // The order here is the order of the words in the result. No name may contain a space, because
    // modeToJson splits the joined text at spaces to get the names back.
    static const std::pair<uint32_t, const char*> names[] = {
        {KA_MODE_USABLE_FOR_DESKTOP, "usable"}, {KA_MODE_NATIVE, "native"},
        {KA_MODE_DEFAULT, "default"},           {KA_MODE_INTERLACED, "interlaced"},
        {KA_MODE_STRETCHED, "stretched"},       {KA_MODE_CURRENT, "current"}};
    // A space goes before each name but the first: the usable and current bits together give
    // "usable current". No known bit gives an empty string, and bits outside the table are
    // ignored.
    std::string text;
    for (const auto& n : names)
        if (flags & n.first)
            text += (text.empty() ? "" : " ") + std::string(n.second);
    return text;
}

nlohmann::ordered_json modeToJson(const KaDisplayMode& m)
{
    nlohmann::ordered_json flags = nlohmann::ordered_json::array();
    const std::string names = modeFlagNames(m.flags);
    // Takes the names apart again. For "usable native", the first round finds the space at 6, adds
    // "usable" and moves start to 7; the second finds no space, adds "native" and sets start to
    // 13, the length, which ends the loop. An empty string never enters it, so flags stays an
    // empty array.
    for (size_t start = 0; start < names.size();) {
        const size_t end = names.find(' ', start);
        // When no space is left, end is npos, and as a count that means everything up to the end
        // of the string.
        flags.push_back(names.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? names.size() : end + 1;
    }
    // As everywhere in the JSON, what the system does not say is null: a
    // refresh rate of 0, bits per pixel 0.
    return {{"size", {{"width", m.size.width}, {"height", m.size.height}}},
            {"pixelSize", {{"width", m.pixelSize.width}, {"height", m.pixelSize.height}}},
            {"refreshRate",
             m.refreshRate > 0 ? nlohmann::ordered_json(m.refreshRate) : nlohmann::ordered_json()},
            {"bitsPerPixel",
             m.bitsPerPixel ? nlohmann::ordered_json(m.bitsPerPixel) : nlohmann::ordered_json()},
            {"flags", flags},
            {"ioFlags", m.ioFlags},
            {"ioModeId", m.ioModeId}};
}

// Uses null for what is not known, so that a reader can tell it from a real 0 or an empty text.
// The type ordered_json keeps members as they were inserted, so the order of the assignments is
// the order in the output.
nlohmann::ordered_json screenToJson(const ScreenFacts& s)
{
    // Both branches have to build a JSON value explicitly, since a conditional expression needs
    // one common type for a number and null.
    auto positiveOrNull = [](double v) {
        return v > 0 ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json j;
    j["index"] = s.index;
    j["displayId"] = s.displayId;
    j["bounds"] = {{"x", s.bounds.x},
                   {"y", s.bounds.y},
                   {"width", s.bounds.width},
                   {"height", s.bounds.height}};
    j["renderingSize"] = {{"width", s.renderingSize.width}, {"height", s.renderingSize.height}};
    j["scale"] = {{"x", s.scale.x}, {"y", s.scale.y}};
    // 0 is what the display services answer when they do not know.
    j["refreshRate"] = positiveOrNull(s.refreshRate);
    j["rotation"] = s.rotation;
    j["colorDepth"] =
        s.colorDepth > 0 ? nlohmann::ordered_json(s.colorDepth) : nlohmann::ordered_json(nullptr);
    j["primary"] = s.primary;
    j["mirroring"] = s.mirroring;
    j["location"] =
        s.location.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.location);
    if (s.hasEdid) {
        // The source and the HDR part are added to the record's own JSON here, which places them
        // after the members that edidToJson wrote.
        nlohmann::ordered_json monitor = edidToJson(s.edid);
        monitor["source"] = s.edidSource;
        monitor["hdr"] = hdrToJson(s.edid.extensions.hdr);
        j["monitor"] = std::move(monitor);
    } else {
        j["monitor"] = nullptr;
    }
    // The profile and gamma fields then hold nothing worth showing, and printing them would pass
    // defaults off as answers. The same two names appear in the notRecorded array that
    // addInferenceMarks writes.
    if (s.notRecorded) {
        j["profile"] = nullptr;
        j["gamma"] = nullptr;
    } else {
        j["profile"] = profileToJson(s.profileSupported, s.profilePath, s.profileOrigin);
        j["gamma"] = {{"supported", s.gammaSupported},
                      {"capacity", s.gammaSupported && s.gammaCapacity > 0
                                       ? nlohmann::ordered_json(s.gammaCapacity)
                                       : nlohmann::ordered_json(nullptr)}};
    }
    j["builtin"] = s.builtin;
    // Tests hasName and not the text, so a name that was given but is empty comes out as "" and
    // only a missing one as null. A default-constructed JSON value is null.
    j["name"] = s.hasName ? nlohmann::ordered_json(s.localizedName) : nlohmann::ordered_json();
    j["uuid"] = s.uuid.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s.uuid);
    // One positive side is enough for the size to be shown. physicalSizesDiffer is stricter and
    // needs all four sides positive, so differsFromEdid is false for such a half-known size.
    if (s.physicalSize.width > 0 || s.physicalSize.height > 0)
        j["physicalSize"] = {{"width", s.physicalSize.width},
                             {"height", s.physicalSize.height},
                             {"differsFromEdid", s.physicalSizeDiffers}};
    else
        j["physicalSize"] = nullptr;
    // All zero: AppKit shows no screen for the display.
    const KaRect& a = s.workArea;
    // All four numbers are tested because x or y alone may be 0 or negative for a real area, as on
    // a screen placed left of the main one.
    if (a.x != 0 || a.y != 0 || a.width != 0 || a.height != 0)
        j["workArea"] = {{"x", a.x}, {"y", a.y}, {"width", a.width}, {"height", a.height}};
    else
        j["workArea"] = nullptr;
    j["safeAreaInsets"] = {{"top", s.safeArea.top},
                           {"left", s.safeArea.left},
                           {"bottom", s.safeArea.bottom},
                           {"right", s.safeArea.right}};
    // Goes by the bit in edr.known and not by the value, so a known 0 stays a number and an
    // unknown value becomes null whatever the field holds.
    auto known = [&](uint32_t bit, double value) {
        return (s.edr.known & bit) ? nlohmann::ordered_json(value) : nlohmann::ordered_json();
    };
    j["edr"] = {{"current", known(KA_EDR_CURRENT_KNOWN, s.edr.current)},
                {"potential", known(KA_EDR_POTENTIAL_KNOWN, s.edr.potential)},
                {"reference", known(KA_EDR_REFERENCE_KNOWN, s.edr.reference)}};
    j["modeCount"] = s.modeCount;
    // Flags of 0 are taken as having no current mode, because the zero-initialized mode looks just
    // like that. printModeTable uses the same test.
    j["currentMode"] =
        s.currentMode.flags != 0 ? modeToJson(s.currentMode) : nlohmann::ordered_json();
    addInferenceMarks(&j, s);
    return j;
}

// The arrays are written even when empty, so a reader of the JSON finds both members in each case.
// The pointer j must not be null and must refer to an object or a null value, which the first
// assignment turns into an object.
void addInferenceMarks(nlohmann::ordered_json* j, const ScreenFacts& s)
{
    // Which values the world made up, and what it cannot know.
    nlohmann::ordered_json inferred = nlohmann::ordered_json::array();
    for (const auto& i : s.inferred)
        inferred.push_back({{"member", i.first}, {"reason", i.second}});
    (*j)["inferred"] = std::move(inferred);
    (*j)["notRecorded"] = s.notRecorded ? nlohmann::ordered_json::array({"gamma", "profile"})
                                        : nlohmann::ordered_json::array();
}

nlohmann::ordered_json profileToJson(bool supported, const std::string& path,
                                     const std::string& origin)
{
    // An empty path or origin means that none is known, so it becomes null and not "".
    auto textOrNull = [](const std::string& text) {
        return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
    };
    return {{"supported", supported}, {"path", textOrNull(path)}, {"origin", textOrNull(origin)}};
}

// "2023-W40", "2022", "MY 2018" or "-": the date in a narrow column.
static std::string shortDateText(const KaManufactureYear& date)
{
    if (date.year <= 0) // a record that carries no date
        return "-";
    // The week is padded to two digits: week 5 of 2023 gives "2023-W05". A week of 0 or less falls
    // through to the next test and leaves "2023".
    if (date.type == 1 && date.week > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%d-W%02d", date.year, date.week);
        return text;
    }
    if (date.type == 1)
        return std::to_string(date.year);
    // Type 2 is a model year, marked "MY" so that it is not read as the year the monitor was made.
    // Types other than 1 and 2 end at "-" even when the year is positive.
    if (date.type == 2)
        return "MY " + std::to_string(date.year);
    return "-";
}

// The names on the left repeat the headers built in printScreenTables, and the source values
// repeat the strings sourceOfRecord returns. Changing either means changing this text too.
const char* const kScreenColumnsHelp = R"(Columns of the tables:
  #          the screen's index, in the library's order; profile, gamma and gamut take it
  display    the CoreGraphics display identifier
  bounds     (x, y) width x height of the screen on the desktop, in points
  pixels     the rendering size in device pixels
  scale      the backing scale factor (2.0 on a Retina screen)
  Hz         the refresh rate
  rot        the rotation in degrees
  bpp        the colour depth in bits per pixel
  flags      main: the main screen; mirror: part of a mirror set; built-in: the panel
             is built in
  maker      the three-letter manufacturer code of the monitor (from its EDID)
  vendor     its vendor ID in decimal, as ioreg's DisplayVendorID (EDID byte 8 << 8 | byte 9)
  model      its product ID in decimal, as ioreg's DisplayProductID
  product    the monitor's product name
  serial     its serial number text, or the numeric serial when it has no text
  preferred  the monitor's preferred resolution
  size       the physical image size, with its diagonal in inches
  made       week and year of manufacture (2023-W40), the year alone, or the model year (MY 2018)
  Zelvo      yes when the monitor comes from the library's own maker, Zelvo
             (manufacturer code QVA, QVB, QVC or QVD)
  source     where the monitor record came from. The library does not say, so the tool
             infers it from what a client can see:
             IOKit EDID: the record holds EDID bytes, which only the display service gives;
             CoreDisplay: CoreDisplay was asked about the display, which the library does
               only when the other sources gave nothing;
             AppleCLCD2 or IOMobileFramebufferShim: otherwise, the class of the registry
               service at the screen's location, whose display attributes filled the record;
             none: the screen has no record; unknown: nothing above fits
  -          a value the source does not give (manufacturer ID 0, serial 0, no date)
  gamma      entries of the graphics-card gamma table; none when there is no table
  origin     custom: the profile was assigned to the display; factory: its default
             profile; - when ColorSync does not say which
  profile    the colour profile file in use
  location   the display's path in the IOKit registry
With --wide, a last table:
  name       the name the system shows for the display (macOS 10.15 and later)
  UUID       the display's UUID, which survives a restart
  physical   the physical size the system reports; * when it differs from the EDID's
             image size by more than 10 mm (without an EDID the system guesses at 72 dpi)
The JSON also holds the work area (without the menu bar and the Dock), the
safe-area insets, the EDR headroom (null: not known) and the current mode;
karvo2 modes N lists every mode of a screen.
A file or pipe gets every value whole; a terminal gets tables cut to its width
(--wide keeps them whole there too).)";

// Holds no line breaks of its own: printScreenTables passes it through wrapText, which breaks it
// to the width of the output.
const char* const kMonitorLegend =
    "Zelvo: made by the library's own maker (codes QVA-QVD). source: where the record came "
    "from, inferred (IOKit EDID: it holds EDID bytes; CoreDisplay: CoreDisplay was asked; "
    "AppleCLCD2/IOMobileFramebufferShim: class of the service at the location); "
    "see karvo2 screens --help.";

const char* const kInferredLegend =
    "~: inferred, not shown by the dumps the world was built from (the notes say how).";

// Fills four tables in one pass over the screens and prints them afterwards, since a column's
// width depends on the cells of all rows. The index opens each row, so that a reader can match the
// lines of one screen across the tables.
void printScreenTables(std::ostream& out, const std::vector<ScreenFacts>& screens, size_t width,
                       bool legend, bool wide)
{
    if (screens.empty()) {
        out << "no screens\n";
        return;
    }
    TextTable geometry({"#", "display", "bounds", "pixels", "scale", "Hz", "rot", "bpp", "flags"});
    TextTable monitor({"#", "maker", "vendor", "model", "product", "serial", "preferred", "size",
                       "made", "Zelvo", "source"});
    TextTable system({"#", "gamma", "origin", "profile"});
    TextTable locations({"#", "location"});
    // The index and the display ID are what a person types next: never cut.
    for (TextTable* t : {&geometry, &monitor, &system, &locations})
        t->setCut(0, TextTable::Cut::Never);
    geometry.setCut(1, TextTable::Cut::Never);
    // The numbers are positions in the header list above, counted from 0. Inserting a column there
    // shifts them, and the wrong column would then be shortened first.
    for (size_t c : {4, 5, 10}) // product, serial, source
        monitor.setCut(c, TextTable::Cut::FreeText);
    system.setCut(3, TextTable::Cut::FreeText);
    locations.setCut(1, TextTable::Cut::FreeText);
    for (const ScreenFacts& s : screens) {
        const std::string index = std::to_string(s.index);
        // Joins the words with single spaces: a main screen that is also built in gives "main
        // built-in", and one with none of the three gives "-".
        std::string flags;
        if (s.primary)
            flags += "main";
        if (s.mirroring)
            flags += flags.empty() ? "mirror" : " mirror";
        if (s.builtin)
            flags += flags.empty() ? "built-in" : " built-in";
        // The text takes two characters for "0x", eight hex digits and the closing zero, 11 bytes
        // in all, so 16 are enough.
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", s.displayId);
        // "~" before a value the world inferred.
        const auto mark = [&](const char* member, const std::string& text) {
            return isInferred(s, member) ? "~" + text : text;
        };
        // The cells must follow the order of the header. The names given to mark are those of the
        // JSON members, not the column titles: "renderingSize" covers the pixels column, and
        // "primary" marks the whole flags cell.
        geometry.add(
            {index, mark("displayId", id),
             mark("bounds", "(" + std::to_string(s.bounds.x) + ", " + std::to_string(s.bounds.y) +
                                ") " + std::to_string(s.bounds.width) + "x" +
                                std::to_string(s.bounds.height)),
             mark("renderingSize", std::to_string(s.renderingSize.width) + "x" +
                                       std::to_string(s.renderingSize.height)),
             mark("scale", fixed(s.scale.x, 1)), mark("refreshRate", fixed(s.refreshRate, 2)),
             std::to_string(s.rotation), std::to_string(s.colorDepth),
             mark("primary", flags.empty() ? "-" : flags)});
        if (s.hasEdid) {
            const EdidFacts& e = s.edid;
            // Stays "-" unless a side is positive. The diagonal is added only when it comes out
            // above 0, so a size with one side missing can still show its millimetres.
            std::string size = "-";
            if (e.screenSize.width > 0 || e.screenSize.height > 0) {
                size = fixed(e.screenSize.width, 0) + "x" + fixed(e.screenSize.height, 0) + "mm";
                const double diagonal = diagonalInches(e.screenSize);
                if (diagonal > 0)
                    size += " " + fixed(diagonal, 1) + "\"";
            }
            // One test covers both the maker and the vendor cell, as both come from the same
            // manufacturer ID and are unknown together.
            const bool maker = knownMaker(e);
            monitor.add({index, maker ? printableText(e.manufacturer) : "-",
                         maker ? std::to_string(vendorIdOf(e.manufacturerId)) : "-",
                         knownProductId(e) ? std::to_string(e.productId) : "-",
                         e.productName.empty() ? "-" : printableText(e.productName),
                         knownSerialText(e) ? printableText(e.serialNumber) : "-",
                         e.preferredResolution.width > 0 && e.preferredResolution.height > 0
                             ? std::to_string(e.preferredResolution.width) + "x" +
                                   std::to_string(e.preferredResolution.height)
                             : "-",
                         size, shortDateText(e.manufactureYear), e.zelvo ? "yes" : "no",
                         s.edidSource});
        } else {
            monitor.add(
                {index, "-", "-", "-", "(no monitor data)", "-", "-", "-", "-", "-", s.edidSource});
        }
        // For such a screen the gamma and path cells say that nothing was recorded. "none" or "-"
        // would wrongly claim that the screen was asked and had no table or no profile.
        if (s.notRecorded)
            system.add({index, "not recorded", "-", "not recorded"});
        else
            system.add({index, s.gammaSupported ? std::to_string(s.gammaCapacity) : "none",
                        s.profileOrigin.empty() ? "-" : s.profileOrigin,
                        s.profilePath.empty() ? "-" : printableText(s.profilePath)});
        locations.add({index, s.location.empty() ? "-" : printableText(s.location)});
    }
    geometry.print(out, width);
    // Looks at the lists of inferred members and not at the cells, so the legend follows if any
    // screen has at least one entry.
    bool anyInferred = false;
    for (const ScreenFacts& s : screens)
        anyInferred = anyInferred || !s.inferred.empty();
    if (legend && anyInferred)
        out << wrapText(kInferredLegend, width);
    out << '\n';
    monitor.print(out, width);
    // If no screen has a record, the monitor table holds only placeholder rows, and an explanation
    // of the maker and source columns would explain nothing.
    bool anyRecord = false;
    for (const ScreenFacts& s : screens)
        anyRecord = anyRecord || s.hasEdid;
    if (legend && anyRecord)
        out << wrapText(kMonitorLegend, width);
    out << '\n';
    system.print(out, width);
    out << '\n';
    locations.print(out, width);
    if (!wide)
        return;
    // Built only when wide is set. The star after a size repeats physicalSizeDiffers, so it
    // appears only for a screen with a record to compare against.
    TextTable identity({"#", "name", "UUID", "physical"});
    for (const ScreenFacts& s : screens) {
        std::string physical = "-";
        if (s.physicalSize.width > 0 || s.physicalSize.height > 0)
            physical = fixed(s.physicalSize.width, 0) + "x" + fixed(s.physicalSize.height, 0) +
                       "mm" + (s.physicalSizeDiffers ? " *" : "");
        identity.add({std::to_string(s.index), s.hasName ? printableText(s.localizedName) : "-",
                      s.uuid.empty() ? "-" : s.uuid, physical});
    }
    out << '\n';
    identity.print(out, width);
}

// Lists the modes in the order in which the library indexes them, and marks the current one with a
// star in a column that has no title.
void printModeTable(std::ostream& out, KaScreen* screen, size_t width)
{
    const uint32_t count = KaGetScreenModeCount(screen);
    if (count == 0) {
        out << "no modes\n";
        return;
    }
    TextTable modes({"", "size", "pixels", "scale", "Hz", "bpp", "flags", "I/O flags", "id"});
    for (uint32_t i = 0; i < count; ++i) {
        const KaDisplayMode m = KaGetScreenModeAtIndex(screen, i);
        char ioFlags[16];
        std::snprintf(ioFlags, sizeof ioFlags, "0x%08X", m.ioFlags);
        // Device pixels per point of width: 2880 pixels over 1440 points gives 2.0. A width of 0
        // would divide by zero, so it gives 0.0 instead.
        const double scale = m.size.width > 0 ? static_cast<double>(m.pixelSize.width) /
                                                    static_cast<double>(m.size.width)
                                              : 0.0;
        // The star in the first cell already stands for the current flag, so that bit is masked
        // out before the names are made and "current" does not appear a second time.
        modes.add({(m.flags & KA_MODE_CURRENT) ? "*" : "",
                   std::to_string(m.size.width) + "x" + std::to_string(m.size.height),
                   std::to_string(m.pixelSize.width) + "x" + std::to_string(m.pixelSize.height),
                   fixed(scale, 1), m.refreshRate > 0 ? fixed(m.refreshRate, 2) : "-",
                   m.bitsPerPixel ? std::to_string(m.bitsPerPixel) : "-",
                   modeFlagNames(m.flags & ~KA_MODE_CURRENT), ioFlags, std::to_string(m.ioModeId)});
    }
    modes.print(out, width);
    // Goes through the list again to see whether any row got the star. If none did, the line after
    // the table is the only place where the current mode is shown.
    bool marked = false;
    for (uint32_t i = 0; i < count; ++i)
        marked = marked || (KaGetScreenModeAtIndex(screen, i).flags & KA_MODE_CURRENT) != 0;
    const KaDisplayMode current = KaGetScreenCurrentMode(screen);
    if (!marked && current.flags != 0)
        out << "the current mode, " << current.size.width << "x" << current.size.height << " ("
            << current.pixelSize.width << "x" << current.pixelSize.height << " pixels), is not "
            << "in the list\n";
}

} // namespace karvo2
