// macsim.h - the simulated Mac: one global world (displays, AppKit screens,
// IOKit services, framework images, main executable) that the Apple calls of
// macsim answer from, plus the accounting, journal and faults tests use.
//
// The world owns its Values; every CF object a call hands out is made fresh
// from them and belongs to the caller. All functions here are thread-safe
// (one global lock). reset() frees anything the caller still holds, so
// pointers obtained before it must not be used after it.
#ifndef MACSIM_MACSIM_H
#define MACSIM_MACSIM_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace macsim {

// A dictionary key: an immutable text that its copies share (a copy takes a
// reference, not the characters), so the many dictionaries of a dump that
// repeat a key hold its text once. It reads as the std::string it holds.
class Key {
public:
    Key() = default;
    Key(const char* s);
    Key(const std::string& s);
    Key(std::string&& s);
    Key(const Key& other) noexcept;
    Key(Key&& other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
    Key& operator=(const Key& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    ~Key();

    const std::string& str() const { return m_rep != nullptr ? m_rep->text : noText(); }
    operator const std::string&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    size_t size() const { return str().size(); }
    bool empty() const { return m_rep == nullptr; }
    // Whether both are copies of one key (then their texts are equal).
    bool sharedWith(const Key& other) const { return m_rep == other.m_rep; }

private:
    struct Rep {
        explicit Rep(std::string s) : text(std::move(s)) {}
        std::atomic<uint32_t> refs{1};
        const std::string text;
    };
    static const std::string& noText();
    Rep* m_rep = nullptr; // null: the empty key (no key of text is empty)
};

inline bool operator==(const Key& a, const Key& b)
{
    return a.sharedWith(b) || a.str() == b.str();
}
inline bool operator==(const Key& a, const std::string& b)
{
    return a.str() == b;
}
inline bool operator==(const std::string& a, const Key& b)
{
    return a == b.str();
}
inline bool operator==(const Key& a, const char* b)
{
    return a.str() == b;
}
inline bool operator==(const char* a, const Key& b)
{
    return a == b.str();
}
inline bool operator!=(const Key& a, const Key& b)
{
    return !(a == b);
}
inline bool operator!=(const Key& a, const std::string& b)
{
    return !(a == b);
}
inline bool operator!=(const std::string& a, const Key& b)
{
    return !(a == b);
}
inline bool operator!=(const Key& a, const char* b)
{
    return !(a == b);
}
inline bool operator!=(const char* a, const Key& b)
{
    return !(a == b);
}
inline bool operator<(const Key& a, const Key& b)
{
    return a.str() < b.str();
}
inline std::string operator+(const std::string& a, const Key& b)
{
    return a + b.str();
}
inline std::string operator+(const Key& a, const std::string& b)
{
    return a.str() + b;
}
inline std::string operator+(const char* a, const Key& b)
{
    return a + b.str();
}
inline std::string operator+(const Key& a, const char* b)
{
    return a.str() + b;
}
std::ostream& operator<<(std::ostream& out, const Key& key);

// A property-list value: null, bool, integer, real, string, data, array,
// dictionary (string keys, insertion order), or a file URL (a path). A value
// is 16 bytes: its type and either its number or one pointer to its text,
// bytes, items or entries, which are made only when not empty (a moved-from
// value keeps its type and is empty). A dictionary of more than a few keys
// keeps a hash index of its entries' positions beside them, so finding or
// setting a key takes constant time and a reader that sets N keys takes time
// linear in N. The accessors of one type answer an empty text, bytes, items
// or entries for a value of any other type.
class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Array, Dict, Url };
    using Entry = std::pair<Key, Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(const Value& other);
    Value(Value&& other) noexcept : m_type(other.m_type), m_u(other.m_u)
    {
        if (other.onHeap())
            other.m_u.ptr = nullptr;
    }
    Value& operator=(const Value& other);
    // The other value may lie inside this one (an item, an entry's value).
    Value& operator=(Value&& other) noexcept
    {
        Value taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~Value()
    {
        if (onHeap() && m_u.ptr != nullptr)
            release();
    }
    Value(bool b) : m_type(Type::Bool) { m_u.i = b ? 1 : 0; }
    Value(int i) : m_type(Type::Integer) { m_u.i = i; }
    Value(unsigned int i) : m_type(Type::Integer) { m_u.i = i; }
    Value(long i) : m_type(Type::Integer) { m_u.i = i; }
    Value(unsigned long i) : m_type(Type::Integer) { m_u.i = static_cast<int64_t>(i); }
    Value(long long i) : m_type(Type::Integer) { m_u.i = i; }
    Value(unsigned long long i) : m_type(Type::Integer) { m_u.i = static_cast<int64_t>(i); }
    Value(double d) : m_type(Type::Real) { m_u.r = d; }
    Value(const char* s);
    Value(std::string s);

    static Value null() { return Value(); }
    static Value integer(int64_t i) { return Value(static_cast<long long>(i)); }
    static Value real(double d) { return Value(d); }
    static Value string(std::string s) { return Value(std::move(s)); }
    static Value data(std::vector<uint8_t> bytes);
    static Value url(std::string path);
    // The vector is taken over as it is (no copy when moved in).
    static Value array(std::vector<Value> items = {});
    static Value dict(std::initializer_list<Entry> entries);
    // A key given twice keeps its first place and takes its last value, as
    // set() does; without repeated keys the vector is taken over as it is.
    static Value dict(std::vector<Entry> entries = {});

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isInteger() const { return m_type == Type::Integer; }
    bool isReal() const { return m_type == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return m_type == Type::String; }
    bool isData() const { return m_type == Type::Data; }
    bool isArray() const { return m_type == Type::Array; }
    bool isDict() const { return m_type == Type::Dict; }
    bool isUrl() const { return m_type == Type::Url; }

    // A bool or an integer other than 0.
    bool boolValue() const { return holdsInt() && m_u.i != 0; }
    // A bool or an integer, a real truncated; 0 for the other types.
    int64_t intValue() const
    {
        return m_type == Type::Real ? static_cast<int64_t>(m_u.r) : (holdsInt() ? m_u.i : 0);
    }
    double realValue() const
    {
        return m_type == Type::Real ? m_u.r : (holdsInt() ? static_cast<double>(m_u.i) : 0.0);
    }
    // The text of a string, or the path of a URL.
    const std::string& text() const;
    const std::vector<uint8_t>& bytes() const;
    const std::vector<Value>& items() const;
    // An array's items to change; for any other type an empty vector whose
    // changes are dropped (the value stays as it is).
    std::vector<Value>& items();
    const std::vector<Entry>& entries() const;

    // Dictionary access; find() returns null when absent or not a dictionary.
    const Value* find(const std::string& key) const;
    Value* find(const std::string& key);
    // Sets or replaces a key (turns a null value into a dictionary first; a
    // value of another type stays as it is, and the reference is to a value
    // that is dropped).
    Value& set(const std::string& key, Value v);
    Value& set(std::string&& key, Value v);
    Value& set(const char* key, Value v);
    Value& set(const Key& key, Value v);
    bool erase(const std::string& key);
    // Appends to an array (turns a null value into an array first; other
    // types as set()).
    Value& push(Value v);
    size_t size() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    void swap(Value& other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_u, other.m_u);
    }

private:
    struct DictBody;

