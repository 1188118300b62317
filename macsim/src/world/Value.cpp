// Value.cpp - the property-list value tree and its one-line description
// (its conversion to and from CF objects: frameworks/CFFromValue.cpp).
#include "world/State.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <ostream>

namespace macsim {

namespace {

// Up to this many keys a dictionary is searched in order, without an index.
const size_t kLinearKeys = 8;

// The empty string is a function-local static, so it is built on first use and a reference to it
// stays good after the call, whichever value or key handed it out.
const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

size_t hashKey(const std::string& key)
{
    return std::hash<std::string>()(key);
}

} // namespace

// Null and empty text both leave the key without a Rep, so an empty key costs no allocation.
Key::Key(const char* s)
{
    if (s != nullptr && *s != '\0')
        m_rep = new Rep(s);
}

Key::Key(const std::string& s)
{
    if (!s.empty())
        m_rep = new Rep(s);
}

Key::Key(std::string&& s)
{
    if (!s.empty())
        m_rep = new Rep(std::move(s));
}

// The copy shares the Rep and only raises its count. Relaxed order is enough here because other
// already holds a reference, so the Rep can't go away meanwhile.
Key::Key(const Key& other) noexcept : m_rep(other.m_rep)
{
    if (m_rep != nullptr)
        m_rep->refs.fetch_add(1, std::memory_order_relaxed);
}

// The new Rep is counted before the old one is let go, when copy is destroyed, so assigning a key
// to itself can't free its text.
Key& Key::operator=(const Key& other) noexcept
{
    Key copy(other);
    std::swap(m_rep, copy.m_rep);
    return *this;
}

Key& Key::operator=(Key&& other) noexcept
{
    Key taken(std::move(other));
    std::swap(m_rep, taken.m_rep);
    return *this;
}

Key::~Key()
{
    // The holder that finds the count at 1 was the last and deletes the Rep. Acquire-release order
    // makes the other threads' earlier use of the Rep happen before that delete.
    if (m_rep != nullptr && m_rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_rep;
}

const std::string& Key::noText()
{
    return emptyText();
}

std::ostream& operator<<(std::ostream& out, const Key& key)
{
    return out << key.str();
}

// A dictionary's entries and, beyond kLinearKeys of them, an open-addressing
// table of their positions (position + 1; 0 marks a free slot), kept at most
// half full. The table holds no key of its own: it hashes the entries' keys.
struct Value::DictBody {
    std::vector<Entry> entries;
    std::unique_ptr<uint32_t[]> slots;
    size_t mask = 0; // slot count - 1; no table when slots is null

    // The position of key, or entries.size().
    size_t position(const std::string& key) const
    {
        if (!slots) {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key)
                    return i;
            return entries.size();
        }
        // Probing starts at the hash and steps one slot at a time, wrapping through the mask: with
        // 32 slots, slot 31 is followed by slot 0. A free slot proves the key absent, and the loop
        // ends because at least half the slots are free.
        for (size_t at = hashKey(key) & mask;; at = (at + 1) & mask) {
            const uint32_t slot = slots[at];
            if (slot == 0)
                return entries.size();
            if (entries[slot - 1].first == key)
                return slot - 1;
        }
    }

    // Puts the entry at index into the first free slot of its probe run. The caller must have made
    // sure that its key isn't in the table yet and that a slot is free.
    void place(size_t index)
    {
        size_t at = hashKey(entries[index].first) & mask;
        while (slots[at] != 0)
            at = (at + 1) & mask;
        slots[at] = static_cast<uint32_t>(index + 1);
    }

    // Makes the table for every entry, or drops it when the entries are few;
    // false (and no table) when two entries have the same key.
    bool index()
    {
        // The old table goes first, so if the allocation below throws, slots is null and
        // position() falls back to the ordered scan, which still answers correctly.
        slots.reset();
        mask = 0;
        if (entries.size() <= kLinearKeys)
            return true;
        // The count stays a power of two so that count - 1 works as a bit mask. Nine entries need
        // 18 slots and get 32; 17 need 34 and get 64.
        size_t count = 16;
        while (count < 2 * entries.size())
            count *= 2;
        std::unique_ptr<uint32_t[]> table(new uint32_t[count]());
        slots = std::move(table);
        mask = count - 1;
        for (size_t i = 0; i < entries.size(); ++i) {
            // The table holds only the entries before i at this point, so a hit means an earlier
            // entry has the same key. The half-built table is dropped then, as it would miss the
            // later entries.
            if (position(entries[i].first) != entries.size()) {
                slots.reset();
                mask = 0;
                return false;
            }
            place(i);
        }
        return true;
    }

    // The entry just appended, in the table.
    void indexLast()
    {
        // The new entry goes into the present table while that stays at most half full. A table of
        // 32 slots takes the 16th entry, but the 17th makes 34 > 32 and index() builds one of 64.
        // The ninth entry of a dictionary without a table builds the first one.
        if (slots && 2 * entries.size() <= mask + 1)
            place(entries.size() - 1);
        else if (slots || entries.size() > kLinearKeys)
            index();
    }
};

Value::Value(const char* s) : m_type(Type::String)
{
    if (s != nullptr && *s != '\0')
        m_u.ptr = new std::string(s);
}

Value::Value(std::string s) : m_type(Type::String)
{
    if (!s.empty())
        m_u.ptr = new std::string(std::move(s));
}

Value::Value(const Value& other) : m_type(other.m_type), m_u(other.m_u)
{
    // Scalars are complete once the union is copied. A heap type with a null pointer is an empty
    // value, and its copy stays empty without allocating.
    if (!onHeap() || other.m_u.ptr == nullptr)
        return;
    m_u.ptr = nullptr;
    switch (m_type) {
    case Type::String:
    case Type::Url:
        m_u.ptr = new std::string(other.text());
        break;
    case Type::Data:
        m_u.ptr = new std::vector<uint8_t>(other.bytes());
        break;
    case Type::Array:
        m_u.ptr = new std::vector<Value>(other.items());
        break;
    case Type::Dict: {
        // The unique_ptr owns the body until it is filled and indexed: a throw in a constructor
        // doesn't run the destructor, so a body already in m_u would leak.
        std::unique_ptr<DictBody> body(new DictBody);
        body->entries = other.entries();
        body->index();
        m_u.ptr = body.release();
        break;
    }
    default:
        break;
    }
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // Copying before the swap leaves this value unchanged if the copy throws, and lets other
        // be an element inside this very value, as in assigning an array its own first item.
        Value copy(other);
        swap(copy);
    }
    return *this;
}

