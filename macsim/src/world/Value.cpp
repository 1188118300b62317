// Value.cpp - the property-list value tree and its conversion to and from
// CF objects.
#include "frameworks/CFTypes.h"

#include <ColorSync/ColorSync.h>

#include <cstdio>

namespace macsim {

namespace {

// Up to this many keys a dictionary is searched in order, without an index.
const size_t kLinearKeys = 8;

} // namespace

Value::Value(const Value& other)
    : m_type(other.m_type), m_int(other.m_int), m_real(other.m_real), m_text(other.m_text),
      m_bytes(other.m_bytes), m_items(other.m_items), m_entries(other.m_entries),
      m_index(other.m_index ? std::make_unique<KeyIndex>(*other.m_index) : nullptr)
{
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Value::indexEntries()
{
    auto index = std::make_unique<KeyIndex>();
    index->reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        index->emplace(m_entries[i].first, i);
    m_index = std::move(index);
}

Value Value::data(std::vector<uint8_t> bytes)
{
    Value v;
    v.m_type = Type::Data;
    v.m_bytes = std::move(bytes);
    return v;
}

Value Value::url(std::string path)
{
    Value v;
    v.m_type = Type::Url;
    v.m_text = std::move(path);
    return v;
}

Value Value::array(std::vector<Value> items)
{
    Value v;
    v.m_type = Type::Array;
    v.m_items = std::move(items);
    return v;
}

Value Value::dict(std::initializer_list<Entry> entries)
{
    return dict(std::vector<Entry>(entries));
}

Value Value::dict(std::vector<Entry> entries)
{
    Value v;
    v.m_type = Type::Dict;
    for (Entry& e : entries)
        v.set(e.first, std::move(e.second));
    return v;
}

const Value* Value::find(const std::string& key) const
{
    if (m_type != Type::Dict)
        return nullptr;
    if (m_index) {
        auto at = m_index->find(key);
        return at != m_index->end() ? &m_entries[at->second].second : nullptr;
    }
    for (const Entry& e : m_entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

Value* Value::find(const std::string& key)
{
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

Value& Value::set(const std::string& key, Value v)
{
    if (m_type == Type::Null)
        m_type = Type::Dict;
    // A key set again keeps its place and takes the new value.
    if (Value* existing = find(key)) {
        *existing = std::move(v);
        return *existing;
    }
    m_entries.emplace_back(key, std::move(v));
    if (m_index)
        m_index->emplace(key, m_entries.size() - 1);
    else if (m_entries.size() > kLinearKeys)
        indexEntries();
    return m_entries.back().second;
}

bool Value::erase(const std::string& key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            // The keys after it moved up one place.
            if (m_entries.size() > kLinearKeys)
                indexEntries();
            else
                m_index.reset();
            return true;
        }
    }
    return false;
}

Value& Value::push(Value v)
{
    if (m_type == Type::Null)
        m_type = Type::Array;
    m_items.push_back(std::move(v));
    return m_items.back();
}

size_t Value::size() const
{
    switch (m_type) {
    case Type::Array:
        return m_items.size();
    case Type::Dict:
        return m_entries.size();
    case Type::Data:
        return m_bytes.size();
    case Type::String:
    case Type::Url:
        return m_text.size();
    default:
        return 0;
    }
}

bool Value::operator==(const Value& o) const
{
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
        return true;
    case Type::Bool:
    case Type::Integer:
        return m_int == o.m_int;
    case Type::Real:
        return m_real == o.m_real;
    case Type::String:
    case Type::Url:
        return m_text == o.m_text;
    case Type::Data:
        return m_bytes == o.m_bytes;
    case Type::Array:
        return m_items == o.m_items;
    case Type::Dict:
        return m_entries == o.m_entries;
    }
    return false;
}

std::string describe(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null:
        return "null";
    case Value::Type::Bool:
        return v.boolValue() ? "Yes" : "No";
    case Value::Type::Integer:
        return std::to_string(v.intValue());
    case Value::Type::Real: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v.realValue());
        return buf;
    }
    case Value::Type::String:
        return "\"" + v.text() + "\"";
    case Value::Type::Url:
        return "url(" + v.text() + ")";
    case Value::Type::Data: {
        std::string s = "<";
        char buf[4];
        for (uint8_t b : v.bytes()) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            s += buf;
        }
        return s + ">";
    }
    case Value::Type::Array: {
        std::string s = "(";
        for (size_t i = 0; i < v.items().size(); ++i)
            s += (i ? "," : "") + describe(v.items()[i]);
        return s + ")";
    }
    case Value::Type::Dict: {
        std::string s = "{";
        for (size_t i = 0; i < v.entries().size(); ++i)
            s += (i ? "," : "") + ("\"" + v.entries()[i].first + "\"=") +
                 describe(v.entries()[i].second);
        return s + "}";
    }
    }
    return std::string();
}

namespace detail {

static CFTypeRef convert(const Value& v, bool colorSync, bool urlContext)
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
        for (const Value& item : v.items())
            a->values.push_back(convert(item, colorSync, false));
        return a;
    }
    case Value::Type::Dict: {
        auto* d = create<__CFDictionary>();
        for (const Value::Entry& e : v.entries()) {
            bool url = colorSync && e.first == "DeviceProfileURL";
            CFTypeRef child;
            if (colorSync && e.first == "CustomProfiles" && e.second.isDict()) {
                auto* custom = create<__CFDictionary>();
                for (const Value::Entry& c : e.second.entries())
                    custom->entries.emplace_back(makeString(c.first),
                                                 convert(c.second, true, true));
                child = custom;
            } else {
                child = convert(e.second, colorSync, url);
            }
            d->entries.emplace_back(makeString(e.first), child);
        }
        return d;
    }
    }
    return kCFNull;
}

CFTypeRef makeCF(const Value& v)
{
    return convert(v, false, false);
}

CFTypeRef makeColorSyncCF(const Value& v)
{
    return convert(v, true, false);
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
