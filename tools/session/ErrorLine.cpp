// ErrorLine.cpp - one line on standard error per message, control characters escaped.
#include "session/ErrorLine.h"

#include <cstdio>
#include <iostream>

namespace karvo2 {

void reportError(const std::string& message)
{
    std::string line;
    for (unsigned char c : message) {
        if (c < 0x20 || c == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            line += esc;
        } else {
            line += static_cast<char>(c);
        }
    }
    std::cerr << "karvo2: " << line << '\n';
}

} // namespace karvo2