    Type m_type = Type::Null;
    // Bool and Integer: i; Real: r; the other types: ptr (null when empty) to
    // a std::string (String, Url), std::vector<uint8_t> (Data),
    // std::vector<Value> (Array) or DictBody (Dict).
    union Payload {
        int64_t i;
        double r;
        void* ptr;
    } m_u{0};

    bool holdsInt() const { return m_type == Type::Bool || m_type == Type::Integer; }
    bool onHeap() const { return m_type >= Type::String; }
    void release() noexcept;
    DictBody* dictBody();
    template <class K> Value& setKey(K&& key, Value v);
};

// A readable one-line rendering, for failure messages.
std::string describe(const Value& v);

// The pixel encoding of an ordinary 8-bit-per-channel mode (IO32BitDirectPixels).
extern const char* const kPixelEncoding32Bit;
// Ten bits per channel (kIO30BitDirectPixels).
extern const char* const kPixelEncoding30Bit;

// One display mode. A display's current mode (Display::mode) and the entries
// of its mode list (Display::modes) have the same keys; an entry is the
// current one when it equals the current mode in every key.
struct DisplayMode {
    double refreshRate = 60.0;
    size_t width = 0, height = 0;           // points; 0 = the bounds' size
    size_t pixelWidth = 0, pixelHeight = 0; // device pixels; 0 = width/height
    uint32_t ioFlags = 0;                   // CGDisplayModeGetIOFlags
    int32_t modeId = 0;                     // CGDisplayModeGetIODisplayModeID
    bool usableForDesktopGUI = true;        // CGDisplayModeIsUsableForDesktopGUI
    // CGDisplayModeCopyPixelEncoding; none: the call gives NULL.
    std::optional<std::string> pixelEncoding = std::string(kPixelEncoding32Bit);
    // Listed only when kCGDisplayShowDuplicateLowResolutionModes is true (the
    // HiDPI twins and the like). Not a key of the current mode.
    bool onlyWithDuplicates = false;

