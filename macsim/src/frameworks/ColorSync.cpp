// ColorSync.cpp - macsim's ColorSync device store: device information per
// display (found by its UUID) and custom-profile assignment.
#include "frameworks/CFTypes.h"

#include <ColorSync/ColorSync.h>

#include <cstring>

using namespace macsim;
using namespace macsim::detail;

// Answers display device queries and applies custom profile changes against the ColorSync data
// stored with each display. A device is named by its UUID, which is matched to a display before
// its stored dictionary is read or changed. Queries build a fresh CF dictionary from the stored
// values, while assignments are checked in full and then written back, so the next query sees
// them. Everything rests on the shared world state, so the exported calls hold the lock
// throughout.
#define MACSIM_LOCK Lock lock_(state().mutex)

// These keys and classes are immortal static objects because the exported constants below hold
// their addresses for the life of the process.
static __CFString g_displayClass("mntr", true);
static __CFString g_cameraClass("cmra", true);
static __CFString g_printerClass("prtr", true);
static __CFString g_scannerClass("scnr", true);
static __CFString g_deviceClass("DeviceClass", true);
static __CFString g_deviceID("DeviceID", true);
static __CFString g_deviceDescription("DeviceDescription", true);
static __CFString g_deviceDescriptions("DeviceDescriptions", true);
static __CFString g_factoryProfiles("FactoryProfiles", true);
static __CFString g_customProfiles("CustomProfiles", true);
static __CFString g_defaultProfileID("DeviceDefaultProfileID", true);
static __CFString g_profileURL("DeviceProfileURL", true);
static __CFString g_modeDescription("DeviceModeDescription", true);
static __CFString g_modeDescriptions("DeviceModeDescriptions", true);
static __CFString g_userScope("DeviceUserScope", true);
static __CFString g_hostScope("DeviceHostScope", true);

static Display* displayForUuid(CFUUIDRef uuid, const char* what)
{
    const uint8_t* b = uuidBytes(uuid);
    if (!b)
        return nullptr;
    std::string text = formatUuid(b);
    // UUIDs are compared as bytes, so the letter case of a display's UUID text does not matter. A
    // display whose text does not parse is passed over, and the first match wins. The result
    // points into the world state, so it is to be used only under the lock.
    for (Display& d : state().world.displays) {
        uint8_t mine[16];
        if (parseUuid(d.effectiveUuid(), mine) && std::memcmp(mine, b, 16) == 0)
            return &d;
    }
    (void)what;
    return nullptr;
}

// The pairs of an assignment dictionary as journal text: key=url:<path>, key=null, key=other.
static std::string describePairs(const __CFDictionary* info)
{
    // Pairs keep the dictionary's order and are joined with semicolons, as in
    // "1=url:/p.icc;2=null".
    std::string text;
    for (auto& e : info->entries) {
        if (!text.empty())
            text += ";";
        text += stringText(static_cast<CFStringRef>(e.first)) + "=";
        const Object* v = lookup(e.second, nullptr);
        if (v && v->typeId == kTypeNull)
            text += "null";
        else if (v && v->typeId == kTypeURL)
            text += "url:" + valueFromCF(v).text();
        else
            text += "other";
    }
    return text;
}

static bool isDisplayClass(CFStringRef deviceClass)
{
    // Compares the text, not the pointer, so any string reading "mntr" is accepted. A null class
    // reads as empty and is refused.
    return stringText(deviceClass) == "mntr";
}

extern "C" {

const CFStringRef kColorSyncDisplayDeviceClass = &g_displayClass;
const CFStringRef kColorSyncCameraDeviceClass = &g_cameraClass;
const CFStringRef kColorSyncPrinterDeviceClass = &g_printerClass;
const CFStringRef kColorSyncScannerDeviceClass = &g_scannerClass;
const CFStringRef kColorSyncDeviceClass = &g_deviceClass;
const CFStringRef kColorSyncDeviceID = &g_deviceID;
const CFStringRef kColorSyncDeviceDescription = &g_deviceDescription;
const CFStringRef kColorSyncDeviceDescriptions = &g_deviceDescriptions;
const CFStringRef kColorSyncFactoryProfiles = &g_factoryProfiles;
const CFStringRef kColorSyncCustomProfiles = &g_customProfiles;
const CFStringRef kColorSyncDeviceDefaultProfileID = &g_defaultProfileID;
const CFStringRef kColorSyncDeviceProfileURL = &g_profileURL;
const CFStringRef kColorSyncDeviceModeDescription = &g_modeDescription;
const CFStringRef kColorSyncDeviceModeDescriptions = &g_modeDescriptions;
const CFStringRef kColorSyncDeviceUserScope = &g_userScope;
const CFStringRef kColorSyncDeviceHostScope = &g_hostScope;

CFUUIDRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID)
{
    MACSIM_LOCK;
    journalCall("CGDisplayCreateUUIDFromDisplayID", {std::to_string(displayID)});
    const Display* d = state().world.findDisplay(displayID);
    uint8_t b[16];
    // parseUuid comes last because it fills b; the buffer is read only once all three tests have
    // passed.
    if (!d || shouldFail(Fault::DisplayUUID) || !parseUuid(d->effectiveUuid(), b))
        return nullptr;
    return makeUuid(b);
}

