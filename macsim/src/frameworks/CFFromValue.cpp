// CFFromValue.cpp - property-list values made into CF objects for the calls
// that answer from the world, and CF objects read back into values.
#include "frameworks/CFTypes.h"

#include <ColorSync/ColorSync.h>

namespace macsim {

namespace detail {

// The key strings one conversion has made, by the key text they hold: a
// tree of many dictionaries with the same keys (a display's timing list)
// shares one CFString per key, retained by each dictionary that holds it, as
// a dictionary retains any key it is given. Values' keys share their text, so
// the text's address tells a key again. Full: keys past the last slot get a
// string of their own.
struct KeyStrings {
    std::pair<const std::string*, CFStringRef> made[32];
    size_t count = 0;

    CFStringRef string(const Key& key)
    {
        const std::string* text = &key.str();
        for (size_t i = 0; i < count; ++i)
            if (made[i].first == text) {
                retainObject(made[i].second);
                return made[i].second;
            }
        CFStringRef s = makeString(*text);
        if (count < sizeof made / sizeof made[0])
            made[count++] = {text, s};
        return s;
    }
};

static CFTypeRef convert(const Value& v, bool colorSync, bool urlContext, KeyStrings& keys)
{
    switch (v.type()) {
    case Value::Type::Null:
        return kCFNull;
    case Value::Type::Bool:
        return v.boolValue() ? kCFBooleanTrue : kCFBooleanFalse;
    case Value::Type::Integer: {
        auto* n = create<__CFNumber>();
        n->i = v.intValue();
        return n;
    }
    case Value::Type::Real: {
        auto* n = create<__CFNumber>();
        n->type = kCFNumberFloat64Type;
        n->isFloat = true;
        n->d = v.realValue();
        return n;
    }
    case Value::Type::String:
        if (urlContext)
            return makeUrl(v.text(), false);
        return makeString(v.text());
    case Value::Type::Url:
        return makeUrl(v.text(), false);
    case Value::Type::Data: {
        auto* d = create<__CFData>();
        d->bytes = v.bytes();
        return d;
    }
    case Value::Type::Array: {
        auto* a = create<__CFArray>();
        a->values.reserve(v.items().size());
        for (const Value& item : v.items())
            a->values.push_back(convert(item, colorSync, false, keys));
        return a;
    }
    case Value::Type::Dict: {
        auto* d = create<__CFDictionary>();
        d->entries.reserve(v.entries().size());
        for (const Value::Entry& e : v.entries()) {
            bool url = colorSync && e.first == "DeviceProfileURL";
            CFTypeRef child;
            if (colorSync && e.first == "CustomProfiles" && e.second.isDict()) {
                auto* custom = create<__CFDictionary>();
                for (const Value::Entry& c : e.second.entries())
                    custom->entries.emplace_back(makeString(c.first),
                                                 convert(c.second, true, true, keys));
                child = custom;
            } else {
                child = convert(e.second, colorSync, url, keys);
            }
            d->entries.emplace_back(keys.string(e.first), child);
        }
        return d;
    }
    }
    return kCFNull;
}

CFTypeRef makeCF(const Value& v)
{
    KeyStrings keys;
    return convert(v, false, false, keys);
}

CFTypeRef makeColorSyncCF(const Value& v)
{
    KeyStrings keys;
    return convert(v, true, false, keys);
}

Value valueFromCF(CFTypeRef cf)
{
    const Object* obj = lookup(cf, nullptr);
    if (!obj)
        return Value();
    switch (obj->typeId) {
    case kTypeBoolean:
        return Value(static_cast<const __CFBoolean*>(obj)->value);
    case kTypeString:
        return Value(static_cast<const __CFString*>(obj)->utf8);
    case kTypeNumber: {
        auto* n = static_cast<const __CFNumber*>(obj);
        return n->isFloat ? Value(n->d) : Value::integer(n->i);
    }
    case kTypeData:
        return Value::data(static_cast<const __CFData*>(obj)->bytes);
    case kTypeURL: {
        std::string p = static_cast<const __CFURL*>(obj)->path;
        if (p.size() > 1 && p.back() == '/')
            p.pop_back();
        return Value::url(p);
    }
    case kTypeUUID:
        return Value(formatUuid(static_cast<const __CFUUID*>(obj)->bytes));
    case kTypeArray: {
        Value out = Value::array();
        for (const void* item : static_cast<const __CFArray*>(obj)->values)
            out.push(valueFromCF(item));
        return out;
    }
    case kTypeDictionary: {
        Value out = Value::dict();
        for (auto& e : static_cast<const __CFDictionary*>(obj)->entries)
            out.set(stringText(static_cast<CFStringRef>(e.first)), valueFromCF(e.second));
        return out;
    }
    default:
        return Value();
    }
}

} // namespace detail
} // namespace macsim