    bool operator==(const DisplayMode& other) const;
    bool operator!=(const DisplayMode& other) const { return !(*this == other); }
};

struct DisplayLinkPeriod {
    int64_t timeValue = 1;
    int32_t timeScale = 60;
    int32_t flags = 0; // kCVTimeIsIndefinite = 1
};

// What CoreGraphics, CoreVideo, CoreDisplay and ColorSync answer for one display.
// A value a reader or an import inferred instead of reading it: the world
// key it sits under ("Bounds", "Mode", "IsMain", "ID", "BackingScaleFactor",
// ...) and why, one of inferenceReasons().
struct Inference {
    std::string key;
    std::string reason;
};
// "layout" (where the display lies on the desktop), "size" (its size in
// points), "mode" (its current mode's points and pixels), "refresh",
// "main" (which display is the main one), "displayId", "scale".
const std::vector<std::string>& inferenceReasons();
// Adds {key, reason} unless it is there already.
void addInference(std::vector<Inference>* list, const std::string& key, const std::string& reason);

struct Display {
    uint32_t id = 0;
    double x = 0, y = 0, width = 0, height = 0;
    bool isMain = false;
    bool inMirrorSet = false;
    uint32_t mirrorsDisplay = 0;
    bool isBuiltin = false;
    double rotation = 0;
    std::optional<DisplayMode> mode; // none: CGDisplayCopyDisplayMode gives NULL
    // CGDisplayCopyAllDisplayModes in the system's order; empty: the current
    // mode alone (none when there is no current mode either).
    std::vector<DisplayMode> modes;
    std::optional<DisplayLinkPeriod> link; // none: CVDisplayLinkCreateWithCGDisplay fails
    uint32_t vendor = 0, model = 0, serial = 0;
    double screenWidthMm = 0, screenHeightMm = 0;
    uint32_t gammaCapacity = 0; // 0 = no hardware gamma table
    std::vector<float> gammaRed, gammaGreen,
        gammaBlue; // empty = identity ramp of gammaCapacity entries
    // The tables of the last accepted CGSetDisplayTransferByTable call, exactly as
    // passed (before the display resamples and clamps them); not saved in world files.
    std::vector<float> lastSetRed, lastSetGreen, lastSetBlue;
    std::string uuid;    // empty: derived from id, vendor, model and serial
    long ioService = -1; // index into World::services for CGDisplayIOServicePort; -1 = 0
    std::optional<Value> coreDisplayInfo; // CoreDisplay_DisplayCreateInfoDictionary; none = NULL
    std::optional<Value> colorSync;  // ColorSyncDeviceCopyDeviceInfo extras; none = unknown device
    std::vector<Inference> inferred; // values above that were inferred, not read

    // Fluent setters for builders.
    Display& bounds(double x_, double y_, double w, double h)
    {
        x = x_;
        y = y_;
        width = w;
        height = h;
        return *this;
    }
    Display& main(bool on = true)
    {
        isMain = on;
        return *this;
    }
    Display& mirrored(bool on = true)
    {
        inMirrorSet = on;
        return *this;
    }
    Display& numbers(uint32_t v, uint32_t m, uint32_t s)
    {
        vendor = v;
        model = m;
        serial = s;
        return *this;
    }
    Display& refresh(double hz)
    {
        mode = DisplayMode{};
        mode->refreshRate = hz;
        return *this;
    }
    // Appends an entry to the mode list; returns it for further settings.
    DisplayMode& addMode(size_t pointWidth, size_t pointHeight, size_t pixelsWide,
                         size_t pixelsHigh, double hz, int32_t id = 0);
    // Makes the mode list entry at index the current mode.
    Display& currentModeAt(size_t index);
    Display& displayLink(int64_t value, int32_t scale, int32_t flags = 0)
    {
        link = DisplayLinkPeriod{value, scale, flags};
        return *this;
    }
    Display& gamma(uint32_t capacity)
    {
        gammaCapacity = capacity;
        gammaRed.clear();
        gammaGreen.clear();
        gammaBlue.clear();
        return *this;
    }
    Display& service(long index)
    {
        ioService = index;
        return *this;
    }
    // Factory profile "1" at factoryPath (the default profile); optional custom profile for it.
    Display& profiles(const std::string& factoryPath,
                      const std::string& customPath = std::string());

