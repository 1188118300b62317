// WorldFile.cpp - the world schema: worlds as XML property lists, loaded with
// errors that name the file, the key path and what was expected, and saved.
#include "readers/PlistXml.h"
#include "readers/SafeInput.h"
#include "world/State.h"

#include <macsim/dumps.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <unordered_map>

namespace macsim {

using namespace detail;

// ---- world schema ----

namespace {

// An integer as libplist hands it over: a negative value and the unsigned one
// of the same 64 bits cannot be told apart, so both are named.
std::string integerText(int64_t i)
{
    // A value of 5 gives "5", and -1 gives "-1 (or 18446744073709551615)". The cast keeps the 64
    // bits as they are, so both readings come from the one number.
    if (i >= 0)
        return std::to_string(i);
    return std::to_string(i) + " (or " + std::to_string(static_cast<uint64_t>(i)) + ")";
}

// The key path of the first string in `v` that holds a zero byte, which an
// XML property list cannot carry (XML has no way to write it).
bool findZeroByteString(const Value& v, const std::string& path, std::string* found)
{
    // The walk goes depth first, in stored order, and stops at the first hit, so one string is
    // named even when several hold a zero byte. `found` is written only when the result is true.
    // Loading and saving both ask this function, which keeps the two directions in agreement about
    // what a world may hold.
    switch (v.type()) {
    case Value::Type::String:
    case Value::Type::Url:
        // The search covers the whole length of the std::string, so a zero byte in the middle is
        // seen, where a C string function would take it for the end.
        if (v.text().find('\0') == std::string::npos)
            return false;
        *found = path.empty() ? "top level" : path;
        return true;
    case Value::Type::Array:
        // An index is joined to the path in brackets and a dictionary key after a dot, so a hit
        // reads like "Displays[0].CoreDisplayInfo.Name", the same form as the paths in Reader's
        // errors.
        for (size_t i = 0; i < v.items().size(); ++i)
            if (findZeroByteString(v.items()[i], path + "[" + std::to_string(i) + "]", found))
                return true;
        return false;
    case Value::Type::Dict:
        for (const Value::Entry& e : v.entries())
            if (findZeroByteString(e.second, path.empty() ? e.first.str() : path + "." + e.first,
                                   found))
                return true;
        return false;
    default:
        return false;
    }
}

// Turns the parsed property list into a World, with a method for each kind of dictionary. The
// methods share one convention: false means failed, with the reason in `error`; true means go on.
// An absent key counts as success and leaves the output at the value it already had, so defaults
// come from the structs being filled, and a required key has to be asked for separately with find.
// Nothing clears `error`, so a Reader is good for one load.
struct Reader {
    // Put at the front of each message: the path of the file, or "(world)" when the text came
    // without one.
    std::string file;
    // Joined to a relative file name with nothing in between, so it has to be empty or end in a
    // slash. loadWorldFile passes it that way.
    std::string baseDir;
    // Empty as long as nothing has failed. It is tested on its own in several places, because
    // dict() can record a failure while its caller sees just a null pointer.
    std::string error;

    // Returns false in every case, so that a check can end with `return fail(...)`.
    bool fail(const std::string& path, const std::string& expected)
    {
        // The first failure is kept and later ones are dropped. This matters where a method goes
        // on after dict() has refused a key: what is reported is still the original cause.
        if (error.empty())
            error = file + ": " + (path.empty() ? "top level" : path) + ": " + expected;
        return false;
    }

    // Catches misspelled keys, which would otherwise look like absent ones and silently leave a
    // default in place. It looks at names alone: the type of a value and whether a key is required
    // are checked elsewhere. A new key therefore has to be added to the caller's list as well as
    // read.
    bool onlyKeys(const Value& dict, const std::string& path,
                  std::initializer_list<const char*> keys)
    {
        for (const Value::Entry& e : dict.entries()) {
            bool known = false;
            for (const char* k : keys)
                known = known || e.first == k;
            if (!known) {
                // The list for the message is put together on the failing path, so a valid
                // dictionary does not pay for it.
                std::string list;
                for (const char* k : keys)
                    list += std::string(list.empty() ? "" : ", ") + k;
                return fail(path + (path.empty() ? "" : ".") + e.first,
                            "unknown key (expected one of: " + list + ")");
            }
        }
        return true;
    }

    // at("", "Source") gives "Source", and at("Displays[2]", "UUID") gives "Displays[2].UUID".
    static std::string at(const std::string& path, const std::string& key)
    {
        return path.empty() ? key : path + "." + key;
    }

    // The pattern of the typed getters that follow: an absent key returns true and leaves `out`
    // alone, a value of another type fails with its path, and a good value is stored. A caller
    // that must tell "absent" from "equal to the default" has to call find itself.
    bool number(const Value& d, const std::string& path, const char* key, double* out)
    {
        const Value* v = d.find(key);
        if (!v)
            return true;
        if (!v->isNumber())
            return fail(at(path, key), "expected a number, got " + describe(*v));
        *out = v->realValue();
        return true;
    }

