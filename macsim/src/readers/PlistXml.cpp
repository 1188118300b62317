// PlistXml.cpp - property-list values to and from XML property lists
// (libplist), with the checks of the text libplist does not make: nesting,
// memory and whole integers. World files, ioreg -a, system_profiler -xml and
// CFPropertyListCreateData all go through it.
#include "readers/PlistXml.h"
#include "readers/SafeInput.h"
#include "world/State.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace macsim {

using namespace detail;

// ---- plist <-> Value ----

static Value fromPlist(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist keeps negative integers in two's complement.
        return Value::integer(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(sec + usec / 1e6);
    }
    case PLIST_STRING: {
        // By pointer and length: plist_get_string_val asserts (and aborts) on a
        // string that holds a zero byte, which an XML file may well contain.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return Value(s ? std::string(s, static_cast<size_t>(length)) : std::string());
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &d, &n);
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(d),
                                   reinterpret_cast<uint8_t*>(d) + (d ? n : 0));
        std::free(d);
        return Value::data(std::move(bytes));
    }
    case PLIST_ARRAY: {
        Value a = Value::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            a.push(fromPlist(plist_array_get_item(node, i)));
        return a;
    }
    case PLIST_DICT: {
        Value d = Value::dict();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            plist_dict_next_item(node, it, &key, &val);
            if (!val) {
                std::free(key);
                break;
            }
            d.set(key ? key : "", fromPlist(val));
            std::free(key);
        }
        std::free(it);
        return d;
    }
    default:
        return Value();
    }
}

static plist_t toPlist(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null:
        return plist_new_string("");
    case Value::Type::Bool:
        return plist_new_bool(v.boolValue() ? 1 : 0);
    case Value::Type::Integer:
        return plist_new_uint(static_cast<uint64_t>(v.intValue()));
    case Value::Type::Real:
        return plist_new_real(v.realValue());
    case Value::Type::String:
    case Value::Type::Url:
        return plist_new_string(v.text().c_str());
    case Value::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.bytes().data()), v.bytes().size());
    case Value::Type::Array: {
        plist_t a = plist_new_array();
        for (const Value& item : v.items())
            plist_array_append_item(a, toPlist(item));
        return a;
    }
    case Value::Type::Dict: {
        plist_t d = plist_new_dict();
        for (const Value::Entry& e : v.entries())
            plist_dict_set_item(d, e.first.c_str(), toPlist(e.second));
        return d;
    }
    }
    return plist_new_string("");
}

// Address space libplist may need to parse `textBytes` of XML: its nodes take
// several times the size of the text they come from.
static size_t plistParseReserve(size_t textBytes)
{
    return textBytes * 16 + (size_t(4) << 20);
}

// ---- checks of the XML text that libplist does not make ----

std::vector<size_t> detail::elementsNamed(const std::string& xml, const std::string& name)
{
    std::vector<size_t> found;
    const std::string open = "<" + name;
    for (size_t pos = 0; (pos = xml.find('<', pos)) != std::string::npos;) {
        if (xml.compare(pos, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", pos);
            pos = end == std::string::npos ? xml.size() : end + 3;
        } else if (xml.compare(pos, 9, "<![CDATA[") == 0) {
            const size_t end = xml.find("]]>", pos);
            pos = end == std::string::npos ? xml.size() : end + 3;
        } else {
            const size_t after = pos + open.size();
            if (xml.compare(pos, open.size(), open) == 0 && after < xml.size() &&
                (xml[after] == '>' || xml[after] == '/' || xml[after] == ' '))
                found.push_back(pos);
            ++pos;
        }
    }
    return found;
}

size_t detail::lineAt(const std::string& text, size_t pos)
{
    size_t line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

namespace {

// libplist reads an <integer> with strtoull(text, 0): "1.5" gives 1, "010"
// gives 8 and "12abc" 12. Only a whole decimal number with an optional sign,
// or 0x and hex digits, is an integer here.
bool integersWhole(const std::string& xml, std::string* reason)
{
    for (size_t at : elementsNamed(xml, "integer")) {
        const size_t start = xml.find('>', at);
        const size_t end = start == std::string::npos ? start : xml.find('<', start);
        if (end == std::string::npos)
            return true; // unclosed: libplist rejects it
        std::string text = xml.substr(start + 1, end - start - 1);
        const size_t first = text.find_first_not_of(" \t\r\n");
        const size_t last = text.find_last_not_of(" \t\r\n");
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                         text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
        const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        const bool decimal = text.size() > digits &&
                             text.find_first_not_of("0123456789", digits) == std::string::npos &&
                             (text[digits] != '0' || text.size() == digits + 1);
        if (!hex && !decimal) {
            *reason = "line " + std::to_string(lineAt(xml, at)) + ": <integer>" + text +
                      "</integer> is not a whole number (decimal, or 0x and hex digits)";
            return false;
        }
    }
    return true;
}

} // namespace

Value valueFromPlistXml(const std::string& xml, std::string* error, bool* ok)
{
    if (ok)
        *ok = false;
    if (xml.size() > std::numeric_limits<uint32_t>::max() ||
        xml.find("<plist") == std::string::npos) {
        if (error)
            *error = "not an XML property list";
        return Value();
    }
    // libplist parses and frees nested elements recursively and asserts when an
    // allocation fails: the depth and the memory are checked before it starts.
    std::string reason;
    if (!xmlNestingWithin(xml, kMaxNestingDepth, &reason) || !integersWhole(xml, &reason) ||
        !memoryAvailable(plistParseReserve(xml.size()), &reason)) {
        if (error)
            *error = reason;
        return Value();
    }
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (!root) {
        if (error)
            *error = "malformed XML property list";
        return Value();
    }
    Value v = fromPlist(root);
    plist_free(root);
    if (ok)
        *ok = true;
    return v;
}

// The bytes a value holds and the number of its nodes, for the memory that
// writing it takes.
static void measureValue(const Value& v, size_t* bytes, size_t* nodes)
{
    ++*nodes;
    *bytes += v.text().size() + v.bytes().size();
    for (const Value& item : v.items())
        measureValue(item, bytes, nodes);
    for (const Value::Entry& e : v.entries()) {
        *bytes += e.first.size();
        measureValue(e.second, bytes, nodes);
    }
}

// Address space libplist may need to write a value: its nodes, then the XML
// text (data in base64, every character perhaps escaped, indentation), then
// our copy of it.
static size_t plistWriteReserve(const Value& v)
{
    size_t bytes = 0, nodes = 0;
    measureValue(v, &bytes, &nodes);
    return bytes * 16 + nodes * 256 + (size_t(4) << 20);
}

bool plistXmlFromValue(const Value& v, std::string* xml, std::string* error)
{
    std::string reason;
    if (!memoryAvailable(plistWriteReserve(v), &reason)) {
        if (error)
            *error = "not enough memory to write it as a property list";
        return false;
    }
    plist_t root = toPlist(v);
    char* text = nullptr;
    uint32_t n = 0;
    if (root != nullptr)
        plist_to_xml(root, &text, &n);
    bool made = text != nullptr && n > 0;
    if (made) {
        try {
            xml->assign(text, n);
        } catch (const std::bad_alloc&) {
            made = false;
        }
    }
    plist_to_xml_free(text);
    plist_free(root);
    if (!made && error)
        *error = "the property list could not be written (memory exhausted)";
    return made;
}

std::string plistXmlFromValue(const Value& v)
{
    std::string xml;
    if (!plistXmlFromValue(v, &xml, nullptr))
        xml.clear();
    return xml;
}

} // namespace macsim
