// IoregXml.cpp - a reader for `ioreg -a` XML: a whole registry tree, a
// `-r -c CLASS` selection (an array of trees) or a bare <dict> pasted on its
// own (one service's properties, or a DisplayAttributes dictionary). Gives
// services with their class, name, registry path and properties.
#include "world/State.h"

#include <macsim/dumps.h>

namespace macsim {

namespace {

// The keys ioreg adds to describe a registry entry, which are not properties.
bool isEntryKey(const std::string& key)
{
    static const char* const keys[] = {
        "IOObjectClass",       "IOObjectRetainCount",     "IORegistryEntryID",
        "IORegistryEntryName", "IORegistryEntryLocation", "IORegistryEntryChildren",
        "IOServiceBusyState",  "IOServiceBusyTime",       "IOServiceState"};
    for (const char* k : keys)
        if (key == k)
            return true;
    return false;
}

std::string textOf(const Value& entry, const char* key)
{
    const Value* v = entry.find(key);
    return v && v->isString() ? v->text() : std::string();
}

void walk(const Value& entry, std::vector<std::string> names, std::vector<Service>* out)
{
    std::string name = textOf(entry, "IORegistryEntryName");
    const std::string location = textOf(entry, "IORegistryEntryLocation");
    if (name.empty())
        name = textOf(entry, "IOObjectClass");
    if (!location.empty())
        name += "@" + location;
    names.push_back(name);
    Service s;
    s.className = textOf(entry, "IOObjectClass");
    s.name = name;
    const size_t skip = names.size() >= 1 && names[0] == "Root" ? 2 : 0;
    s.path = "IOService:";
    for (size_t i = skip; i < names.size(); ++i)
        s.path += "/" + names[i];
    if (names.size() <= skip)
        s.path = "IOService:/";
    for (const Value::Entry& e : entry.entries())
        if (!isEntryKey(e.first))
            s.properties.set(e.first, e.second);
    out->push_back(std::move(s));
    if (const Value* children = entry.find("IORegistryEntryChildren"))
        if (children->isArray())
            for (const Value& child : children->items())
                if (child.isDict())
                    walk(child, names, out);
}

} // namespace

bool servicesFromIoregXml(const std::string& xml, std::vector<Service>* out, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    const bool bare = xml.find("<plist") == std::string::npos;
    std::string why;
    bool ok = false;
    const Value root =
        valueFromPlistXml(bare ? "<plist version=\"1.0\">" + xml + "</plist>" : xml, &why, &ok);
    if (!ok)
        return fail(why == "malformed XML property list"
                        ? "malformed XML property list (cut or garbled)"
                        : why);
    std::vector<Service> services;
    if (root.isDict() && root.find("IOObjectClass")) {
        walk(root, {}, &services);
    } else if (root.isArray()) {
        for (const Value& tree : root.items())
            if (tree.isDict() && tree.find("IOObjectClass"))
                walk(tree, {}, &services);
        if (services.empty())
            return fail("an array without registry entries (no \"IOObjectClass\")");
    } else if (root.isDict() && root.find("ProductAttributes")) {
        // A DisplayAttributes dictionary on its own: its service is unknown.
        Service s;
        s.properties.set("DisplayAttributes", root);
        services.push_back(std::move(s));
    } else if (root.isDict() && (root.find("DisplayAttributes") || root.find("IODisplayEDID"))) {
        Service s;
        s.properties = root;
        services.push_back(std::move(s));
    } else {
        return fail("a property list that is neither an ioreg -a dump (no \"IOObjectClass\") "
                    "nor display properties");
    }
    if (out)
        *out = std::move(services);
    return true;
}

} // namespace macsim