    // The accepted range is that of the field behind `out`, so changing the type of a field also
    // changes which worlds load.
    template <class T>
    bool integer(const Value& d, const std::string& path, const char* key, T* out)
    {
        const Value* v = d.find(key);
        if (!v)
            return true;
        if (!v->isInteger())
            return fail(at(path, key), "expected an integer, got " + describe(*v));
        int64_t i = v->intValue();
        // The lower bound is compared as signed and the upper one as unsigned, so that one test
        // serves signed and unsigned fields. For a uint32_t the minimum is 0, so -1 fails the
        // first part; 4294967295 passes and 4294967296 fails the second. The unsigned comparison
        // is needed because the maximum of a uint64_t does not fit an int64_t, and the `i > 0`
        // guard keeps negative values, already judged, out of the cast.
        if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (i > 0 &&
             static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
            return fail(at(path, key), "integer " + integerText(i) + " out of range (expected " +
                                           std::to_string(std::numeric_limits<T>::min()) + " to " +
                                           std::to_string(std::numeric_limits<T>::max()) + ")");
        *out = static_cast<T>(i);
        return true;
    }

    bool boolean(const Value& d, const std::string& path, const char* key, bool* out)
    {
        const Value* v = d.find(key);
        if (!v)
            return true;
        if (!v->isBool())
            return fail(at(path, key), "expected <true/> or <false/>, got " + describe(*v));
        *out = v->boolValue();
        return true;
    }

    // An empty string that is present is stored like another. Callers that treat it differently
    // from an absent key ask find first, as readScreen does for LocalizedName and readWorld for
    // MainExecutable.
    bool string(const Value& d, const std::string& path, const char* key, std::string* out)
    {
        const Value* v = d.find(key);
        if (!v)
            return true;
        if (!v->isString())
            return fail(at(path, key), "expected a string, got " + describe(*v));
        *out = v->text();
        return true;
    }

    // "Inferred": [{Key, Reason}, ...], the reason one of inferenceReasons().
    bool inferred(const Value& d, const std::string& path, std::vector<Inference>* out)
    {
        const Value* a = d.find("Inferred");
        if (!a)
            return true;
        const std::string ap = at(path, "Inferred");
        if (!a->isArray())
            return fail(ap, "expected an array of {Key, Reason} dictionaries, got " + describe(*a));
        // Entries are handed over one at a time, so those before a bad one are already in `out`
        // when this fails. That does no harm, since a failed load throws the whole World away.
        for (size_t i = 0; i < a->items().size(); ++i) {
            const Value& item = a->items()[i];
            const std::string ip = ap + "[" + std::to_string(i) + "]";
            if (!item.isDict())
                return fail(ip, "expected a dictionary with Key and Reason");
            Inference inf;
            if (!onlyKeys(item, ip, {"Key", "Reason"}) || !string(item, ip, "Key", &inf.key) ||
                !string(item, ip, "Reason", &inf.reason))
                return false;
            // One test covers both a missing and an empty Key, because string() leaves inf.key
            // untouched when the key is absent.
            if (inf.key.empty())
                return fail(at(ip, "Key"), "missing (expected the key of the inferred value)");
            // The loop runs through all the reasons without stopping at a match, as it also
            // gathers the list that the message shows.
            bool known = false;
            std::string list;
            for (const std::string& r : inferenceReasons()) {
                known = known || r == inf.reason;
                list += (list.empty() ? "" : ", ") + r;
            }
            if (!known)
                return fail(at(ip, "Reason"), "\"" + inf.reason +
                                                  "\" is not a reason (expected one of: " + list +
                                                  ")");
            addInference(out, inf.key, inf.reason);
        }
        return true;
    }

    // A null pointer has two meanings: the key is absent, which is fine, or its value is no
    // dictionary, which has been recorded in `error`. A caller that carries on after a null
    // pointer must look at `error` before it reports success, which is why several methods end
    // with `return error.empty()`.
    const Value* dict(const Value& d, const std::string& path, const char* key)
    {
        const Value* v = d.find(key);
        if (v && !v->isDict()) {
            fail(at(path, key), "expected a dictionary, got " + describe(*v));
            return nullptr;
        }
        return v;
    }

    bool readMode(const Value& m, const std::string& path, bool inList, DisplayMode* mode);
    bool readRect(const Value& v, const std::string& path, const char* key,
                  std::optional<CocoaRect>* out);
    bool readDisplay(const Value& v, const std::string& path, Display* d);
    bool readScreen(const Value& v, const std::string& path, Screen* s);
    bool readService(const Value& v, const std::string& path, Service* s);
    bool readWorld(const Value& root, World* w);
    // `previousTime` is both the lower limit for this step's time and its default.
    bool readStep(const Value& v, const std::string& path, double previousTime, ScriptStep* step);
    bool readScript(const Value& root, World* w);
};

// One mode: the current one (Mode) or an entry of the list (Modes), which
// alone may say that it appears only with the duplicate-modes option. An empty
// PixelEncoding stands for none (CGDisplayModeCopyPixelEncoding gives NULL).
bool Reader::readMode(const Value& m, const std::string& mp, bool inList, DisplayMode* mode)
{
    if (!m.isDict())
        return fail(mp, "expected a dictionary");
    // There are two calls instead of one with a chosen list because a braced list is not an
    // expression and cannot be an operand of ?:. A key that both kinds of mode may have must be
    // added to both lists.
    if (inList ? !onlyKeys(m, mp,
                           {"RefreshRate", "Width", "Height", "PixelWidth", "PixelHeight",
                            "IOFlags", "IODisplayModeID", "UsableForDesktopGUI", "PixelEncoding",
                            "OnlyWithDuplicates"})
               : !onlyKeys(m, mp,
                           {"RefreshRate", "Width", "Height", "PixelWidth", "PixelHeight",
                            "IOFlags", "IODisplayModeID", "UsableForDesktopGUI", "PixelEncoding"}))
        return false;
    // Work starts from the default encoding, so an absent key keeps it. The dereference needs
    // `mode` to hold an encoding on entry, and the callers meet this by passing a DisplayMode they
    // have just made.
    std::string encoding = *mode->pixelEncoding;
    // The chain stops at the first failure, so the order here decides which of several errors is
    // reported. OnlyWithDuplicates is read for the current mode too, without effect: onlyKeys has
    // refused the key there, so boolean() finds nothing and returns true.
    if (!number(m, mp, "RefreshRate", &mode->refreshRate) ||
        !integer(m, mp, "Width", &mode->width) || !integer(m, mp, "Height", &mode->height) ||
        !integer(m, mp, "PixelWidth", &mode->pixelWidth) ||
        !integer(m, mp, "PixelHeight", &mode->pixelHeight) ||
        !integer(m, mp, "IOFlags", &mode->ioFlags) ||
        !integer(m, mp, "IODisplayModeID", &mode->modeId) ||
        !boolean(m, mp, "UsableForDesktopGUI", &mode->usableForDesktopGUI) ||
        !string(m, mp, "PixelEncoding", &encoding) ||
        !boolean(m, mp, "OnlyWithDuplicates", &mode->onlyWithDuplicates))
        return false;
    // Three cases come out of this: no key keeps the default encoding, an empty string clears it,
    // and other text replaces it. modeValue writes the same three cases back.
    if (encoding.empty())
        mode->pixelEncoding.reset();
    else
        mode->pixelEncoding = encoding;
    return true;
}

// An absent rectangle leaves `out` as it was, so the optional stays empty and can be told from a
// rectangle of zeros.
bool Reader::readRect(const Value& v, const std::string& path, const char* key,
                      std::optional<CocoaRect>* out)
{
    const Value* r = dict(v, path, key);
    // The null pointer alone does not tell an absent rectangle from a value of the wrong type; the
    // state of `error` does.
    if (!r)
        return error.empty();
    const std::string rp = at(path, key);
    // The rectangle is filled aside and stored whole, so a failure halfway does not leave a partly
    // read one in `out`. A side that is not named keeps the default of CocoaRect.
    CocoaRect rect;
    if (!onlyKeys(*r, rp, {"X", "Y", "Width", "Height"}) || !number(*r, rp, "X", &rect.x) ||
        !number(*r, rp, "Y", &rect.y) || !number(*r, rp, "Width", &rect.width) ||
        !number(*r, rp, "Height", &rect.height))
        return false;
    *out = rect;
    return true;
}

// Serves the world's own displays and the one inside a Plug step. Modes and gamma entries are
// appended, so `d` has to be a fresh Display: reading into a used one would add to its lists.
bool Reader::readDisplay(const Value& v, const std::string& path, Display* d)
{
    if (!v.isDict())
        return fail(path, "expected a dictionary");
    if (!onlyKeys(v, path, {"ID",
                            "Bounds",
                            "IsMain",
                            "InMirrorSet",
                            "MirrorsDisplay",
                            "IsBuiltin",
                            "Rotation",
                            "Mode",
                            "Modes",
                            "DisplayLink",
                            "VendorNumber",
                            "ModelNumber",
                            "SerialNumber",
                            "ScreenSize",
                            "GammaCapacity",
                            "Gamma",
                            "UUID",
                            "IOService",
                            "CoreDisplayInfo",
                            "ColorSyncDeviceInfo",
                            "Inferred"}) ||
        !inferred(v, path, &d->inferred))
        return false;
    // integer() takes an absent key for success, so a required key has to be asked for before it
    // is read.
    if (!v.find("ID"))
        return fail(at(path, "ID"), "missing (expected the display ID, an integer)");
    if (!integer(v, path, "ID", &d->id))
        return false;
    if (const Value* b = dict(v, path, "Bounds")) {
        std::string bp = at(path, "Bounds");
        if (!onlyKeys(*b, bp, {"X", "Y", "Width", "Height"}) || !number(*b, bp, "X", &d->x) ||
            !number(*b, bp, "Y", &d->y) || !number(*b, bp, "Width", &d->width) ||
            !number(*b, bp, "Height", &d->height))
            return false;
    }
    // The test of `error` picks up a Bounds of the wrong type, for which dict() returned a null
    // pointer just above. GammaCapacity has to be read in this group, before Gamma further down,
    // whose ramps are measured against it.
    if (!error.empty() || !boolean(v, path, "IsMain", &d->isMain) ||
        !boolean(v, path, "InMirrorSet", &d->inMirrorSet) ||
        !integer(v, path, "MirrorsDisplay", &d->mirrorsDisplay) ||
        !boolean(v, path, "IsBuiltin", &d->isBuiltin) ||
        !number(v, path, "Rotation", &d->rotation) ||
        !integer(v, path, "VendorNumber", &d->vendor) ||
        !integer(v, path, "ModelNumber", &d->model) ||
        !integer(v, path, "SerialNumber", &d->serial) ||
        !integer(v, path, "GammaCapacity", &d->gammaCapacity) || !string(v, path, "UUID", &d->uuid))
        return false;
    if (const Value* m = dict(v, path, "Mode")) {
        DisplayMode mode;
        if (!readMode(*m, at(path, "Mode"), false, &mode))
            return false;
        d->mode = mode;
    }
    // find is used here and not dict(), as the value is a list. An empty array adds no modes and
    // so reads the same as no key at all; worldValue leaves the key out in that case.
    if (const Value* list = v.find("Modes")) {
        if (!list->isArray())
            return fail(at(path, "Modes"), "expected an array of mode dictionaries");
        // Each entry starts from a new DisplayMode, so keys left out of one mode take the defaults
        // and not the values of the mode before.
        for (size_t i = 0; i < list->items().size(); ++i) {
            DisplayMode mode;
            if (!readMode(list->items()[i], at(path, "Modes") + "[" + std::to_string(i) + "]", true,
                          &mode))
                return false;
            d->modes.push_back(mode);
        }
    }
    if (const Value* l = dict(v, path, "DisplayLink")) {
        std::string lp = at(path, "DisplayLink");
        // Filled aside and then stored, so d->link gets a value only when the dictionary is there
        // and reads well.
        DisplayLinkPeriod link;
        if (!onlyKeys(*l, lp, {"TimeValue", "TimeScale", "Flags"}) ||
            !integer(*l, lp, "TimeValue", &link.timeValue) ||
            !integer(*l, lp, "TimeScale", &link.timeScale) ||
            !integer(*l, lp, "Flags", &link.flags))
            return false;
        d->link = link;
    }
    if (const Value* s = dict(v, path, "ScreenSize")) {
        std::string sp = at(path, "ScreenSize");
        if (!onlyKeys(*s, sp, {"Width", "Height"}) || !number(*s, sp, "Width", &d->screenWidthMm) ||
            !number(*s, sp, "Height", &d->screenHeightMm))
            return false;
    }
    if (const Value* g = dict(v, path, "Gamma")) {
        std::string gp = at(path, "Gamma");
        if (!onlyKeys(*g, gp, {"Red", "Green", "Blue"}))
            return false;
        // The two arrays run in parallel: the name at an index is the key whose numbers go to the
        // ramp at that index.
        std::vector<float>* channels[3] = {&d->gammaRed, &d->gammaGreen, &d->gammaBlue};
        const char* names[3] = {"Red", "Green", "Blue"};
        for (int c = 0; c < 3; ++c) {
            const Value* t = g->find(names[c]);
            std::string tp = at(gp, names[c]);
            // Once Gamma is there, all three channels are required, each with exactly
            // GammaCapacity entries: for a capacity of 256, an array of 255 is refused. The check
            // comes before the loop, so the ramps of a display that loads are equal in length.
            if (!t || !t->isArray() || t->size() != d->gammaCapacity)
                return fail(tp, "expected an array of GammaCapacity (" +
                                    std::to_string(d->gammaCapacity) + ") numbers");
            for (size_t i = 0; i < t->items().size(); ++i) {
                if (!t->items()[i].isNumber())
                    return fail(tp + "[" + std::to_string(i) + "]", "expected a number");
                // A ramp that is not finite (NaN, infinity, or beyond a float)
                // could never be given back to the display services.
                const float entry = static_cast<float>(t->items()[i].realValue());
                if (!std::isfinite(entry))
                    return fail(tp + "[" + std::to_string(i) + "]",
                                "expected a finite number, got " + describe(t->items()[i]));
                channels[c]->push_back(entry);
            }
        }
    }
    // parseUuid is called for its verdict alone. The 16 bytes are dropped and the text is kept as
    // written, so it is saved in the same spelling. An empty UUID counts as none.
    if (!d->uuid.empty()) {
        uint8_t b[16];
        if (!parseUuid(d->uuid, b))
            return fail(at(path, "UUID"), "expected a UUID of the form 8-4-4-4-12 hex digits");
    }
    // An integer is stored without a range check, because the number of services is not known
    // here; readWorld checks it. A string leaves ioService as it was, and readWorld looks the path
    // up.
    if (const Value* s = v.find("IOService")) {
        if (s->isInteger())
            d->ioService = static_cast<long>(s->intValue());
        else if (!s->isString())
            return fail(at(path, "IOService"),
                        "expected a service index (integer) or registry path (string)");
        // Paths are resolved once all services are read.
    }
    // This dictionary and the next are taken over whole. Their keys are not checked against a
    // list, so whatever they hold is carried along and written out again on saving.
    if (const Value* c = dict(v, path, "CoreDisplayInfo"))
        d->coreDisplayInfo = *c;
    if (const Value* c = dict(v, path, "ColorSyncDeviceInfo"))
        d->colorSync = *c;
    // Reports dictionaries of the wrong type met since the last test of `error`, such as a Mode or
    // a ScreenSize that is an array: dict() recorded them and the code went on.
    return error.empty();
}

bool Reader::readScreen(const Value& v, const std::string& path, Screen* s)
{
    if (!v.isDict())
        return fail(path, "expected a dictionary");
    if (!onlyKeys(v, path,
                  {"ScreenNumber", "BackingScaleFactor", "Depth", "Frame", "VisibleFrame",
                   "SafeAreaInsets", "EDR", "LocalizedName", "Inferred"}) ||
        !inferred(v, path, &s->inferred))
        return false;
    // Presence is asked first so that a screen without a number keeps an empty optional, which is
    // not the same as the number 0.
    if (v.find("ScreenNumber")) {
        uint32_t n = 0;
        if (!integer(v, path, "ScreenNumber", &n))
            return false;
        s->screenNumber = n;
    }
    if (!number(v, path, "BackingScaleFactor", &s->backingScaleFactor) ||
        !integer(v, path, "Depth", &s->depth) || !readRect(v, path, "Frame", &s->frame) ||
        !readRect(v, path, "VisibleFrame", &s->visibleFrame))
        return false;
    if (const Value* i = dict(v, path, "SafeAreaInsets")) {
        const std::string ip = at(path, "SafeAreaInsets");
        // A reference into the screen itself, so an inset that is not named keeps its default.
        EdgeInsets& e = s->safeAreaInsets;
        if (!onlyKeys(*i, ip, {"Top", "Left", "Bottom", "Right"}) ||
            !number(*i, ip, "Top", &e.top) || !number(*i, ip, "Left", &e.left) ||
            !number(*i, ip, "Bottom", &e.bottom) || !number(*i, ip, "Right", &e.right))
            return false;
    }
    if (const Value* e = dict(v, path, "EDR")) {
        const std::string ep = at(path, "EDR");
        if (!onlyKeys(*e, ep, {"Current", "Potential", "Reference"}) ||
            !number(*e, ep, "Current", &s->edr.current) ||
            !number(*e, ep, "Potential", &s->edr.potential) ||
            !number(*e, ep, "Reference", &s->edr.reference))
            return false;
    }
    // As with ScreenNumber, an absent name stays an empty optional, while an empty string is kept
    // as a name.
    if (v.find("LocalizedName")) {
        std::string name;
        if (!string(v, path, "LocalizedName", &name))
            return false;
        s->localizedName = name;
    }
    return error.empty();
}

bool Reader::readService(const Value& v, const std::string& path, Service* s)
{
    if (!v.isDict())
        return fail(path, "expected a dictionary");
    if (!onlyKeys(v, path,
                  {"Class", "Superclasses", "Path", "Name", "Properties", "PropertiesFromIoreg",
                   "DisplayInfo", "PreferredNameDisplayInfo"}))
        return false;
    // Class is the one required key of a service. Path and Name may be left out, and can still be
    // supplied by a dump below.
    if (!v.find("Class"))
        return fail(at(path, "Class"), "missing (expected the IOKit class name, a string)");
    if (!string(v, path, "Class", &s->className) || !string(v, path, "Path", &s->path) ||
        !string(v, path, "Name", &s->name))
        return false;
    if (const Value* sup = v.find("Superclasses")) {
        if (!sup->isArray())
            return fail(at(path, "Superclasses"), "expected an array of strings");
        for (size_t i = 0; i < sup->items().size(); ++i) {
            if (!sup->items()[i].isString())
                return fail(at(path, "Superclasses") + "[" + std::to_string(i) + "]",
                            "expected a string");
            s->superclasses.push_back(sup->items()[i].text());
        }
    }
    // Taken over whole, without a check of its keys, like the display dictionaries.
    if (const Value* p = dict(v, path, "Properties"))
        s->properties = *p;
    // This runs after Properties, so when a service has both, the properties from the dump replace
    // the ones written in the world. Saving writes the resulting Properties and not this
    // reference, so a saved world loads again without the dump.
    if (const Value* r = dict(v, path, "PropertiesFromIoreg")) {
        std::string rp = at(path, "PropertiesFromIoreg");
        std::string file, cls, name;
        long index = 0;
        if (!onlyKeys(*r, rp, {"File", "Class", "Name", "Index"}) ||
            !string(*r, rp, "File", &file) || !string(*r, rp, "Class", &cls) ||
            !string(*r, rp, "Name", &name) || !integer(*r, rp, "Index", &index))
            return false;
        if (file.empty())
            return fail(at(rp, "File"),
                        "missing (expected the path of an ioreg dump, text or -a XML)");
        // An absolute path is used as it stands. A relative one is taken from the folder of the
        // world file: "dumps/a.txt" in "worlds/w.plist" becomes "worlds/dumps/a.txt".
        std::string full = !file.empty() && file[0] == '/' ? file : baseDir + file;
        std::string dump, perr;
        if (!readRegularFile(full, kMaxDumpBytes, &dump, &perr))
            return fail(at(rp, "File"), "cannot read \"" + full + "\": " + perr);
        // Both kinds of dump end up here as an array of dictionaries with Name, Class, Path and
        // Properties, so the choice of a node below is written once. A change to the keys read
        // there has to be matched in the XML branch.
        Value nodes = Value::array();
        if (detectDumpKind(dump) == DumpKind::IoregXml) {
            // `ioreg -a` XML: its entries as the text reader's nodes.
            std::vector<Service> found;
            if (!servicesFromIoregXml(dump, &found, &perr))
                return fail(at(rp, "File"), "\"" + full + "\": " + perr);
            for (const Service& f : found)
                nodes.push(Value::dict({{"Name", f.name},
                                        {"Class", f.className},
                                        {"Path", f.path},
                                        {"Properties", f.properties}}));
        } else if (!parseIoregText(dump, &nodes, &perr)) {
            return fail(at(rp, "File"), "\"" + full + "\": " + perr);
        }
        // `seen` counts matching nodes alone, from 0. With a Class, no Name and an Index of 1, the
        // second node of that class is chosen. An empty Class or Name puts no condition on the
        // node, and with neither, Index counts through all of them.
        long seen = 0;
        const Value* chosen = nullptr;
        for (const Value& n : nodes.items()) {
            const Value* nc = n.find("Class");
            const Value* nn = n.find("Name");
            if ((!cls.empty() && (!nc || nc->text() != cls)) ||
                (!name.empty() && (!nn || nn->text() != name)))
                continue;
            // The comparison uses the count before this node is added, so the default Index of 0
            // takes the first match. An Index that is negative or beyond the last match leaves
            // `chosen` null and ends in the error below.
            if (seen++ == index) {
                chosen = &n;
                break;
            }
        }
        if (!chosen)
            return fail(rp, "no node with that Class/Name/Index in \"" + full + "\"");
        s->properties = *chosen->find("Properties");
        // A Path or Name given in the world wins; the dump fills in what was left empty. The path
        // matters beyond this service, since readWorld lets displays refer to it.
        if (s->path.empty())
            s->path = chosen->find("Path")->text();
        if (s->name.empty())
            s->name = chosen->find("Name")->text();
    }
    if (const Value* i = dict(v, path, "DisplayInfo"))
        s->displayInfo = *i;
    if (const Value* i = dict(v, path, "PreferredNameDisplayInfo"))
        s->preferredNameInfo = *i;
    return error.empty();
}

bool Reader::readWorld(const Value& root, World* w)
{
    if (!root.isDict())
        return fail("", "expected a dictionary at the top of the property list");
    if (!onlyKeys(root, "",
                  {"Displays", "Screens", "Services", "Frameworks", "MainExecutable", "Source",
                   "Partial", "AppKitSelectors", "Script"}) ||
        !string(root, "", "Source", &w->source) || !string(root, "", "Partial", &w->partial))
        return false;
    // An absent Source leaves the string empty and passes.
    if (!w->source.empty() && w->source != "dump")
        return fail("Source", "\"" + w->source +
                                  "\" is not a source (expected \"dump\", for a "
                                  "world built from dumps)");
    // The type of the three lists is settled up front, so the loops below can go through items()
    // without testing it again.
    const char* arrays[3] = {"Displays", "Screens", "Services"};
    for (const char* key : arrays) {
        const Value* a = root.find(key);
        if (a && !a->isArray())
            return fail(key, "expected an array");
    }
    // Looked up by value, not by comparing each display with every other:
    // a world may list thousands of each. A path names its last service.
    std::unordered_map<std::string, size_t> serviceByPath;
    // Services are read before displays because a display refers to its service by path or by
    // index, and either can be judged only against the finished list.
    if (const Value* a = root.find("Services")) {
        for (size_t i = 0; i < a->items().size(); ++i) {
            Service s;
            if (!readService(a->items()[i], "Services[" + std::to_string(i) + "]", &s))
                return false;
            // This has to come before the move in the next line, which may leave s.path empty. The
            // assignment overwrites, and so a repeated path ends up at the later service.
            serviceByPath[s.path] = i;
            w->services.push_back(std::move(s));
        }
    }
    std::unordered_map<uint32_t, size_t> displayById;
    if (const Value* a = root.find("Displays")) {
        for (size_t i = 0; i < a->items().size(); ++i) {
            std::string path = "Displays[" + std::to_string(i) + "]";
            Display d;
            if (!readDisplay(a->items()[i], path, &d))
                return false;
            // The raw value is looked at again, because readDisplay leaves no trace of a path that
            // was given as a string.
            const Value* svc = a->items()[i].find("IOService");
            if (svc && svc->isString()) {
                const auto found = serviceByPath.find(svc->text());
                // An index of -1 means that no service was found; worldValue leaves IOService out
                // for negative values.
                d.ioService = found != serviceByPath.end() ? static_cast<long>(found->second) : -1;
                if (d.ioService < 0)
                    return fail(path + ".IOService",
                                "no service with Path \"" + svc->text() + "\"");
            } else if (svc && (d.ioService < 0 ||
                               static_cast<size_t>(d.ioService) >= w->services.size())) {
                // With three services, indices 0 to 2 pass and 3 is refused. The condition tests
                // for a negative index before the cast to size_t, which would turn -1 into a huge
                // number.
                return fail(path + ".IOService", "service index out of range (there are " +
                                                     std::to_string(w->services.size()) +
                                                     " services)");
            }
            // emplace does not replace an entry that exists, so for a repeated ID the iterator
            // still points at the earlier display and the message can name both places.
            const auto first = displayById.emplace(d.id, i);
            if (!first.second)
                return fail(path + ".ID", "display ID " + std::to_string(d.id) +
                                              " appears twice (first in Displays[" +
                                              std::to_string(first.first->second) + "])");
            w->displays.push_back(std::move(d));
        }
    }
    if (const Value* a = root.find("Screens")) {
        for (size_t i = 0; i < a->items().size(); ++i) {
            Screen s;
            if (!readScreen(a->items()[i], "Screens[" + std::to_string(i) + "]", &s))
                return false;
            w->screens.push_back(s);
        }
    }
    // A framework that is not named keeps its default, as does the whole set when the dictionary
    // is absent. A value of the wrong type gives a null pointer here and is reported by the last
    // line of this method.
    if (const Value* f = dict(root, "", "Frameworks")) {
        if (!onlyKeys(*f, "Frameworks",
                      {"CoreGraphics", "CGDisplayIOServicePort", "CoreDisplay",
                       "CoreDisplay_DisplayCreateInfoDictionary",
                       "CGDisplayModeCopyPixelEncoding"}) ||
            !boolean(*f, "Frameworks", "CGDisplayModeCopyPixelEncoding",
                     &w->frameworks.cgDisplayModeCopyPixelEncoding) ||
            !boolean(*f, "Frameworks", "CoreGraphics", &w->frameworks.coreGraphicsImage) ||
            !boolean(*f, "Frameworks", "CGDisplayIOServicePort",
                     &w->frameworks.cgDisplayIOServicePort) ||
            !boolean(*f, "Frameworks", "CoreDisplay", &w->frameworks.coreDisplayImage) ||
            !boolean(*f, "Frameworks", "CoreDisplay_DisplayCreateInfoDictionary",
                     &w->frameworks.coreDisplayInfoFunction))
            return false;
    }
    if (const Value* a = root.find("AppKitSelectors")) {
        if (!a->isArray())
            return fail("AppKitSelectors", "expected an array of NSScreen selector names");
        // The names are gathered aside and stored even when there are none: an empty array says
        // that none of these selectors is present, while no key leaves the optional empty.
        std::vector<std::string> present;
        for (size_t i = 0; i < a->items().size(); ++i) {
            const Value& name = a->items()[i];
            bool known = false;
            std::string list;
            // There is no early exit on a match, since the loop also builds the list of names for
            // the message. An item that is no string matches nothing and is refused the same way.
            for (const AppKitSelector& sel : newerAppKitSelectors()) {
                known = known || (name.isString() && name.text() == sel.name);
                list += std::string(list.empty() ? "" : ", ") + sel.name;
            }
            if (!known)
                return fail("AppKitSelectors[" + std::to_string(i) + "]",
                            "expected one of: " + list);
            present.push_back(name.text());
        }
        w->appKitSelectors = present;
    }
    std::string exe;
    if (!string(root, "", "MainExecutable", &exe))
        return false;
    // The key's presence decides, not the text: an empty MainExecutable is stored, an absent one
    // leaves the optional empty.
    if (root.find("MainExecutable"))
        w->mainExecutable = exe;
    // The script is read even when Frameworks was refused above; the test of `error` still fails
    // the load, and the message is the earlier one because fail() keeps the first.
    return readScript(root, w) && error.empty();
}

namespace {

// One row for each kind of step. readStep goes through the table from name to op and opName from
// op to name, so a step is saved under the name it is loaded by.
struct OpName {
    ScriptStep::Op op;
    const char* name;
};
// A new kind of step needs a row here, and its name added to the messages in readStep, which spell
// the names out.
const OpName kOpNames[] = {
    {ScriptStep::Op::Unplug, "Unplug"},   {ScriptStep::Op::Plug, "Plug"},
    {ScriptStep::Op::Move, "Move"},       {ScriptStep::Op::SetMode, "SetMode"},
    {ScriptStep::Op::Mirror, "Mirror"},   {ScriptStep::Op::Unmirror, "Unmirror"},
    {ScriptStep::Op::SetMain, "SetMain"}, {ScriptStep::Op::WorkArea, "WorkArea"}};

const char* opName(ScriptStep::Op op)
{
    for (const OpName& n : kOpNames)
        if (n.op == op)
            return n.name;
    // Reached only for an op without a row in the table; it gives the function a result in that
    // case.
    return "WorkArea";
}

} // namespace

// One step: "Op" and what it needs, an optional "Time" (seconds, not before
// the step before it; default: that step's time) and the quirks to show.
bool Reader::readStep(const Value& v, const std::string& path, double previousTime,
                      ScriptStep* step)
{
    if (!v.isDict())
        return fail(path, "expected a dictionary");
    if (!onlyKeys(v, path,
                  {"Op", "Time", "ID", "Display", "Screen", "X", "Y", "Mode", "Of", "Quirks",
                   "Replugged"}))
        return false;
    std::string op;
    if (!v.find("Op"))
        return fail(at(path, "Op"), "missing (expected Unplug, Plug, Move, SetMode, Mirror, "
                                    "Unmirror, SetMain or WorkArea)");
    if (!string(v, path, "Op", &op))
        return false;
    bool known = false;
    for (const OpName& n : kOpNames)
        if (op == n.name) {
            step->op = n.op;
            known = true;
        }
    if (!known)
        return fail(at(path, "Op"), "unknown step \"" + op +
                                        "\" (expected Unplug, Plug, Move, SetMode, Mirror, "
                                        "Unmirror, SetMain or WorkArea)");
    // The default goes in first, and number() leaves it there when Time is absent. Steps with no
    // Time, 2.5 and no Time run at 0, 2.5 and 2.5.
    step->time = previousTime;
    if (!number(v, path, "Time", &step->time))
        return false;
    // The test for a finite value is needed beside the comparison, because NaN compares false with
    // everything and would pass as "not before". Equal times pass, so several steps can share one
    // moment.
    if (!std::isfinite(step->time) || step->time < previousTime)
        return fail(at(path, "Time"), "expected a number of seconds, not before the step before");
    // A Plug step gets its ID from the Display it brings, and a WorkArea step can do without one.
    // The others act on a display that has to be named.
    const bool needsId = step->op != ScriptStep::Op::Plug && step->op != ScriptStep::Op::WorkArea;
    if (needsId && !v.find("ID"))
        return fail(at(path, "ID"), "missing (expected the display ID, an integer)");
    if (!integer(v, path, "ID", &step->id))
        return false;
    if (step->op == ScriptStep::Op::Plug) {
        const Value* d = v.find("Display");
        if (!d)
            return fail(at(path, "Display"), "missing (expected the display plugged in)");
        Display display;
        if (!readDisplay(*d, at(path, "Display"), &display))
            return false;
        // readDisplay accepts this key, but the lookup of paths and the range check are made by
        // readWorld for the world's own displays alone. For a plugged one neither would happen, so
        // the key is refused.
        if (d->find("IOService"))
            return fail(at(path, "Display.IOService"),
                        "a display plugged in by a script has no registry service");
        // The display's own ID replaces one given beside it, so the step and the display it
        // carries cannot disagree.
        step->id = display.id;
        step->display = display;
        if (const Value* sc = v.find("Screen")) {
            Screen screen;
            if (!readScreen(*sc, at(path, "Screen"), &screen))
                return false;
            step->screen = screen;
        }
    } else if (v.find("Display") || v.find("Screen")) {
        return fail(at(path, v.find("Display") ? "Display" : "Screen"), "only a Plug step has one");
    }
    // Either coordinate alone is enough to count as an origin; the other then keeps the default of
    // ScriptStep. A Move is stricter and needs both, as checked below.
    step->hasOrigin = v.find("X") != nullptr || v.find("Y") != nullptr;
    if (!number(v, path, "X", &step->x) || !number(v, path, "Y", &step->y))
        return false;
    if (step->op == ScriptStep::Op::Move && !(v.find("X") && v.find("Y")))
        return fail(path, "a Move step needs X and Y");
    if (const Value* m = dict(v, path, "Mode")) {
        const std::string mp = at(path, "Mode");
        // A step describes a mode by size and rate alone, so the further keys that readMode takes
        // are refused here.
        if (!onlyKeys(*m, mp, {"RefreshRate", "Width", "Height", "PixelWidth", "PixelHeight"}) ||
            !number(*m, mp, "RefreshRate", &step->mode.refreshRate) ||
            !integer(*m, mp, "Width", &step->mode.width) ||
            !integer(*m, mp, "Height", &step->mode.height) ||
            !integer(*m, mp, "PixelWidth", &step->mode.pixelWidth) ||
            !integer(*m, mp, "PixelHeight", &step->mode.pixelHeight))
            return false;
    } else if (!error.empty()) {
        // Mode was there but was no dictionary. This branch comes before the one for SetMode so
        // that a wrong type is not taken for a missing key.
        return false;
    } else if (step->op == ScriptStep::Op::SetMode) {
        return fail(at(path, "Mode"), "missing (expected the new mode)");
    }
    if (step->op == ScriptStep::Op::Mirror && !v.find("Of"))
        return fail(at(path, "Of"), "missing (expected the display mirrored, an integer)");
    if (!integer(v, path, "Of", &step->of))
        return false;
    if (const Value* q = v.find("Quirks")) {
        if (!q->isArray())
            return fail(at(path, "Quirks"), "expected an array of strings");
        for (size_t i = 0; i < q->items().size(); ++i) {
            const Value& item = q->items()[i];
            const std::string ip = at(path, "Quirks") + "[" + std::to_string(i) + "]";
            // An item that is not a string becomes an empty name, matches none of the four quirks
            // and so falls through to the one error, where describe() shows what was really there.
            const std::string name = item.isString() ? item.text() : std::string();
            if (name == "AddAndRemove")
                step->quirks.addAndRemove = true;
            else if (name == "DuplicateNotice")
                step->quirks.duplicateNotice = true;
            else if (name == "StaleAppKit")
                step->quirks.staleAppKit = true;
            else if (name == "Asleep")
                step->quirks.asleep = true;
            else
                return fail(ip, "expected AddAndRemove, DuplicateNotice, StaleAppKit or Asleep, "
                                "got " +
                                    describe(item));
        }
    }
    if (const Value* r = v.find("Replugged")) {
        if (!r->isArray())
            return fail(at(path, "Replugged"), "expected an array of display IDs");
        for (size_t i = 0; i < r->items().size(); ++i) {
            const Value& item = r->items()[i];
            // The range is that of a uint32_t and is tested on the 64-bit value, before the cast
            // below, which would turn 4294967296 into 0.
            if (!item.isInteger() || item.intValue() < 0 || item.intValue() > 0xFFFFFFFFll)
                return fail(at(path, "Replugged") + "[" + std::to_string(i) + "]",
                            "expected a display ID, got " + describe(item));
            step->quirks.replugged.push_back(static_cast<uint32_t>(item.intValue()));
        }
    }
    return error.empty();
}

bool Reader::readScript(const Value& root, World* w)
{
    const Value* a = root.find("Script");
    if (!a)
        return true;
    if (!a->isArray())
        return fail("Script", "expected an array of steps");
    // The first step is measured from 0, so a negative Time is refused there as well.
    double time = 0;
    for (size_t i = 0; i < a->items().size(); ++i) {
        ScriptStep step;
        if (!readStep(a->items()[i], "Script[" + std::to_string(i) + "]", time, &step))
            return false;
        // Handing the time on is what makes readStep's default and its order check work across
        // steps. It is copied before the step is moved away.
        time = step.time;
        w->script.push_back(std::move(step));
    }
    return true;
}

// The one way in for both loaders. It parses, refuses what could not be saved again, reads into a
// World of its own and puts that in place last. `error` may be null, in which case the result
// alone tells of the failure.
bool loadInto(const std::string& xml, const std::string& file, const std::string& baseDir,
              std::string* error)
{
    std::string perr;
    bool ok = false;
    Value root = valueFromPlistXml(xml, &perr, &ok);
    if (!ok) {
        if (error)
            *error = file + ": " + perr;
        return false;
    }
    // What a world could not save and load again is refused here: dates
    // (there is no CFDate to give them back as) and strings holding a zero byte.
    const std::vector<size_t> dates = elementsNamed(xml, "date");
    // The search goes over the text and not the parsed value, because a position in the text can
    // be turned into a line number. With several dates, the first one found is reported.
    if (!dates.empty()) {
        if (error)
            *error = file + ": line " + std::to_string(lineAt(xml, dates[0])) +
                     ": a <date>, which a world cannot hold (give the time as a <real>)";
        return false;
    }
    std::string zeroPath;
    if (findZeroByteString(root, "", &zeroPath)) {
        if (error)
            *error = file + ": " + zeroPath + ": a string holding a zero byte, which a world " +
                     "file cannot carry";
        return false;
    }
    Reader r;
    r.file = file;
    r.baseDir = baseDir;
    // Filled apart from the world in use, so a load that fails leaves that world as it was.
    World w;
    if (!r.readWorld(root, &w)) {
        if (error)
            *error = r.error;
        return false;
    }
    // The lock is taken after the parsing, so others are not held up by a large file. It covers
    // both the replacement and worldSetUp(), so code that takes the same lock does not find the
    // new world before its setup has run.
    Lock lock(state().mutex);
    state().world = std::move(w);
    worldSetUp();
    return true;
}

} // namespace

// With no file there is no folder to start from: the base directory is empty, and a relative dump
// path in the text is taken from the working directory of the process.
bool loadWorldXml(const std::string& xml, std::string* error)
{
    return loadInto(xml, "(world)", std::string(), error);
}

bool loadWorldFile(const std::string& path, std::string* error)
{
    std::string xml, reason;
    if (!readRegularFile(path, kMaxWorldBytes, &xml, &reason)) {
        if (error)
            *error = path + ": " + reason;
        return false;
    }
    // The slash stays in the base directory, because readService joins the two parts with nothing
    // in between. "worlds/a.plist" gives "worlds/" and "a.plist" gives an empty string.
    size_t slash = path.rfind('/');
    return loadInto(xml, path,
                    slash == std::string::npos ? std::string() : path.substr(0, slash + 1), error);
}

// Writes the form that Reader::inferred reads.
static Value inferredValue(const std::vector<Inference>& list)
{
    Value a = Value::array();
    for (const Inference& i : list)
        a.push(Value::dict({{"Key", i.key}, {"Reason", i.reason}}));
    return a;
}

// A mode's keys; those beyond size and rate only when they differ from the
// defaults, so that older worlds are written as before.
static Value modeValue(const DisplayMode& m, bool inList)
{
    Value v = Value::dict({{"RefreshRate", m.refreshRate},
                           {"Width", m.width},
                           {"Height", m.height},
                           {"PixelWidth", m.pixelWidth},
                           {"PixelHeight", m.pixelHeight}});
    if (m.ioFlags)
        v.set("IOFlags", m.ioFlags);
    if (m.modeId)
        v.set("IODisplayModeID", m.modeId);
    if (!m.usableForDesktopGUI)
        v.set("UsableForDesktopGUI", false);
    // The comparison is between optionals, so "no encoding" also counts as different from the
    // default. It is written as an empty string, which readMode turns back into none; leaving the
    // key out would bring the default back instead.
    if (m.pixelEncoding != DisplayMode().pixelEncoding)
        v.set("PixelEncoding", m.pixelEncoding ? *m.pixelEncoding : std::string());
    // readMode refuses this key for the current mode, so it must be written for entries of the
    // list alone, or the saved world would not load.
    if (inList && m.onlyWithDuplicates)
        v.set("OnlyWithDuplicates", true);
    return v;
}

// Writes exactly the four keys that readRect accepts.
static Value rectValue(const CocoaRect& r)
{
    return Value::dict({{"X", r.x}, {"Y", r.y}, {"Width", r.width}, {"Height", r.height}});
}

// Declared ahead because scriptValue and worldValue call each other. The recursion ends after one
// level: the worlds that scriptValue makes have no script.
static Value worldValue(const World& w);

// The steps as readStep reads them; a plugged display is written as the
// world's own displays are.
static Value scriptValue(const std::vector<ScriptStep>& script)
{
    Value steps = Value::array();
    for (const ScriptStep& step : script) {
        Value v = Value::dict({{"Op", opName(step.op)}, {"Time", step.time}});
        if (step.op == ScriptStep::Op::Plug && step.display) {
            // A world holding nothing but this display is written, and its single entry taken out,
            // so a key added to worldValue for displays reaches plugged ones too.
            World one;
            one.displays.push_back(*step.display);
            // readStep takes the step's ID from the display, so the copy is given the step's ID
            // before it is written.
            one.displays.back().id = step.id;
            // A negative index keeps IOService out of the result, as readStep refuses that key in
            // a plugged display.
            one.displays.back().ioService = -1;
            v.set("Display", worldValue(one).find("Displays")->items()[0]);
            if (step.screen) {
                World withScreen;
                withScreen.screens.push_back(*step.screen);
                v.set("Screen", worldValue(withScreen).find("Screens")->items()[0]);
            }
        } else if (step.op != ScriptStep::Op::WorkArea) {
            v.set("ID", step.id);
        }
        // A Move gets both coordinates even when hasOrigin is not set, since readStep demands
        // them. For other steps they are left out unless given, because their presence alone sets
        // hasOrigin on loading.
        if (step.op == ScriptStep::Op::Move || step.hasOrigin) {
            v.set("X", step.x);
            v.set("Y", step.y);
        }
        if (step.op == ScriptStep::Op::SetMode)
            v.set("Mode", Value::dict({{"RefreshRate", step.mode.refreshRate},
                                       {"Width", step.mode.width},
                                       {"Height", step.mode.height},
                                       {"PixelWidth", step.mode.pixelWidth},
                                       {"PixelHeight", step.mode.pixelHeight}}));
        if (step.op == ScriptStep::Op::Mirror)
            v.set("Of", step.of);
        Value quirks = Value::array();
        if (step.quirks.addAndRemove)
            quirks.push("AddAndRemove");
        if (step.quirks.duplicateNotice)
            quirks.push("DuplicateNotice");
        if (step.quirks.staleAppKit)
            quirks.push("StaleAppKit");
        if (step.quirks.asleep)
            quirks.push("Asleep");
        // A step without quirks gets no key, which reads back the same as an empty array.
        if (quirks.size() > 0)
            v.set("Quirks", quirks);
        if (!step.quirks.replugged.empty()) {
            Value ids = Value::array();
            for (uint32_t id : step.quirks.replugged)
                ids.push(id);
            v.set("Replugged", ids);
        }
        steps.push(v);
    }
    return steps;
}

// Builds what readWorld reads, and the two have to change together: a key written here but missing
// from the reader's lists makes a saved world fail to load. It takes no lock, so callers that pass
// the shared world hold it themselves.
static Value worldValue(const World& w)
{
    Value root = Value::dict();
    if (!w.source.empty())
        root.set("Source", w.source);
    if (!w.partial.empty())
        root.set("Partial", w.partial);
    Value displays = Value::array();
    for (const Display& d : w.displays) {
        Value v = Value::dict(
            {{"ID", d.id},
             {"Bounds",
              Value::dict({{"X", d.x}, {"Y", d.y}, {"Width", d.width}, {"Height", d.height}})},
             {"IsMain", d.isMain},
             {"InMirrorSet", d.inMirrorSet}});
        // Left out at 0, the null display ID of Core Graphics.
        if (d.mirrorsDisplay)
            v.set("MirrorsDisplay", d.mirrorsDisplay);
        if (d.isBuiltin)
            v.set("IsBuiltin", true);
        v.set("Rotation", d.rotation);
        if (d.mode)
            v.set("Mode", modeValue(*d.mode, false));
        if (!d.modes.empty()) {
            Value list = Value::array();
            for (const DisplayMode& m : d.modes)
                list.push(modeValue(m, true));
            v.set("Modes", list);
        }
        if (d.link)
            v.set("DisplayLink", Value::dict({{"TimeValue", Value::integer(d.link->timeValue)},
                                              {"TimeScale", d.link->timeScale},
                                              {"Flags", d.link->flags}}));
        v.set("VendorNumber", d.vendor);
        v.set("ModelNumber", d.model);
        v.set("SerialNumber", d.serial);
        if (d.screenWidthMm || d.screenHeightMm)
            v.set("ScreenSize",
                  Value::dict({{"Width", d.screenWidthMm}, {"Height", d.screenHeightMm}}));
        v.set("GammaCapacity", d.gammaCapacity);
        // One ramp with entries is enough to have all three written, because readDisplay refuses a
        // Gamma that lacks a channel.
        if (!d.gammaRed.empty() || !d.gammaGreen.empty() || !d.gammaBlue.empty()) {
            Value g = Value::dict();
            const char* names[3] = {"Red", "Green", "Blue"};
            for (int c = 0; c < 3; ++c) {
                Value t = Value::array();
                // A double holds each float value exactly, so the widening loses nothing.
                for (float f : d.ramp(c))
                    t.push(static_cast<double>(f));
                g.set(names[c], t);
            }
            v.set("Gamma", g);
        }
        if (!d.uuid.empty())
            v.set("UUID", d.uuid);
        // The reference is written as an index even if it was loaded as a path. It stays right
        // because the services below are written in the order they are held.
        if (d.ioService >= 0)
            v.set("IOService", d.ioService);
        if (d.coreDisplayInfo)
            v.set("CoreDisplayInfo", *d.coreDisplayInfo);
        if (d.colorSync)
            v.set("ColorSyncDeviceInfo", *d.colorSync);
        if (!d.inferred.empty())
            v.set("Inferred", inferredValue(d.inferred));
        displays.push(v);
    }
    // Set even when there are no displays. scriptValue relies on finding this list, and Screens
    // likewise, without a test for null.
    root.set("Displays", displays);
    Value screens = Value::array();
    for (const Screen& s : w.screens) {
        Value v = Value::dict();
        if (s.screenNumber)
            v.set("ScreenNumber", *s.screenNumber);
        v.set("BackingScaleFactor", s.backingScaleFactor);
        v.set("Depth", s.depth);
        if (s.frame)
            v.set("Frame", rectValue(*s.frame));
        if (s.visibleFrame)
            v.set("VisibleFrame", rectValue(*s.visibleFrame));
        const EdgeInsets& i = s.safeAreaInsets;
        // One inset other than zero has all four written; with none, the key is left out and
        // loading keeps the defaults.
        if (i.top || i.left || i.bottom || i.right)
            v.set(
                "SafeAreaInsets",
                Value::dict(
                    {{"Top", i.top}, {"Left", i.left}, {"Bottom", i.bottom}, {"Right", i.right}}));
        // A fresh ScreenEdr supplies the defaults to compare with, so they are not repeated here
        // and cannot drift apart from the struct.
        const ScreenEdr none;
        if (s.edr.current != none.current || s.edr.potential != none.potential ||
            s.edr.reference != none.reference)
            v.set("EDR", Value::dict({{"Current", s.edr.current},
                                      {"Potential", s.edr.potential},
                                      {"Reference", s.edr.reference}}));
        if (s.localizedName)
            v.set("LocalizedName", *s.localizedName);
        if (!s.inferred.empty())
            v.set("Inferred", inferredValue(s.inferred));
        screens.push(v);
    }
    root.set("Screens", screens);
    Value services = Value::array();
    for (const Service& s : w.services) {
        Value v = Value::dict({{"Class", s.className}});
        if (!s.superclasses.empty()) {
            Value sup = Value::array();
            for (const std::string& c : s.superclasses)
                sup.push(c);
            v.set("Superclasses", sup);
        }
        if (!s.path.empty())
            v.set("Path", s.path);
        if (!s.name.empty())
            v.set("Name", s.name);
        // Holds the full set of properties, including those that were loaded from a dump.
        v.set("Properties", s.properties);
        if (s.displayInfo)
            v.set("DisplayInfo", *s.displayInfo);
        if (s.preferredNameInfo)
            v.set("PreferredNameDisplayInfo", *s.preferredNameInfo);
        services.push(v);
    }
    root.set("Services", services);
    root.set("Frameworks",
             Value::dict({{"CoreGraphics", w.frameworks.coreGraphicsImage},
                          {"CGDisplayIOServicePort", w.frameworks.cgDisplayIOServicePort},
                          {"CoreDisplay", w.frameworks.coreDisplayImage},
                          {"CoreDisplay_DisplayCreateInfoDictionary",
                           w.frameworks.coreDisplayInfoFunction}}));
    // Written only when false, so a world without the key depends on the default that readWorld
    // leaves in place. find gives a pointer into `root`, so the key lands in the dictionary set
    // just above.
    if (!w.frameworks.cgDisplayModeCopyPixelEncoding)
        root.find("Frameworks")->set("CGDisplayModeCopyPixelEncoding", false);
    // The optional is tested and not the number of names, so an empty list is written as an empty
    // array and does not turn into an absent key.
    if (w.appKitSelectors) {
        Value present = Value::array();
        for (const std::string& name : *w.appKitSelectors)
            present.push(name);
        root.set("AppKitSelectors", present);
    }
    if (w.mainExecutable)
        root.set("MainExecutable", *w.mainExecutable);
    if (!w.script.empty())
        root.set("Script", scriptValue(w.script));
    return root;
}

std::string worldToXml()
{
    // Held until the text is complete, so the result shows the world at one moment.
    Lock lock(state().mutex);
    return plistXmlFromValue(worldValue(state().world));
}

// The world as XML, or false with the reason.
static bool checkedWorldXml(std::string* xml, std::string* error)
{
    Lock lock(state().mutex);
    return plistXmlFromValue(worldValue(state().world), xml, error);
}

bool saveWorldFile(const std::string& path, std::string* error)
{
    // A string with a zero byte would be cut there: refused, as loading does.
    std::string zeroPath;
    {
        // The inner braces let go of the lock before checkedWorldXml takes it for itself.
        Lock lock(state().mutex);
        if (findZeroByteString(worldValue(state().world), "", &zeroPath)) {
            if (error)
                *error = path + ": cannot write the file: " + zeroPath +
                         " is a string holding a zero byte, which a world file cannot carry";
            return false;
        }
    }
    // The text is made whole before the file is opened: a failure leaves
    // nothing behind.
    std::string xml, why;
    if (!checkedWorldXml(&xml, &why)) {
        if (error)
            *error = path + ": cannot write the file: " + why;
        return false;
    }
    // Every step is checked, the flush to the disk included: a full disk
    // shows in write, in fsync or only in close. A file left half written is
    // removed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The open call empties a file that already exists, so from here on its former contents are
    // gone. If the call itself fails there is no descriptor to close and nothing is removed.
    if (fd < 0) {
        if (error)
            *error = path + ": cannot write the file: " + std::strerror(errno);
        return false;
    }
    const char* data = xml.data();
    size_t left = xml.size();
    bool ok = true;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped: of 10000
    // bytes with 4096 taken, 5904 are left. An interrupted call took nothing and is simply
    // repeated.
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so one is supplied here: the message would otherwise give
        // whatever reason was left from before.
        if (n == 0)
            errno = ENOSPC;
        ok = n > 0;
        if (ok) {
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    // After a failed write the fsync is skipped, which also keeps the errno of that write for the
    // next line.
    ok = ok && fsync(fd) == 0;
    // Kept before close, which may set errno itself. The descriptor is closed whether or not the
    // writing went well.
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        // If everything up to close went well, the failure is that of close and errno holds it;
        // otherwise the saved one counts. It has to be picked before unlink, which may change
        // errno.
        const int reason = ok ? errno : saved;
        ::unlink(path.c_str());
        if (error)
            *error = path + ": cannot write the file: " + std::strerror(reason);
        return false;
    }
    return true;
}

} // namespace macsim
