// Value.cpp - the property-list value tree and its one-line description
// (its conversion to and from CF objects: frameworks/CFFromValue.cpp).
#include "world/State.h"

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

} // namespace macsim
