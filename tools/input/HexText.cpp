// HexText.cpp - the hex-text reader for EDID files.
#include "input/HexText.h"

#include <cstdio>

namespace karvo2 {
namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ',';
}

bool fail(std::vector<uint8_t>* out, std::string* error, std::string reason)
{
    out->clear();
    if (error)
        *error = std::move(reason);
    return false;
}

} // namespace

bool parseHexText(const char* text, size_t size, std::vector<uint8_t>* out, std::string* error)
{
    out->clear();
    int high = -1; // the first digit of a byte in progress, or -1 between bytes
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (isSeparator(c))
            continue;
        // "0x" is only a prefix between bytes: 'x' is never a digit, so this is unambiguous.
        if (high < 0 && c == '0' && i + 1 < size && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            ++i;
            continue;
        }
        const int v = hexDigitValue(c);
        if (v < 0) {
            // Where an editor puts it: line and column (1-based), and the byte itself.
            size_t line = 1, lineStart = 0;
            for (size_t k = 0; k < i; ++k)
                if (text[k] == '\n') {
                    ++line;
                    lineStart = k + 1;
                }
            const unsigned char u = static_cast<unsigned char>(c);
            char shown[16];
            std::snprintf(shown, sizeof shown, u >= 0x20 && u < 0x7f ? "'%c'" : "byte 0x%02X", u);
            return fail(out, error,
                        std::string("not hex: unexpected ") + shown + " at line " +
                            std::to_string(line) + ", column " + std::to_string(i - lineStart + 1) +
                            " (offset " + std::to_string(i) + ")");
        }
        if (high < 0) {
            high = v;
        } else {
            out->push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0)
        return fail(out, error, "not hex: odd number of hex digits");
    return true;
}

bool looksLikeText(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        const bool printable = c >= 0x20 && c < 0x7f;
        const bool space = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!printable && !space)
            return false;
    }
    return size > 0;
}

} // namespace karvo2