// Each pointer is deleted as the type it was created with, since m_type is the only record of
// that. The type itself stays, so what is left is an empty value of the same type.
void Value::release() noexcept
{
    switch (m_type) {
    case Type::String:
    case Type::Url:
        delete static_cast<std::string*>(m_u.ptr);
        break;
    case Type::Data:
        delete static_cast<std::vector<uint8_t>*>(m_u.ptr);
        break;
    case Type::Array:
        delete static_cast<std::vector<Value>*>(m_u.ptr);
        break;
    case Type::Dict:
        delete static_cast<DictBody*>(m_u.ptr);
        break;
    default:
        break;
    }
    m_u.ptr = nullptr;
}

// Creates the body on first need. Callers must have set the type to Dict beforehand, because
// release() picks the delete by m_type.
Value::DictBody* Value::dictBody()
{
    if (m_u.ptr == nullptr)
        m_u.ptr = new DictBody;
    return static_cast<DictBody*>(m_u.ptr);
}

const std::string& Value::text() const
{
    if ((m_type == Type::String || m_type == Type::Url) && m_u.ptr != nullptr)
        return *static_cast<const std::string*>(m_u.ptr);
    return emptyText();
}

const std::vector<uint8_t>& Value::bytes() const
{
    static const std::vector<uint8_t> empty;
    if (m_type == Type::Data && m_u.ptr != nullptr)
        return *static_cast<const std::vector<uint8_t>*>(m_u.ptr);
    return empty;
}

const std::vector<Value>& Value::items() const
{
    static const std::vector<Value> empty;
    if (m_type == Type::Array && m_u.ptr != nullptr)
        return *static_cast<const std::vector<Value>*>(m_u.ptr);
    return empty;
}

std::vector<Value>& Value::items()
{
    if (m_type != Type::Array) {
        // Writes to a value that isn't an array land in a per-thread scratch list and are lost. It
        // is emptied on each such call, so nothing from an earlier one shows through.
        thread_local std::vector<Value> dropped;
        dropped.clear();
        return dropped;
    }
    if (m_u.ptr == nullptr)
        m_u.ptr = new std::vector<Value>;
    return *static_cast<std::vector<Value>*>(m_u.ptr);
}

const std::vector<Value::Entry>& Value::entries() const
{
    static const std::vector<Entry> empty;
    if (m_type == Type::Dict && m_u.ptr != nullptr)
        return static_cast<const DictBody*>(m_u.ptr)->entries;
    return empty;
}

Value Value::data(std::vector<uint8_t> bytes)
{
    Value v;
    v.m_type = Type::Data;
    if (!bytes.empty())
        v.m_u.ptr = new std::vector<uint8_t>(std::move(bytes));
    return v;
}

Value Value::url(std::string path)
{
    // A URL is stored just like a string, on the heap or as null when empty, so changing the type
    // tag is enough.
    Value v(std::move(path));
    v.m_type = Type::Url;
    return v;
}

Value Value::array(std::vector<Value> items)
{
    Value v;
    v.m_type = Type::Array;
    if (!items.empty())
        v.m_u.ptr = new std::vector<Value>(std::move(items));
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
    if (entries.empty())
        return v;
    bool repeated = false;
    // index() finds repeats only when it builds a table, so short lists are compared pair by pair
    // here.
    if (entries.size() <= kLinearKeys)
        for (size_t i = 1; i < entries.size() && !repeated; ++i)
            for (size_t j = 0; j < i && !repeated; ++j)
                repeated = entries[i].first == entries[j].first;
    DictBody* body = v.dictBody();
    if (!repeated) {
        body->entries = std::move(entries);
        if (body->index())
            return v;
        // A repeated key among many: entry by entry below.
        entries = std::move(body->entries);
        // A moved-from vector has unspecified contents, so it is cleared before set() refills it.
        // Going through set(), a repeated key keeps its first place and its last value: a=1, b=2,
        // a=3 becomes a=3, b=2.
        body->entries.clear();
    }
    for (Entry& e : entries)
        v.set(std::move(e.first), std::move(e.second));
    return v;
}

