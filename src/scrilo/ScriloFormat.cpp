/*
 * Prints into a fresh, doubled buffer until the whole text fits, and returns either the complete
 * text or none.
 */
#include "scrilo/ScriloFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace scrilo {

std::string format_message(const char* format, va_list args, int* attempts)
{
    int made = 0;
    std::string text;
    if (format != nullptr) {
        std::size_t size = std::strlen(format) + kFormatSlack;
        for (; made < kFormatAttempts; size *= 2) {
            std::vector<char> buffer(size, '\0');
            va_list copy;
            va_copy(copy, args);
            const int written = std::vsnprintf(buffer.data(), size, format, copy);
            va_end(copy);
            ++made;
            // The count excludes the terminator, so it must stay below the size: a 5-character
            // format starts with 1029 bytes, which hold at most 1028 characters.
            if (written >= 0 && static_cast<std::size_t>(written) < size) {
                text.assign(buffer.data(), static_cast<std::size_t>(written));
                break;
            }
        }
    }
    if (attempts != nullptr)
        *attempts = made;
    return text;
}

} // namespace scrilo
