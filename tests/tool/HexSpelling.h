// HexSpelling.h - bytes written as hex text, as the EDID text tests spell them.
#ifndef KA_TESTS_HEXSPELLING_H
#define KA_TESTS_HEXSPELLING_H

#include <cstdint>
#include <string>
#include <vector>

// Two digits a byte, `separator` between bytes.
inline std::string hex(const std::vector<uint8_t>& bytes, const char* separator = "",
                       bool upper = false)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += separator;
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

#endif
