// Runs every KaString helper over arbitrary byte strings and compares each
// answer with a plain reference written from the helpers' documented rules.
// Input layout: two length bytes, then the text, then the second argument
// (pattern or character set), then the replacement text.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KaString.h"

#include "fuzz_check.h"

namespace {

bool inSet(char c, const std::string& characters)
{
    return characters.find(c) != std::string::npos;
}

// Walks left to right and drops empty pieces, so "a,,b," split at "," gives "a" and "b", and a
// text made only of separators gives an empty list.
std::vector<std::string> referenceSplit(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty separator is found at every position and would never move start forward, so the
    // loop below could not end; the text counts as one piece instead, or as none when empty.
    if (separator.empty()) {
        if (!text.empty())
            pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        const std::string piece =
            text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (at == std::string::npos)
            return pieces;
        // start can reach text.size() but not pass it, so the last round's find and substr stay
        // valid and yield an empty piece.
        start = at + separator.size();
    }
}

// Searches only the source text and resumes after each match, so inserted text is never matched
// again: "aaa" with "aa" replaced by "a" gives "aa".
std::string referenceReplace(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to)
        return text;
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(from, start);
        if (at == std::string::npos)
            break;
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string referenceCase(std::string text, int (*map)(int))
{
    for (char& c : text)
        c = static_cast<char>(map(static_cast<signed char>(c)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const std::string all(reinterpret_cast<const char*>(data) + 2, size - 2);
    // Each length is clamped to the bytes left: with 8 bytes after the header and lengths 5 and 9,
    // text gets 5, pattern 3 and replacement none.
    const size_t textSize = std::min<size_t>(data[0], all.size());
    const size_t patternSize = std::min<size_t>(data[1], all.size() - textSize);
    const std::string text = all.substr(0, textSize);
    const std::string pattern = all.substr(textSize, patternSize);
    const std::string replacement = all.substr(textSize + patternSize);

    // An empty pattern is found at 0, so the three checks below expect true for it, even in an
    // empty text.
    const size_t at = text.find(pattern);
    FUZZ_CHECK(KaStringContains(text, pattern) == (at != std::string::npos));
    FUZZ_CHECK(KaStringBegins(text, pattern) == (text.compare(0, pattern.size(), pattern) == 0));
    // The size test must come first, because the subtraction would wrap for a pattern longer than
    // the text and compare would throw.
    FUZZ_CHECK(KaStringEnds(text, pattern) ==
               (pattern.size() <= text.size() &&
                text.compare(text.size() - pattern.size(), pattern.size(), pattern) == 0));

    // Cutting at a character set.
    const auto firstOf =
        std::find_if(text.begin(), text.end(), [&](char c) { return inSet(c, pattern); });
    const auto lastOf =
        std::find_if(text.rbegin(), text.rend(), [&](char c) { return inSet(c, pattern); });
    // With no match firstOf is the end, so the whole text is expected here, while the two
    // component helpers must give an empty string.
    FUZZ_CHECK(KaStringTrim(text, pattern) == std::string(text.begin(), firstOf));
    FUZZ_CHECK(KaStringGetFirstComponentOf(text, pattern) ==
               (firstOf == text.end() ? std::string() : std::string(text.begin(), firstOf + 1)));
    // base() points just past the matched character, so the delimiter is left out here but kept in
    // the first component: "a/b/c" with "/" gives "a/" and "c".
    FUZZ_CHECK(KaStringGetLastComponentOf(text, pattern) ==
               (lastOf == text.rend() ? std::string() : std::string(lastOf.base(), text.end())));

    // Cutting at a separator pattern.
    const size_t last = text.rfind(pattern);
    // Excludes the empty pattern, which find reports at 0; when found is true, rfind has matched
    // too, so last is a real position.
    const bool found = !pattern.empty() && at != std::string::npos;
    FUZZ_CHECK(KaStringGetFirstComponent(text, pattern) ==
               (found ? text.substr(0, at + pattern.size()) : std::string()));
    FUZZ_CHECK(KaStringGetLastComponent(text, pattern) ==
               (found ? text.substr(last + pattern.size()) : std::string()));

    FUZZ_CHECK(KaStringSplit(text, pattern) == referenceSplit(text, pattern));

    // The in-place helpers change their argument and return that very string.
    std::string changed = text;
    FUZZ_CHECK(&KaStringReplace(changed, pattern, replacement) == &changed);
    FUZZ_CHECK(changed == referenceReplace(text, pattern, replacement));
    changed = text;
    FUZZ_CHECK(&KaStringToLower(changed) == &changed);
    FUZZ_CHECK(changed == referenceCase(text, ::tolower));
    changed = text;
    FUZZ_CHECK(&KaStringToUpper(changed) == &changed);
    FUZZ_CHECK(changed == referenceCase(text, ::toupper));
    return 0;
}
