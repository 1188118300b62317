// Byte-string helpers: tests, cuts at patterns and character sets, split and replace.
#include "KaString.h"

#include <cctype>

std::string& KaStringToLower(std::string& text)
{
    for (char& c : text) {
        // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values, for which its behaviour is undefined.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string& KaStringToUpper(std::string& text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool KaStringContains(const std::string& text, const std::string& pattern)
{
    // An empty pattern is found at position 0, so it counts as contained in every text, even an
    // empty one.
    return text.find(pattern) != std::string::npos;
}

bool KaStringBegins(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool KaStringEnds(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts at the first byte found in the set and drops everything after it, rather than stripping the
// ends: "ab;c;" with ";" gives "ab".
std::string KaStringTrim(const std::string& text, const std::string& characters)
{
    if (characters.empty()) {
        return text;
    }
    const size_t cut = text.find_first_of(characters);
    return cut == std::string::npos ? text : text.substr(0, cut);
}

// The result keeps its separator, matched as a whole string: "a::b::c" with "::" gives "a::".
// Without a match it is empty, not the whole text.
std::string KaStringGetFirstComponent(const std::string& text, const std::string& separator)
{
    if (separator.empty()) {
        return std::string();
    }
    const size_t at = text.find(separator);
    return at == std::string::npos ? std::string() : text.substr(0, at + separator.size());
}

// Unlike the first component, this one excludes the separator: "a::b::c" with "::" gives "c", and
// a text ending in "::" gives an empty string.
std::string KaStringGetLastComponent(const std::string& text, const std::string& separator)
{
    if (separator.empty()) {
        return std::string();
    }
    const size_t at = text.rfind(separator);
    return at == std::string::npos ? std::string() : text.substr(at + separator.size());
}

// Here each byte of the set is a separator by itself, so the kept separator is one byte long.
std::string KaStringGetFirstComponentOf(const std::string& text, const std::string& characters)
{
    if (characters.empty()) {
        return std::string();
    }
    const size_t at = text.find_first_of(characters);
    return at == std::string::npos ? std::string() : text.substr(0, at + 1);
}

std::string KaStringGetLastComponentOf(const std::string& text, const std::string& characters)
{
    if (characters.empty()) {
        return std::string();
    }
    const size_t at = text.find_last_of(characters);
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// Empty pieces are dropped, so ",a,,b," split at "," gives just "a" and "b".
std::vector<std::string> KaStringSplit(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty separator cannot advance the search: the text is one piece.
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.push_back(text);
        }
        return pieces;
    }
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        if (at > start) {
            pieces.push_back(text.substr(start, at - start));
        }
        start = at + separator.size();
    }
    // What follows the last separator, or the whole text when none was found.
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::string& KaStringReplace(std::string& text, const std::string& from, const std::string& to)
{
    // An empty from would match everywhere without progress: nothing to replace.
    if (from == to || from.empty()) {
        return text;
    }
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // Stepping over the inserted text keeps it from being searched again, so replacing "a"
        // with "aa" ends.
        at += to.size();
        if (at > text.size()) {
            break;
        }
    }
    return text;
}