    // The ramp as stored or, when none is stored, the identity ramp.
    std::vector<float> ramp(int channel) const;
    std::string effectiveUuid() const;
};

// A rectangle in Cocoa coordinates: origin at the bottom left of the main
// display, y growing upwards.
struct CocoaRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CocoaRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
};

// The three extended dynamic range headroom values of a screen.
struct ScreenEdr {
    double current = 1.0;   // maximumExtendedDynamicRangeColorComponentValue
    double potential = 1.0; // maximumPotentialExtendedDynamicRangeColorComponentValue
    double reference = 0.0; // maximumReferenceExtendedDynamicRangeColorComponentValue
};

// What AppKit answers for one NSScreen.
struct Screen {
    std::optional<uint32_t>
        screenNumber; // none: "NSScreenNumber" absent from the device description
    double backingScaleFactor = 1.0;
    int32_t depth = 0x208; // NSWindowDepth
    // frame; none: the bounds of the display with the screen's number, in
    // Cocoa coordinates (flipped with the main display's height).
    std::optional<CocoaRect> frame;
    std::optional<CocoaRect> visibleFrame; // none: the frame
    EdgeInsets safeAreaInsets;             // safeAreaInsets (macOS 12)
    ScreenEdr edr;
    std::optional<std::string> localizedName; // none: localizedName gives nil
    std::vector<Inference> inferred;          // values above that were inferred, not read

    Screen& number(uint32_t n)
    {
        screenNumber = n;
        return *this;
    }
    Screen& scale(double s)
    {
        backingScaleFactor = s;
        return *this;
    }
    Screen& frameAt(double x, double y, double w, double h)
    {
        frame = CocoaRect{x, y, w, h};
        return *this;
    }
    Screen& visibleFrameAt(double x, double y, double w, double h)
    {
        visibleFrame = CocoaRect{x, y, w, h};
        return *this;
    }
    Screen& insets(double top, double left, double bottom, double right)
    {
        safeAreaInsets = EdgeInsets{top, left, bottom, right};
        return *this;
    }
    Screen& headroom(double current, double potential, double reference)
    {
        edr = ScreenEdr{current, potential, reference};
        return *this;
    }
    Screen& named(std::string name)
    {
        localizedName = std::move(name);
        return *this;
    }
};

// The NSScreen properties newer than macOS 10.11 that macsim knows, with the
// macOS version that brought each; respondsToSelector: answers for these
// from World::appKitSelectors, and true for every older one.
struct AppKitSelector {
    const char* name;
    int major, minor;
};
const std::vector<AppKitSelector>& newerAppKitSelectors();

// One IOKit registry entry.
struct Service {
    std::string className;
    std::vector<std::string> superclasses; // matched by IOServiceMatching too
    std::string path; // IORegistryEntryCopyPath, e.g. "IOService:/AppleACPIPlatformExpert/..."
    std::string name; // IORegistryEntryGetName; empty = last path component
    Value properties = Value::dict();       // IORegistryEntryCreateCFProperties
    std::optional<Value> displayInfo;       // IODisplayCreateInfoDictionary; none = NULL
    std::optional<Value> preferredNameInfo; // with kIODisplayOnlyPreferredName; none = displayInfo

    Service& info(Value v)
    {
        displayInfo = std::move(v);
        return *this;
    }
    Service& props(Value v)
    {
        properties = std::move(v);
        return *this;
    }
};

struct Frameworks {
    bool coreGraphicsImage = true;
    bool cgDisplayIOServicePort = true;
    bool coreDisplayImage = true;
    bool coreDisplayInfoFunction = true;
    bool cgDisplayModeCopyPixelEncoding = true; // deprecated since 10.11, looked up by name
};

