// KaTextQuery.cpp - the size query of the exported text functions.
#include "KaTextQuery.h"

#include <cstring>
#include <limits>

namespace ka {

bool copyTextBySizeQuery(const std::string* text, char* buffer, uint32_t* size)
{
    if (size == nullptr || text == nullptr)
        return false;
    // A text whose length plus its zero cannot be told in 32 bits is refused.
    if (text->size() >= std::numeric_limits<uint32_t>::max())
        return false;
    const uint32_t needed = static_cast<uint32_t>(text->size() + 1);
    if (buffer == nullptr) {
        *size = needed;
        return true;
    }
    if (*size < needed) {
        *size = needed;
        return false;
    }
    std::memcpy(buffer, text->data(), text->size());
    std::memset(buffer + text->size(), 0, *size - text->size());
    return true;
}

} // namespace ka
