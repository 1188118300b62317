// ErrorLine.cpp - one line on standard error per message, control characters escaped.
#include "session/ErrorLine.h"

#include <cstdio>
#include <iostream>

namespace karvo2 {

namespace {
bool g_quiet = false;
} // namespace

void setQuiet(bool quiet)
{
    g_quiet = quiet;
}

void reportError(const std::string& message)
{
    if (g_quiet && message.rfind("note: ", 0) == 0)
        return;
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