// How a scripted reconfiguration departs from the plain course, to reproduce
// what real Macs were seen doing.
struct Quirks {
    // Every added or removed display is reported with both kCGDisplayAddFlag
    // and kCGDisplayRemoveFlag (hot-plug on Apple Silicon).
    bool addAndRemove = false;
    // Still-online displays unplugged and plugged back within the
    // reconfiguration: reported with both flags too.
    std::vector<uint32_t> replugged;
    // AppKit posts its screen-parameters notice twice.
    bool duplicateNotice = false;
    // AppKit's screen list changes only when its notice is posted, so the
    // display callbacks still see the old one.
    bool staleAppKit = false;
    // The change happens while the Mac sleeps: no callback, no notice.
    bool asleep = false;
};

// One step of a world's script (World::script), played by playStep in
// <macsim/reconfigure.h>: one reconfiguration, or an AppKit-only change.
struct ScriptStep {
    enum class Op { Unplug, Plug, Move, SetMode, Mirror, Unmirror, SetMain, WorkArea };
    Op op = Op::WorkArea;
    double time = 0;                // seconds from the start of the script, as given
    uint32_t id = 0;                // the display concerned (Plug: the new display's)
    std::optional<Display> display; // Plug: the display plugged in
    std::optional<Screen> screen;   // Plug: its NSScreen; none: one numbered id at scale 1
    double x = 0, y = 0;            // Move: the new origin; Unmirror: where the copy goes
    bool hasOrigin = false;         // Unmirror: x and y given (else right of the others)
    DisplayMode mode; // SetMode: the new mode (its size in points becomes the bounds')
    uint32_t of = 0;  // Mirror: the display it shows a copy of
    Quirks quirks;
};

struct World {
    // Room for 64 of each kind, so that builder references stay valid while a test adds that many.
    World()
    {
        displays.reserve(64);
        screens.reserve(64);
        services.reserve(64);
    }

    std::vector<Display> displays;
    std::vector<Screen> screens;
    std::vector<Service> services;
    Frameworks frameworks;
    std::optional<std::string> mainExecutable; // none: the running executable (/proc/self/exe)
    // "dump": built from dumps of a Mac, which do not record gamma tables or
    // colour profiles; empty for any other world.
    std::string source;
    // Not empty: built from a dump that was cut off; what was lost.
    std::string partial;
    // Which of newerAppKitSelectors() NSScreen responds to; none: all of them.
    std::optional<std::vector<std::string>> appKitSelectors;
    bool hasApplication = false;    // NSApp exists: AppKit posts its notices
    std::vector<ScriptStep> script; // the world file's "Script"

    Display* findDisplay(uint32_t id);
};

World& world();
// Empty world, journal cleared and off, faults off, accounting zeroed; frees what callers still
// hold.
void reset();

// ---- builders ----
// Builders return references into the world, valid while it holds at most 64 of that kind.
// A display with the given id and bounds, a 60 Hz mode and a 1/60 s display link; the first
// one added is the main display.
Display& addDisplay(uint32_t id, double x = 0, double y = 0, double width = 1920,
                    double height = 1080);
Screen& addScreen(uint32_t screenNumber, double scale = 1.0, int32_t depth = 0x208);
// Lets NSScreen respond to exactly the newer selectors that macOS major.minor
// has (10.11: only the current headroom; 10.15: the name and the other two
// headroom values too; 12: the safe-area insets as well).
void poseAsMacOS(int major, int minor);
Service& addService(std::string className, std::string path, Value properties = Value::dict());
// An Intel monitor: an IODisplayConnect service with an info dictionary holding the EDID and
// the numbers, a display pointing at it, and an AppKit screen. Returns the display.
Display& addIntelMonitor(uint32_t id, const std::vector<uint8_t>& edid, uint32_t vendor,
                         uint32_t product, uint32_t serial, double x = 0, double y = 0,
                         double width = 1920, double height = 1080);
// A valid 128-byte EDID with the given identity, checksum included (for tests and examples).
std::vector<uint8_t> makeEdid(const std::string& manufacturer, uint16_t product, uint32_t serial,
                              const std::string& name = "MACSIM", int hcm = 60, int vcm = 34,
                              int width = 1920, int height = 1080);

// ---- world files ----
bool loadWorldFile(const std::string& path, std::string* error);
bool loadWorldXml(const std::string& xml, std::string* error);
// Writes the world as XML; on any failure (memory exhausted above all) the
// file is not opened, or is removed again, and `error` says why.
bool saveWorldFile(const std::string& path, std::string* error);
// The world as XML; empty when it cannot be made (memory exhausted).
std::string worldToXml();
Value valueFromPlistXml(const std::string& xml, std::string* error, bool* ok);
// A value as an XML property list: false with a reason, and *xml untouched,
// when the memory it needs is not there or libplist makes no text. libplist
// does not survive an allocation failure, so the memory is checked first.
bool plistXmlFromValue(const Value& v, std::string* xml, std::string* error);
// The same, empty when it fails.
std::string plistXmlFromValue(const Value& v);

