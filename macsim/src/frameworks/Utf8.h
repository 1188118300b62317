// Utf8.h - small UTF-8 helpers for macsim's strings. Internal to macsim.
#ifndef MACSIM_UTF8_H
#define MACSIM_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace macsim {
namespace utf8 {

// Length of the sequence starting with lead byte c, or 0 when c cannot start one.
inline size_t sequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// Decodes one code point at s[i]; false for malformed, overlong or surrogate sequences.
inline bool decode(const char* s, size_t n, size_t i, uint32_t* cp, size_t* len)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t l = sequenceLength(c);
    if (l == 0 || i + l > n)
        return false;
    uint32_t v = l == 1 ? c : (c & (0x7Fu >> l));
    for (size_t k = 1; k < l; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return false;
        v = (v << 6) | (cc & 0x3F);
    }
    if ((l == 3 && v < 0x800) || (l == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
        (v >= 0xD800 && v <= 0xDFFF))
        return false;
    *cp = v;
    *len = l;
    return true;
}

inline bool valid(const char* s, size_t n)
{
    for (size_t i = 0; i < n;) {
        uint32_t cp;
        size_t l;
        if (!decode(s, n, i, &cp, &l))
            return false;
        i += l;
    }
    return true;
}

inline void append(std::string* out, uint32_t cp)
{
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Code points of valid UTF-8 text.
inline std::vector<uint32_t> codePoints(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp;
        size_t l;
        if (!decode(s.data(), s.size(), i, &cp, &l))
            break;
        out.push_back(cp);
        i += l;
    }
    return out;
}

// Number of UTF-16 code units, as CFStringGetLength counts.
inline size_t utf16Length(const std::string& s)
{
    size_t n = 0;
    for (uint32_t cp : codePoints(s))
        n += cp >= 0x10000 ? 2 : 1;
    return n;
}

// The longest prefix of at most max bytes that ends on a character boundary.
inline size_t prefixLength(const std::string& s, size_t max)
{
    size_t i = 0;
    while (i < s.size()) {
        size_t l = sequenceLength(static_cast<unsigned char>(s[i]));
        if (l == 0 || i + l > max)
            break;
        i += l;
    }
    return i;
}

} // namespace utf8
} // namespace macsim

#endif // MACSIM_UTF8_H