const Value* Value::find(const std::string& key) const
{
    if (m_type != Type::Dict || m_u.ptr == nullptr)
        return nullptr;
    const DictBody* body = static_cast<const DictBody*>(m_u.ptr);
    const size_t at = body->position(key);
    return at != body->entries.size() ? &body->entries[at].second : nullptr;
}

// The pointer refers into the entry list, so adding or erasing a key can invalidate it.
Value* Value::find(const std::string& key)
{
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

template <class K> Value& Value::setKey(K&& key, Value v)
{
    // A null value turns into a dictionary on its first set. For any other type the value goes
    // into a per-thread scratch slot, so the caller still gets a valid reference but the target is
    // unchanged.
    if (m_type == Type::Null)
        m_type = Type::Dict;
    if (m_type != Type::Dict) {
        thread_local Value dropped;
        dropped = std::move(v);
        return dropped;
    }
    DictBody* body = dictBody();
    // A key set again keeps its place and takes the new value.
    const size_t at = body->position(key);
    if (at != body->entries.size()) {
        body->entries[at].second = std::move(v);
        return body->entries[at].second;
    }
    // The key is forwarded only after the lookup, since a moved string could no longer be searched
    // for. The returned reference lasts until the list next grows or shrinks.
    body->entries.emplace_back(std::forward<K>(key), std::move(v));
    body->indexLast();
    return body->entries.back().second;
}

Value& Value::set(const std::string& key, Value v)
{
    return setKey(key, std::move(v));
}

Value& Value::set(std::string&& key, Value v)
{
    return setKey(std::move(key), std::move(v));
}

Value& Value::set(const char* key, Value v)
{
    // A null key counts as the empty key.
    return setKey(std::string(key != nullptr ? key : ""), std::move(v));
}

Value& Value::set(const Key& key, Value v)
{
    return setKey(key, std::move(v));
}

bool Value::erase(const std::string& key)
{
    if (m_type != Type::Dict || m_u.ptr == nullptr)
        return false;
    DictBody* body = static_cast<DictBody*>(m_u.ptr);
    const size_t at = body->position(key);
    if (at == body->entries.size())
        return false;
    // Erasing keeps the order of the remaining entries. Going from nine entries to eight also
    // drops the table, as index() makes none for so few.
    body->entries.erase(body->entries.begin() + static_cast<std::ptrdiff_t>(at));
    // The keys after it moved up one place.
    body->index();
    return true;
}

Value& Value::push(Value v)
{
    // Like setKey(), push() turns a null value into an array and discards the item for any other
    // type.
    if (m_type == Type::Null)
        m_type = Type::Array;
    if (m_type != Type::Array) {
        thread_local Value dropped;
        dropped = std::move(v);
        return dropped;
    }
    std::vector<Value>& list = items();
    list.push_back(std::move(v));
    return list.back();
}

// For strings and URLs this is the number of bytes, not of characters; null, booleans and numbers
// give 0.
size_t Value::size() const
{
    switch (m_type) {
    case Type::Array:
        return items().size();
    case Type::Dict:
        return entries().size();
    case Type::Data:
        return bytes().size();
    case Type::String:
    case Type::Url:
        return text().size();
    default:
        return 0;
    }
}

bool Value::operator==(const Value& o) const
{
    // Types must match exactly: integer 1 differs from real 1.0, and a string from a URL with the
    // same text.
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
        return true;
    case Type::Bool:
    case Type::Integer:
        return m_u.i == o.m_u.i;
    case Type::Real:
        return m_u.r == o.m_u.r;
    case Type::String:
    case Type::Url:
        return text() == o.text();
    case Type::Data:
        return bytes() == o.bytes();
    case Type::Array:
        return items() == o.items();
    case Type::Dict:
        // Entries are compared in order, so two dictionaries with the same pairs in a different
        // order are unequal.
        return entries() == o.entries();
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
        // Seventeen significant digits are enough to read back the same double, at the price of
        // output such as 0.10000000000000001 for 0.1.
        std::snprintf(buf, sizeof buf, "%.17g", v.realValue());
        return buf;
    }
    case Value::Type::String:
        return "\"" + v.text() + "\"";
    case Value::Type::Url:
        return "url(" + v.text() + ")";
    case Value::Type::Data: {
        std::string s = "<";
        // Room for two hex digits and the terminating zero; the bytes 10 and 255 give <0aff>.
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
        // Entries come out in their stored order, with a comma before each but the first, and
        // nested values are described recursively.
        for (size_t i = 0; i < v.entries().size(); ++i)
            s += (i ? "," : "") + ("\"" + v.entries()[i].first + "\"=") +
                 describe(v.entries()[i].second);
        return s + "}";
    }
    }
    return std::string();
}

} // namespace macsim