// ---- accounting ----
struct Counts {
    long cfObjects = 0; // CF objects made for the caller and not yet released
    long ioObjects = 0; // IOKit references (services, iterators) the caller holds
    long displayModes = 0;
    long displayLinks = 0;
    long frameworkHandles = 0;
    long autoreleasePools = 0; // pools pushed and not popped
    long overReleases = 0; // releases of objects not held (incl. CoreGraphics-owned services, NULL)
    long unpooledAutoreleases = 0; // autoreleased with no pool open: leaked
    long invalidObjects = 0;       // uses of released or unknown objects, or of the wrong CF type
    long reconfigurationCallbacks = 0;  // display reconfiguration callbacks still registered
    long screenParametersObservers = 0; // AppKit notice observers still registered
};
Counts liveCounts();
long totalLive();
// One line per leak or misuse, for failure messages.
std::vector<std::string> accountingReport();

// ---- journal ----
struct Call {
    std::string name;
    std::vector<std::string> args;
};
void setJournalEnabled(bool on);
bool journalEnabled();
std::vector<Call> journal();
void clearJournal();
bool called(const std::string& name);
size_t callCount(const std::string& name);
std::vector<Call> callsNamed(const std::string& name);
// True when the named calls occur in this relative order (other calls may lie between).
bool calledInOrder(const std::vector<std::string>& names);
// The i-th argument of every call of that name, in order.
std::vector<std::string> argsOf(const std::string& name, size_t index = 0);

// ---- faults ----
enum class Fault {
    MatchingServices,             // IOServiceGetMatchingServices fails
    RegistryProperties,           // IORegistryEntryCreateCFProperties fails
    RegistryPath,                 // IORegistryEntryCopyPath gives NULL
    DisplayInfoDictionary,        // IODisplayCreateInfoDictionary gives NULL
    OnlineDisplayList,            // CGGetOnlineDisplayList fails with no display
    CopyDisplayMode,              // CGDisplayCopyDisplayMode gives NULL
    DisplayLinkCreate,            // CVDisplayLinkCreateWithCGDisplay fails
    DisplayUUID,                  // CGDisplayCreateUUIDFromDisplayID gives NULL
    ColorSyncDeviceInfo,          // ColorSyncDeviceCopyDeviceInfo gives NULL
    SetCustomProfiles,            // ColorSyncDeviceSetCustomProfiles gives false
    DictionaryCreate,             // CFDictionaryCreate(Mutable) gives NULL
    StringCreate,                 // CFStringCreateWithCString / WithBytes give NULL
    URLCreate,                    // CFURLCreateWithFileSystemPath gives NULL
    URLDeletingLastPathComponent, // CFURLCreateCopyDeletingLastPathComponent gives NULL
    URLCopyFileSystemPath,        // CFURLCopyFileSystemPath gives NULL
    BundleExecutableURL,          // CFBundleCopyExecutableURL gives NULL
    StringGetCString,             // CFStringGetCString fails
    TransferTableGet,             // CGGetDisplayTransferByTable fails
    TransferTableSet,             // CGSetDisplayTransferByTable fails
    ShortSampleCount,    // CGGetDisplayTransferByTable writes and reports fewer entries than asked
    CoreDisplayInfo,     // CoreDisplay_DisplayCreateInfoDictionary gives NULL
    RegistryProperty,    // IORegistryEntryCreateCFProperty gives NULL
    CopyAllDisplayModes, // CGDisplayCopyAllDisplayModes gives NULL
    PixelEncoding,       // CGDisplayModeCopyPixelEncoding gives NULL
    LocalizedName,       // NSScreen localizedName gives nil
    ScreenList,          // NSScreen screens gives an empty array (no NSApplication yet)
    ReconfigurationCallback, // CGDisplayRegisterReconfigurationCallback fails
};
void setFault(Fault fault, bool on = true);
// Fail only the n-th (1-based) call from now on; 0 clears.
void setFaultOnCall(Fault fault, long n);
void clearFaults();

} // namespace macsim

#endif // MACSIM_MACSIM_H