uint32_t CGDisplayGetDisplayIDFromUUID(CFUUIDRef uuid)
{
    MACSIM_LOCK;
    const Display* d = displayForUuid(uuid, "CGDisplayGetDisplayIDFromUUID");
    // 0 stands for no matching display.
    return d ? d->id : 0;
}

CFDictionaryRef ColorSyncDeviceCopyDeviceInfo(CFStringRef deviceClass, CFUUIDRef devID)
{
    MACSIM_LOCK;
    const uint8_t* b = uuidBytes(devID);
    journalCall("ColorSyncDeviceCopyDeviceInfo",
                {stringText(deviceClass), b ? formatUuid(b) : "(null)"});
    if (!isDisplayClass(deviceClass) || shouldFail(Fault::ColorSyncDeviceInfo))
        return nullptr;
    const Display* d = displayForUuid(devID, "ColorSyncDeviceCopyDeviceInfo");
    // Past this point b cannot be null, because displayForUuid finds no display for a UUID that
    // fails its lookup.
    if (!d || !d->colorSync || !d->colorSync->isDict())
        return nullptr;
    Value info = Value::dict();
    // Set before the stored entries are copied, so a stored DeviceClass can replace it. It also
    // ensures that the dictionary has a first entry, which the insert at begin() + 1 below needs.
    info.set("DeviceClass", "mntr");
    for (const Value::Entry& e : d->colorSync->entries())
        info.set(e.first, e.second);
    // The const is cast away because the new dictionary still has to be edited before the caller
    // sees it.
    auto* dict =
        const_cast<__CFDictionary*>(static_cast<const __CFDictionary*>(makeColorSyncCF(info)));
    // The device ID is a CFUUID, which a Value cannot hold.
    CFStringRef key = makeString("DeviceID");
    long i = dict->indexOf(key);
    CFUUIDRef id = makeUuid(b);
    // If the stored data already had a DeviceID, its value is released and replaced, and the new
    // key is released because the dictionary keeps its own. Otherwise the dictionary takes over
    // the references to both key and id, so neither is released.
    if (i >= 0) {
        releaseObject(lookup(dict->entries[static_cast<size_t>(i)].second, nullptr));
        dict->entries[static_cast<size_t>(i)].second = id;
        releaseObject(key);
    } else {
        dict->entries.insert(dict->entries.begin() + 1, {key, id});
    }
    return dict;
}

bool ColorSyncDeviceSetCustomProfiles(CFStringRef deviceClass, CFUUIDRef deviceID,
                                      CFDictionaryRef profileInfo)
{
    MACSIM_LOCK;
    const uint8_t* b = uuidBytes(deviceID);
    auto* info =
        lookupAs<__CFDictionary>(profileInfo, kTypeDictionary, "ColorSyncDeviceSetCustomProfiles");
    journalCall("ColorSyncDeviceSetCustomProfiles",
                {stringText(deviceClass), b ? formatUuid(b) : "(null)",
                 info ? describePairs(info) : "(null)"});
    if (!isDisplayClass(deviceClass) || !info || shouldFail(Fault::SetCustomProfiles))
        return false;
    Display* d = displayForUuid(deviceID, "ColorSyncDeviceSetCustomProfiles");
    if (!d || !d->colorSync || !d->colorSync->isDict())
        return false;
    // The profile ID that the default-profile key refers to is "1" unless the factory profiles
    // name another as a string.
    std::string defaultId = "1";
    if (const Value* factory = d->colorSync->find("FactoryProfiles"))
        if (const Value* def = factory->find("DeviceDefaultProfileID"))
            if (def->isString())
                defaultId = def->text();
    // Check every entry first, so that a bad one changes nothing.
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;
    for (auto& e : info->entries) {
        std::string key = stringText(static_cast<CFStringRef>(e.first));
        // An empty key, which is also what a non-string key reads as, rejects the whole
        // assignment.
        if (key.empty())
            return false;
        // Scope entries are accepted but have no effect, and their values are not examined.
        if (key == "DeviceUserScope" || key == "DeviceHostScope")
            continue;
        // The alias is replaced by the real ID: with a factory default of "2", the change is
        // recorded under "2". If "2" is also given directly, the later entry wins.
        if (key == "DeviceDefaultProfileID")
            key = defaultId;
        const Object* v = lookup(e.second, nullptr);
        if (!v)
            return false;
        // A CFNull asks for the custom profile to be removed, recorded as an empty optional. A URL
        // assigns one, and other types reject the call.
        if (v->typeId == kTypeNull)
            changes.emplace_back(key, std::nullopt);
        else if (v->typeId == kTypeURL)
            changes.emplace_back(key, valueFromCF(v).text());
        else
            return false;
    }
    // Looked up only after every entry has passed, since creating the dictionary already changes
    // the store. A value of another type is replaced by an empty dictionary.
    Value* custom = d->colorSync->find("CustomProfiles");
    if (!custom || !custom->isDict())
        custom = &d->colorSync->set("CustomProfiles", Value::dict());
    for (auto& c : changes) {
        if (c.second)
            custom->set(c.first, Value::url(*c.second));
        else
            custom->erase(c.first);
    }
    // Removing the last custom profile drops the key as well, so the device looks as if none had
    // been assigned. This also clears away a dictionary created just above when the call held
    // nothing but removals.
    if (custom->size() == 0)
        d->colorSync->erase("CustomProfiles");
    return true;
}

} // extern "C"
