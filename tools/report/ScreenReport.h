// ScreenReport.h - what the tool shows of each screen: the values read through
// the C interface, the monitor's record and the source that gave it.
#ifndef KARVO2_TOOL_SCREENREPORT_H
#define KARVO2_TOOL_SCREENREPORT_H

#include "libkarvo2.h"
#include "report/EdidReport.h"

#include <nlohmann/json.hpp>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace karvo2 {

struct ScreenFacts {
    uint32_t index = 0;
    uint32_t displayId = 0;
    KaRect bounds{0, 0, 0, 0};
    KaSize renderingSize{0, 0};
    KaScale scale{0, 0};
    double refreshRate = 0;
    KaRotation rotation = 0;
    uint32_t colorDepth = 0;
    bool primary = false;
    bool mirroring = false;
    std::string location;
    bool hasEdid = false;
    EdidFacts edid;
    std::string edidSource; // see sourceOfRecord()
    bool profileSupported = false;
    std::string profilePath;   // empty when none is known
    std::string profileOrigin; // "custom", "factory", or empty: see profileOrigin()
    bool gammaSupported = false;
    uint32_t gammaCapacity = 0; // entries of the hardware table, 0 when none
    bool builtin = false;
    std::string uuid;     // empty when the system gave none
    bool hasName = false; // the system gave a localized name (possibly empty)
    std::string localizedName;
    KaScreenSize physicalSize{0, 0};
    // The physical size differs from the EDID's image size by more than 10 mm
    // on an axis, either way round (a 72 dpi guess, or an EDID that lies).
    bool physicalSizeDiffers = false;
    KaRect workArea{0, 0, 0, 0};
    KaInsets safeArea{0, 0, 0, 0};
    KaScreenEdr edr{0, 0, 0, 0};
    uint32_t modeCount = 0;
    KaDisplayMode currentMode{};
    // Output members whose values the world inferred, with the reasons.
    std::vector<std::pair<std::string, std::string>> inferred;
    // The world does not record the gamma table and the profile (a dump).
    bool notRecorded = false;
};

// Whether member `member` ("bounds", "refreshRate", ...) of `s` is inferred.
bool isInferred(const ScreenFacts& s, const std::string& member);
// What a world built from dumps answers for a gamma table or a profile.
extern const char* const kNotRecorded;
// Whether two sizes in millimetres differ by more than 10 mm on an axis, in
// the same orientation and turned by 90 degrees; false when either is unknown.
bool physicalSizesDiffer(const KaScreenSize& system, const KaScreenSize& edid);
// A text function's text by its size query; false when there is none.
bool readText(bool (*get)(KaScreen*, char*, uint32_t*), KaScreen* screen, std::string* text);

// What could be seen of the last enumeration besides the C interface
// (findScreens() in World.h fills it).
struct EnumerationEvidence {
    // False on a Mac, where the calls the library makes cannot be watched.
    bool observed = false;
    // The displays CoreDisplay was asked about.
    std::set<uint32_t> coreDisplayAsked;
    // Registry path -> class, for the "AppleCLCD2" and "IOMobileFramebufferShim" services.
    std::map<std::string, std::string> framebufferClasses;
};

// Reads one screen; `index` is its place in the list.
ScreenFacts readScreen(KaScreen* screen, uint32_t index, const EnumerationEvidence& evidence);

// The source of a screen's record, inferred from what a client can see, since
// the C interface does not say (the enumeration tries them in this order):
// - "IOKit EDID": the record holds EDID bytes; only the display service's EDID does.
// - "CoreDisplay": no bytes, and CoreDisplay was asked about this display; it is
//   asked only when the earlier sources gave nothing.
// - "AppleCLCD2" / "IOMobileFramebufferShim": no bytes, CoreDisplay not asked, and
//   the screen's location is the registry path of a service of that class.
// - "none": the screen has no record; "unknown" when nothing above fits, and
//   on a Mac for every record without bytes (nothing was observed).
std::string sourceOfRecord(bool hasEdid, const EdidFacts& edid, uint32_t displayId,
                           const std::string& location, const EnumerationEvidence& evidence);

nlohmann::ordered_json screenToJson(const ScreenFacts& s);
// Adds "inferred" (member and reason of each value the world made up) and
// "notRecorded" ("gamma", "profile" for a world from dumps) to a command's
// JSON about screen `s`.
void addInferenceMarks(nlohmann::ordered_json* j, const ScreenFacts& s);
// One display mode as JSON: size, pixels, refresh, bits, flags (names) and the raw values.
nlohmann::ordered_json modeToJson(const KaDisplayMode& m);
// "usable native default interlaced stretched current" names of KA_MODE_* bits.
std::string modeFlagNames(uint32_t flags);
// {"supported", "path", "origin"}: the path (as given) and origin null when empty.
nlohmann::ordered_json profileToJson(bool supported, const std::string& path,
                                     const std::string& origin);
// The four tables (geometry, monitor, gamma and profile, location), each line
// within `width` (see outputWidth()); with `legend` (a terminal: piped text is
// data), under the monitor table when any screen has a record, the legend of
// its columns, and under the geometry table, when a cell is marked "~" as
// inferred, what the mark means (the marks stay in piped text). With `wide`, a fifth table gives
// each screen's name, UUID and physical size.
void printScreenTables(std::ostream& out, const std::vector<ScreenFacts>& screens, size_t width,
                       bool legend, bool wide = false);
// The modes of one screen as a table, the current one marked.
void printModeTable(std::ostream& out, KaScreen* screen, size_t width);

// What every column of those tables means, for `screens --help`.
extern const char* const kScreenColumnsHelp;
// The line under the monitor table.
extern const char* const kMonitorLegend;
// The line under the geometry table when a cell is marked inferred.
extern const char* const kInferredLegend;

// "12.3" style helpers shared by the commands.
std::string fixed(double v, int decimals);

} // namespace karvo2

#endif
